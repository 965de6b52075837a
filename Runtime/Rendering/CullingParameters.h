#pragma once
// What one cull of the scene reads: the camera's planes, layer mask and
// per-layer cull distances, the node lists and LOD visibility, and the
// occlusion query to use. Built per camera (Camera::CalculateCullingParameters
// and the preparation in Camera::Cull); also read by shadow culling.

#include "Runtime/Rendering/SceneNode.h"
#include "Runtime/Rendering/Shadows/CullingOutput.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>

struct CullResults;
struct OcclusionData;
struct OcclusionQuery;

constexpr int kMaxCullingPlanes = 10;

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

struct CullingNodeList
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int count = 0;
};

struct CullingParameters
{
    Vector3f lodPosition = Vector3f(0, 0, 0);
    float fieldOfView = 60;
    float orthographicSize = 5;
    int32_t viewportHeight = 0;
    // Left, right, bottom, top, near, far, then any extra planes.
    Plane cullingPlanes[kMaxCullingPlanes] = {};
    int32_t cullingPlaneCount = 6;
    uint32_t cullingMask = 0xFFFFFFFFu;
    // Spherical: distances; planar: offsets of planes parallel to the far
    // plane (see Camera::CalculateCullingParameters).
    float layerFarCullDistances[32] = {};
    int32_t layerCull = kLayerCullNone;
    bool isOrthographic = false;
    Matrix4x4f worldToClipMatrix = Matrix4x4f::Identity();
    Vector3f position = Vector3f(0, 0, 0);
    CullingNodeList nodeLists[kCullingNodeListCount];
    // One visible-level mask per LOD group (group 0 reserved).
    const uint32_t* lodMasks = nullptr;
    int lodMaskCount = 0;
    bool useOcclusionCulling = false;
    bool useShadowCasterCulling = false;
    bool useLightOcclusionCulling = false;
    bool excludeLightmappedShadowCasters = false;
    bool cullPerObjectLights = false;
    bool cullLights = false;
    int32_t renderPath = 1;
    CullResults* results = nullptr;
    const OcclusionData* occlusionData = nullptr;
    OcclusionQuery* occlusionQuery = nullptr;
    int32_t occlusionQuerySettings = 0;
    int32_t occlusionQueryFlags = 0;
    // Shadow-caster culling of a directional light.
    Vector3f lightDirection = Vector3f(0, 0, 0);
};

// The six planes of a world-to-clip matrix (left, right, bottom, top, near,
// far), each normalized.
void ExtractProjectionPlanes(const Matrix4x4f& worldToClip, Plane planes[6]);
