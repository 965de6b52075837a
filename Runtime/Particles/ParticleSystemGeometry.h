#pragma once
// The vertices a ParticleSystemRenderer writes: one view-space quad per
// particle (four 52-byte vertices, channels position, normal, colour, uv and
// tangent) for the billboard-type modes, and copies of up to four meshes per
// particle in mesh mode. The quad writer is apart from the device so that
// batches write straight into a locked buffer.

#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <cstddef>
#include <cstdint>

struct ParticleQuadVertex
{
    Vector3f position; // view space
    Vector3f normal;   // world space
    Color32 color;
    float uv[2];       // corner of the current sheet frame
    Vector4f tangent;  // corner of the next frame, the blend between them, 0
};
static_assert(sizeof(ParticleQuadVertex) == 52);

// Position, normal, colour, uv0 and tangent.
inline constexpr uint32_t kParticleQuadChannels = 47;
// Particles in one quad chunk or batch (21,332 vertices).
inline constexpr size_t kMaxParticlesPerChunk = 5333;
// Mesh chunks end before a particle would take them beyond these.
inline constexpr uint32_t kMaxMeshChunkVertices = 65535;
inline constexpr uint32_t kMaxMeshChunkIndices = 31999;

// Everything the quad writer needs of the renderer, the camera and the sheet.
struct ParticleQuadSetup
{
    ParticleRenderMode mode = ParticleRenderMode::Billboard;
    Matrix4x4f viewLocal = Matrix4x4f::Identity();   // V x L: particle positions to view space
    Matrix4x4f view = Matrix4x4f::Identity();        // V: world vectors to view space (rotation used)
    Matrix4x4f viewToWorld = Matrix4x4f::Identity(); // inverse of V's rotation, for the normals
    // Largest render size: orthographic maxSize x W; perspective
    // maxSize x W / far x depth (perSize true, limit holds maxSize x W / far).
    float sizeLimit = 3.4e38f;
    bool limitGrowsWithDepth = false;
    Vector3f cameraVelocity = kVector3fZero; // view space, already scaled by cameraVelocityScale
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    bool sheet = false; // texture sheet on: frames and their blend
    int32_t columns = 1, rows = 1;
    Vector3f axis1 = kVector3fZero, axis2 = kVector3fZero; // view space, horizontal and vertical modes
    Vector3f planeNormal = kVector3fZero;                 // world space, times sin(theta)
    float cornerShare = 0.0f; // cos(theta), times 1/sqrt(2) for billboards
};

// The setup for a renderer drawing with view matrix view and local matrix
// local; camera data from the current camera (no size limit without one).
ParticleQuadSetup MakeQuadSetup(const ParticleSystemRenderer& renderer, ParticleSystem& system,
                                const Matrix4x4f& view, const Matrix4x4f& local);
// Writes the quads of particles [first, end) of buffer (render arrays
// indexed like it) to out, four vertices each.
void WriteParticleQuads(const ParticleQuadSetup& setup, const ParticleBuffer& buffer,
                        const ParticleRenderArrays& arrays, size_t first, size_t end, ParticleQuadVertex* out);
// The particle counts of consecutive mesh chunks: each takes at least one
// particle and ends before one that would pass either limit.
void SplitMeshChunks(const uint32_t* vertexCounts, const uint32_t* indexCounts, size_t particles,
                     DynamicArray<size_t>& chunkSizes);
// The mesh (0 to usable - 1) a particle of this seed draws.
int32_t PickParticleMesh(uint32_t randomSeed, int32_t usable);
