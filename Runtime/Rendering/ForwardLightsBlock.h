#pragma once
// Per-object light selection for the forward and vertex-lit loops: an
// object's affecting lights (from culling) become a block - the base pass's
// main light, the additional per-pixel lights, the per-vertex lights, and
// spherical-harmonics (SH) coefficients holding ambient light, light probes
// and the lights that fit nowhere else. Lights are ranked by importance and
// the lights at the edge of each group are cross-faded so that objects
// moving between lights do not pop. Blocks are appended to the render
// loop's byte buffer (which remembers their offsets). Main thread only.

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>
#include <vector>

class Light;
struct ActiveLight;
struct ActiveLights;
struct VisibleNode;

constexpr int kMaxForwardVertexLights = 4;
constexpr int kMaxVertexLitLights = 8;

struct ForwardLightsBlock
{
    // 9 coefficients x red, green, blue (coefficient k's red at 3k).
    float sh[27];
    const ActiveLight* mainLight;
    int32_t addLightCount;
    int32_t vertexLightCount;
    float lastAddLightBlend;
    float lastVertexLightBlend;

    // The pixel lights, then the vertex lights, right after the block.
    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    size_t GetByteSize() const { return sizeof(*this) + sizeof(void*) * size_t(addLightCount + vertexLightCount); }
};

struct VertexLightsBlock
{
    int32_t lightCount;
    const ActiveLight* const* GetLights() const
    {
        return reinterpret_cast<const ActiveLight* const*>(reinterpret_cast<const uint8_t*>(this) + sizeof(void*));
    }
};

struct LightImportance
{
    int32_t index;
    float importance;
};

// Importance of one light for an object whose world bounds are centred at center.
float GetLightImportance(const Light& light, const Vector3f& center);
// Fills out with the lights' (index, importance), largest first (unstable).
void SortLightsByImportance(const int32_t* indices, int count, const ActiveLights& lights, const Vector3f& center,
                            std::vector<LightImportance>& out);

struct ForwardLightsSettings
{
    bool lightmapped = false;
    bool dualLightmaps = false;
    bool vertexLitSelection = false;
    int pixelLightLimit = 0;
    bool noAdditionalLights = false;
    // Linear when the colour space is linear.
    ColorRGBA ambient = ColorRGBA(0, 0, 0, 0);
};

// Appends one block; returns its offset in buffer.
size_t BuildForwardLightsBlock(std::vector<uint8_t>& buffer, const int32_t* lightIndices, int count,
                               const ActiveLights& lights, const VisibleNode& node,
                               const ForwardLightsSettings& settings);
// Appends one vertex-lit block; returns its offset in buffer.
size_t BuildVertexLightsBlock(std::vector<uint8_t>& buffer, const int32_t* lightIndices, int count,
                              const ActiveLights& lights, const VisibleNode& node);
// Adds one light's contribution, times weight, to 27 SH floats.
void AddLightToSH(const VisibleNode& node, const Light& light, float* sh, float weight);
