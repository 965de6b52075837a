/*
 * Turns a mesh into simulation and render arrays, cooks them into a kit cloth mesh, and keeps a
 * live kit cloth in step with the component's parameters, pause count and tearing. A build starts
 * with BuildClothData, which fixes the array sizes; SetupClothDescriptor then hands the kit
 * pointers into those arrays and cooks the mesh from their front part. Setters work with or
 * without a kit cloth, because the descriptor reads the same stored fields. Each fixed step sends
 * an acceleration and consumes the wake-up flag. After the kit has written its results,
 * AbsorbNewVertices compares the reported counts with the component's own and updates the render
 * side.
 */
#include "Runtime/Physics/Cloth.h"

#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Physics_Local.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/StartupCallbackArrays.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The oldest word comes first; a draw moves the words down one place and puts the new one last.
// All cloths share this state, so the values one cloth gets depend on how many draws the others
// made before it.
uint32_t s_Random[4];

constexpr float kWakeUpCounter = 0.39999998f;
const char* const kAboveZero = "value must be greater than 0";
const char* const kNotNegative = "value must be greater than or equal to 0";
const char* const kAtMostOne = "value must be smaller than or equal to 1";

// Mesh channel values (absent channels read as empty vectors).
struct MeshChannels
{
    std::vector<Vector3f> normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uv0, uv1;
    std::vector<Color32> colors;
};

// T must consist of exactly the given number of packed floats, since its storage is filled as a
// plain float array. When the mesh lacks the channel, out is left untouched, and the callers take
// an empty vector to mean an absent channel.
template<class T>
bool ReadChannel(const Mesh& mesh, int channel, int components, std::vector<T>& out)
{
    if (!(mesh.GetAvailableChannels() & (1u << channel)))
        return false;
    out.resize(mesh.GetVertexCount());
    mesh.GetVertexData().ReadChannelAsFloats(channel, components, reinterpret_cast<float*>(out.data()));
    return true;
}

void ReadMeshChannels(const Mesh& mesh, MeshChannels& channels)
{
    ReadChannel(mesh, kShaderChannelNormal, 3, channels.normals);
    ReadChannel(mesh, kShaderChannelTangent, 4, channels.tangents);
    ReadChannel(mesh, kShaderChannelTexCoord0, 2, channels.uv0);
    ReadChannel(mesh, kShaderChannelTexCoord1, 2, channels.uv1);
    if (mesh.GetAvailableChannels() & (1u << kShaderChannelColor))
    {
        // Color32 is not made of floats, so the colours cannot go through ReadChannel and are
        // copied one by one with a typed iterator.
        const StrideIterator<Color32> colors = mesh.GetVertexData().MakeColorIterator(kShaderChannelColor);
        channels.colors.resize(mesh.GetVertexCount());
        for (size_t i = 0; i < channels.colors.size(); ++i)
            channels.colors[i] = colors[i];
    }
}

// Compares exactly, without a tolerance, and an absent channel counts as equal. Normals and
// tangents are left out, so vertices that differ only in those still share one render vertex.
bool SameRenderData(const MeshChannels& c, size_t a, size_t b)
{
    if (!c.uv0.empty() && (c.uv0[a].x != c.uv0[b].x || c.uv0[a].y != c.uv0[b].y))
        return false;
    if (!c.uv1.empty() && (c.uv1[a].x != c.uv1[b].x || c.uv1[a].y != c.uv1[b].y))
        return false;
    if (!c.colors.empty() && c.colors[a].AsUInt32() != c.colors[b].AsUInt32())
        return false;
    return true;
}

// Per welded vertex, its render channel from the first mesh vertex welded
// into it.
template<class T>
void FillByRemap(const std::vector<T>& source, const std::vector<uint16_t>& remap, size_t size, std::vector<T>& out)
{
    if (source.empty())
    {
        out.clear();
        return;
    }
    // Walking backwards makes the lowest mesh index the last to write, so it wins. With remap {0,
    // 1, 0}, source[2] goes to out[0] first and source[0] then replaces it. Slots no mesh vertex
    // maps to keep the default value.
    out.assign(size, T());
    for (size_t i = remap.size(); i-- > 0;)
        if (remap[i] < size)
            out[remap[i]] = source[i];
}

template<class T>
void FillDirect(const std::vector<T>& source, size_t count, size_t size, std::vector<T>& out)
{
    if (source.empty())
    {
        out.clear();
        return;
    }
    // Source order is kept, because with seams the render vertices are the mesh vertices. The
    // slots after the copied part are spare room for vertices made by tearing.
    out.assign(size, T());
    std::copy_n(source.begin(), std::min({count, size, source.size()}), out.begin());
}

Vector3f Rotate(const Matrix4x4f& m, const Vector3f& v) { return m.MultiplyVector3(v); }
} // namespace

void ReseedClothRandom()
{
    // The first word is 1, so the state is never all zero, from which an xorshift generator could
    // not leave. The second word becomes 1812433254; later products wrap modulo 2^32.
    s_Random[0] = 1;
    for (int i = 1; i < 4; ++i)
        s_Random[i] = 1812433253u * s_Random[i - 1] + 1u;
}

float DrawClothRandom()
{
    // t must be taken before the shift overwrites the oldest word. In the last step the right-hand
    // side still reads the previous newest word, which has also just been copied to place 2. The
    // largest result is 8388607 × 2^-23, just below 1.
    const uint32_t t = s_Random[0] ^ (s_Random[0] << 11);
    s_Random[0] = s_Random[1];
    s_Random[1] = s_Random[2];
    s_Random[2] = s_Random[3];
    s_Random[3] = s_Random[3] ^ (s_Random[3] >> 19) ^ t ^ (t >> 8);
    return float(s_Random[3] & 0x7FFFFFu) * 1.1920930e-7f;
}

namespace Kelto
{
KELTO_IMPLEMENT_OBJECT(Cloth)

Cloth::Cloth(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Cloth::~Cloth()
{
    // The kinds' destructors clean up; the base can only forget its node.
    m_ManagerNode.Unlink();
}

void Cloth::InitializeClass()
{
    // The direct call covers the time before the first level load; the registered callback then
    // restarts the same sequence at each load. CleanupClass has to take the callback out again.
    ReseedClothRandom();
    GetStartupCallbackArray()[kLevelLoadedCallbacks].Register(&ReseedClothRandom);
}

void Cloth::CleanupClass() { GetStartupCallbackArray()[kLevelLoadedCallbacks].Unregister(&ReseedClothRandom); }

template<class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_SelfCollision, "m_SelfCollision");
    // The two bools before this take two bytes; aligning here puts the vectors that follow on an
    // aligned offset. Moving or removing this call changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
}

void Cloth::ResetToDefaults()
{
    // Only the fields change here; a live kit cloth keeps its old values until ApplyParameters or
    // a setter runs.
    Super::ResetToDefaults();
    m_BendingStiffness = 0;
    m_StretchingStiffness = 1;
    m_Damping = 0;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = m_RandomAcceleration = Vector3f(0, 0, 0);
}

void Cloth::ApplyParameters()
{
    // Passing a field to its own setter raises the wake-up flag only when validation altered it: a
    // loaded damping of 1.5 is reported, becomes 1 and wakes the cloth, while 0.5 is only sent to
    // the kit again.
    SetThickness(m_Thickness);
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetDamping(m_Damping);
    SetUseGravity(m_UseGravity);
    SetSelfCollision(m_SelfCollision);
}

void Cloth::AwakeAfterLoad(AwakeMode mode)
{
    if (m_KitCloth)
        ApplyParameters();
    Super::AwakeAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject || !gameObject->IsActiveInHierarchy())
        Cleanup();
    else if (m_KitCloth)
        m_WakeUp = true;
    else
        Create();
    // A component loaded disabled has that as its one reason to pause.
    const bool disabled = !GetEnabled();
    // m_DisabledCounted keeps this step repeatable. Loading a disabled component takes the count
    // from 0 to 1, and a second awake in the same state adds nothing.
    if (disabled != m_DisabledCounted)
    {
        m_PauseCount += disabled ? 1 : -1;
        m_DisabledCounted = disabled;
    }
    // This has to come after Create, so that a cloth built just now is put to sleep as well.
    if (m_PauseCount != 0)
        Pause();
}

void Cloth::Deactivate(int32_t deactivateMode)
{
    // The pause count and the stored parameters survive the cleanup, so a cloth created later
    // starts from them.
    Super::Deactivate(deactivateMode);
    Cleanup();
}

void Cloth::FixedUpdate()
{
    if (m_KitCloth)
    {
        // Separate declarators are evaluated in order, so x, y and z always take the first, second
        // and third draw. Calling the generator inside the constructor's argument list would leave
        // that order open. 1 - 2u maps [0, 1) to (-1, 1]: u = 0.25 with a random acceleration of 4
        // adds 2.
        const float u1 = DrawClothRandom(), u2 = DrawClothRandom(), u3 = DrawClothRandom();
        const Vector3f acceleration(m_ExternalAcceleration.x + m_RandomAcceleration.x * (1.0f - 2.0f * u1),
                                    m_ExternalAcceleration.y + m_RandomAcceleration.y * (1.0f - 2.0f * u2),
                                    m_ExternalAcceleration.z + m_RandomAcceleration.z * (1.0f - 2.0f * u3));
        m_KitCloth->setExternalAcceleration(ToKit(acceleration));
        // m_PutToSleep holds the wake-up back while Pause has the cloth asleep, so changing a
        // parameter does not end the pause.
        if (m_WakeUp && !m_PutToSleep)
            m_KitCloth->wakeUp(kWakeUpCounter);
    }
    // A request is dropped even when it could not be carried out. Nothing is lost for a paused
    // cloth, since Resume wakes it by itself.
    m_WakeUp = false;
}

void Cloth::SetEnabled(bool enabled)
{
    // Without this return, enabling twice would take back a reason to pause that was never added
    // and unbalance the count.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    m_PauseCount += enabled ? -1 : 1;
    // Keeps AwakeAfterLoad from counting the same disabled state a second time.
    m_DisabledCounted = !enabled;
    if (m_KitCloth)
    {
        if (m_PauseCount != 0)
            Pause();
        else
            Resume();
    }
}

void Cloth::ChangePauseCount(int32_t add)
{
    // Reasons add up. A disabled component (1) with one more reason (2) stays paused when it is
    // enabled (1) and resumes only when the other reason goes too (0). Without a kit cloth just
    // the count changes, and AwakeAfterLoad acts on it later.
    m_PauseCount += add;
    if (m_KitCloth)
    {
        if (m_PauseCount != 0)
            Pause();
        else
            Resume();
    }
}

void Cloth::AddToManager()
{
    if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
        manager->AddBehaviour(m_ManagerNode, -1);
}

void Cloth::RemoveFromManager()
{
    if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
        manager->RemoveBehaviour(m_ManagerNode);
}

void Cloth::Pause()
{
    // Only a cloth that was awake is marked. One that had already come to rest stays unmarked, so
    // Resume does not wake it, and repeated calls change nothing.
    if (m_KitCloth && !m_KitCloth->isSleeping())
    {
        m_PutToSleep = true;
        m_KitCloth->putToSleep();
    }
}

void Cloth::Resume()
{
    if (!m_PutToSleep)
        return;
    // The mark is cleared even when the kit cloth is gone, so that it does not hold back wake-ups
    // in FixedUpdate.
    m_PutToSleep = false;
    if (m_KitCloth)
        m_KitCloth->wakeUp(kWakeUpCounter);
}

void Cloth::Cleanup()
{
    if (m_KitCloth)
    {
        // The mesh has to be fetched while the cloth still exists, and the cloth that uses it is
        // released first.
        PhysicsKit::ClothMesh& mesh = m_KitCloth->getClothMesh();
        if (m_KitScene)
            m_KitScene->releaseCloth(*m_KitCloth);
        if (PhysicsKit::Sdk* sdk = GetPhysicsSDK())
            sdk->releaseClothMesh(mesh);
        m_KitCloth = nullptr;
    }
    // The reported vertex count also feeds the capacity in BuildClothData, so clearing it keeps an
    // old, torn cloth from enlarging the next build. The arrays themselves are kept.
    m_VertexCount = m_ReportedVertexCount = m_RenderVertexCount = 0;
    m_TriangleIndexCount = m_ReportedIndexCount = m_RenderIndexCount = 0;
}

// --- Parameters.

float Cloth::CheckedValue(float value, ValueRange range) const
{
    // A value too low for an above-zero range becomes 0, which the setters store but do not send
    // to the kit. In the unit range -0.5 becomes 0 and 1.5 becomes 1, each with its message.
    const bool zeroAllowed = range == ValueRange::kNotNegative || range == ValueRange::kUnit;
    if (zeroAllowed ? value < 0 : value <= 0)
    {
        ErrorStringObject(zeroAllowed ? kNotNegative : kAboveZero, GetInstanceID());
        return 0;
    }
    if ((range == ValueRange::kUnit || range == ValueRange::kAboveZeroAtMostOne) && value > 1)
    {
        ErrorStringObject(kAtMostOne, GetInstanceID());
        return 1;
    }
    return value;
}

void Cloth::StoreParameter(float& field, float value)
{
    // The comparison uses the repaired value: setting damping to 3 while it is already 1 reports
    // the error but does not wake the cloth.
    if (value != field)
        m_WakeUp = true;
    field = value;
}

void Cloth::SetKitFlag(uint32_t flag, bool on)
{
    if (m_KitCloth)
    {
        // The present flags are read first so that the others survive. Without a kit cloth nothing
        // needs doing, as SetupClothDescriptor derives the same flags from the stored fields.
        const uint32_t flags = m_KitCloth->getFlags();
        m_KitCloth->setFlags(on ? flags | flag : flags & ~flag);
    }
}

void Cloth::SetThickness(float value)
{
    StoreParameter(m_Thickness, CheckedValue(value, ValueRange::kAboveZero));
    // The kit refuses 0 with an error of its own: one message is enough.
    if (m_KitCloth && m_Thickness > 0)
    {
        m_KitCloth->setThickness(m_Thickness);
        m_KitCloth->setSelfCollisionThickness(m_Thickness);
    }
}

void Cloth::SetBendingStiffness(float value)
{
    // 0 is never sent as a stiffness; it switches the bending flag off instead, and the kit keeps
    // its last value behind the cleared flag. SetDamping works the same way.
    StoreParameter(m_BendingStiffness, CheckedValue(value, ValueRange::kUnit));
    if (m_KitCloth && m_BendingStiffness > 0)
        m_KitCloth->setBendingStiffness(m_BendingStiffness);
    SetKitFlag(PhysicsKit::kClothBending, m_BendingStiffness > 0);
}

void Cloth::SetStretchingStiffness(float value)
{
    StoreParameter(m_StretchingStiffness, CheckedValue(value, ValueRange::kAboveZeroAtMostOne));
    if (m_KitCloth && m_StretchingStiffness > 0)
        m_KitCloth->setStretchingStiffness(m_StretchingStiffness);
}

void Cloth::SetDamping(float value)
{
    StoreParameter(m_Damping, CheckedValue(value, ValueRange::kUnit));
    if (m_KitCloth && m_Damping > 0)
        m_KitCloth->setDampingCoefficient(m_Damping);
    SetKitFlag(PhysicsKit::kClothDamping, m_Damping > 0);
}

void Cloth::SetUseGravity(bool value)
{
    if (value != m_UseGravity)
        m_WakeUp = true;
    m_UseGravity = value;
    // Sent even when the value is unchanged, because ApplyParameters relies on the setters to
    // bring the kit up to date.
    SetKitFlag(PhysicsKit::kClothGravity, value);
}

void Cloth::SetSelfCollision(bool value)
{
    if (value != m_SelfCollision)
        m_WakeUp = true;
    m_SelfCollision = value;
    SetKitFlag(PhysicsKit::kClothSelfCollision, value);
}

// --- Building.

bool Cloth::BuildClothData(bool toWorld, bool keepSimulationLayout, int32_t growth)
{
    Mesh* mesh = m_Mesh.Dereference();
    if (!mesh)
        return false;
    // The extraction also fills m_VertexRemap, which gives for each mesh vertex the welded vertex
    // it went into; the triangles index welded vertices.
    std::vector<Vector3f> welded;
    std::vector<uint16_t> triangles;
    if (!ExtractCollisionData(*mesh, welded, triangles, m_VertexRemap))
        return false;
    growth = std::clamp(growth, 1, 2);
    const uint32_t meshCount = mesh->GetVertexCount();
    const uint32_t weldedCount = uint32_t(welded.size());
    const uint32_t indexCount = uint32_t(triangles.size());
    m_VertexCount = weldedCount;
    m_TriangleIndexCount = indexCount;

    MeshChannels channels;
    ReadMeshChannels(*mesh, channels);

    // Seams: a welded vertex whose mesh vertices differ in texture
    // coordinates or colour needs render vertices of its own.
    bool seams = false;
    if (!keepSimulationLayout)
    {
        // Comparing with the first mesh vertex of each welded one is enough: if any two of them
        // differ, at least one differs from the first. Mesh vertices 0 and 3 at one position with
        // different uv0 make a seam. Without seams the remap is cleared, and AbsorbNewVertices
        // takes an empty remap as the sign that the simulation arrays are drawn directly.
        std::vector<int64_t> first(weldedCount, -1);
        for (uint32_t i = 0; i < meshCount && !seams; ++i)
        {
            const uint16_t w = m_VertexRemap[i];
            if (first[w] < 0)
                first[w] = i;
            else if (!SameRenderData(channels, size_t(first[w]), i))
                seams = true;
        }
        if (!seams)
            m_VertexRemap.clear();
    }
    const bool byRemap = !m_VertexRemap.empty();

    // Capacities.
    const uint32_t vertexCapacity = std::max({weldedCount, m_ReportedVertexCount, uint32_t(growth) * weldedCount});
    // With 100 welded vertices and growth 2 there is room for 200; the tail stays zero until the
    // kit writes new vertices there. These sizes become the limits the kit is given in
    // FillReceiveBuffers.
    m_Positions.assign(vertexCapacity, Vector3f(0, 0, 0));
    std::copy(welded.begin(), welded.end(), m_Positions.begin());
    m_Normals.assign(vertexCapacity, Vector3f(0, 0, 0));
    m_Indices.assign(std::max(indexCount, uint32_t(growth) * indexCount), 0);
    std::copy(triangles.begin(), triangles.end(), m_Indices.begin());
    if (growth < 2)
        m_ParentIndices.clear();
    else
        m_ParentIndices.assign(vertexCapacity, 0);

    size_t renderCapacity = vertexCapacity;
    if (!seams)
    {
        // The renderer reads the simulation arrays themselves here, so what the kit writes shows
        // up without a copy. This also holds for keepSimulationLayout, where the remap stays
        // filled but there are no render arrays.
        m_RenderPositions.clear();
        m_RenderNormals.clear();
        m_RenderIndices.clear();
        m_ReadPositions = &m_Positions;
        m_ReadNormals = &m_Normals;
        m_ReadIndices = &m_Indices;
        m_RenderVertexCount = weldedCount;
        m_RenderIndexCount = indexCount;
    }
    else
    {
        std::vector<int32_t> meshTriangles;
        mesh->GetTriangles(meshTriangles);
        m_RenderIndices.assign(meshTriangles.size() + size_t(growth - 1) * indexCount, 0);
        for (size_t i = 0; i < meshTriangles.size(); ++i)
            m_RenderIndices[i] = uint16_t(meshTriangles[i]);
        m_RenderIndexCount = uint32_t(meshTriangles.size());
        // Each simulation vertex added by tearing gets one render vertex, hence the extra welded
        // count: 120 mesh and 100 welded vertices with growth 2 give 220. Positions and normals
        // start as zeros and are filled through the remap in AbsorbNewVertices.
        renderCapacity = meshCount + size_t(growth - 1) * weldedCount;
        m_RenderPositions.assign(renderCapacity, Vector3f(0, 0, 0));
        m_RenderNormals.assign(renderCapacity, Vector3f(0, 0, 0));
        m_RenderVertexCount = meshCount;
        m_ReadPositions = &m_RenderPositions;
        m_ReadNormals = &m_RenderNormals;
        m_ReadIndices = &m_RenderIndices;
    }

    // Simulation normals.
    if (!channels.normals.empty())
    {
        // Normals are not averaged: where several mesh vertices share a welded one, the last of
        // them sets its normal.
        if (seams)
            for (uint32_t i = 0; i < meshCount; ++i)
                m_Normals[m_VertexRemap[i]] = channels.normals[i];
        else
        {
            std::vector<uint16_t> remap;
            std::vector<Vector3f> normals;
            // Without a remap the welded order is the order of first appearance.
            if (byRemap)
                remap = m_VertexRemap;
            else
            {
                // The remap was cleared when no seam was found, so the extraction runs again just
                // for the mapping; its positions and triangles are discarded.
                std::vector<Vector3f> unused;
                std::vector<uint16_t> unusedTriangles;
                ExtractCollisionData(*mesh, unused, unusedTriangles, remap);
            }
            FillByRemap(channels.normals, remap, weldedCount, normals);
            std::copy(normals.begin(), normals.end(), m_Normals.begin());
        }
    }
    else
        LogWithMode("Cloth simulation requires normals!", kModeWarning, GetInstanceID(), __LINE__);

    // Render channels.
    if (!keepSimulationLayout)
    {
        // The channels must match the arrays the renderer reads: mesh order with seams, welded
        // order without. With keepSimulationLayout they are left as they were.
        if (seams)
        {
            FillDirect(channels.uv0, meshCount, renderCapacity, m_UV0);
            FillDirect(channels.uv1, meshCount, renderCapacity, m_UV1);
            FillDirect(channels.colors, meshCount, renderCapacity, m_Colors);
            FillDirect(channels.tangents, meshCount, renderCapacity, m_Tangents);
        }
        else
        {
            std::vector<Vector3f> unused;
            std::vector<uint16_t> unusedTriangles, remap;
            ExtractCollisionData(*mesh, unused, unusedTriangles, remap);
            FillByRemap(channels.uv0, remap, renderCapacity, m_UV0);
            FillByRemap(channels.uv1, remap, renderCapacity, m_UV1);
            FillByRemap(channels.colors, remap, renderCapacity, m_Colors);
            FillByRemap(channels.tangents, remap, renderCapacity, m_Tangents);
        }
    }

    if (toWorld)
    {
        GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
        if (transform)
        {
            // Positions take the full matrix with scale, directions the one without, so that
            // scaling does not change the normals' length. Only the used vertices are moved; the
            // spare tail stays zero.
            const Matrix4x4f world = transform->GetLocalToWorldMatrix();
            const Matrix4x4f rotation = transform->GetLocalToWorldMatrixNoScale();
            for (uint32_t i = 0; i < weldedCount; ++i)
            {
                m_Positions[i] = world.MultiplyPoint3(m_Positions[i]);
                m_Normals[i] = Rotate(rotation, m_Normals[i]);
            }
            for (Vector4f& tangent : m_Tangents)
            {
                // The loop also covers the zero tangents in the spare tail, so a length near zero
                // gives a zero vector instead of a division by zero. w is carried over unchanged.
                Vector3f t = Rotate(rotation, Vector3f(tangent.x, tangent.y, tangent.z));
                const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
                t = length > 1e-5f ? Vector3f(t.x / length, t.y / length, t.z / length) : Vector3f(0, 0, 0);
                tangent = Vector4f(t.x, t.y, t.z, tangent.w);
            }
        }
        // With both counts equal, AbsorbNewVertices sees nothing new until the kit reports more
        // vertices.
        m_ReportedVertexCount = m_VertexCount;
    }
    return true;
}

PhysicsKit::ClothMesh* Cloth::CookClothMesh(bool tearable)
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    PhysicsKit::ClothMeshDesc desc;
    // The used counts are given here, not the array sizes, so the spare room for tearing is not
    // cooked. A point is three floats (12 bytes) and a triangle three 16-bit indices (6 bytes).
    desc.numVertices = m_VertexCount;
    desc.numTriangles = m_TriangleIndexCount / 3;
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = m_Positions.data();
    desc.triangles = m_Indices.data();
    desc.flags = PhysicsKit::kClothMesh16BitIndices | (tearable ? uint32_t(PhysicsKit::kClothMeshTearable) : 0u);
    MemoryStream stream;
    PhysicsKit::ClothMesh* mesh = nullptr;
    if (sdk && PhysicsKit::cookClothMesh(desc, stream, &GetPhysicsErrorStream()))
        mesh = sdk->createClothMesh(stream);
    if (!mesh)
        ErrorStringObject("Failed cooking cloth", GetInstanceID());
    return mesh;
}

void Cloth::FillReceiveBuffers(PhysicsKit::MeshData& data)
{
    // The kit gets raw pointers into these vectors and to the count fields. While the kit cloth
    // lives the vectors must not be resized or reassigned, or it would write into freed memory.
    data.verticesPosBegin = m_Positions.data();
    data.verticesPosByteStride = 12;
    data.verticesNormalBegin = m_Normals.empty() ? nullptr : m_Normals.data();
    data.verticesNormalByteStride = 12;
    data.maxVertices = uint32_t(m_Positions.size());
    data.numVerticesPtr = &m_ReportedVertexCount;
    data.indicesBegin = m_Indices.data();
    data.indicesByteStride = 2;
    data.maxIndices = uint32_t(m_Indices.size());
    data.numIndicesPtr = &m_ReportedIndexCount;
    data.flags = PhysicsKit::kMeshData16BitIndices;
    // Parent indices exist only when the data was built with growth 2.
    if (!m_ParentIndices.empty())
    {
        data.parentIndicesBegin = m_ParentIndices.data();
        data.parentIndicesByteStride = 2;
        data.maxParentIndices = uint32_t(m_ParentIndices.size());
        data.numParentIndicesPtr = &m_ReportedParentCount;
    }
}

bool Cloth::SetupClothDescriptor(PhysicsKit::ClothDesc& desc, bool tearable)
{
    // BuildClothData must have succeeded before this, as both the receive buffers and the cooking
    // read its arrays.
    FillReceiveBuffers(desc.meshData);
    GameObject* gameObject = GetGameObjectPtr();
    desc.collisionGroup = uint16_t(gameObject ? gameObject->GetLayer() & 31 : 0);
    desc.clothMesh = CookClothMesh(tearable);
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.thickness = m_Thickness;
    desc.selfCollisionThickness = m_Thickness;
    // Lets code that is handed the kit cloth find its way back to this component.
    desc.userData = this;
    auto set = [&desc](uint32_t flag, bool on) { desc.flags = on ? desc.flags | flag : desc.flags & ~flag; };
    set(PhysicsKit::kClothBending, m_BendingStiffness > 0);
    set(PhysicsKit::kClothDamping, m_Damping > 0);
    set(PhysicsKit::kClothGravity, m_UseGravity);
    set(PhysicsKit::kClothSelfCollision, m_SelfCollision);
    // The other fields are filled even when cooking failed, so the caller has to check the result
    // before creating a cloth.
    return desc.clothMesh != nullptr;
}

void Cloth::AbsorbNewVertices()
{
    const bool remap = !m_VertexRemap.empty();
    if (m_ReportedVertexCount > m_VertexCount)
    {
        const uint32_t added = m_ReportedVertexCount - m_VertexCount;
        if (remap)
        {
            // A new render vertex per new simulation vertex, its render data
            // from a render vertex of its parent.
            std::vector<int64_t> renderOf(m_ReportedVertexCount, -1);
            // Inverts the remap, keeping the lowest render vertex of each simulation vertex. Say
            // the remap is {0, 1, 2, 0} and the kit reports a fourth vertex whose parent is 1:
            // simulation vertex 3 gets render vertex 4, the remap becomes {0, 1, 2, 0, 3}, and
            // render vertex 4 copies the channels of render vertex 1.
            for (uint32_t r = 0; r < m_VertexRemap.size(); ++r)
                if (m_VertexRemap[r] < renderOf.size() && renderOf[m_VertexRemap[r]] < 0)
                    renderOf[m_VertexRemap[r]] = r;
            for (uint32_t k = 0; k < added; ++k)
            {
                const uint32_t simulated = m_VertexCount + k;
                const uint32_t render = m_RenderVertexCount + k;
                m_VertexRemap.push_back(uint16_t(simulated));
                const uint32_t parent = simulated < m_ParentIndices.size() ? m_ParentIndices[simulated] : simulated;
                const int64_t from = parent < renderOf.size() ? renderOf[parent] : -1;
                // An absent channel is an empty vector, so the size checks skip it.
                auto copy = [&](auto& channel) {
                    if (render < channel.size() && from >= 0 && size_t(from) < channel.size())
                        channel[render] = channel[size_t(from)];
                };
                copy(m_UV0);
                copy(m_UV1);
                copy(m_Colors);
                copy(m_Tangents);
            }
        }
        m_VertexCount = m_ReportedVertexCount;
        m_RenderVertexCount += added;
    }
    // Without a remap the renderer already reads the kit's output, so only the counts have to
    // follow.
    if (!remap)
    {
        if (m_ReportedIndexCount > m_TriangleIndexCount)
            m_TriangleIndexCount = m_RenderIndexCount = m_ReportedIndexCount;
        return;
    }
    // Runs on each call, not just after a tear, since this is how simulated motion reaches the
    // render arrays. Both sides of a seam read the same simulation vertex and so stay together. If
    // there are no render arrays the count is 0.
    const size_t renderCount = std::min<size_t>(m_VertexRemap.size(), m_RenderPositions.size());
    for (size_t r = 0; r < renderCount; ++r)
    {
        const uint16_t s = m_VertexRemap[r];
        if (s < m_Positions.size())
        {
            m_RenderPositions[r] = m_Positions[s];
            m_RenderNormals[r] = m_Normals[s];
        }
    }
    // The kit tears by moving triangles onto the new vertices in place: the
    // render triangles follow, onto a render vertex of the new vertex.
    if (m_RenderVertexCount > 0)
    {
        // Built anew because the remap may have grown above and the new vertices must be found
        // too.
        std::vector<int64_t> renderOf(m_VertexCount, -1);
        for (uint32_t r = 0; r < m_VertexRemap.size(); ++r)
            if (m_VertexRemap[r] < renderOf.size() && renderOf[m_VertexRemap[r]] < 0)
                renderOf[m_VertexRemap[r]] = r;
        const uint32_t shared = std::min(m_RenderIndexCount, m_TriangleIndexCount);
        for (uint32_t j = 0; j < shared && j < m_RenderIndices.size(); ++j)
        {
            // Relies on corner j being the same corner in both lists. In the example above, a
            // corner drawn with render vertex 1 whose simulation index the kit changed from 1 to 3
            // moves to render vertex 4. Corners whose remap still agrees are left alone, which
            // keeps each side of a seam on its own texture coordinates.
            const uint16_t render = m_RenderIndices[j];
            const uint16_t simulated = m_Indices[j];
            if (render < m_VertexRemap.size() && m_VertexRemap[render] != simulated && simulated < renderOf.size() &&
                renderOf[simulated] >= 0)
                m_RenderIndices[j] = uint16_t(renderOf[simulated]);
        }
    }
    if (m_ReportedIndexCount > m_TriangleIndexCount)
    {
        const uint32_t added = m_ReportedIndexCount - m_TriangleIndexCount;
        for (uint32_t k = 0; k < added && m_RenderIndexCount + k < m_RenderIndices.size(); ++k)
            m_RenderIndices[m_RenderIndexCount + k] = m_Indices[m_TriangleIndexCount + k];
        m_RenderIndexCount += added;
        m_TriangleIndexCount = m_ReportedIndexCount;
    }
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Cloth)
} // namespace Kelto
