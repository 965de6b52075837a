#pragma once
// The vertex-lit render loop: every object through its shader's vertex-lit
// subshader (with lightmaps when it has one), lit per vertex by up to the
// device's fixed-function light count, equal consecutive draws batched.

#include "Runtime/Rendering/RenderLoops/RenderObjectData.h"

#include <cstdint>
#include <vector>

struct ActiveLights;
struct RenderLoop;

// Draws objects (one of the loop's two lists) in the loop's queue range.
void DoVertexLitRenderLoop(RenderLoop& loop, const std::vector<RenderObjectData>& objects, bool opaque,
                           const ActiveLights& activeLights, bool linearColorSpace, bool firstOpaqueLoop);

// The pass filter: required options all available; ALWAYS drawn; VERTEX only
// unlightmapped; VERTEXLM lightmapped without RGBM; VERTEXLMRGBM lightmapped
// with RGBM; nothing else.
bool ShouldUseVertexLitPass(int availableOptions, uint32_t lightModeWord, bool lightmapped, bool rgbmLightmaps);

// Pass entry bits (high 32 bits of an entry).
constexpr uint64_t kVertexLitFirstPassBit = uint64_t(1) << (32 + 16);
constexpr uint64_t kVertexLitMultiPassBit = uint64_t(1) << (32 + 17);
