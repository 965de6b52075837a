#pragma once
// Light culling of one camera: which enabled lights can affect what the
// camera sees (ordered by kind in ActiveLights, with the main directional
// light first, a screen rectangle and bounds for each local light, and
// whether it may cast shadows in this view), and for each visible renderer
// the indices of the active lights that touch it. Main thread only.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>
#include <vector>

class Light;
struct ActiveLights;
struct CullingParameters;

// What light culling reads of the camera besides its culling parameters.
struct LightCullingCamera
{
    Vector3f position = Vector3f(0, 0, 0);
    // Unit view direction.
    Vector3f forward = Vector3f(0, 0, -1);
    float nearPlane = 0.3f;
    float farPlane = 1000;
    Matrix4x4f worldToClip = Matrix4x4f::Identity();
    // The quality level's shadow distance.
    float shadowDistance = 15;
    // The shadow fade sphere (radius 0 = not used) and the caster range
    // test of shadow culling (null = every box is in range).
    Vector3f shadowSphereCenter = Vector3f(0, 0, 0);
    float shadowSphereRadius = 0;
    bool (*isInShadowCullRange)(const void* shadowCullData, const AABB& bounds) = nullptr;
    const void* shadowCullData = nullptr;
};

// Fills lights from the light manager's list (see ActiveLights).
void CullLights(const CullingParameters& parameters, const LightCullingCamera& camera, ActiveLights& lights);

// Appends to out the indices of the active lights that affect one renderer.
void CullPerObjectLights(const ActiveLights& lights, const AABB& worldBounds, const AABB& localBounds,
                         const Matrix4x4f& worldMatrix, int rendererType, uint32_t layerMask, bool excludeAutomatic,
                         bool dualLightmaps, float invScale, std::vector<int32_t>& out);

// The light's volume on screen in viewport units; false when nothing of it
// lies in front of the near plane.
bool CalculateLightScreenRect(const Light& light, const LightCullingCamera& camera, Rectf& rect);
