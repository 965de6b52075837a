// The physics manager's scene queries: closest hit, any hit, every hit along
// a ray, and the colliders a sphere overlaps, all on the main scene.
#include "Runtime/Physics/PhysicsManager.h"

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Physics_Local.h"

#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"

#include "Runtime/Core/Math/Ray.h"

#include <cmath>
#include <limits>

namespace
{
PhysicsKit::Ray KitRay(const Ray& ray) { return PhysicsKit::Ray{ToKit(ray.m_Origin), ToKit(ray.m_Direction)}; }

// The kit takes the largest float for "no limit".
float KitDistance(float distance)
{
    // Only positive infinity is replaced; a finite limit such as 100, negative infinity and NaN
    // pass through unchanged.
    return std::isinf(distance) && distance > 0 ? std::numeric_limits<float>::max() : distance;
}

void FillHit(const PhysicsKit::RaycastHit& from, RaycastHit& to)
{
    to.point = FromKit(from.worldImpact);
    to.normal = FromKit(from.worldNormal);
    to.faceID = from.faceID;
    to.distance = from.distance;
    to.barycentric = Vector2f(from.u, from.v);
    // The shape's userData is read as its Collider, so shapes in the main scene must store exactly
    // that type there. A hit without a shape gives a null collider.
    to.collider = from.shape ? static_cast<Collider*>(from.shape->userData) : nullptr;
}

// Appends hits straight to the vector it was given, so it must not outlive that vector; RaycastAll
// keeps it on the stack for one query.
class RaycastCollector final : public PhysicsKit::UserRaycastReport
{
public:
    explicit RaycastCollector(std::vector<RaycastHit>& hits) : m_Hits(hits) {}
    bool onHit(const PhysicsKit::RaycastHit& hit) override
    {
        RaycastHit& out = m_Hits.emplace_back();
        FillHit(hit, out);
        // True asks the kit to go on to the next hit; false would end the query early.
        return true;
    }

private:
    std::vector<RaycastHit>& m_Hits;
};

// The kit finds candidates by bounds; only shapes the sphere itself touches
// are kept.
class CollideShapesReport final : public PhysicsKit::UserShapeReport
{
public:
    CollideShapesReport(const PhysicsKit::Sphere& sphere, std::vector<Collider*>& results)
        : m_Sphere(sphere), m_Results(results)
    {
    }
    bool onEvent(uint32_t count, PhysicsKit::Shape* const* shapes) override
    {
        // Reserves for the case that every candidate is kept, on top of what earlier calls for the
        // same query have added.
        m_Results.reserve(m_Results.size() + count);
        for (uint32_t i = 0; i < count; ++i)
        {
            // A unit sphere at the origin and a box whose nearest corner is (0.9, 0.9, 0.9) have
            // overlapping bounds, but that corner is about 1.56 away, so the box is dropped.
            if (shapes[i]->checkOverlapSphere(m_Sphere))
                m_Results.push_back(static_cast<Collider*>(shapes[i]->userData));
        }
        return true;
    }

private:
    PhysicsKit::Sphere m_Sphere;
    std::vector<Collider*>& m_Results;
};
} // namespace

bool PhysicsManager::Raycast(const Ray& ray, RaycastHit& hit, int32_t layerMask, float maxDistance)
{
    const PhysicsKit::Scene* scene = GetMainScene();
    if (!scene)
        return false;
    PhysicsKit::RaycastHit kitHit;
    // A miss returns before FillHit, leaving the caller's hit as it was. The mask is reinterpreted
    // as unsigned, so -1 admits all 32 layers.
    if (!scene->raycastClosestShape(KitRay(ray), PhysicsKit::kAllShapes, kitHit, uint32_t(layerMask),
                                    KitDistance(maxDistance)))
        return false;
    FillHit(kitHit, hit);
    return true;
}

bool PhysicsManager::RaycastTest(const Ray& ray, int32_t layerMask, float maxDistance)
{
    const PhysicsKit::Scene* scene = GetMainScene();
    // Cheaper than Raycast when only yes or no matters: any shape on the ray will do, not the
    // closest.
    return scene &&
           scene->raycastAnyShape(KitRay(ray), PhysicsKit::kAllShapes, uint32_t(layerMask), KitDistance(maxDistance));
}

const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, int32_t layerMask, float maxDistance)
{
    // Cleared before the scene test, so without a scene the caller gets an empty list and not the
    // previous query's hits.
    m_RaycastAllHits.clear();
    if (const PhysicsKit::Scene* scene = GetMainScene())
    {
        RaycastCollector collector(m_RaycastAllHits);
        scene->raycastAllShapes(KitRay(ray), collector, PhysicsKit::kAllShapes, uint32_t(layerMask),
                                KitDistance(maxDistance));
    }
    return m_RaycastAllHits;
}

const std::vector<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& center, float radius, int32_t layerMask)
{
    m_OverlapResults.clear();
    if (const PhysicsKit::Scene* scene = GetMainScene())
    {
        const PhysicsKit::Sphere sphere{ToKit(center), radius};
        CollideShapesReport report(sphere, m_OverlapResults);
        // No result buffer is passed (size 0, null), so the shapes arrive only through the report,
        // which fills m_OverlapResults.
        scene->overlapSphereShapes(sphere, PhysicsKit::kAllShapes, 0, nullptr, &report, uint32_t(layerMask), false);
    }
    return m_OverlapResults;
}
