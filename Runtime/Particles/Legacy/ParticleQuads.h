#pragma once
// The geometry of the legacy particle renderer: one quad of four vertices per
// particle in view space, its texture-sheet frames and the back-to-front
// order of the sorted mode. Plain functions over the particle array, so the
// renderer, tests and benchmarks share them.
//
// Thread: any (no engine state).

#include "Runtime/Particles/Legacy/LegacyParticle.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <cstddef>
#include <vector>

// Orientation modes ("m_StretchParticles").
enum ParticleRenderMode : int32_t
{
    kParticleBillboard = 0,
    kParticleStretched = 1,
    kParticleSortedBillboard = 2,
    kParticleStretchedTail = 3,
    kParticleHorizontal = 4,
    kParticleVertical = 5,
};

// One vertex as the chunk holds it (channels position, normal, colour, first
// texture coordinate: mask 15, 36 bytes).
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;
    Color32 color;
    Vector2f uv;
};
static_assert(sizeof(ParticleVertex) == 36, "the chunk's vertex layout");
inline constexpr uint32_t kParticleVertexChannels = 15;

struct ParticleQuadSettings
{
    int32_t mode = kParticleBillboard;
    // Particle space to view space.
    Matrix4x4f toView = Matrix4x4f::Identity();
    // The camera's velocity in particle space and the share subtracted.
    Vector3f cameraVelocity{0, 0, 0};
    float cameraVelocityScale = 0;
    float velocityScale = 0;
    float lengthScale = 2;
    // Size limit: W (the viewport's world width times the largest share),
    // constant for an orthographic camera, else scaled by -z / far.
    bool orthographic = false;
    float maxWorldSize = 1e30f;
    float farClip = 1000;
    // The plane axes of modes 4 and 5, in particle space.
    Vector3f axisA{1, 0, 0};
    Vector3f axisB{0, 0, 1};
    // Texture sheet: frames (none: the full texture) and passes per life.
    const Rectf* uvFrames = nullptr;
    int32_t frameCount = 0;
    float framePasses = 0;
};

// Writes 4 * count vertices (c0 to c3 of each particle, in array order).
void BuildParticleQuads(const Particle* particles, size_t count, const ParticleQuadSettings& settings,
                        ParticleVertex* out);

// The frames of an xTile by yTile sheet, left to right from the top row
// down; none for a single tile. Tile counts below 1 count as 1.
std::vector<Rectf> ComputeParticleUVFrames(int32_t xTile, int32_t yTile);

// Orders the particles by ascending view depth (farthest first), keeping the
// order of equal depths; the depth is the z of the position under toView
// without its translation. An array already in order is left untouched.
// depths and order are scratch kept by the caller between frames.
void SortParticlesBackToFront(ParticleArray& particles, const Matrix4x4f& toView, std::vector<float>& depths,
                              std::vector<uint32_t>& order, std::vector<Particle>& staging);

// Widens [boundsMin, boundsMax] by the stretched tails of the moving
// particles (the particle's own velocity).
void ExtendBoundsByStretch(const Particle* particles, size_t count, float velocityScale, float lengthScale,
                           Vector3f& boundsMin, Vector3f& boundsMax);
