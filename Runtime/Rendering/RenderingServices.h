#pragma once
// What the rendering core needs from areas beside and above it (the render
// manager's camera lists and window, the quality and player settings, the
// shell's displays, render textures, the terrain manager, shadow culling)
// comes through this one table. Each area fills its entries at start-up; an
// entry left null means the service is absent and the caller uses the
// default named beside it. Tests install fakes with ScopedRenderingServices.
//
// Set on the main thread at start-up (or in a test's set-up); read on the
// main thread.

#include "Runtime/Core/Math/Rectf.h"

#include <cstdint>

class Camera;
struct CullResults;

struct RenderingServices
{
    // --- Render manager. A camera joins or leaves the camera lists (absent:
    // cameras are in no list). The window rectangle in pixels (absent:
    // (0, 0, 128, 128)).
    void (*addCamera)(Camera& camera) = nullptr;
    void (*removeCamera)(Camera& camera) = nullptr;
    Rectf (*getWindowRect)() = nullptr;
    // The camera being rendered or the last one rendered (absent: null), and
    // making a camera current.
    Camera* (*getCurrentCamera)() = nullptr;
    void (*setCurrentCamera)(Camera* camera) = nullptr;

    // --- Quality settings of the current level (absent: 0, 0, 15, 0, 0).
    int32_t (*getAntiAliasing)() = nullptr;
    // 0 none, 1 hard only, 2 hard and soft.
    int32_t (*getShadows)() = nullptr;
    float (*getShadowDistance)() = nullptr;
    int32_t (*getShadowResolution)() = nullptr;
    int32_t (*getPixelLightCount)() = nullptr;
    // Shadow projection 0 close fit, 1 stable fit (absent: 1); cascades 1, 2
    // or 4 (absent: 1).
    int32_t (*getShadowProjection)() = nullptr;
    int32_t (*getShadowCascades)() = nullptr;

    // --- Player settings: the mobile rendering path (absent: 1).
    int32_t (*getMobileRenderingPath)() = nullptr;

    // --- Shell: the number of displays (absent: 1) and a display's size in
    // pixels (absent or false: unknown).
    int32_t (*getDisplayCount)() = nullptr;
    bool (*getDisplaySize)(int32_t display, int32_t* width, int32_t* height) = nullptr;

    // --- Render textures: the size of a render texture by instance ID (false
    // when it does not resolve) and its anti-aliasing (absent: 1).
    bool (*getRenderTextureSize)(int32_t instanceID, int32_t* width, int32_t* height) = nullptr;
    int32_t (*getRenderTextureAntiAliasing)(int32_t instanceID) = nullptr;

    // --- Terrain manager: culls its terrains for the layer mask before a
    // camera's scene culling (absent: no terrain).
    void (*cullTerrains)(Camera& camera, uint32_t cullingMask, CullResults& results) = nullptr;

    // --- Render settings and built-in textures, as instance IDs (absent: 0):
    // the default spot cookie (the render settings' or "Soft.psd") and the
    // built-in light falloff texture.
    int32_t (*getDefaultSpotCookie)() = nullptr;
    int32_t (*getLightFalloffTexture)() = nullptr;

    // --- Image filters: whether the camera has any (absent: false).
    bool (*cameraHasImageFilters)(const Camera& camera) = nullptr;

    // --- Screen GUI: the camera's GUI layer draws its elements after the
    // camera's scene (absent: nothing).
    void (*renderGUILayer)(Camera& camera) = nullptr;
};

const RenderingServices& GetRenderingServices();
void SetRenderingServices(const RenderingServices& services);

// Installs a table for a scope and restores the previous one at its end.
class ScopedRenderingServices
{
public:
    explicit ScopedRenderingServices(const RenderingServices& services);
    ~ScopedRenderingServices();
    ScopedRenderingServices(const ScopedRenderingServices&) = delete;
    ScopedRenderingServices& operator=(const ScopedRenderingServices&) = delete;

private:
    RenderingServices m_Previous;
};

// Answers through the table, with the defaults above.
Rectf GetRenderWindowRect();
int32_t GetQualityAntiAliasing();
int32_t GetQualityShadows();
float GetQualityShadowDistance();
int32_t GetQualityShadowResolution();
int32_t GetQualityPixelLightCount();
int32_t GetQualityShadowProjection();
int32_t GetQualityShadowCascades();
int32_t GetDisplayCount();
// 0 gamma, 1 linear.
int GetRenderingActiveColorSpace();
