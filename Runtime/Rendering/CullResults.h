#pragma once
// The culling results of one camera: the visible drawables with their
// transform records, the active lights and each drawable's light indices,
// the lights that cast shadows, the culling parameters and the LOD state.
// Lives on the caller's stack for one camera render.

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/CullingParameters.h"
#include "Runtime/Rendering/SceneNode.h"
#include "Runtime/Rendering/Shadows/CullingOutput.h"
#include "Runtime/Rendering/TransformInfo.h"

#include <cstdint>
#include <vector>

class BaseRenderer;
class Shader;

struct VisibleNode
{
    TransformInfo transformInfo;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0;
};

struct CullResults
{
    CullResults() = default;
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;
    ~CullResults();

    // The lights of visible node i: lightIndices[lightOffsets[i] ..
    // lightOffsets[i + 1]) (empty when per-object lights were not culled).
    int GetLightCount(int node) const
    {
        return size_t(node) + 1 < lightOffsets.size() ? lightOffsets[size_t(node) + 1] - lightOffsets[size_t(node)] : 0;
    }
    const int32_t* GetLights(int node) const { return lightIndices.data() + lightOffsets[size_t(node)]; }

    CullingOutput output;
    std::vector<VisibleNode> nodes;
    ActiveLights activeLights;
    std::vector<int32_t> lightIndices;
    std::vector<int32_t> lightOffsets;
    std::vector<int32_t> shadowedLights;
    CullingParameters parameters;
    std::vector<uint32_t> lodMasks;
    std::vector<float> lodFades;
    // Filled by the terrain manager (RenderingServices::cullTerrains).
    std::vector<SceneNode> terrainNodes;
    std::vector<AABB> terrainBounds;
    // Created and owned by shadow culling; destroyed with the results.
    void* shadowCullData = nullptr;
    void (*destroyShadowCullData)(void* data) = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    bool replacementTagSet = false;
    bool isValid = false;
};
