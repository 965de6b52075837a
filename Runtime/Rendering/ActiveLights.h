#pragma once
// The lights one camera's culling found, ordered in runs: the main
// directional light (when there is one), the other directional lights, the
// visible spots and points, then the off-screen spots and points. The render
// loops and the per-object light selection read them.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rectf.h"

#include <cstdint>
#include <vector>

class Light;

struct ActiveLight
{
    Light* light = nullptr;
    // The light's shadow-map record in this view, else null (shadow culling).
    void* shadowInfo = nullptr;
    bool mayCastShadows = false;
    // Lit on screen in real time (false for baked-only contributions and
    // lights beyond the far plane).
    bool isVisibleInPrepass = false;
    int32_t lightmappingForRender = 0;
    uint32_t cullingMask = 0;
    bool intersectsNear = false;
    bool intersectsFar = false;
    AABB boundingBox = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // In viewport units (0..1).
    Rectf screenRect = Rectf(0, 0, 0, 0);
    bool hasCookie = false;
    int32_t lightRenderMode = 0;
    int32_t lightType = 0;
    bool isOffscreenVertexLight = false;
    // 1, or for an off-screen light how far it is faded in.
    float visibilityFade = 1;
};

struct ActiveLights
{
    std::vector<ActiveLight> lights;
    bool hasMainLight = false;
    int numDirLights = 0;
    int numSpotLights = 0;
    int numPointLights = 0;
    int numOffScreenSpotLights = 0;
    int numOffScreenPointLights = 0;

    void Clear()
    {
        lights.clear();
        hasMainLight = false;
        numDirLights = numSpotLights = numPointLights = numOffScreenSpotLights = numOffScreenPointLights = 0;
    }
};
