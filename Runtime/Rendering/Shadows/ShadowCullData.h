#pragma once
// What every shadow-casting light of one camera render shares: the camera's
// frustum (with a far plane at the shadow distance), the fade sphere, the
// layer cull distances and the split layout the shadow-map renderer writes.
// Made by the camera's culling when it culls lights; lives with the culling
// results. Main thread only.

#include "Runtime/Rendering/CullingParameters.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <cstdint>

class Camera;
class Shader;
struct CullingOutput;

constexpr int kMaxShadowCascades = 4;

struct ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f clipToWorld;
    Matrix4x4f cullingWorldToClip;
    Matrix4x4f cameraWorldToClip;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f viewDirection = Vector3f(0, 0, 0);
    float viewWidth = 0;
    float viewHeight = 0;
    float layerCullDistances[32] = {};
    bool useSphericalLayerCulling = false;
    // Left, right, bottom, top, near, far (inward normals).
    Plane cameraCullPlanes[6];
    float baseFarDistance = 0;
    Plane shadowCullPlanes[6];
    Vector3f shadowCullCenter = Vector3f(0, 0, 0);
    float shadowCullRadius = 0;
    float shadowCullSquareRadius = 0;
    bool useSphereCulling = false;
    float shadowDistance = 0;
    float projectionNear = 0;
    float projectionFar = 0;
    float farPlaneScale = 0;
    CullingParameters cullingParameters;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    bool replacementTagSet = false;
    const CullingOutput* visibility = nullptr;
    // Written by the shadow-map renderer.
    int splitCount = 1;
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitPercentages[kMaxShadowCascades + 1] = {};
    Vector4f splitSpheres[kMaxShadowCascades];
    int resolutionShift = 0;
};

// Up to ten planes; a plane keeps the points with Dot(n, p) + d >= 0.
struct ShadowCasterCullPlanes
{
    Plane planes[kMaxCullingPlanes];
    int count = 0;
};
