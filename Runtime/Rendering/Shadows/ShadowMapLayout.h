#pragma once
// The layout of a shadow map: how many splits a light gets, where they lie
// along the camera range, how large the map is and how splits tile it.
// Pure functions; any thread.

// The split count of a light: the quality level's cascades for a
// directional light seen in perspective on a device with a shadow collector
// pass, else 1. Three cascades render two (fractions exist for 1, 2 and 4).
int GetShadowSplitCount(bool directional, bool orthographicCamera, bool collectorPass, int qualityCascades);
// distances[0..count] and fractions[0..count]; entries above count continue
// by a factor 1.1 per step up to index 4.
void CalculateSplitDistances(int splitCount, float nearPlane, float shadowDistance, float distances[5],
                             float fractions[5]);

struct ShadowMapSizeInput
{
    int lightType = 1;
    float viewWidth = 0;
    float viewHeight = 0;
    // The light's screen rectangle as fractions of the viewport.
    float rectWidth = 1;
    float rectHeight = 1;
    int resolutionShift = 0;
    float videoMemoryMB = 0;
    int maxRenderBufferSize = 0;
    int maxCubeMapSize = 0;
};
// The square size before the memory budget.
int CalculateShadowMapSize(const ShadowMapSizeInput& input);
// Columns x rows of the split grid: 1 -> 1x1, 2 -> 2x1, 4 -> 2x2, else 1x1.
void GetShadowSplitGrid(int splitCount, int& columns, int& rows);
