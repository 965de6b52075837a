/*
 * Drives a kit cloth from the vertices a renderer skins each frame and puts the simulated result
 * back in the same buffers. Create builds the cloth, SetSkinnedVertices feeds it and remembers the
 * buffers, and WriteBackSimulatedVertices fills them once the cloth has been stepped, then forgets
 * them. LateUpdate separately turns the root's motion into an acceleration and advances the fade.
 * The steps share m_Positions and m_Normals, which hold skinned input before the step and are
 * rotated in place after it, so each hand-over allows one write-back.
 */
#include "Runtime/Physics/SkinnedCloth.h"

#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Physics_Local.h"

#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Rotations.h"

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ApplyCoefficients reinterprets our coefficient array as the kit's and passes a stride of 16, so
// both structs must keep the same four-float layout.
static_assert(sizeof(ClothConstrainCoefficients) == sizeof(PhysicsKit::ClothConstrainCoefficients));

namespace
{
// Copies bytes instead of casting the pointer, so the vertex data needs no particular alignment.
// The index is widened before multiplying: index 3 with stride 24 reads from byte 72.
Vector3f ReadVector(const uint8_t* base, int32_t stride, size_t index)
{
    Vector3f v;
    std::memcpy(&v, base + index * size_t(stride), sizeof v);
    return v;
}

void WriteVector(uint8_t* base, int32_t stride, size_t index, const Vector3f& v)
{
    std::memcpy(base + index * size_t(stride), &v, sizeof v);
}
} // namespace

namespace Kelto
{
KELTO_IMPLEMENT_OBJECT(SkinnedCloth)

SkinnedCloth::SkinnedCloth(MemLabel label, ObjectCreationMode mode) : Cloth(label, mode) {}

SkinnedCloth::~SkinnedCloth()
{
    // The game object may be going already: only the kit cloth and a link
    // from a renderer that is still alive are undone.
    Cloth::Cleanup();
    UnlinkRenderer();
}

// The link is remembered by instance ID and not by pointer, so UnlinkRenderer can find out whether
// the renderer still exists before touching it.
void SkinnedCloth::LinkRenderer(SkinnedMeshRenderer& renderer)
{
    renderer.SetCloth(this);
    m_LinkedRendererID = renderer.GetInstanceID();
}

void SkinnedCloth::UnlinkRenderer()
{
    Object* object = m_LinkedRendererID ? Object::FindByInstanceID(m_LinkedRendererID) : nullptr;
    auto* renderer = object ? static_cast<SkinnedMeshRenderer*>(object) : nullptr;
    // The renderer may have been given another cloth since, and that newer link must survive.
    if (renderer && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
    m_LinkedRendererID = 0;
}

template<class TransferFunction>
void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Coefficients, "m_Coefficients", 1);
}

void SkinnedCloth::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}

// Looks the component up on each call, so a renderer added later is found. The error is logged
// once per component; with no game object the result is null and nothing is logged.
SkinnedMeshRenderer* SkinnedCloth::GetRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    SkinnedMeshRenderer* renderer = gameObject ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
    if (!renderer && gameObject && !m_ReportedMissingRenderer)
    {
        m_ReportedMissingRenderer = true;
        ErrorStringObject("SkinnedCloth requires a SkinnedMeshRenderer component on the same game object", GetInstanceID());
    }
    return renderer;
}

Transform* SkinnedCloth::GetRoot()
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    return renderer ? renderer->GetActualRootBone() : nullptr;
}

void SkinnedCloth::AddToManager()
{
    if (LateBehaviourManager* manager = GetLateBehaviourManager())
        manager->AddBehaviour(m_ManagerNode, -1);
}

void SkinnedCloth::RemoveFromManager()
{
    if (LateBehaviourManager* manager = GetLateBehaviourManager())
        manager->RemoveBehaviour(m_ManagerNode);
}

// Can be called again at any time to rebuild. Each early return leaves the component without a new
// cloth, and the other methods test m_KitCloth before using it.
void SkinnedCloth::Create()
{
    Cleanup();
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (!renderer || !renderer->GetMesh())
        return;
    Transform* root = renderer->GetActualRootBone();
    // Starting from the root's present position with zero velocity keeps the first LateUpdate from
    // seeing a jump.
    m_LastRootPosition = root ? root->GetPosition() : Vector3f(0, 0, 0);
    m_LastVelocity = Vector3f(0, 0, 0);
    LinkRenderer(*renderer);
    m_Mesh = PPtr<Mesh>(renderer->GetMeshID());
    if (!BuildClothData(false, true, 1))
        return;
    PhysicsKit::ClothDesc desc;
    if (!SetupClothDescriptor(desc, false))
        return;
    desc.flags |= PhysicsKit::kClothDisableCollision;
    m_KitScene = GetPhysicsManagerPtr() ? GetPhysicsManager().PickClothScene() : nullptr;
    m_KitCloth = m_KitScene ? m_KitScene->createCloth(desc) : nullptr;
    // Reached when there is no manager, no scene or the kit refuses the description. No cloth
    // takes over the descriptor's mesh then, so it is released here.
    if (!m_KitCloth)
    {
        if (PhysicsKit::Sdk* sdk = GetPhysicsSDK())
            sdk->releaseClothMesh(*desc.clothMesh);
    }
    // Also runs after a failed creation, where it just sizes the coefficient array.
    ApplyCoefficients();
    // Buffers from an earlier hand-over do not belong to the new cloth. Clearing them makes
    // write-back do nothing until the next SetSkinnedVertices.
    m_OutputPositions = m_OutputNormals = m_OutputTangents = nullptr;
    m_OutputStride = 0;
}

void SkinnedCloth::Cleanup()
{
    Super::Cleanup();
    UnlinkRenderer();
}

void SkinnedCloth::ApplyCoefficients()
{
    // Growing fills the new entries with the struct's defaults, shrinking drops the tail. With 6
    // stored and 10 simulated vertices, the last four get a maxDistance of 0.05.
    m_Coefficients.resize(m_VertexCount);
    if (!m_KitCloth)
        return;
    // An exact comparison works because LateUpdate clamps the weight to its target, so a finished
    // fade is exactly 1.
    if (m_BlendWeight == 1.0f)
    {
        m_KitCloth->setConstrainCoefficients(
            reinterpret_cast<const PhysicsKit::ClothConstrainCoefficients*>(m_Coefficients.data()), 16);
        return;
    }
    // Scales a copy, since scaling the stored values would compound with every step of the fade. A
    // maxDistance of 0.2 at weight 0.25 is passed as 0.05.
    std::vector<ClothConstrainCoefficients> scaled = m_Coefficients;
    for (ClothConstrainCoefficients& c : scaled)
        c.maxDistance *= m_BlendWeight;
    m_KitCloth->setConstrainCoefficients(reinterpret_cast<const PhysicsKit::ClothConstrainCoefficients*>(scaled.data()),
                                         16);
}

void SkinnedCloth::SetSkinnedVertices(const void* positions, const void* normals, const void* tangents, int32_t stride)
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (!renderer || !positions || stride < int32_t(sizeof(Vector3f)))
        return;
    Mesh* mesh = renderer->GetMesh();
    // The remap has one entry per mesh vertex, so a different count means it would read past the
    // source or miss vertices. A mesh ID that differs forces a rebuild even when the counts agree.
    if (!mesh || renderer->GetMeshID() != m_Mesh.GetInstanceID() || mesh->GetVertexCount() != m_VertexRemap.size())
        Create();
    if (!m_KitCloth || m_VertexRemap.empty())
        return;
    Transform* root = renderer->GetActualRootBone();
    // The conjugate of a unit quaternion is its inverse, so this matrix undoes the root's
    // rotation. It is kept for write-back, which then uses the rotation of this hand-over even if
    // the root turns meanwhile.
    QuaternionToMatrix3x3(Conjugate(root ? root->GetRotation() : Quaternionf(0, 0, 0, 1)), m_RootRotation);

    const uint8_t* source = static_cast<const uint8_t*>(positions);
    const uint8_t* sourceNormals = static_cast<const uint8_t*>(normals);
    // Goes from mesh vertices to simulated ones. If several mesh vertices share a simulated index,
    // the last one read wins.
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const uint16_t w = m_VertexRemap[i];
        m_Positions[w] = ReadVector(source, stride, i);
        if (sourceNormals)
            m_Normals[w] = ReadVector(sourceNormals, stride, i);
    }
    // The first hand-over after enabling puts the cloth itself on the skinned pose; later ones
    // move just the constraints. Without this the cloth would start from wherever it was last
    // simulated.
    if (m_SetPositions)
    {
        m_SetPositions = false;
        m_KitCloth->setPositions(m_Positions.data(), 12);
    }
    m_KitCloth->setConstrainPositions(m_Positions.data(), 12);
    if (sourceNormals)
        m_KitCloth->setConstrainNormals(m_Normals.data(), 12);
    // The const is cast away because write-back overwrites these buffers, so they must stay valid
    // and writable until then. Tangents are not given to the cloth at all.
    m_OutputPositions = const_cast<uint8_t*>(source);
    m_OutputNormals = const_cast<uint8_t*>(sourceNormals);
    m_OutputTangents = const_cast<uint8_t*>(static_cast<const uint8_t*>(tangents));
    m_OutputStride = stride;
}

void SkinnedCloth::WriteBackSimulatedVertices()
{
    if (!m_OutputPositions)
        return;
    // m_Normals is indexed with this same bound and must be at least as long.
    const uint32_t count = std::min<uint32_t>(m_VertexCount, uint32_t(m_Positions.size()));
    for (uint32_t i = 0; i < count; ++i)
    {
        m_Positions[i] = m_RootRotation.MultiplyVector3(m_Positions[i]);
        m_Normals[i] = m_RootRotation.MultiplyVector3(m_Normals[i]);
    }
    // Spreads each simulated vertex to every mesh vertex mapped to it: with a remap of 0, 1, 0,
    // mesh vertices 0 and 2 both receive simulated vertex 0.
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const uint16_t w = m_VertexRemap[i];
        WriteVector(m_OutputPositions, m_OutputStride, i, m_Positions[w]);
        if (m_OutputNormals)
            WriteVector(m_OutputNormals, m_OutputStride, i, m_Normals[w]);
        // Tangents are not simulated: the skinned value still in the buffer is rotated. Twelve
        // bytes are rewritten, so a fourth component, if the layout has one, is kept.
        if (m_OutputTangents)
            WriteVector(m_OutputTangents, m_OutputStride, i,
                        m_RootRotation.MultiplyVector3(ReadVector(m_OutputTangents, m_OutputStride, i)));
    }
    // The buffers are the renderer's for this frame only: a frame without a
    // hand-over (the renderer gone or not skinned) writes nowhere.
    m_OutputPositions = m_OutputNormals = m_OutputTangents = nullptr;
}

void SkinnedCloth::LateUpdate()
{
    TimeManager* time = GetTimeManager();
    if (m_KitCloth)
    {
        // Separate variables fix the order of the draws to x, y, z, which constructor arguments
        // would not. A draw of 0.25 gives a factor of 0.5, and one of 0.75 gives -0.5.
        const float u1 = DrawClothRandom(), u2 = DrawClothRandom(), u3 = DrawClothRandom();
        const Vector3f random(m_ExternalAcceleration.x + m_RandomAcceleration.x * (1.0f - 2.0f * u1),
                              m_ExternalAcceleration.y + m_RandomAcceleration.y * (1.0f - 2.0f * u2),
                              m_ExternalAcceleration.z + m_RandomAcceleration.z * (1.0f - 2.0f * u3));
        Transform* root = GetRoot();
        // Without a root the last position stands in, which makes the velocity zero.
        const Vector3f position = root ? root->GetPosition() : m_LastRootPosition;
        const float k = time ? time->GetCurrentClock().invDeltaTime : 0.0f;
        // Points against the root's motion, so the cloth lags behind. With k = 50, a root going
        // from x = 0 to 0.2 gives -10.
        const Vector3f velocity = (m_LastRootPosition - position) * k;
        const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
        // The first term grows with the square of the speed, the second with its change. For a
        // velocity of -10 after rest, k = 50 and the default scales, they add -50 and -500; at
        // steady speed just the -50 remains.
        m_LastAcceleration = random + velocity * (speed * m_WorldVelocityScale) -
                             (m_LastVelocity - velocity) * (k * m_WorldAccelerationScale);
        m_LastRootPosition = position;
        m_LastVelocity = velocity;
        m_KitCloth->setExternalAcceleration(ToKit(m_LastAcceleration));
    }
    if (m_BlendWeight != m_TargetWeight)
    {
        // A zero blend time jumps straight to the target and avoids the division below.
        if (m_BlendTime == 0)
            m_BlendWeight = m_TargetWeight;
        else
        {
            // A frame of 0.02 s with a blend time of 0.1 s moves the weight by 0.2, so a full fade
            // takes about five frames.
            const float step = (time ? time->GetDeltaTime() : 0.0f) / m_BlendTime;
            m_BlendWeight = m_BlendWeight < m_TargetWeight ? std::min(m_BlendWeight + step, m_TargetWeight)
                                                           : std::max(m_BlendWeight - step, m_TargetWeight);
        }
        ApplyCoefficients();
        // A fade towards zero ends by disabling the component; a fade-in starting at zero has a
        // target of 1 and is not caught.
        if (m_BlendWeight == 0 && m_TargetWeight == 0)
            SetEnabled(false);
    }
}

void SkinnedCloth::SetEnabled(bool enabled)
{
    // Enabling twice must not restart the fade.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (!enabled)
    {
        UnlinkRenderer();
        return;
    }
    // The new weight reaches the kit with the next LateUpdate, which sees it differ from the
    // target and calls ApplyCoefficients.
    m_BlendWeight = 0;
    m_TargetWeight = 1;
    m_BlendTime = 0.1f;
    m_SetPositions = true;
    if (!renderer)
        return;
    LinkRenderer(*renderer);
    Transform* root = renderer->GetActualRootBone();
    // Otherwise the distance the root covered while disabled would count as one frame's motion: 5
    // units at k = 50 would be a speed of 250.
    m_LastRootPosition = root ? root->GetPosition() : Vector3f(0, 0, 0);
    m_LastVelocity = Vector3f(0, 0, 0);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(SkinnedCloth)
} // namespace Kelto
