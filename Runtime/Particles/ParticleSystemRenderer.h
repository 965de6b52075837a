#pragma once
// ParticleSystemRenderer (class 199): draws the particles of the system on
// its game object and of every descendant system that has no renderer of its
// own. Like ParticleSystem it has no registration, factory, serialization or
// script binding in the player; tests make it with the fixture.
//
// Before drawing it gathers the particles (into one world-space buffer when
// descendants add theirs), computes their render colours, sizes and sheet
// frames, and sorts them when a sort mode is set.
//
// Main thread; every entry point that reads particles waits for the update
// jobs first (ParticleSystem::SyncJobs).

#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/MinMaxAABB.h"
#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Matrix4x4f;
class Mesh;
struct BatchInstanceData;
struct ParticleQuadVertex;
class ParticleBuffer;
class ParticleSystem;

enum class ParticleRenderMode : int32_t
{
    Billboard = 0,
    Stretched = 1,
    HorizontalBillboard = 2,
    VerticalBillboard = 3,
    Mesh = 4,
};

enum class ParticleSortMode : int32_t
{
    None = 0,
    Distance = 1,      // farthest first
    YoungestFirst = 2, // oldest drawn last, on top
    OldestFirst = 3,
};

// What the renderer draws per gathered particle; owned by one render call.
struct ParticleRenderArrays
{
    DynamicArray<Color32> colors{kMemParticles};
    DynamicArray<float> sizes{kMemParticles};
    DynamicArray<float> frames{kMemParticles}; // only with the texture sheet module
    bool hasFrames = false;
};

class ParticleSystemRenderer : public Renderer
{
    KELTO_DECLARE_OBJECT_WITH_ID(ParticleSystemRenderer, Renderer, 199, false)

    static constexpr int kMaxMeshes = 4;

    ParticleSystemRenderer(MemLabel label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;

    ParticleRenderMode m_RenderMode = ParticleRenderMode::Billboard;
    ParticleSortMode m_SortMode = ParticleSortMode::None;
    float m_MaxParticleSize = 0.5f;    // fraction of the viewport
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_NormalDirection = 1.0f;    // 1: flat normals, 0: out through the corners
    PPtr<Mesh> m_Meshes[kMaxMeshes];

    // The bounds the end of the update hands over (centre and extents, in
    // the renderer's local space).
    void SetLocalBounds(const AABB& bounds);
    const AABB& GetLocalBounds() const { return m_LocalBounds; }

    // Installs the batch routine of these renderers (class hooks).
    static void InitializeClass();
    static void CleanupClass();

    // --- BaseRenderer / Renderer.
    // Drawn alone: a batch of one.
    void Render(int subsetIndex, const ChannelBindings& channels) override;
    void UpdateLocalAABB() override;

    // --- Drawing (main thread; the jobs are waited for first).
    // Draws the particles of the system's hierarchy (total of them) with the
    // applied pass, or with a destination only writes their quads there.
    static void Render(ParticleSystem& system, ParticleSystemRenderer& renderer, const ChannelBindings& channels,
                       ParticleQuadVertex* destination, size_t total);
    // A run of consecutive renderers: batches of up to 5,333 particles drawn
    // from one buffer; mesh-mode renderers draw alone.
    static void RenderMultiple(BatchInstanceData* entries, size_t count, const ChannelBindings& channels);
    static void RenderBatch(BatchInstanceData* entries, size_t count, size_t total, const ChannelBindings& channels);
    // Whether the batch collector may collect the renderer (not in mesh mode).
    static bool CanBatch(const BaseRenderer& renderer);

    // The box of the system and its renderer-less descendants in the local
    // space of the system's transform (world-space systems converted by the
    // inverse of its position and rotation).
    static void CombineBoundsInHierarchy(ParticleSystem& system, MinMaxAABB& box);
    // Switches the axis arrays on in the system and its renderer-less
    // descendants (mesh mode turns meshes about them).
    static void EnableAxisOfRotationInHierarchy(ParticleSystem& system, bool isRoot);
    // Adds the particle counts of the system and its renderer-less descendants.
    static void CountParticlesInHierarchy(size_t& count, ParticleSystem& system, bool isRoot);
    // Copies those particles into target from offset on, in world space, and
    // computes their render arrays; offset ends past the last copied.
    static void GatherParticlesInHierarchy(size_t& offset, ParticleBuffer& target, ParticleRenderArrays& arrays,
                                           ParticleSystem& system, bool isRoot, bool copyAxis);
    // Reorders the buffer (and the arrays when given) by the sort key of the
    // mode; matrix: world (or the system's space) to view.
    static void SortParticles(const Matrix4x4f& matrix, ParticleBuffer& buffer, ParticleSortMode mode,
                              ParticleRenderArrays* arrays);
    // The 32-bit key of a value times 40,000, clamped to the int32 range
    // (beyond about 53,687 the plain conversion is undefined); NaN gives 0.
    static int32_t SortKey(float value);
    // True when the last SortParticles kept its keys on the stack.
    static bool LastSortUsedStack();

private:
    // The 16-bit triangle list of a mesh slot, rebuilt when the mesh or its
    // index data changed; null without a mesh.
    const std::vector<uint16_t>* GetMeshIndices(int slot);
    void RenderMeshes(ParticleSystem& system, const ParticleBuffer& buffer, const ParticleRenderArrays& arrays,
                      const ChannelBindings& channels, const Matrix4x4f& view, const Matrix4x4f& local);

    struct MeshIndexCache
    {
        int32_t meshID = 0;
        std::vector<uint8_t> source; // the index data the list was built from
        std::vector<uint16_t> indices;
    };
    MeshIndexCache m_MeshIndexCache[kMaxMeshes];
    AABB m_LocalBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
};
