/*
 * Decides how a shadow map is divided and how large it gets, from plain numbers and without shared
 * state. The split count goes into CalculateSplitDistances, which cuts the range from the near
 * plane to the shadow distance, and into GetShadowSplitGrid, which tiles the map.
 * CalculateShadowMapSize works apart from these: a light's coverage in pixels becomes a power of
 * two, then is limited by memory and device.
 */
#include "Runtime/Rendering/Shadows/ShadowMapLayout.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace
{
constexpr int kSpotLightType = 0;
constexpr int kDirectionalLightType = 1;
constexpr int kPointLightType = 2;

// Values at or below 0 leave early because a negative one would turn into a huge unsigned value
// that std::bit_ceil cannot round up. 600 gives 1024.
int ShadowMapPowerOfTwo(int v) { return v <= 0 ? 0 : int(std::bit_ceil(uint32_t(v))); }
} // namespace

int GetShadowSplitCount(bool directional, bool orthographicCamera, bool collectorPass, int qualityCascades)
{
    if (!directional || orthographicCamera || !collectorPass)
        return 1;
    if (qualityCascades >= 4)
        return 4;
    return qualityCascades >= 2 ? 2 : 1;
}

void CalculateSplitDistances(int splitCount, float nearPlane, float shadowDistance, float distances[5],
                             float fractions[5])
{
    const int n = std::clamp(splitCount, 1, 4);
    fractions[0] = 0;
    fractions[n] = 1;
    if (n == 4)
    {
        // 1/15, 3/15 and 7/15 make each split twice as long as the one before: 1, 2, 4 and 8
        // fifteenths.
        fractions[1] = 1.0f / 15.0f;
        fractions[2] = 0.2f;
        fractions[3] = 0.46666667f;
    }
    else if (n == 2)
        fractions[1] = 1.0f / 3.0f;
    for (int i = 0; i <= n; ++i)
        distances[i] = nearPlane + (shadowDistance - nearPlane) * fractions[i];
    // The ends are set again because rounding in the interpolation could miss shadowDistance.
    distances[0] = nearPlane;
    distances[n] = shadowDistance;
    for (int i = n + 1; i <= 4; ++i)
    {
        distances[i] = distances[i - 1] * 1.1f;
        fractions[i] = fractions[i - 1] * 1.1f;
    }
}

int CalculateShadowMapSize(const ShadowMapSizeInput& in)
{
    const bool bigMemory = in.videoMemoryMB >= 480;
    const int shift = std::max(in.resolutionShift, 0);
    int base, maximum, minimum;
    switch (in.lightType)
    {
    case kDirectionalLightType:
        // At 1920 x 1080, 1920 x 3.8 = 7296 rounds up to 8192; a shift of 1 halves it to 4096.
        base = ShadowMapPowerOfTwo(int(float(int(std::max(in.viewWidth, in.viewHeight))) * 3.8f)) >> shift;
        maximum = std::min(bigMemory ? 4096 : 2048, in.maxRenderBufferSize);
        minimum = 32;
        break;
    case kSpotLightType:
        base = ShadowMapPowerOfTwo(int(2 * std::max(in.rectWidth * in.viewWidth, in.rectHeight * in.viewHeight))) >> shift;
        maximum = std::min(bigMemory ? 2048 : 1024, in.maxRenderBufferSize);
        minimum = 16;
        break;
    case kPointLightType:
        base = ShadowMapPowerOfTwo(int(std::max(in.rectWidth * in.viewWidth, in.rectHeight * in.viewHeight))) >> shift;
        maximum = std::min(bigMemory ? 1024 : 512, in.maxCubeMapSize);
        minimum = 16;
        break;
    default:
        return 128;
    }
    // std::clamp would not do, since a device limit can lie below the minimum.
    return base < minimum ? minimum : std::min(base, maximum);
}

void GetShadowSplitGrid(int splitCount, int& columns, int& rows)
{
    columns = splitCount == 2 || splitCount == 4 ? 2 : 1;
    rows = splitCount == 4 ? 2 : 1;
}
