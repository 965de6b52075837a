#include "Platform/PhysicsKit/PhysicsSdk_Local.h"

#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/Meshes_Local.h"
#include "Platform/PhysicsKit/Scene_Local.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

namespace PhysicsKit
{
namespace
{
struct ParameterInfo
{
    Parameter parameter;
    float defaultValue;
};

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

int ParameterSlot(Parameter parameter)
{
    for (int i = 0; i < int(std::size(kParameters)); ++i)
    {
        if (kParameters[i].parameter == parameter)
            return i;
    }
    return -1;
}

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
    const btMatrix3x3 product = m * m.transpose();
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            if (std::fabs(product[i][j] - (i == j ? 1.0f : 0.0f)) > 1e-3f)
                return false;
        }
    }
    return m.determinant() > 0;
}

bool IsUnitQuaternion(const Quat& q)
{
    if (!IsFinite(q))
        return false;
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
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
    m_TriangleMeshes.clear();
    m_ConvexMeshes.clear();
}

void SdkImpl::release() { delete this; }

bool SdkImpl::setParameter(Parameter parameter, float value)
{
    const int slot = ParameterSlot(parameter);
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
    return slot < 0 ? 0.0f : m_Parameters[slot];
}

Scene* SdkImpl::createScene(const SceneDesc& desc)
{
    if (!IsFinite(desc.gravity))
    {
        KELTO_KIT_ERROR(m_Output, ErrorCode::kInvalidParameter, "createScene: gravity is not finite");
        return nullptr;
    }
    m_Scenes.push_back(std::make_unique<SceneImpl>(*this, desc));
    return m_Scenes.back().get();
}

void SdkImpl::releaseScene(Scene& scene)
{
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
    const SolidMassProperties mass =
        ComputeSolidMassProperties(data.vertices.data(), data.triangles.data(), uint32_t(data.triangles.size() / 3));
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
    if (impl.MarkReleased())
        FreeTriangleMesh(impl);
}

void SdkImpl::releaseConvexMesh(ConvexMesh& mesh)
{
    ConvexMeshImpl& impl = static_cast<ConvexMeshImpl&>(mesh);
    if (impl.MarkReleased())
        FreeConvexMesh(impl);
}

void SdkImpl::FreeTriangleMesh(TriangleMeshImpl& mesh) { EraseOwned(m_TriangleMeshes, &mesh); }
void SdkImpl::FreeConvexMesh(ConvexMeshImpl& mesh) { EraseOwned(m_ConvexMeshes, &mesh); }

Sdk* createSdk(ErrorOutput* output) { return new SdkImpl(output); }
} // namespace PhysicsKit
