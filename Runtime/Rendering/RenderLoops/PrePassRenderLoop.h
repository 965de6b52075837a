#pragma once
// The light pre-pass path for opaque objects: a base phase writes normals
// and marks each pixel's lighting class in the stencil buffer, the lighting
// phase accumulates every light into a light buffer, and a final phase draws
// each object reading it. Objects without a pre-pass subshader are handed
// back for the forward loop. Main thread only.

#include "Runtime/Rendering/RenderLoops/RenderObjectData.h"

#include "Runtime/Core/Math/MinMaxAABB.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <cstdint>

class RenderTexture;
struct ActiveLight;
struct ActiveLights;
struct RenderLoop;

// Stencil byte of a pixel: light-layer bits 0-3, the volume mark 0x10,
// beyond the shadow distance 0x20, lighting class 0xC0 (real time) or 0x80
// (lightmapped or lit by probes).
constexpr int kPrePassClassRealtime = 0xC0;
constexpr int kPrePassClassLightmapped = 0x80;
constexpr int kPrePassBeyondShadowDistance = 0x20;
constexpr int kPrePassVolumeMark = 0x10;

// [0] the mask of layers some light does not light; [1 + layer] the layer's
// stencil bit or -1; [33] the number of such layers. They get bits 3, 2, 1,
// 0 in ascending order; a fifth and later get -1 but still count.
constexpr int kPrePassLayerTableSize = 34;
void BuildPrePassLayerStencilBits(int32_t table[kPrePassLayerTableSize], uint32_t excludedMask);

bool PrePassObjectLess(const RenderObjectData& a, const RenderObjectData& b);

struct PrePassOutputs
{
    RenderObjectList leftOvers;
    RenderTexture* depthTarget = nullptr;
    bool depthTargetOwnsDepth = false;
    RenderTexture* depthNormals = nullptr;
    RenderTexture* screenShadow = nullptr;
};
// Sorts objects in place.
void DoPrePassRenderLoop(RenderLoop& loop, RenderObjectList& objects, PrePassOutputs& out,
                         const ActiveLights& activeLights, bool linearColorSpace);

// --- The lighting phase.
// The passes one light draws, by its lightmapping mode and the lightmaps
// mode: lighting class and stencil read mask of each.
struct PrePassLightPasses
{
    int count = 0;
    int lightingClass[2] = {};
    int readMask[2] = {};
};
PrePassLightPasses GetPrePassLightPasses(int lightmappingMode, int lightmapsMode);
// Shape: 0 quad, 1 pyramid (spot), 2 icosphere, 3 icosahedron (point).
int GetPrePassLightShape(int lightType, bool crossesNear, bool crossesFar, float screenRectHeight);
// Cull mode 1 with depth greater when the camera is inside a spot or point
// light's volume (near plane crossed, far not); else cull 2, less-or-equal.
bool PrePassLightCullsFront(int lightType, bool crossesNear, bool crossesFar);
// The layer-table bits of the layers outside the light's culling mask.
int GetPrePassExcludedLayerBits(uint32_t cullingMask, const int32_t table[kPrePassLayerTableSize]);

// Draws every light on screen into the light buffer (made on the first
// light, or a 16 x 16 neutral one when no light drew); returns it.
// screenShadow receives the main light's screen-space shadows, or null.
RenderTexture* RenderPrePassLighting(RenderLoop& loop, const ActiveLights& lights, RenderTexture* depthTexture,
                                     RenderTexture* normals, const Vector4f& fade,
                                     const int32_t layerTable[kPrePassLayerTableSize],
                                     const MinMaxAABB& receiverBounds, bool linearColorSpace,
                                     RenderTexture*& screenShadow);
