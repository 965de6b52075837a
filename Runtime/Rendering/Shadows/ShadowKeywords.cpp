/*
 * Turns shadow settings into shader state: keyword bits in the global mask, and values for fading
 * and split selection. SetNoShadowsKeywords and SetShadowsKeywords write the same seven bits, so
 * either may follow the other without leftovers. The support and soft-shadow checks only read
 * device capabilities and quality settings.
 */
#include "Runtime/Rendering/Shadows/ShadowKeywords.h"

#include "Runtime/Rendering/Shadows/ShadowCasters.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int kDepthRenderTextureFormat = 1;

CachedShaderKeyword s_ShadowsOff("SHADOWS_OFF");
CachedShaderKeyword s_ShadowsDepth("SHADOWS_DEPTH");
CachedShaderKeyword s_ShadowsScreen("SHADOWS_SCREEN");
CachedShaderKeyword s_ShadowsCube("SHADOWS_CUBE");
CachedShaderKeyword s_ShadowsSoft("SHADOWS_SOFT");
CachedShaderKeyword s_ShadowsSplitSpheres("SHADOWS_SPLIT_SPHERES");
CachedShaderKeyword s_ShadowsNative("SHADOWS_NATIVE");

void SetShadowKeyword(CachedShaderKeyword& keyword, bool on)
{
    if (on)
        gShaderKeywords |= keyword.GetMask();
    else
        gShaderKeywords &= ~keyword.GetMask();
}
} // namespace

void SetNoShadowsKeywords()
{
    SetShadowKeyword(s_ShadowsOff, true);
    SetShadowKeyword(s_ShadowsDepth, false);
    SetShadowKeyword(s_ShadowsScreen, false);
    SetShadowKeyword(s_ShadowsCube, false);
    SetShadowKeyword(s_ShadowsSoft, false);
    SetShadowKeyword(s_ShadowsSplitSpheres, false);
    SetShadowKeyword(s_ShadowsNative, false);
}

// Exactly one of the screen, cube and depth keywords ends up on. The native keyword is cleared
// first because the cube branch does not set it.
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed)
{
    const GraphicsCaps& caps = g_GraphicsCaps;
    SetShadowKeyword(s_ShadowsOff, false);
    SetShadowKeyword(s_ShadowsNative, false);
    SetShadowKeyword(s_ShadowsSoft, shadowType == 2 && softAllowed);
    // The same projection value makes AssignCastersToSplits cull by split spheres, so the two
    // tests must change together.
    SetShadowKeyword(s_ShadowsSplitSpheres, lightType == 1 && shadowType != 0 && GetQualityShadowProjection() == 1);
    if (screenSpace)
    {
        SetShadowKeyword(s_ShadowsScreen, true);
        SetShadowKeyword(s_ShadowsDepth, false);
        SetShadowKeyword(s_ShadowsCube, false);
        SetShadowKeyword(s_ShadowsNative, caps.hasNativeShadowMaps && !caps.hasShadowCollectorPass);
    }
    else if (lightType == 2)
    {
        SetShadowKeyword(s_ShadowsCube, true);
        SetShadowKeyword(s_ShadowsDepth, false);
        SetShadowKeyword(s_ShadowsScreen, false);
    }
    else
    {
        SetShadowKeyword(s_ShadowsDepth, true);
        SetShadowKeyword(s_ShadowsCube, false);
        SetShadowKeyword(s_ShadowsScreen, false);
        SetShadowKeyword(s_ShadowsNative,
                         caps.hasNativeShadowMaps && (lightType != 0 || !caps.avoidNativeShadowMapsForSpotLights));
    }
}

bool AreShadowsSupported()
{
    const GraphicsCaps& caps = g_GraphicsCaps;
    return caps.shaderCapabilityLevel >= 20 && caps.hasRenderToTexture && caps.hasRenderToCubemap &&
           caps.supportsRenderTextureFormat[kDepthRenderTextureFormat] && caps.npotRenderTextureSupport > 0;
}

bool AreSoftShadowsEnabled()
{
    return !g_GraphicsCaps.noSoftShadows && GetQualityShadows() >= 2 && GetQualityShadowDistance() > 0;
}

// As scale and offset, z and w map a distance to 0 at radius - band and to 1 at radius. Without a
// sphere and with d = 150, the band is 30, z is 1/30 and w is -4: distance 120 gives 0 and 150
// gives 1.
bool ComputeShadowFadeParams(Camera& camera, float strength, Vector4f& shadowData, Vector4f& fadeCenterAndType)
{
    const float cameraFar = camera.GetFar();
    const float d = std::min(cameraFar, GetQualityShadowDistance());
    Vector3f center = camera.GetPosition();
    float radius = d;
    // center goes in as the position and comes out as the sphere's centre; with projection 0 it
    // stays at the camera and radius stays d.
    const bool sphere =
        CalculateShadowFadeSphere(d, cameraFar, camera.GetFov(), center, camera.GetViewDirection(), center, radius);
    shadowData.x = 1.0f - strength;
    if (radius > 0)
    {
        const float band = 0.2f * d;
        shadowData.y = cameraFar / d;
        shadowData.z = 1.0f / band;
        shadowData.w = -(radius - band) / band;
    }
    else
    {
        // A zero shadow distance would make the divisions above fail; z = 0 and w = 1 give 1 at
        // any distance.
        shadowData.y = std::numeric_limits<float>::infinity();
        shadowData.z = 0;
        shadowData.w = 1;
    }
    fadeCenterAndType = Vector4f(center.x, center.y, center.z, sphere ? 1.0f : 0.0f);
    return sphere;
}

void SetShadowSplitParams(const Matrix4x4f matrices[4], const float splitDistances[5], const Vector4f splitSpheres[4])
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // Starts at 1, so matrices[0] is not read and the first shadow matrix keeps its value.
    for (int i = 1; i < 4; ++i)
        values.matrices[kShaderMatWorld2Shadow + i] = matrices[i];
    values.vectors[kShaderVecLightSplitsNear] =
        Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]);
    // Split i runs from splitDistances[i] to splitDistances[i + 1], hence five distances for four
    // splits.
    values.vectors[kShaderVecLightSplitsFar] =
        Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]);
    for (int i = 0; i < 4; ++i)
        values.vectors[kShaderVecShadowSplitSpheres0 + i] = splitSpheres[i];
    // The w components are copied as they are, without squaring.
    values.vectors[kShaderVecShadowSplitSqRadii] =
        Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w);
}

// 800 x 600 gives 1.25 x 1.25 = 1.5625; 640 x 480 gives 1, and 1280 x 960 would give 4 but is held
// at 2.
float GetShadowBlurScale(float viewportWidth, float viewportHeight)
{
    return std::clamp((viewportWidth / 640.0f) * (viewportHeight / 480.0f), 1.0f, 2.0f);
}
