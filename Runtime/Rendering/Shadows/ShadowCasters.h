#pragma once
// Shadow culling: setting up a camera's ShadowCullData, the planes that
// bound the casters of one light (the camera frustum extended towards the
// light along its silhouette), the per-light caster search over the scene's
// node lists, the caster draw items (one per material slot with a caster
// pass) and the assignment of casters to the splits of a directional light.
// Main thread only, within one camera render.

#include "Runtime/Rendering/Shadows/ShadowCullData.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/MinMaxAABB.h"

#include <cstdint>
#include <vector>

class BaseRenderer;
class Camera;
class Light;
class Shader;
struct CullingOutput;
namespace Kelto
{
class Material;
}

// One draw item of a caster.
struct ShadowCasterPart
{
    int32_t subsetIndex;
    int32_t subShaderIndex;
    Shader* shader;
    Kelto::Material* material;
};

// One renderer casting into the map.
struct ShadowCaster
{
    BaseRenderer* renderer;
    const AABB* worldAABB;
    int32_t partsStart;
    int32_t partsEnd;
    // Bit i: drawn into split i.
    uint32_t splitMask;
};

// One split of a directional light as the caster assignment reads it.
struct ShadowSplitSphere
{
    bool valid = false;
    Vector3f center = Vector3f(0, 0, 0);
    float radius = 0;
    float splitNear = 0;
    float splitFar = 0;
};

void SetupShadowCullData(Camera& camera, const Vector3f& cameraPosition, Shader* replacementShader,
                         int32_t replacementTagID, bool replacementTagSet, const CullingParameters& parameters,
                         ShadowCullData& out);
// 0.4 x clamp(1 - fieldOfView / 180, 0, 1).
float GetShadowSphereShift(float fieldOfView);
// Replaces center and radius with the fade sphere and returns true, unless
// the quality level's shadow projection is 0.
bool CalculateShadowFadeSphere(float shadowDistance, float cameraFar, float fieldOfView, const Vector3f& position,
                               const Vector3f& viewDirection, Vector3f& center, float& radius);

// lightVector: the light's forward direction (directional) or position.
void CalculateShadowCasterCullPlanes(const Plane frustum[6], const Matrix4x4f& clipToWorld,
                                     const Vector3f& cameraPosition, int lightType, const Vector3f& lightVector,
                                     const bool skip[6], float nearFraction, float farFraction,
                                     ShadowCasterCullPlanes& out);

bool IsShadowCasterVisible(const ShadowCullData& data, bool excludeLightmapped, uint32_t layerMask,
                           const BaseRenderer& renderer, int layer, const AABB& bounds);
bool IsInShadowCullRange(const ShadowCullData& data, const AABB& bounds);

// Culls the five node lists of the cull data's parameters for the light.
void CullShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped,
                       CullingOutput& visible);
// Appends the casters and their parts; grows casterBounds by the casters in
// view of a directional light.
void CollectShadowCasterParts(const Light& light, const ShadowCullData& data, const CullingOutput& visible,
                              MinMaxAABB& casterBounds, std::vector<ShadowCaster>& casters,
                              std::vector<ShadowCasterPart>& parts);
// Fills each caster's split mask. lightRight/lightUp: the light's axes.
void AssignCastersToSplits(std::vector<ShadowCaster>& casters, const ShadowSplitSphere* splits, int splitCount,
                           const Vector3f& lightRight, const Vector3f& lightUp, const Vector3f& lightDirection,
                           const ShadowCullData& data);
