/*
 * Draws the particles of the emitter on the same game object, which it looks up whenever it needs
 * them and does not store. UpdateInScene shows or hides the renderer, UpdateTransformInfo derives
 * its boxes from the context the emitter's update filled, and Render turns camera and settings
 * into quads in a dynamic vertex chunk. The quads are already in view space, so the draw runs
 * under an identity view matrix that is restored afterwards. The texture frames are cached, and
 * ComputeUVFrames has to run again when a tile count changes.
 */
#include "Runtime/Particles/Legacy/ParticleRenderer.h"

#include "Runtime/Particles/Legacy/LegacyParticles_Local.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Shaders/CustomPropertyBlock.h"

#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Math/AABBUtility.h"

#include <algorithm>
#include <cmath>

KELTO_IMPLEMENT_OBJECT(ParticleRenderer)

namespace
{
// The stored texture-sheet settings: "UVAnimation" with three fields.
struct UVAnimationTransfer
{
    static constexpr const char* kTypeName = "UVAnimation";
    static constexpr bool kMightContainPPtr = false;
    // The pointers let three separate members of the renderer be stored as one nested structure: a
    // read writes straight into them, so this object must not outlive the renderer.
    int32_t* xTile;
    int32_t* yTile;
    float* cycles;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*xTile, "x Tile", kMetaParticleSetting);
        transfer.Transfer(*yTile, "y Tile", kMetaParticleSetting);
        transfer.Transfer(*cycles, "cycles", kMetaParticleSetting);
    }
};

// World distance between the bottom corners of the camera's pixel rectangle
// at the far clip distance.
float ViewportWorldWidth(Camera& camera)
{
    const float far = camera.GetFar();
    return Magnitude(camera.ViewportToWorldPoint(Vector3f(1, 0, far)) - camera.ViewportToWorldPoint(Vector3f(0, 0, far)));
}
} // namespace

ParticleRenderer::ParticleRenderer(MemLabel label, ObjectCreationMode mode)
    : Renderer(kRendererParticle, label, mode)
{
    // A new renderer starts hidden; UpdateInScene makes it renderable once the emitter has
    // particles.
    SetRenderable(false);
}

ParticleRenderer::~ParticleRenderer() = default;

template<class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapping())
        return;
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", kMetaParticleSetting);
    transfer.Transfer(m_LengthScale, "m_LengthScale", kMetaParticleSetting);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    UVAnimationTransfer uvAnimation{&m_XTile, &m_YTile, &m_Cycles};
    transfer.Transfer(uvAnimation, "UV Animation");
}

void ParticleRenderer::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_CameraVelocityScale = 0;
    m_StretchParticles = kParticleBillboard;
    m_LengthScale = 2;
    m_VelocityScale = 0;
    m_MaxParticleSize = 0.25f;
    m_XTile = m_YTile = 1;
    m_Cycles = 1;
}

void ParticleRenderer::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // The frames are derived from the loaded tile counts and are not transferred themselves, so
    // they are rebuilt here.
    ComputeUVFrames();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The negated comparison turns NaN into 0 as well as negative values; the same holds for the
    // cycles below.
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0;
    if (m_XTile < 2)
        m_XTile = 1;
    if (m_YTile < 2)
        m_YTile = 1;
    if (!(m_Cycles > 0.0f))
        m_Cycles = 0;
}

void ParticleRenderer::ComputeUVFrames()
{
    m_XTile = std::max(m_XTile, 1);
    m_YTile = std::max(m_YTile, 1);
    m_UVFrames = ComputeParticleUVFrames(m_XTile, m_YTile);
}

ParticleEmitter* ParticleRenderer::FindEmitter() const
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->QueryComponent<ParticleEmitter>() : nullptr;
}

void ParticleRenderer::UpdateInScene()
{
    ParticleEmitter* emitter = FindEmitter();
    if (!emitter)
        UpdateActiveListMembership(false);
    else
    {
        const bool hasParticles = !emitter->GetParticles().empty();
        SetRenderable(hasParticles);
        // Particles move while the transform stands still, so the node is marked on every update
        // that has any.
        if (hasParticles)
            MarkSceneNodeDirty();
    }
    Super::UpdateInScene();
}

void ParticleRenderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderingTransform();
    TransformInfo& info = m_TransformInfo;
    if (m_TransformDirty)
    {
        info.invScale = 1.0f;
        if (transform)
            info.transformType = transform->CalculateLocalToWorldMatrix(info.worldMatrix);
        else
        {
            info.worldMatrix.SetIdentity();
            info.transformType = 0;
        }
    }
    if (!m_BoundsDirty)
        return;
    ParticleEmitter* emitter = FindEmitter();
    if (!emitter)
    {
        // Without an emitter there is nothing to enclose, so both boxes shrink to a point at the
        // origin instead of keeping old values.
        info.localAABB = info.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    const ParticleUpdateContext& context = emitter->GetUpdateContext();
    Vector3f boundsMin = context.boundsMin, boundsMax = context.boundsMax;
    // The context's bounds know nothing of the tails, which depend on this renderer's scales, so
    // they are added here for the tail mode.
    if (m_StretchParticles == kParticleStretchedTail)
        ExtendBoundsByStretch(emitter->GetParticles().data(), emitter->GetParticles().size(), m_VelocityScale,
                              m_LengthScale, boundsMin, boundsMax);
    // Half the diagonal of a square quad is 0.7071 times its side, so a quad of size 1 reaches
    // 0.707 from its centre at whatever angle it is turned. The margin covers that for the largest
    // particle.
    const float margin = context.maxParticleSize * 0.70710677f;
    boundsMin -= Vector3f(margin, margin, margin);
    boundsMax += Vector3f(margin, margin, margin);
    const AABB box((boundsMax + boundsMin) * 0.5f, (boundsMax - boundsMin) * 0.5f);
    Vector3f position(0, 0, 0);
    Quaternionf rotation = kQuaternionfIdentity;
    if (transform)
        transform->GetPositionAndRotation(position, rotation);
    // The box is in the space the particles are simulated in, and the other one is derived from
    // it. Only position and rotation are used, in line with the scale-free matrix in
    // MakeQuadSettings.
    if (context.worldSpace)
    {
        info.worldAABB = box;
        InverseTransformAABB(box, position, rotation, info.localAABB);
    }
    else
    {
        info.localAABB = box;
        TransformAABBByPositionRotation(box, position, rotation, info.worldAABB);
    }
}

ParticleQuadSettings ParticleRenderer::MakeQuadSettings(const ParticleEmitter& emitter, Camera& camera,
                                                        const Matrix4x4f& viewMatrix)
{
    ParticleQuadSettings settings;
    settings.mode = m_StretchParticles;
    if (m_StretchParticles == kParticleVertical)
    {
        Kelto::GameObject* cameraObject = camera.GetGameObjectPtr();
        Transform* cameraTransform = cameraObject ? cameraObject->GetTransform() : nullptr;
        const Vector3f forward = cameraTransform ? cameraTransform->GetRotation() * Vector3f(0, 0, 1) : Vector3f(0, 0, 1);
        // This is the camera's forward direction turned a quarter about the y axis and laid flat:
        // (0, 0, 1) gives (1, 0, 0). A camera looking straight up or down leaves no length to
        // normalise, so the axis becomes zero and the quads lose their width.
        const Vector3f flat(forward.z, 0, -forward.x);
        const float length = Magnitude(flat);
        settings.axisA = length > 0.00001f ? flat / length : Vector3f(0, 0, 0);
        settings.axisB = Vector3f(0, 1, 0);
    }
    const ParticleUpdateContext& context = emitter.GetUpdateContext();
    if (context.worldSpace)
    {
        settings.toView = viewMatrix;
        settings.cameraVelocity = camera.GetVelocity();
    }
    else
    {
        Kelto::GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
        // Local particles go through the object's position and rotation first. The camera's
        // velocity is rotated the opposite way, because BuildParticleQuads subtracts it from
        // velocities in particle space.
        settings.toView = transform ? viewMatrix * transform->GetLocalToWorldMatrixNoScale() : viewMatrix;
        settings.cameraVelocity =
            transform ? RotateVectorByQuat(Inverse(transform->GetRotation()), camera.GetVelocity()) : camera.GetVelocity();
    }
    settings.cameraVelocityScale = m_CameraVelocityScale;
    settings.velocityScale = m_VelocityScale;
    settings.lengthScale = m_LengthScale;
    settings.orthographic = camera.GetOrthographic();
    // The width is measured at the far distance because HalfSize scales it back by depth over far.
    // A width of 400 there and a share of 0.25 give a limit of 100.
    settings.maxWorldSize = ViewportWorldWidth(camera) * m_MaxParticleSize;
    settings.farClip = camera.GetFar();
    // The settings borrow the table, so they must not be used after ComputeUVFrames has replaced
    // it.
    settings.uvFrames = m_UVFrames.data();
    settings.frameCount = int32_t(m_UVFrames.size());
    // A whole number of passes gives each shown frame an equal part of the life: 4 frames at 1.3
    // cycles are 5.2, cut to 5.
    settings.framePasses = std::trunc(float(settings.frameCount) * m_Cycles);
    return settings;
}

void ParticleRenderer::Render(int, const ChannelBindings& channels)
{
    ParticleEmitter* emitter = FindEmitter();
    if (!emitter || emitter->GetParticles().empty())
        return;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (!camera)
        return;
    GfxDevice& device = GetGfxDevice();
    // This copy serves twice: as the view matrix for building the quads and as the value to
    // restore after the draw.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const ParticleQuadSettings settings = MakeQuadSettings(*emitter, *camera, savedView);
    ParticleArray& particles = emitter->GetParticles();
    // Sorting has to come before the vertices are built, since they are written in array order. It
    // reorders the emitter's own particles.
    if (m_StretchParticles == kParticleSortedBillboard)
        SortParticlesBackToFront(particles, settings.toView, m_SortDepths, m_SortOrder, m_SortStaging);

    DynamicVBO* vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    const uint32_t vertexCount = uint32_t(particles.size() * 4);
    // Without a chunk the draw is skipped; the view matrix has not been touched yet, so there is
    // nothing to restore.
    if (!vbo || !vbo->GetChunk(kParticleVertexChannels, vertexCount, 0, DynamicVBO::kDrawQuads, &vertices, nullptr))
        return;
    BuildParticleQuads(particles.data(), particles.size(), settings, static_cast<ParticleVertex*>(vertices));
    vbo->ReleaseChunk(vertexCount, 0);

    // The vertices already include the view transform; under the saved matrix it would be applied
    // twice.
    device.SetViewMatrix(Matrix4x4f::Identity());
    if (m_CustomProperties)
        device.SetMaterialProperties(m_CustomProperties->GetView());
    vbo->DrawChunk(channels);
    device.SetViewMatrix(savedView);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(ParticleRenderer)
