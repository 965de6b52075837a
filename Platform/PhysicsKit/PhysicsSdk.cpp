/*
 * Implements the SDK root: it owns scenes, cooked meshes and skeletons through vectors of unique
 * pointers and hands out raw pointers to them. Creation checks its input, reports an error and
 * returns null on failure, or appends the new object. Scenes and skeletons are destroyed on
 * release, while a mesh still used by shapes stays until its last reference goes and it calls back
 * to be freed. Parameter values live here and are pushed to the scenes on every change. The matrix
 * and quaternion checks and the error forwarding are here too.
 */
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"

#include "Platform/PhysicsKit/Cloth_Local.h"

#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/Meshes_Local.h"
#include "Platform/PhysicsKit/Scene_Local.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace PhysicsKit
{
namespace
{
struct ParameterInfo
{
    Parameter parameter;
    float defaultValue;
};

// A parameter's position in this table is its slot in m_Parameters, so the constructor and
// ParameterSlot must see the same order. kCcdEpsilon, for example, is number 73 but slot 6.
constexpr ParameterInfo kParameters[] = {
    {kSkinWidth, 0.025f},
    {kSleepLinearVelocitySquared, 0.15f * 0.15f},
    {kSleepAngularVelocitySquared, 0.14f * 0.14f},
    {kBounceThreshold, -2.0f},
    {kMaxAngularVelocity, 7.0f},
    {kContinuousCollision, 0.0f},
    {kCcdEpsilon, 0.01f},
    {kParameter98, 0.0f},
};

// Gives -1 for a number not in the table, which setParameter refuses and getParameter reads as 0.
int ParameterSlot(Parameter parameter)
{
    for (int i = 0; i < int(std::size(kParameters)); ++i)
    {
        if (kParameters[i].parameter == parameter)
            return i;
    }
    return -1;
}

// Destroys the object through its owner and keeps the order of the rest. The pointer is compared,
// not followed; if no owner matches, nothing changes.
template<class T>
void EraseOwned(std::vector<std::unique_ptr<T>>& owners, const T* object)
{
    owners.erase(std::remove_if(owners.begin(), owners.end(), [&](const std::unique_ptr<T>& p) { return p.get() == object; }),
                 owners.end());
}
} // namespace

void ReportError(ErrorOutput* output, ErrorCode code, const char* message, const char* file, int line)
{
    if (output)
        output->reportError(code, message, file, line);
}

bool IsRotation(const Mat33& r)
{
    for (float value : r.m)
    {
        if (!IsFinite(value))
            return false;
    }
    const btMatrix3x3 m = ToBt(r);
    // For orthonormal rows this product is the identity; each element may be off by 0.001.
    const btMatrix3x3 product = m * m.transpose();
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            if (std::fabs(product[i][j] - (i == j ? 1.0f : 0.0f)) > 1e-3f)
                return false;
        }
    }
    // Mirrors pass the product test as well: diag(1, 1, -1) gives the identity but has determinant
    // -1.
    return m.determinant() > 0;
}

bool IsUnitQuaternion(const Quat& q)
{
    if (!IsFinite(q))
        return false;
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // The tolerance applies to the squared length, so the length itself may be off by about
    // 0.0005. A w of 1.001 alone gives 1.002 and is refused.
    return std::fabs(lengthSquared - 1.0f) < 1e-3f;
}

SdkImpl::SdkImpl(ErrorOutput* output) : m_Output(output)
{
    for (int i = 0; i < int(std::size(kParameters)); ++i)
        m_Parameters[i] = kParameters[i].defaultValue;
    // Bullet's deactivation time is global: a body sleeps once it has been
    // slow for this long, as the kit's wake counter says.
    gDeactivationTime = kDefaultWakeUpCounter;
}

SdkImpl::~SdkImpl()
{
    // Scenes first: their shapes hold the meshes.
    m_Scenes.clear();
    // Dropping the last reference to a released mesh erases it from these vectors, so they must
    // still be intact while the scenes go.
    m_TriangleMeshes.clear();
    m_ConvexMeshes.clear();
    m_Skeletons.clear();
    m_ClothMeshes.clear();
}

// Copies the mesh into tightly packed arrays and finds the smallest distance from the mean of the
// vertices to the plane of any triangle with area. That distance goes to the skeleton with the
// arrays. An early return leaves the SDK unchanged.
CCDSkeleton* SdkImpl::createCCDSkeleton(const SimpleTriangleMesh& mesh)
{
    if (mesh.numVertices == 0 || mesh.numTriangles == 0 || !mesh.points || !mesh.triangles ||
        mesh.pointStrideBytes < 12 || mesh.triangleStrideBytes < 12)
    {
        KELTO_KIT_ERROR(m_Output, ErrorCode::kInvalidParameter, "createCCDSkeleton: a skeleton needs points and triangles");
        return nullptr;
    }
    std::vector<Vec3> vertices(mesh.numVertices);
    Vec3 center;
    for (uint32_t i = 0; i < mesh.numVertices; ++i)
    {
        // The stride lets points sit inside larger vertices: with 32 bytes, point 3 starts at byte
        // 96. Only the first 12 bytes are read, hence the minimum stride checked above.
        std::memcpy(&vertices[i], static_cast<const uint8_t*>(mesh.points) + size_t(i) * mesh.pointStrideBytes, 12);
        center.x += vertices[i].x / float(mesh.numVertices);
        center.y += vertices[i].y / float(mesh.numVertices);
        center.z += vertices[i].z / float(mesh.numVertices);
    }
    std::vector<uint32_t> indices(size_t(mesh.numTriangles) * 3);
    // Negative means that no usable triangle has been seen yet.
    float inner = -1;
    for (uint32_t t = 0; t < mesh.numTriangles; ++t)
    {
        std::memcpy(&indices[size_t(t) * 3], static_cast<const uint8_t*>(mesh.triangles) + size_t(t) * mesh.triangleStrideBytes, 12);
        // Must come before the vertex lookups below, which trust the indices.
        for (int k = 0; k < 3; ++k)
            if (indices[size_t(t) * 3 + size_t(k)] >= mesh.numVertices)
            {
                KELTO_KIT_ERROR(m_Output, ErrorCode::kInvalidParameter, "createCCDSkeleton: a triangle index is out of range");
                return nullptr;
            }
        const btVector3 a = ToBt(vertices[indices[size_t(t) * 3]]);
        const btVector3 b = ToBt(vertices[indices[size_t(t) * 3 + 1]]);
        const btVector3 c = ToBt(vertices[indices[size_t(t) * 3 + 2]]);
        btVector3 normal = (b - a).cross(c - a);
        // A triangle without area has no normal to measure along; it is skipped here but stays in
        // the index list.
        if (normal.length2() <= 0)
            continue;
        normal.normalize();
        // The absolute value makes winding irrelevant. A 2 x 4 x 6 box has face distances 1, 2 and
        // 3 from its centre, so inner ends as 1.
        const float distance = std::fabs(float(normal.dot(ToBt(center) - a)));
        inner = inner < 0 ? distance : std::min(inner, distance);
    }
    // If every triangle was degenerate, inner is still -1 and becomes 0 here.
    m_Skeletons.push_back(std::make_unique<CCDSkeletonImpl>(std::move(vertices), std::move(indices), std::max(inner, 0.0f)));
    return m_Skeletons.back().get();
}

void SdkImpl::releaseCCDSkeleton(CCDSkeleton& skeleton)
{
    const auto found = std::find_if(m_Skeletons.begin(), m_Skeletons.end(),
                                    [&](const std::unique_ptr<CCDSkeletonImpl>& each) { return each.get() == &skeleton; });
    // Matching by address means that a skeleton of another SDK is reported and not freed.
    if (found == m_Skeletons.end())
    {
        KELTO_KIT_ERROR(m_Output, ErrorCode::kInvalidParameter, "releaseCCDSkeleton: not a skeleton of this SDK");
        return;
    }
    m_Skeletons.erase(found);
}

// The object must come from new, as createSdk makes it, and the caller's pointer is dead after
// this.
void SdkImpl::release() { delete this; }

bool SdkImpl::setParameter(Parameter parameter, float value)
{
    const int slot = ParameterSlot(parameter);
    // Sign is not checked, since kBounceThreshold is meant to be negative.
    if (slot < 0 || !IsFinite(value))
    {
        KELTO_KIT_ERROR(m_Output, ErrorCode::kInvalidParameter, "setParameter: unknown parameter or non-finite value");
        return false;
    }
    m_Parameters[slot] = value;
    for (const std::unique_ptr<SceneImpl>& scene : m_Scenes)
        scene->ApplyParameters();
    return true;
}

float SdkImpl::getParameter(Parameter parameter) const
{
    const int slot = ParameterSlot(parameter);
    // An unknown parameter gives 0 without an error, which looks the same as a stored 0.
    return slot < 0 ? 0.0f : m_Parameters[slot];
}

Scene* SdkImpl::createScene(const SceneDesc& desc)
{
    if (!IsFinite(desc.gravity))
    {
        KELTO_KIT_ERROR(m_Output, ErrorCode::kInvalidParameter, "createScene: gravity is not finite");
        return nullptr;
    }
    // The vector holds pointers, so the returned address stays valid when the vector grows.
    m_Scenes.push_back(std::make_unique<SceneImpl>(*this, desc));
    return m_Scenes.back().get();
}

void SdkImpl::releaseScene(Scene& scene)
{
    // Reports are delivered while the scene is still at work, so freeing it from a callback would
    // destroy it under its own running code.
    if (ToImpl(scene).IsDelivering())
    {
        KELTO_KIT_ERROR(m_Output, ErrorCode::kInvalidOperation, "releaseScene: the scene is delivering reports");
        return;
    }
    EraseOwned(m_Scenes, &ToImpl(scene));
}

TriangleMesh* SdkImpl::createTriangleMesh(Stream& stream)
{
    CookedMeshData data;
    if (!ReadCookedMesh(stream, kCookedTriangleMagic, data, m_Output))
        return nullptr;
    m_TriangleMeshes.push_back(std::make_unique<TriangleMeshImpl>(*this, std::move(data)));
    return m_TriangleMeshes.back().get();
}

ConvexMesh* SdkImpl::createConvexMesh(Stream& stream)
{
    CookedMeshData data;
    if (!ReadCookedMesh(stream, kCookedConvexMagic, data, m_Output))
        return nullptr;
    // Computed before the arrays are moved into the mesh, which would leave data empty.
    const SolidMassProperties mass =
        ComputeSolidMassProperties(data.vertices.data(), data.triangles.data(), uint32_t(data.triangles.size() / 3));
    // Catches flat and inward-wound hulls, for which the volume comes back as 0.
    if (!(mass.volume > 0))
    {
        KELTO_KIT_ERROR(m_Output, ErrorCode::kBadStream, "createConvexMesh: the hull encloses no volume");
        return nullptr;
    }
    m_ConvexMeshes.push_back(std::make_unique<ConvexMeshImpl>(*this, std::move(data), mass));
    return m_ConvexMeshes.back().get();
}

void SdkImpl::releaseTriangleMesh(TriangleMesh& mesh)
{
    TriangleMeshImpl& impl = static_cast<TriangleMeshImpl&>(mesh);
    // With shapes still using it, the mesh is just marked and stays owned here; the last
    // RemoveReference then calls FreeTriangleMesh.
    if (impl.MarkReleased())
        FreeTriangleMesh(impl);
}

void SdkImpl::releaseConvexMesh(ConvexMesh& mesh)
{
    ConvexMeshImpl& impl = static_cast<ConvexMeshImpl&>(mesh);
    if (impl.MarkReleased())
        FreeConvexMesh(impl);
}

// Reached from releaseTriangleMesh or from the mesh's own RemoveReference; the mesh is gone on
// return.
void SdkImpl::FreeTriangleMesh(TriangleMeshImpl& mesh) { EraseOwned(m_TriangleMeshes, &mesh); }
void SdkImpl::FreeConvexMesh(ConvexMeshImpl& mesh) { EraseOwned(m_ConvexMeshes, &mesh); }

Sdk* createSdk(ErrorOutput* output) { return new SdkImpl(output); }
} // namespace PhysicsKit
