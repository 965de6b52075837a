/*
 * Answers ray casts against the main scene, one at a time through the physics manager or as a
 * batch of segments. A batch asks the scene once for shapes in the box around all segments, turns
 * their bounds into centre and half-size pairs, and tests segments against those before any exact
 * shape cast. The nearest non-trigger hit of a segment becomes one result, so misses leave no
 * entry. Both paths fill the hit through FillHitInfo.
 */
#include "Runtime/Physics/PhysXRaycast.h"

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Physics_Local.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"

#include "Runtime/Objects/ModuleInterfaces.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/StlAllocator.h"

#include <cmath>
#include <vector>

namespace
{
constexpr float kBoundsMargin = 1e-5f;
constexpr float kMinSegmentLength = 1e-6f;

PhysXRaycast* s_Service = nullptr;

template<class T>
using TempVector = std::vector<T, StlAllocator<T, kMemTempAlloc>>;

// Two boxes overlap when on every axis their centres are no further apart than the sum of their
// half sizes; touching counts as overlap.
bool BoxesOverlap(const Vector3f& centerA, const Vector3f& extentA, const Vector3f& centerB, const Vector3f& extentB)
{
    return std::fabs(centerA.x - centerB.x) <= extentA.x + extentB.x &&
           std::fabs(centerA.y - centerB.y) <= extentA.y + extentB.y &&
           std::fabs(centerA.z - centerB.z) <= extentA.z + extentB.z;
}

void FillHitInfo(const Vector3f& point, const Vector3f& normal, const Collider& collider, HitInfo& out)
{
    out.intersection = point;
    out.normal = normal;
    out.colliderInstanceID = collider.GetInstanceID();
    const Rigidbody* body = collider.GetRigidbody();
    out.rigidBodyOrColliderInstanceID = body ? body->GetInstanceID() : collider.GetInstanceID();
}
} // namespace

size_t PhysXRaycast::BatchRaycast(const DynamicArray<BatchedRaycast>& segments, BatchedRaycastResult* results,
                                  int32_t layerMask, bool staticOnly)
{
    const PhysicsKit::Scene* scene = GetMainScene();
    if (!scene || segments.empty())
        return 0;

    Vector3f low, high;
    RaycastSegmentBounds(segments.data(), segments.size(), low, high);
    const Vector3f margin(kBoundsMargin, kBoundsMargin, kBoundsMargin);
    const PhysicsKit::Bounds3 bounds{ToKit(low - margin), ToKit(high + margin)};

    // One scene query for the whole batch; segments then meet only the
    // candidates whose boxes they touch.
    TempVector<PhysicsKit::Shape*> shapes(kMaxCandidates);
    const uint32_t count =
        scene->overlapAABBShapes(bounds, staticOnly ? PhysicsKit::kStaticShapes : PhysicsKit::kAllShapes,
                                 kMaxCandidates, shapes.data(), nullptr, uint32_t(layerMask));
    TempVector<Vector3f> centers(count), extents(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const PhysicsKit::Bounds3 box = shapes[i]->getWorldBounds();
        const Vector3f boxLow = FromKit(box.min), boxHigh = FromKit(box.max);
        centers[i] = (boxLow + boxHigh) * 0.5f;
        // The margin keeps flat shapes from having a box of zero thickness: a floor lying entirely
        // at y = 0 gets a half size of 0.00001 on that axis.
        extents[i] = (boxHigh - boxLow) * 0.5f + margin;
    }

    size_t written = 0;
    for (size_t j = 0; j < segments.size(); ++j)
    {
        const BatchedRaycast& segment = segments[j];
        if (!SegmentBoxTouchesAny(segment, centers.data(), extents.data(), count))
            continue;
        const Vector3f delta = segment.end - segment.start;
        const float length = Magnitude(delta);
        // The negated comparison skips a NaN length too; a shorter segment would give no usable
        // direction in the division below.
        if (!(length > kMinSegmentLength))
            continue;
        const PhysicsKit::Ray ray{ToKit(segment.start), ToKit(delta / length)};
        // The segment's own box: from (0, 0, 0) to (4, -2, 0) the centre is (2, -1, 0) and the
        // half sizes are 2, 1 and 0, plus the margin. The absolute values are needed because half
        // can be negative.
        const Vector3f half = delta * 0.5f;
        const Vector3f rayCenter = segment.start + half;
        const Vector3f rayExtent(std::fabs(half.x) + kBoundsMargin, std::fabs(half.y) + kBoundsMargin,
                                 std::fabs(half.z) + kBoundsMargin);

        bool found = false;
        float bestSquared = 0;
        HitInfo best;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!BoxesOverlap(rayCenter, rayExtent, centers[i], extents[i]))
                continue;
            PhysicsKit::RaycastHit hit;
            m_Lock.Lock();
            const bool hitShape = shapes[i]->raycast(ray, length, hit);
            m_Lock.Unlock();
            if (!hitShape)
                continue;
            const Vector3f point = FromKit(hit.worldImpact);
            const float squared = SqrMagnitude(point - segment.start);
            // Squared distances order the same way as distances and need no root. On a tie the
            // earlier candidate stays.
            if (found && squared >= bestSquared)
                continue;
            // A nearer trigger is passed over: it must not hide solid hits
            // behind it.
            const Collider* collider = static_cast<const Collider*>(shapes[i]->userData);
            if (!collider || collider->GetIsTrigger())
                continue;
            FillHitInfo(point, FromKit(hit.worldNormal), *collider, best);
            bestSquared = squared;
            found = true;
        }
        if (found)
        {
            // Results are packed, with index naming the segment: if only segments 1 and 3 of four
            // hit, entries 0 and 1 carry indexes 1 and 3. The caller's array needs room for one
            // result per segment.
            results[written].index = int32_t(j);
            results[written].hit = best;
            ++written;
        }
    }
    return written;
}

bool PhysXRaycast::Raycast(const Ray& ray, int32_t layerMask, HitInfo& hit, float maxDistance)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    RaycastHit found;
    if (!manager || !manager->Raycast(ray, found, layerMask, maxDistance) || !found.collider)
        return false;
    FillHitInfo(found.point, found.normal, *found.collider, hit);
    return true;
}

void CreatePhysXRaycast()
{
    if (s_Service)
        return;
    s_Service = KELTO_NEW(PhysXRaycast, kMemPhysics)();
    SetRaycastInterface(s_Service);
}

void ReleasePhysXRaycast()
{
    if (!s_Service)
        return;
    // The slot is cleared before the object is freed, so the registered interface does not point
    // at deleted memory.
    SetRaycastInterface(nullptr);
    KELTO_DELETE(s_Service, kMemPhysics);
    s_Service = nullptr;
}
