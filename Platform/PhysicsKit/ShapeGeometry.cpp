// The geometry of each shape kind in its own frame: Bullet shapes, mass,
// exact ray tests and point distances.
#include "Platform/PhysicsKit/Shape_Local.h"

#include "Platform/PhysicsKit/Actor_Local.h"
#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/Meshes_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"
#include "Platform/PhysicsKit/Scene_Local.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace PhysicsKit
{
namespace
{
constexpr float kPi = 3.14159265358979f;
// Outward margin of convex hull shapes in Bullet.
constexpr float kHullMargin = 0.01f;

btMatrix3x3 Diagonal(float x, float y, float z) { return btMatrix3x3(x, 0, 0, 0, y, 0, 0, 0, z); }

template<class T>
std::unique_ptr<btCollisionShape> Owned(T* shape, ShapeImpl* owner)
{
    // The pointer is stored as ShapeImpl*, whatever the concrete shape class, because converting a
    // derived this straight to void* could give a different address. Code that reads the user
    // pointer back must cast it to ShapeImpl*.
    shape->setUserPointer(owner);
    return std::unique_ptr<btCollisionShape>(shape);
}

// A ray starting inside: distance 0, facing back along the ray.
void InsideHit(const btVector3& origin, const btVector3& direction, LocalHit& hit)
{
    // Only distance, point and normal are set. A start inside crosses no face, so faceID, u and v
    // keep whatever the caller put there.
    hit.distance = 0;
    hit.point = origin;
    hit.normal = -direction;
}

// The sphere's entry along the ray (not from inside); false when missed.
bool RaySphere(const btVector3& origin, const btVector3& direction, const btVector3& center, float radius, float& t)
{
    const btVector3 offset = origin - center;
    // The direction must have unit length: the quadratic is then t² + 2bt + c = 0 without a
    // leading factor, and t is a distance. Origin (0, 0, -5), direction +Z and radius 1 about (0,
    // 0, 0) give b = -5, c = 24, discriminant 1 and t = 5 - 1 = 4.
    const float b = offset.dot(direction);
    const float c = offset.length2() - radius * radius;
    const float discriminant = b * b - c;
    if (discriminant < 0)
        return false;
    // The smaller root is the entry. It is negative when the sphere lies behind the origin or the
    // origin is inside, so callers handle a start inside before they come here.
    t = -b - std::sqrt(discriminant);
    return t >= 0;
}

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c)
{
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    // The tests go through the regions around the triangle, first corners, then edges, and what is
    // left projects into the face. Here p lies behind a along both edges, so a itself is closest.
    const float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const btVector3 bp = p - b;
    const float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    // vc, vb and va are the unscaled weights of c, b and a. A weight of 0 or less puts p on or
    // beyond the opposite edge, and the two signs tested with it keep the foot between that edge's
    // ends. With a (0, 0, 0), b (2, 0, 0), c (0, 2, 0) and p (1, -1, 0): d1 = 2, d3 = -2, vc = -8,
    // so the result is a + ab × 2 / 4 = (1, 0, 0).
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Dividing by the sum makes the three weights add up to 1; the result is p's projection onto
    // the triangle's plane.
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// Ray against the front of triangle abc (Möller-Trumbore): distance and
// barycentric u, v.
bool RayTriangle(const btVector3& origin, const btVector3& direction, const btVector3& a, const btVector3& b,
                 const btVector3& c, float& t, float& u, float& v)
{
    const btVector3 ab = b - a, ac = c - a;
    const btVector3 p = direction.cross(ac);
    // det equals the direction's dot product with ab × ac, negated. It is positive only when the
    // ray runs against that normal, so the test below drops back faces and parallel rays together,
    // and the winding of the corners decides which side can be hit.
    const float det = ab.dot(p);
    if (det <= 1e-12f)
        return false;
    const btVector3 s = origin - a;
    // u is the weight of b and v the weight of c; a has the remaining 1 - u - v. All three must be
    // 0 or more for the hit to lie in the triangle.
    u = s.dot(p) / det;
    if (u < 0 || u > 1)
        return false;
    const btVector3 q = s.cross(ab);
    v = direction.dot(q) / det;
    if (v < 0 || u + v > 1)
        return false;
    t = ac.dot(q) / det;
    return t >= 0;
}

// Barycentric u, v of p in triangle abc.
void Barycentric(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c, float& u, float& v)
{
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const float d00 = ab.dot(ab), d01 = ab.dot(ac), d11 = ac.dot(ac), d20 = ap.dot(ab), d21 = ap.dot(ac);
    // This is the squared length of ab × ac, which is 0 when the corners lie on one line. Such a
    // triangle has no unique weights, and u = v = 0 names corner a.
    const float denominator = d00 * d11 - d01 * d01;
    if (denominator == 0)
    {
        u = v = 0;
        return;
    }
    // The weights belong to the same corners as in RayTriangle, b for u and c for v, so convex and
    // triangle mesh hits report them alike.
    u = (d11 * d20 - d01 * d21) / denominator;
    v = (d00 * d21 - d01 * d20) / denominator;
}

float SegmentDistance(const btVector3& p, float halfHeight)
{
    // The nearest point of the capsule's core segment on the Y axis. halfHeight must not be
    // negative, since std::clamp needs its low bound at or below its high one.
    const float y = std::clamp(p.y(), -halfHeight, halfHeight);
    return (p - btVector3(0, y, 0)).length();
}
} // namespace

// --- Box.

BoxShapeImpl::BoxShapeImpl(ActorImpl& actor, const BoxShapeDesc& desc, uint64_t serial)
    : ShapeFacade<BoxShape>(actor, desc, serial), m_HalfExtents(desc.dimensions)
{
}

void BoxShapeImpl::setDimensions(const Vec3& halfExtents)
{
    // The comparison is written as not-above-0 rather than 0-or-less so that a NaN fails it too. A
    // refused call leaves the old size in place and skips GeometryChanged.
    if (!IsFinite(halfExtents) || !(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0))
    {
        KELTO_KIT_ERROR(Owner().OwnerScene().Output(), ErrorCode::kInvalidParameter, "BoxShape::setDimensions: invalid");
        return;
    }
    m_HalfExtents = halfExtents;
    // Called only after the member holds the new value, so that anything derived from the size is
    // worked out from the new one. The other size setters keep this order.
    GeometryChanged();
}

std::unique_ptr<btCollisionShape> BoxShapeImpl::MakeBulletShape()
{
    // btBoxShape takes half extents as well, so nothing is doubled here.
    return Owned(new btBoxShape(ToBt(m_HalfExtents)), this);
}

// Each side is twice its half extent, hence the factor 8: half extents (1, 1, 1) give a volume of
// 8.
float BoxShapeImpl::Volume() const { return 8 * m_HalfExtents.x * m_HalfExtents.y * m_HalfExtents.z; }

btMatrix3x3 BoxShapeImpl::LocalInertia(float mass) const
{
    const float x2 = m_HalfExtents.x * m_HalfExtents.x, y2 = m_HalfExtents.y * m_HalfExtents.y,
                z2 = m_HalfExtents.z * m_HalfExtents.z;
    // The solid box formula mass / 12 × (side² + side²), written for half extents, becomes mass /
    // 3. Mass 3 with half extents (1, 2, 3) gives 13, 10 and 5.
    return Diagonal(mass / 3 * (y2 + z2), mass / 3 * (x2 + z2), mass / 3 * (x2 + y2));
}

bool BoxShapeImpl::RaycastLocal(const btVector3& origin, const btVector3& direction, float maxDistance,
                                LocalHit& hit) const
{
    const btVector3 half = ToBt(m_HalfExtents);
    // The box is the overlap of three slabs. enter is the latest entry into a slab and leave the
    // earliest exit, and the ray is inside the box between them. With half extents 1, origin (-5,
    // 0.5, 0) and direction +X, the Y and Z slabs are skipped and X gives enter 4, leave 6.
    float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to this slab never crosses its faces: it misses if it starts outside
        // them, and otherwise the slab sets no limit. Skipping it also avoids a division by 0.
        if (std::fabs(direction[i]) < 1e-12f)
        {
            if (std::fabs(origin[i]) > half[i])
                return false;
            continue;
        }
        float t1 = (-half[i] - origin[i]) / direction[i], t2 = (half[i] - origin[i]) / direction[i];
        // A ray running towards the negative side meets the positive face first, so the two
        // crossings are put in order.
        if (t1 > t2)
            std::swap(t1, t2);
        if (t1 > enter)
        {
            enter = t1;
            axis = i;
        }
        leave = std::min(leave, t2);
    }
    // Either the ray leaves one slab before it enters another, or the whole box lies behind the
    // origin.
    if (enter > leave || leave < 0)
        return false;
    // The entry lies behind the origin and the exit does not, so the ray starts inside. This is
    // decided before maxDistance is looked at, because such a hit has distance 0.
    if (enter < 0 || axis < 0)
    {
        InsideHit(origin, direction, hit);
        return true;
    }
    if (enter > maxDistance)
        return false;
    hit.distance = enter;
    hit.point = origin + direction * enter;
    hit.normal.setZero();
    // The face that was entered last is the one hit, and its normal points against the ray along
    // that axis.
    hit.normal[axis] = direction[axis] > 0 ? -1.0f : 1.0f;
    return true;
}

// The unnamed limit is not needed here: the distance is exact at any range. Only the triangle mesh
// uses it, to bound its search.
float BoxShapeImpl::DistanceLocal(const btVector3& point, float) const
{
    const btVector3 half = ToBt(m_HalfExtents);
    btVector3 outside;
    for (int i = 0; i < 3; ++i)
        outside[i] = std::max(std::fabs(point[i]) - half[i], 0.0f);
    // Axes on which the point lies within the box add 0, so the length covers face, edge and
    // corner cases alike. Half extents 1 and point (4, 5, 0.5) give (3, 4, 0) and a distance of 5;
    // a point inside gives 0.
    return outside.length();
}

// --- Sphere.

SphereShapeImpl::SphereShapeImpl(ActorImpl& actor, const SphereShapeDesc& desc, uint64_t serial)
    : ShapeFacade<SphereShape>(actor, desc, serial), m_Radius(desc.radius)
{
}

void SphereShapeImpl::setRadius(float radius)
{
    if (!IsFinite(radius) || !(radius > 0))
    {
        KELTO_KIT_ERROR(Owner().OwnerScene().Output(), ErrorCode::kInvalidParameter, "SphereShape::setRadius: invalid");
        return;
    }
    m_Radius = radius;
    GeometryChanged();
}

std::unique_ptr<btCollisionShape> SphereShapeImpl::MakeBulletShape() { return Owned(new btSphereShape(m_Radius), this); }

float SphereShapeImpl::Volume() const { return 4.0f / 3.0f * kPi * m_Radius * m_Radius * m_Radius; }

btMatrix3x3 SphereShapeImpl::LocalInertia(float mass) const
{
    // A solid sphere has 2/5 × mass × radius² about every axis through its centre.
    const float i = 0.4f * mass * m_Radius * m_Radius;
    return Diagonal(i, i, i);
}

bool SphereShapeImpl::RaycastLocal(const btVector3& origin, const btVector3& direction, float maxDistance,
                                   LocalHit& hit) const
{
    // A start exactly on the surface counts as inside and hits at distance 0. The check must come
    // before RaySphere, which reports no hit from inside.
    if (origin.length2() <= m_Radius * m_Radius)
    {
        InsideHit(origin, direction, hit);
        return true;
    }
    float t;
    if (!RaySphere(origin, direction, btVector3(0, 0, 0), m_Radius, t) || t > maxDistance)
        return false;
    hit.distance = t;
    hit.point = origin + direction * t;
    // The sphere is centred on the local origin, so the hit point is as long as the radius and the
    // division gives a unit normal.
    hit.normal = hit.point / m_Radius;
    return true;
}

float SphereShapeImpl::DistanceLocal(const btVector3& point, float) const
{
    return std::max(point.length() - m_Radius, 0.0f);
}

// --- Capsule.

CapsuleShapeImpl::CapsuleShapeImpl(ActorImpl& actor, const CapsuleShapeDesc& desc, uint64_t serial)
    : ShapeFacade<CapsuleShape>(actor, desc, serial), m_Radius(desc.radius), m_Height(desc.height),
      m_CapsuleFlags(desc.flags)
{
}

void CapsuleShapeImpl::setRadius(float radius)
{
    if (!IsFinite(radius) || !(radius > 0))
    {
        KELTO_KIT_ERROR(Owner().OwnerScene().Output(), ErrorCode::kInvalidParameter, "CapsuleShape::setRadius: invalid");
        return;
    }
    m_Radius = radius;
    GeometryChanged();
}

void CapsuleShapeImpl::setHeight(float height)
{
    // Unlike the radius, a height of 0 is accepted: the two cap centres then meet and the capsule
    // is a sphere.
    if (!IsFinite(height) || !(height >= 0))
    {
        KELTO_KIT_ERROR(Owner().OwnerScene().Output(), ErrorCode::kInvalidParameter, "CapsuleShape::setHeight: invalid");
        return;
    }
    m_Height = height;
    GeometryChanged();
}

std::unique_ptr<btCollisionShape> CapsuleShapeImpl::MakeBulletShape()
{
    // btCapsuleShape also lies along Y and takes the height between the cap centres, so both
    // values pass through unchanged.
    return Owned(new btCapsuleShape(m_Radius, m_Height), this);
}

float CapsuleShapeImpl::Volume() const
{
    // A cylinder plus the two caps, which together make one whole sphere. At height 0 only the
    // sphere's volume is left.
    return kPi * m_Radius * m_Radius * (m_Height + 4.0f / 3.0f * m_Radius);
}

btMatrix3x3 CapsuleShapeImpl::LocalInertia(float mass) const
{
    // Cylinder and two half spheres, by volume.
    const float r = m_Radius, h = m_Height, r2 = r * r;
    const float cylinderVolume = kPi * r2 * h, sphereVolume = 4.0f / 3.0f * kPi * r2 * r;
    // The mass is shared out by volume. Radius 1, height 2 and mass 10 give volumes of 2π and
    // 4/3π, so the cylinder gets 6 and the caps 4; axial is then 3 + 1.6 = 4.6 and across 3.5 +
    // 8.6 = 12.1.
    const float cylinderMass = mass * cylinderVolume / (cylinderVolume + sphereVolume);
    const float sphereMass = mass - cylinderMass;
    const float axial = cylinderMass * r2 / 2 + 0.4f * sphereMass * r2;
    // The caps' last two terms come from moving each half sphere out from the middle: its flat
    // side sits h / 2 away and its centre of mass another 3r / 8 beyond that.
    const float across = cylinderMass * (3 * r2 + h * h) / 12 + sphereMass * (0.4f * r2 + h * h / 4 + 3 * h * r / 8);
    return Diagonal(across, axial, across);
}

bool CapsuleShapeImpl::RaycastLocal(const btVector3& origin, const btVector3& direction, float maxDistance,
                                    LocalHit& hit) const
{
    const float halfHeight = m_Height / 2;
    if (SegmentDistance(origin, halfHeight) <= m_Radius)
    {
        InsideHit(origin, direction, hit);
        return true;
    }
    float best = std::numeric_limits<float>::infinity();
    btVector3 normal(0, 0, 0);
    // The side: an infinite cylinder about Y, kept where it lies between the caps.
    const float a = direction.x() * direction.x() + direction.z() * direction.z();
    // A ray running along Y never crosses the cylinder wall and would divide by 0 here; it can
    // only hit the caps.
    if (a > 1e-12f)
    {
        // The quadratic uses x and z alone, so its leading factor a is below 1 for a tilted ray
        // and has to stay in the formula. t is still a distance along the full direction.
        const float b = origin.x() * direction.x() + origin.z() * direction.z();
        const float c = origin.x() * origin.x() + origin.z() * origin.z() - m_Radius * m_Radius;
        const float discriminant = b * b - a * c;
        if (discriminant >= 0)
        {
            const float t = (-b - std::sqrt(discriminant)) / a;
            const btVector3 p = origin + direction * t;
            // A crossing above or below the core segment belongs to the infinite cylinder, not to
            // the capsule; there the caps decide.
            if (t >= 0 && std::fabs(p.y()) <= halfHeight)
            {
                best = t;
                normal = btVector3(p.x(), 0, p.z()) / m_Radius;
            }
        }
    }
    // Whole spheres are tested, not half ones. Their inner halves lie within the capsule, so a ray
    // from outside cannot reach them before it meets the true surface, and keeping the smallest t
    // gives the right entry.
    for (float end : {-halfHeight, halfHeight})
    {
        float t;
        if (RaySphere(origin, direction, btVector3(0, end, 0), m_Radius, t) && t < best)
        {
            best = t;
            normal = (origin + direction * t - btVector3(0, end, 0)) / m_Radius;
        }
    }
    if (!(best <= maxDistance))
        return false;
    hit.distance = best;
    hit.point = origin + direction * best;
    hit.normal = normal;
    return true;
}

float CapsuleShapeImpl::DistanceLocal(const btVector3& point, float) const
{
    return std::max(SegmentDistance(point, m_Height / 2) - m_Radius, 0.0f);
}

// --- Convex mesh.

ConvexShapeImpl::ConvexShapeImpl(ActorImpl& actor, const ConvexShapeDesc& desc, uint64_t serial)
    : ShapeFacade<ConvexShape>(actor, desc, serial), m_Mesh(static_cast<ConvexMeshImpl&>(*desc.meshData)),
      m_MeshFlags(desc.meshFlags)
{
    // The reference is held from here until the destructor, so the mesh outlives m_Mesh, a plain
    // reference. The descriptor must be valid by now, as meshData has already been dereferenced
    // above.
    m_Mesh.AddReference();
}

ConvexShapeImpl::~ConvexShapeImpl() { m_Mesh.RemoveReference(); }

ConvexMesh& ConvexShapeImpl::getConvexMesh() const { return m_Mesh; }

std::unique_ptr<btCollisionShape> ConvexShapeImpl::MakeBulletShape()
{
    // Bullet reads three floats at each step of sizeof(Vec3) and copies them into the hull. Taking
    // the address of the first vertex needs a mesh with at least one.
    auto* hull = new btConvexHullShape(&m_Mesh.getVertices()[0].x, int(m_Mesh.getNbVertices()), int(sizeof(Vec3)));
    // The margin exists only in the Bullet hull. RaycastLocal and DistanceLocal work on the cooked
    // mesh and do not include it.
    hull->setMargin(kHullMargin);
    // The hull caches its local box with the margin included, so the box must be computed again
    // after the margin changes.
    hull->recalcLocalAabb();
    return Owned(hull, this);
}

float ConvexShapeImpl::Volume() const { return m_Mesh.getVolume(); }
btVector3 ConvexShapeImpl::LocalCenter() const { return m_Mesh.GetMassProperties().center; }

btMatrix3x3 ConvexShapeImpl::LocalInertia(float mass) const
{
    const SolidMassProperties& properties = m_Mesh.GetMassProperties();
    // The stored inertia is treated as that of density 1, and mass / volume is the actual density.
    // A volume of 8 with mass 4 halves it.
    return properties.inertia * (mass / properties.volume);
}

bool ConvexShapeImpl::RaycastLocal(const btVector3& origin, const btVector3& direction, float maxDistance,
                                   LocalHit& hit) const
{
    const std::vector<btVector4>& planes = m_Mesh.GetPlanes();
    // From inside, every face is seen from the back and RayTriangle would reject them all, so this
    // start has to be caught first.
    if (m_Mesh.Contains(origin))
    {
        InsideHit(origin, direction, hit);
        return true;
    }
    const Vec3* vertices = m_Mesh.getVertices();
    const uint32_t* triangles = m_Mesh.getTriangles();
    bool found = false;
    for (uint32_t t = 0; t < m_Mesh.getNbTriangles(); ++t)
    {
        float distance, u, v;
        // hit.distance is read only once found is set, so the caller need not initialise it.
        // Keeping the nearest hit also settles rays through an edge that two triangles share.
        if (RayTriangle(origin, direction, ToBt(vertices[triangles[3 * t]]), ToBt(vertices[triangles[3 * t + 1]]),
                        ToBt(vertices[triangles[3 * t + 2]]), distance, u, v) &&
            distance <= maxDistance && (!found || distance < hit.distance))
        {
            found = true;
            hit.distance = distance;
            hit.faceID = t;
            hit.u = u;
            hit.v = v;
            // This relies on the mesh keeping one plane per triangle, in the triangles' order.
            const btVector4& plane = planes[t];
            hit.normal = btVector3(plane.x(), plane.y(), plane.z());
        }
    }
    if (found)
        hit.point = origin + direction * hit.distance;
    return found;
}

float ConvexShapeImpl::DistanceLocal(const btVector3& point, float) const
{
    // The loop below measures the distance to the surface, which would be above 0 for a point
    // within the solid.
    if (m_Mesh.Contains(point))
        return 0;
    const Vec3* vertices = m_Mesh.getVertices();
    const uint32_t* triangles = m_Mesh.getTriangles();
    float best = std::numeric_limits<float>::infinity();
    for (uint32_t t = 0; t < m_Mesh.getNbTriangles(); ++t)
    {
        const btVector3 closest = ClosestOnTriangle(point, ToBt(vertices[triangles[3 * t]]),
                                                    ToBt(vertices[triangles[3 * t + 1]]),
                                                    ToBt(vertices[triangles[3 * t + 2]]));
        best = std::min(best, (closest - point).length());
    }
    return best;
}

// --- Triangle mesh.

TriangleMeshShapeImpl::TriangleMeshShapeImpl(ActorImpl& actor, const TriangleMeshShapeDesc& desc, uint64_t serial)
    : ShapeFacade<TriangleMeshShape>(actor, desc, serial), m_Mesh(static_cast<TriangleMeshImpl&>(*desc.meshData)),
      m_MeshFlags(desc.meshFlags)
{
    m_Mesh.AddReference();
}

TriangleMeshShapeImpl::~TriangleMeshShapeImpl() { m_Mesh.RemoveReference(); }

TriangleMesh& TriangleMeshShapeImpl::getTriangleMesh() const { return m_Mesh; }

std::unique_ptr<btCollisionShape> TriangleMeshShapeImpl::MakeBulletShape()
{
    // The wrapper shares the mesh's tree instead of copying it, and gives each shape a user
    // pointer of its own. It does not own the tree, so the mesh reference taken in the constructor
    // must outlast it.
    return Owned(new btScaledBvhTriangleMeshShape(&m_Mesh.GetBvhShape(), btVector3(1, 1, 1)), this);
}

namespace
{
struct ClosestTriangleHit : btTriangleRaycastCallback
{
    ClosestTriangleHit(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to)
    {
        // Back faces are dropped, as RayTriangle does for convex meshes.
        m_flags = kF_FilterBackfaces;
    }
    // The part number is ignored: the triangle index alone is later used to look up the mesh's
    // index list.
    btScalar reportHit(const btVector3& normal, btScalar fraction, int, int triangleIndex) override
    {
        if (fraction < bestFraction)
        {
            bestFraction = fraction;
            bestNormal = normal;
            bestTriangle = triangleIndex;
        }
        // Bullet takes the returned fraction as its new limit, so triangles farther along the
        // segment are no longer reported.
        return bestFraction;
    }
    // Fractions along the segment run from 0 to 1, so the first reported hit beats this start
    // value. bestTriangle stays -1 when nothing is hit.
    btScalar bestFraction = 2;
    btVector3 bestNormal{0, 0, 0};
    int bestTriangle = -1;
};

struct NearestTriangle : btTriangleCallback
{
    explicit NearestTriangle(const btVector3& point) : point(point) {}
    void processTriangle(btVector3* triangle, int, int) override
    {
        // Bullet calls this for triangles whose boxes touch the query box, so the exact distance
        // still has to be measured for each. If none is passed, best stays infinite.
        const btVector3 closest = ClosestOnTriangle(point, triangle[0], triangle[1], triangle[2]);
        best = std::min(best, (closest - point).length());
    }
    btVector3 point;
    float best = std::numeric_limits<float>::infinity();
};
} // namespace

bool TriangleMeshShapeImpl::RaycastLocal(const btVector3& origin, const btVector3& direction, float maxDistance,
                                         LocalHit& hit) const
{
    // An endless ray ends past the mesh's far corner.
    btVector3 low, high;
    m_Mesh.GetBvhShape().getAabb(btTransform::getIdentity(), low, high);
    const float reach = std::max((low - origin).length(), (high - origin).length()) + 1.0f;
    maxDistance = std::min(maxDistance, reach);
    const btVector3 end = origin + direction * maxDistance;
    ClosestTriangleHit callback(origin, end);
    m_Mesh.GetBvhShape().performRaycast(&callback, origin, end);
    if (callback.bestTriangle < 0)
        return false;
    // Three indices per triangle; the widening to size_t comes before the product is added to the
    // pointer.
    const uint32_t* triangle = m_Mesh.getTriangles() + 3 * size_t(callback.bestTriangle);
    const Vec3* vertices = m_Mesh.getVertices();
    // The fraction refers to the segment that was actually cast, so it is scaled by the shortened
    // maxDistance, not by the caller's value. A fraction of 0.2 on a segment of 50 means a
    // distance of 10.
    hit.distance = callback.bestFraction * maxDistance;
    hit.point = origin + direction * hit.distance;
    hit.normal = callback.bestNormal.normalized();
    hit.faceID = uint32_t(callback.bestTriangle);
    // Bullet's callback supplies no barycentric weights, so they are worked out from the hit
    // point.
    Barycentric(hit.point, ToBt(vertices[triangle[0]]), ToBt(vertices[triangle[1]]), ToBt(vertices[triangle[2]]),
                hit.u, hit.v);
    return true;
}

float TriangleMeshShapeImpl::DistanceLocal(const btVector3& point, float limit) const
{
    NearestTriangle nearest(point);
    const btVector3 reach(limit, limit, limit);
    // Any triangle within limit of the point reaches into this cube, so a result up to limit is
    // the exact nearest distance. A larger or infinite result only says that nothing lies within
    // limit: the cube's corners reach farther than that, and triangles outside it are not looked
    // at. The mesh is a surface, so a point it encloses does not get 0.
    m_Mesh.GetBvhShape().processAllTriangles(&nearest, point - reach, point + reach);
    return nearest.best;
}
} // namespace PhysicsKit
