// Scene queries: candidates from the broad phase's bounds, then each shape's
// filters and its exact test.
#include "Platform/PhysicsKit/Scene_Local.h"

#include "Platform/PhysicsKit/Actor_Local.h"
#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PhysicsKit
{
namespace
{
// Adds the shapes one broad-phase proxy stands for. A trigger's object stands for that one shape,
// but an actor's object stands for all its solid shapes, so a box touched by one of them brings in
// the others too. That is why the callers still filter and test each shape.
void AppendShapes(const btBroadphaseProxy* proxy, std::vector<ShapeImpl*>& shapes)
{
    const ObjectLink* link = LinkOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!link)
        return;
    if (link->trigger)
        shapes.push_back(link->trigger);
    else
        shapes.insert(shapes.end(), link->actor->SolidShapes().begin(), link->actor->SolidShapes().end());
}

// Bullet's dynamic-tree broad phase reads the inverse direction, the signs and the reach from the
// callback itself, so the constructor must fill all three before rayTest runs. A ray of length 10
// gets a reach of 10.0001, one of length 0 a reach of 0.00001.
struct RayCandidates final : btBroadphaseRayCallback
{
    RayCandidates(const btVector3& from, const btVector3& to, std::vector<ShapeImpl*>& shapes) : shapes(shapes)
    {
        btVector3 direction = to - from;
        const btScalar length = direction.length();
        // A ray whose ends coincide has no direction; the X axis stands in, which avoids a
        // division by zero.
        direction = length > 0 ? direction / length : btVector3(1, 0, 0);
        for (int i = 0; i < 3; ++i)
        {
            // A large finite value replaces the infinity of 1/0, which could turn into NaN when
            // the box test multiplies it by a zero distance.
            m_rayDirectionInverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // The broad phase only names candidates and keeps a box only when the
        // ray enters it strictly before its end; a little more reach lets a
        // shape touched exactly at the end through, so that each shape's own
        // test (which counts that touch) decides, as it does for one shape.
        m_lambda_max = length + std::max(length, btScalar(1)) * btScalar(1e-5);
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        AppendShapes(proxy, shapes);
        return true;
    }
    // The caller's vector, held by reference; it must outlive the callback.
    std::vector<ShapeImpl*>& shapes;
};

struct BoundsCandidates final : btBroadphaseAabbCallback
{
    explicit BoundsCandidates(std::vector<ShapeImpl*>& shapes) : shapes(shapes) {}
    bool process(const btBroadphaseProxy* proxy) override
    {
        AppendShapes(proxy, shapes);
        return true;
    }
    std::vector<ShapeImpl*>& shapes;
};

// Serial order makes results independent of the tree's layout and puts repeated pointers side by
// side for std::unique.
bool BySerial(const ShapeImpl* a, const ShapeImpl* b) { return a->Serial() < b->Serial(); }

// The comparisons include equality, so boxes that share only a face touch: one ending at x = 2
// meets one beginning at x = 2.
bool BoundsTouch(const Bounds3& a, const btVector3& min, const btVector3& max)
{
    return a.min.x <= max.x() && a.max.x >= min.x() && a.min.y <= max.y() && a.max.y >= min.y() && a.min.z <= max.z() &&
           a.max.z >= min.z();
}
} // namespace

// Group g is bit g of the mask, so group 3 passes a mask of 8 but not one of 7. The shift needs a
// group below 32, which ShapeDesc::isValid and SetGroup check.
bool SceneImpl::Admits(const ShapeImpl& shape, ShapesType type, uint32_t groups) const
{
    const uint32_t kind = shape.Owner().isDynamic() ? kDynamicShapes : kStaticShapes;
    return (type & kind) != 0 && ((groups >> shape.Group()) & 1) != 0;
}

// Takes the distance to the farthest corner of the broad phase's box, plus 1 as a margin. With a
// box from (0,0,0) to (3,4,0) and the origin at (0,0,0) that is 5 + 1, so an endless ray is cut to
// 6 and a limit of 2 stays 2.
float SceneImpl::ClampRayLength(const Ray& ray, float maxDistance) const
{
    // Past the far corner of everything in the scene a ray meets nothing;
    // an endless ray stops there so that its end stays finite.
    btVector3 low, high;
    m_Broadphase.getBroadphaseAabb(low, high);
    const btVector3 origin = ToBt(ray.origin);
    float reach = 0;
    // The three low bits of corner choose high or low on x, y and z: corner 5 is high x, low y,
    // high z.
    for (int corner = 0; corner < 8; ++corner)
    {
        const btVector3 point((corner & 1) ? high.x() : low.x(), (corner & 2) ? high.y() : low.y(),
                              (corner & 4) ? high.z() : low.z());
        reach = std::max(reach, (point - origin).length());
    }
    return std::min(maxDistance, reach + 1.0f);
}

void SceneImpl::CollectCandidates(const btVector3& from, const btVector3& to, std::vector<ShapeImpl*>& shapes) const
{
    RayCandidates candidates(from, to, shapes);
    // The cast is needed because Bullet declares rayTest without const.
    const_cast<btDbvtBroadphase&>(m_Broadphase).rayTest(from, to, candidates);
    // Sorting must come first, since std::unique drops only neighbouring duplicates.
    std::sort(shapes.begin(), shapes.end(), BySerial);
    shapes.erase(std::unique(shapes.begin(), shapes.end()), shapes.end());
}

// Calls visit for each confirmed hit, in the order of the shapes' serials and not by distance;
// visit returns false to stop. A caller that wants the nearest hit has to see them all.
template<class Visit>
void SceneImpl::ForEachRayHit(const Ray& ray, ShapesType type, uint32_t groups, float maxDistance, Visit&& visit) const
{
    // An infinite maxDistance is allowed, as ClampRayLength cuts it; NaN and negative lengths find
    // nothing.
    if (!IsFinite(ray.origin) || !IsFinite(ray.direction) || std::isnan(maxDistance) || maxDistance < 0 || groups == 0)
        return;
    const float length = ClampRayLength(ray, maxDistance);
    const btVector3 from = ToBt(ray.origin);
    std::vector<ShapeImpl*> shapes;
    CollectCandidates(from, from + ToBt(ray.direction) * length, shapes);
    for (const ShapeImpl* shape : shapes)
    {
        // The cheap filters run before the exact test. The raycasting flag matters to rays alone;
        // overlap queries don't look at it.
        if (!Admits(*shape, type, groups) || (shape->Flags() & kDisableRaycasting))
            continue;
        RaycastHit hit;
        if (shape->Raycast(ray, length, hit) && !visit(hit))
            return;
    }
}

// Of hits at equal distance the shape with the lowest serial wins, because the comparison is
// strict and visits go in serial order. On a miss hit is left as the caller passed it.
Shape* SceneImpl::raycastClosestShape(const Ray& ray, ShapesType type, RaycastHit& hit, uint32_t groups,
                                      float maxDistance) const
{
    bool found = false;
    ForEachRayHit(ray, type, groups, maxDistance, [&](const RaycastHit& candidate) {
        // Until the first hit, hit.distance is the caller's leftover value, so found has to be
        // tested first.
        if (!found || candidate.distance < hit.distance)
        {
            hit = candidate;
            found = true;
        }
        return true;
    });
    return found ? hit.shape : nullptr;
}

// Stops at the first confirmed hit, which need not be the nearest.
bool SceneImpl::raycastAnyShape(const Ray& ray, ShapesType type, uint32_t groups, float maxDistance) const
{
    bool found = false;
    ForEachRayHit(ray, type, groups, maxDistance, [&](const RaycastHit&) {
        found = true;
        return false;
    });
    return found;
}

// The count includes the hit at which the report asked to stop: false on the second of five gives
// 2.
uint32_t SceneImpl::raycastAllShapes(const Ray& ray, UserRaycastReport& report, ShapesType type, uint32_t groups,
                                     float maxDistance) const
{
    uint32_t count = 0;
    ForEachRayHit(ray, type, groups, maxDistance, [&](const RaycastHit& hit) {
        ++count;
        return report.onHit(hit);
    });
    return count;
}

void SceneImpl::CollectInBounds(const btVector3& min, const btVector3& max, ShapesType type, uint32_t groups,
                                std::vector<ShapeImpl*>& shapes) const
{
    std::vector<ShapeImpl*> candidates;
    BoundsCandidates callback(candidates);
    const_cast<btDbvtBroadphase&>(m_Broadphase).aabbTest(min, max, callback);
    std::sort(candidates.begin(), candidates.end(), BySerial);
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (ShapeImpl* shape : candidates)
    {
        // The bounds are tested again per shape, because an actor's object brought in all its
        // solids though perhaps just one is in reach.
        if (Admits(*shape, type, groups) && BoundsTouch(shape->WorldBounds(), min, max))
            shapes.push_back(shape);
    }
}

namespace
{
// Fills the caller's array and feeds the report independently; if both are given, the return value
// is the number written to the array. The array is cut at maxShapes, while the report is offered
// everything: 150 shapes arrive as 64, 64 and 22, and a report that stops at the second batch
// makes the result 128.
uint32_t Deliver(const std::vector<ShapeImpl*>& found, uint32_t maxShapes, Shape** shapes, UserShapeReport* report)
{
    uint32_t written = 0;
    if (shapes)
    {
        for (; written < maxShapes && written < found.size(); ++written)
            shapes[written] = &found[written]->Face();
    }
    uint32_t reported = 0;
    if (report)
    {
        constexpr size_t kBatch = 64;
        // Reused for the next batch, so a report must not keep the pointer after onEvent returns.
        Shape* batch[kBatch];
        for (size_t start = 0; start < found.size(); start += kBatch)
        {
            const size_t count = std::min(kBatch, found.size() - start);
            for (size_t i = 0; i < count; ++i)
                batch[i] = &found[start + i]->Face();
            reported += uint32_t(count);
            if (!report->onEvent(uint32_t(count), batch))
                break;
        }
    }
    return shapes ? written : reported;
}
} // namespace

// Without accurate, shapes whose bounds touch the sphere's enclosing box count as found, even near
// its corners where the sphere doesn't reach. A radius of 0 is allowed and asks about a point.
uint32_t SceneImpl::overlapSphereShapes(const Sphere& sphere, ShapesType type, uint32_t maxShapes, Shape** shapes,
                                        UserShapeReport* report, uint32_t groups, bool accurate) const
{
    if (!IsFinite(sphere.center) || !IsFinite(sphere.radius) || sphere.radius < 0 || groups == 0)
        return 0;
    const btVector3 center = ToBt(sphere.center);
    const btVector3 reach(sphere.radius, sphere.radius, sphere.radius);
    std::vector<ShapeImpl*> found;
    CollectInBounds(center - reach, center + reach, type, groups, found);
    if (accurate)
    {
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&](const ShapeImpl* shape) { return !shape->OverlapsSphere(sphere); }),
                    found.end());
    }
    return Deliver(found, maxShapes, shapes, report);
}

// Compares bounds with bounds only; no shape's exact geometry is tested.
uint32_t SceneImpl::overlapAABBShapes(const Bounds3& bounds, ShapesType type, uint32_t maxShapes, Shape** shapes,
                                      UserShapeReport* report, uint32_t groups) const
{
    if (!IsFinite(bounds.min) || !IsFinite(bounds.max) || groups == 0)
        return 0;
    std::vector<ShapeImpl*> found;
    CollectInBounds(ToBt(bounds.min), ToBt(bounds.max), type, groups, found);
    return Deliver(found, maxShapes, shapes, report);
}

// Finds the nearest solid shape the wheel may stand on. The group mask drops shapes early;
// triggers and pairs that don't interact are passed over with true, so that the search goes on
// behind them.
bool SceneImpl::CastWheelRay(const ShapeImpl& wheel, const Ray& ray, float length, RaycastHit& hit) const
{
    const uint32_t groups = m_GroupCollides[wheel.Group()];
    bool found = false;
    ForEachRayHit(ray, kAllShapes, groups, length, [&](const RaycastHit& each) {
        const ShapeImpl& other = ToImpl(*each.shape);
        if (other.IsTrigger() || !ShapesInteract(wheel, other))
            return true;
        if (!found || each.distance < hit.distance)
            hit = each;
        found = true;
        return true;
    });
    return found;
}
} // namespace PhysicsKit
