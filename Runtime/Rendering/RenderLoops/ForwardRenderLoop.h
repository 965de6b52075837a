#pragma once
// The forward render loop: each object's base pass carries its main light,
// ambient, vertex lights and lightmaps; each additive pass one more pixel
// light. Before drawing, the shadow maps of the lights that reach visible
// receivers are rendered. Equal consecutive draws share one pass set-up and
// go to the batch renderer; additive passes never batch.
//
// Main thread only.

#include "Runtime/Rendering/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/RenderLoops/RenderObjectData.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/MinMaxAABB.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <cstdint>
#include <vector>

class Camera;
class Light;
class RenderTexture;
class Shader;
struct ActiveLight;
struct ActiveLights;
struct ForwardLightsBlock;
namespace Kelto
{
class Material;
}

// Pass entry: low 32 bits the object index; high 32 bits pass index (0-7),
// light mode (8-15), first drawn pass of its object (24), the object has
// more than one drawn pass (25).
constexpr uint64_t kForwardFirstPassBit = uint64_t(1) << (32 + 24);
constexpr uint64_t kForwardMultiPassBit = uint64_t(1) << (32 + 25);
inline int GetForwardEntryPass(uint64_t entry) { return int((entry >> 32) & 0xff); }
inline int GetForwardEntryLightMode(uint64_t entry) { return int((entry >> 40) & 0xff); }

// lightModeWord: the pass's light mode (high 16 bits) and required options.
bool ShouldUseForwardPass(int availableOptions, uint32_t lightModeWord, bool lightmapped, bool rgbmLightmaps,
                          bool vertexLitSubShader, bool hasAdditiveLights);

struct ForwardObjectData
{
    float inverseScale = 1;
    float lodFade = 0;
    int32_t lightBlockOffset = -1;
    // -1: the object draws nothing.
    int32_t subShaderIndex = -1;
};

struct ShadowedLightRecord
{
    const ActiveLight* light = nullptr;
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow;
    MinMaxAABB receiverBounds;
};

// The per-object work of one call: light blocks, shadow receivers and the
// sorted pass entries.
struct ForwardFrame
{
    std::vector<ForwardObjectData> objectData;
    std::vector<uint8_t> lightBlocks;
    std::vector<uint64_t> passes;
    MinMaxAABB mainShadowBounds;
    const ActiveLight* mainShadowLight = nullptr;
    std::vector<ShadowedLightRecord> shadowedLights;
    std::vector<int32_t> receivers;
    bool shadowsOn = false;

    const ForwardLightsBlock* GetLightBlock(uint32_t object) const;
};

// Fills frame from the objects (one of the loop's lists) and sorts the passes.
void PrepareForwardFrame(RenderLoop& loop, const RenderObjectList& objects, bool opaque,
                         const ActiveLights& activeLights, bool linearColorSpace, ForwardFrame& frame);
// last: the loop's order of the same list last frame, reused when it still
// holds (null: a plain sort).
void SortForwardPassEntries(std::vector<uint64_t>& entries, const RenderObjectList& objects, bool opaque,
                            RenderLoop::EntryOrder* last = nullptr);

// What decides whether two consecutive draws share one pass set-up.
struct ForwardDrawState
{
    int rendererKind = -1;
    int transformType = 0;
    float inverseScale = 0;
    float lodFade = 0;
    const Kelto::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    int lightMode = -1;
    int pass = -1;
    const ForwardLightsBlock* lights = nullptr;
    bool shadowed = false;
    int lightmapIndex = -1;
    Vector4f lightmapST = Vector4f(0, 0, 0, 0);
    uint32_t propertyBlockHash = 0;
};
bool ForwardPassStatesEqual(const ForwardDrawState& a, const ForwardDrawState& b);

void DoForwardShaderRenderLoop(RenderLoop& loop, const RenderObjectList& objects, bool opaque, bool afterPrePass,
                               RenderTexture* screenShadowTexture, const ActiveLights& activeLights,
                               bool linearColorSpace, bool firstOpaqueLoop);

// The receiving side of one light's shadow for the next draws.
void SetupShadowReceiverForLight(Camera& camera, const Light& light, RenderTexture* shadowMap,
                                 const Matrix4x4f& worldToShadow, bool zeroFade);
