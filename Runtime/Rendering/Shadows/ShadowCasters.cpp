/*
 * Decides which renderers can throw a shadow into the shadowed part of the view, and turns them
 * into draw items. SetupShadowCullData comes first and fills the data the later steps share. For a
 * light, CullShadowCasters bounds the casters with planes, runs the scene culling and narrows the
 * index lists in place; CollectShadowCasterParts turns those lists into casters and parts, and
 * AssignCastersToSplits clears split bits. The indices refer to the node lists in the cull data's
 * parameters, which must not change between these steps.
 */
#include "Runtime/Rendering/Shadows/ShadowCasters.h"

#include "Runtime/Rendering/Shadows/CullingOutput.h"
#include "Runtime/Rendering/Shadows/SceneCulling.h"

#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/Core/Math/FrustumGeometry.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Sphere.h"

#include <algorithm>
#include <cmath>

namespace
{
// Neighbours in this order, the last and the first included, share a side edge of the frustum.
// Plain index order would pair opposite faces, which share none.
constexpr int kShadowSidePlaneLoop[4] = {0, 2, 1, 3}; // left, bottom, right, top
// Clip-space direction of each face, by plane index. Two adjacent faces add up to the middle of
// their common edge, and a third one, subtracted or added, leads to its ends: left, bottom and far
// give (-1, -1, -1) and (-1, -1, 1).
constexpr float kShadowClipDirections[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

struct CasterPlaneBuilder
{
    const Plane* frustum;
    const Matrix4x4f& clipToWorld;
    Vector3f cameraPosition;
    int lightType;
    Vector3f lightVector;
    float nearFraction;
    float farFraction;
    ShadowCasterCullPlanes& out;

    bool Full() const { return out.count >= kMaxCullingPlanes; }

    // Planes past the capacity are dropped, which only loosens the culling, since a plane can only
    // remove casters.
    void Add(const Plane& plane)
    {
        if (!Full())
            out.planes[out.count++] = plane;
    }

    // Moves a frustum corner along its ray from the camera, so one clipToWorld serves shorter
    // volumes too. With a projection far of 1000 and a shadow distance of 150, farFraction is 0.15
    // and a far corner keeps 15% of its offset.
    Vector3f EdgeEnd(const Vector3f& clip) const
    {
        Vector3f world;
        clipToWorld.PerspectiveMultiplyPoint3(clip, world); // (0, 0, 0) for a degenerate w
        const float f = clip.z < 0 ? nearFraction : farFraction;
        return cameraPosition + (world - cameraPosition) * f;
    }

    // Adds the plane that holds the edge between faces a and b and contains the light's direction
    // or, for other light types, its position. Face c only serves to find the two ends.
    void AddEdgePlane(int a, int b, int c)
    {
        const Vector3f da(kShadowClipDirections[a]), db(kShadowClipDirections[b]), dc(kShadowClipDirections[c]);
        const Vector3f end0 = EdgeEnd(da + db - dc);
        const Vector3f end1 = EdgeEnd(da + db + dc);
        Vector3f edge = end1 - end0;
        const float length = Magnitude(edge);
        edge = length > 0 ? edge / length : Vector3f(0, 0, 0);
        Vector3f normal;
        if (lightType == kLightDirectional)
            normal = Cross(edge, lightVector);
        else
            normal = Cross(edge, lightVector - end0);
        const float normalLength = Magnitude(normal);
        // A light on the line of the edge (or along it) gives no plane.
        if (normalLength < 0.001f)
            return;
        normal = normal / normalLength;
        // Puts the edge on the plane. The flip below must negate both parts, or the plane would
        // leave the edge.
        float offset = -Dot(normal, end0);
        // Toward the frustum: both planes' side (the first plane alone is
        // perpendicular to the edge plane when the light runs along it).
        if (Dot(normal, frustum[a].m_Normal + frustum[b].m_Normal) < 0)
        {
            normal = -normal;
            offset = -offset;
        }
        Add(Plane(normal, offset));
    }
};

// The spot test reads the transform info directly, so pending changes are applied first; clearing
// the flags avoids repeating that for the next light.
void EnsureRendererTransform(BaseRenderer& renderer)
{
    if (renderer.m_TransformDirty || renderer.m_BoundsDirty)
    {
        renderer.UpdateTransformInfo();
        renderer.m_TransformDirty = false;
        renderer.m_BoundsDirty = false;
    }
}

// The replacement subshader for a material's shader: by tag value, or 0
// without a tag; -1 when the slot is left out.
int FindCasterReplacementSubShader(const ShadowCullData& data, Shader* materialShader)
{
    if (!data.replacementTagSet)
        return 0;
    const Shadewright::RuntimeShader* own = materialShader ? materialShader->GetRuntimeShader() : nullptr;
    const Shadewright::RuntimeShader* other = data.replacementShader->GetRuntimeShader();
    if (!own || !other)
        return -1;
    const int value = own->GetTag(data.replacementTagID, Shadewright::RuntimeShader::kGetTagFromActiveSubShader);
    if (value == -1)
        return -1;
    for (int i = 0; i < other->GetSubShaderCount(); ++i)
    {
        if (FindTag(other->GetSubShader(i).GetTags(), data.replacementTagID) == value)
            return i;
    }
    return -1;
}

// Reads from right to left: world to light space, z negated, then the projection out to the
// light's range.
Matrix4x4f SpotLightShadowFrustum(const Light& light, float nearPlane)
{
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, light.GetRange());
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    return projection * flip * light.GetWorldToLocalMatrix();
}

void ExtractPlanesOf(const Matrix4x4f& m, Plane planes[6]) { ExtractProjectionPlanes(m, planes); }
} // namespace

float GetShadowSphereShift(float fieldOfView) { return 0.4f * std::clamp(1.0f - fieldOfView / 180.0f, 0.0f, 1.0f); }

// The centre moves forward by as much as the radius shrinks, so straight ahead the sphere still
// ends at distance d. With d = 150 and a field of view of 60, the centre lies 40 ahead and the
// radius is 110.
bool CalculateShadowFadeSphere(float shadowDistance, float cameraFar, float fieldOfView, const Vector3f& position,
                               const Vector3f& viewDirection, Vector3f& center, float& radius)
{
    if (GetQualityShadowProjection() == 0)
        return false;
    const float d = std::min(cameraFar, shadowDistance);
    const float k = GetShadowSphereShift(fieldOfView);
    // ComputeShadowFadeParams passes the same vector as position and center, so position must not
    // be read after this write.
    center = position + viewDirection * (k * d);
    radius = (1.0f - k) * d;
    return true;
}

// Builds two sets of planes that differ only in the far plane: shadowCullPlanes ends at the shadow
// distance and bounds the casters, cameraCullPlanes ends at the camera's far distance and serves
// the view and layer tests.
void SetupShadowCullData(Camera& camera, const Vector3f& cameraPosition, Shader* replacementShader,
                         int32_t replacementTagID, bool replacementTagSet, const CullingParameters& parameters,
                         ShadowCullData& out)
{
    out.camera = &camera;
    out.cameraPosition = cameraPosition;
    Vector3f view = -camera.GetCameraToWorldMatrix().GetAxis(2);
    const float viewLength = Magnitude(view);
    out.viewDirection = viewLength > 0.00001f ? view / viewLength : Vector3f(0, 0, 0);
    const Rectf rect = camera.GetScreenViewportRect();
    out.viewWidth = rect.width;
    out.viewHeight = rect.height;
    out.shadowDistance = std::min(camera.GetFar(), GetQualityShadowDistance());
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    out.farPlaneScale = out.projectionFar != 0 ? out.shadowDistance / out.projectionFar : 0;

    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    out.cullingWorldToClip = out.cameraWorldToClip;
    InvertMatrix4x4General(out.cullingWorldToClip, out.clipToWorld);

    // An oblique or otherwise irregular projection bounds the wrong volume:
    // cull with the camera's standard projection instead.
    Vector3f corners[8];
    ExtractFrustumCorners(out.clipToWorld, corners);
    bool irregular = false;
    // In a regular perspective frustum, a near corner's offset from the camera times far / near
    // lands on the matching far corner.
    const float ratio = out.projectionNear != 0 ? out.projectionFar / out.projectionNear : 0;
    for (int i = 0; i < 4 && !irregular; ++i)
    {
        const Vector3f e = cameraPosition + (corners[i] - cameraPosition) * ratio - corners[i + 4];
        // e is the miss. The lengths are squared, so 0.01 allows a tenth of the side edge: 100
        // units for an edge of 1000. Orthographic sides do not meet at the camera, so such cameras
        // normally take the rebuild below too.
        irregular = SqrMagnitude(corners[i + 4] - corners[i]) * 0.01f < SqrMagnitude(e);
    }
    if (irregular)
    {
        Matrix4x4f projection;
        if (camera.GetOrthographic())
        {
            const float size = camera.GetOrthographicSize(), aspect = camera.GetAspect();
            projection.SetOrtho(-size * aspect, size * aspect, -size, size, camera.GetNear(), camera.GetFar());
        }
        else
            projection.SetPerspective(camera.GetFov(), camera.GetAspect(), camera.GetNear(), camera.GetFar());
        out.cullingWorldToClip = projection * camera.GetWorldToCameraMatrix();
        // The inverse must follow the new matrix, because silhouette edges are taken from
        // clipToWorld and have to lie on the culling planes. cameraWorldToClip keeps the camera's
        // own projection.
        InvertMatrix4x4General(out.cullingWorldToClip, out.clipToWorld);
    }

    ExtractProjectionPlanes(out.cullingWorldToClip, out.shadowCullPlanes);
    const Vector3f& d = out.viewDirection;
    const float along = Dot(d, cameraPosition);
    out.shadowCullPlanes[4] = Plane(d, -Dot(d, cameraPosition + d * camera.GetNear()));
    out.shadowCullPlanes[5] = Plane(-d, along + out.shadowDistance);
    std::copy(out.shadowCullPlanes, out.shadowCullPlanes + 6, out.cameraCullPlanes);
    out.cameraCullPlanes[5].m_Distance = along + camera.GetFar();
    out.baseFarDistance = along;

    // Defaults for when CalculateShadowFadeSphere returns false and leaves both untouched. The
    // radius is huge, yet its square still fits a float.
    out.shadowCullCenter = Vector3f(0, 0, 0);
    out.shadowCullRadius = 1e15f;
    out.useSphereCulling = CalculateShadowFadeSphere(out.shadowDistance, camera.GetFar(), camera.GetFov(),
                                                     cameraPosition, out.viewDirection, out.shadowCullCenter,
                                                     out.shadowCullRadius);
    out.shadowCullSquareRadius = out.shadowCullRadius * out.shadowCullRadius;

    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32, out.layerCullDistances);
    out.useSphericalLayerCulling = camera.GetLayerCullSpherical();
    out.replacementShader = replacementShader;
    out.replacementTagID = replacementTagID;
    out.replacementTagSet = replacementTagSet;
    out.cullingParameters = parameters;
}

// A frustum plane is kept when the light lies on its inner side, since nothing beyond it can
// shadow the inside. Planes the light shines in through are left out, which opens the volume
// towards the light; planes through the silhouette edges, where a kept face meets an open one,
// close it sideways.
void CalculateShadowCasterCullPlanes(const Plane frustum[6], const Matrix4x4f& clipToWorld,
                                     const Vector3f& cameraPosition, int lightType, const Vector3f& lightVector,
                                     const bool skip[6], float nearFraction, float farFraction,
                                     ShadowCasterCullPlanes& out)
{
    out.count = 0;
    CasterPlaneBuilder builder{frustum,  clipToWorld, cameraPosition, lightType,
                               lightVector, nearFraction, farFraction, out};
    // facing marks planes to keep; valid is false when the light lies almost in the plane, and
    // such a plane forms no silhouette edge.
    bool facing[6], valid[6];
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = frustum[i];
        if (lightType == kLightDirectional)
        {
            // The normals point inwards, so a negative dot product means the light leaves the
            // frustum through this face.
            facing[i] = Dot(plane.m_Normal, lightVector) < 0;
            valid[i] = true;
        }
        else
        {
            // Signed distance of the light from the plane, positive on the inner side.
            const float h = Dot(plane.m_Normal, lightVector) + plane.m_Distance;
            if (h <= -0.01f)
            {
                facing[i] = false;
                valid[i] = true;
                continue;
            }
            facing[i] = true;
            valid[i] = h >= 0.01f;
            // For h = -0.004 the distance grows by 0.004, so the plane moves outwards just far
            // enough to contain the light.
            if (h < 0)
                plane.m_Distance -= h; // through the light
        }
        if (facing[i] && !skip[i])
            builder.Add(plane);
    }
    // Side edges run from near to far, hence face 5 as the third one. Unequal facing values mark
    // an edge as part of the silhouette.
    for (int i = 0; i < 4 && !builder.Full(); ++i)
    {
        const int a = kShadowSidePlaneLoop[i], b = kShadowSidePlaneLoop[(i + 1) % 4];
        if (!skip[a] && facing[a] != facing[b] && valid[a] && valid[b])
            builder.AddEdgePlane(a, b, 5);
    }
    for (int capPlane = 4; capPlane <= 5; ++capPlane)
    {
        if (skip[capPlane])
            continue;
        for (int i = 0; i < 4 && !builder.Full(); ++i)
        {
            const int side = kShadowSidePlaneLoop[i], next = kShadowSidePlaneLoop[(i + 1) % 4];
            if (facing[capPlane] != facing[side] && valid[capPlane] && valid[side])
                builder.AddEdgePlane(capPlane, side, next);
        }
    }
}

bool IsShadowCasterVisible(const ShadowCullData& data, bool excludeLightmapped, uint32_t layerMask,
                           const BaseRenderer& renderer, int layer, const AABB& bounds)
{
    if (!renderer.m_CastShadows)
        return false;
    if (excludeLightmapped && renderer.m_LightmapIndex != kNoLightmapIndex)
        return false;
    if (!(layerMask & (1u << (layer & 31))))
        return false;
    const float distance = data.layerCullDistances[layer & 31];
    if (distance == 0)
        return true;
    // Spherical culling measures to the centre of the box and ignores its size; the plane test
    // below keeps a box that lies partly within the limit.
    if (data.useSphericalLayerCulling)
        return SqrMagnitude(bounds.m_Center - data.cameraPosition) <= distance * distance;
    const Plane plane(data.cameraCullPlanes[5].m_Normal, distance + data.baseFarDistance);
    return IntersectAABBPlanes(bounds, &plane, 1);
}

bool IsInShadowCullRange(const ShadowCullData& data, const AABB& bounds)
{
    if (!data.useSphereCulling)
        return IntersectAABBPlanes(bounds, &data.shadowCullPlanes[5], 1);
    // The centre test answers early for boxes centred inside the sphere; the box test then catches
    // those that merely reach in.
    if (SqrMagnitude(bounds.m_Center - data.shadowCullCenter) < data.shadowCullSquareRadius)
        return true;
    return IntersectAABBSphere(bounds, Sphere(data.shadowCullCenter, data.shadowCullRadius));
}

void CullShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped,
                       CullingOutput& visible)
{
    const int type = light.GetType();
    const bool directional = type == kLightDirectional;
    const Vector3f lightVector = directional ? light.GetDirection() : light.GetWorldPosition();
    const bool noSkip[6] = {};
    ShadowCasterCullPlanes planes;
    CalculateShadowCasterCullPlanes(data.shadowCullPlanes, data.clipToWorld, data.cameraPosition, type, lightVector,
                                    noSkip, 1.0f, data.farPlaneScale, planes);

    // A copy, so that this light's planes do not alter the shared parameters the next light starts
    // from.
    CullingParameters parameters = data.cullingParameters;
    std::copy(planes.planes, planes.planes + planes.count, parameters.cullingPlanes);
    parameters.cullingPlaneCount = planes.count;
    // Layer distances are left to IsShadowCasterVisible, which tests them with the camera's data.
    parameters.layerCull = kLayerCullNone;
    if (directional)
        parameters.lightDirection = -light.GetDirection();
    if (directional && parameters.useShadowCasterCulling && parameters.occlusionQuery)
        OcclusionCullScene(parameters, visible);
    else
        FrustumCullScene(parameters, visible);

    const uint32_t mask = light.GetCullingMask() & data.cullingParameters.cullingMask;
    Plane spotPlanes[6];
    Matrix4x4f spotMatrix;
    if (type == kLightSpot)
    {
        spotMatrix = SpotLightShadowFrustum(light, 0.0001f);
        ExtractPlanesOf(spotMatrix, spotPlanes);
    }
    const Sphere pointSphere(light.GetWorldPosition(), light.GetRange());
    for (int l = 0; l < kCullingNodeListCount; ++l)
    {
        const CullingNodeList& nodes = parameters.nodeLists[l];
        VisibleIndexList& list = visible.visible[l];
        // Compacts the list in place: kept never passes i, so no unread index is overwritten and
        // the order stays.
        int kept = 0;
        for (int i = 0; i < list.size; ++i)
        {
            const int32_t index = list.indices[size_t(i)];
            const SceneNode& node = nodes.nodes[index];
            const AABB& bounds = nodes.bounds[index];
            if (!node.renderer ||
                !IsShadowCasterVisible(data, excludeLightmapped, mask, *node.renderer, node.layer, bounds))
                continue;
            if (type == kLightPoint && !IntersectAABBSphere(bounds, pointSphere))
                continue;
            if (type == kLightSpot)
            {
                // The world box comes first because it needs no matrix work; survivors are tested
                // again with their local box, which a rotation does not inflate.
                if (!IntersectAABBFrustum(bounds, spotPlanes))
                    continue;
                BaseRenderer& renderer = *node.renderer;
                EnsureRendererTransform(renderer);
                Plane localPlanes[6];
                ExtractPlanesOf(spotMatrix * renderer.m_TransformInfo.worldMatrix, localPlanes);
                if (!IntersectAABBFrustum(renderer.m_TransformInfo.localAABB, localPlanes))
                    continue;
            }
            list.indices[size_t(kept++)] = index;
        }
        list.size = kept;
    }
}

void CollectShadowCasterParts(const Light& light, const ShadowCullData& data, const CullingOutput& visible,
                              MinMaxAABB& casterBounds, std::vector<ShadowCaster>& casters,
                              std::vector<ShadowCasterPart>& parts)
{
    const bool directional = light.GetType() == kLightDirectional;
    for (int l = 0; l < kCullingNodeListCount; ++l)
    {
        const CullingNodeList& nodes = data.cullingParameters.nodeLists[l];
        for (int32_t index : visible.visible[l])
        {
            BaseRenderer* renderer = nodes.nodes[index].renderer;
            if (!renderer)
                continue;
            const AABB& bounds = nodes.bounds[index];
            // Decides only whether casterBounds grows. Casters out of view are still collected, as
            // their shadows may fall into it.
            const bool inView = directional && IntersectAABBFrustum(bounds, data.cameraCullPlanes);
            // The parts of one caster are contiguous, with partsEnd excluded; a renderer that adds
            // none makes no caster.
            const int32_t first = int32_t(parts.size());
            for (int slot = 0, count = renderer->GetMaterialCount(); slot < count; ++slot)
            {
                Kelto::Material* material = renderer->GetMaterial(slot).Dereference();
                Shader* shader = material ? material->GetShader() : nullptr;
                if (!shader || !shader->GetRuntimeShader())
                    continue;
                int subShader;
                Shader* partShader = shader;
                if (data.replacementShader)
                {
                    subShader = FindCasterReplacementSubShader(data, shader);
                    // Without a tag the lookup returns 0 before it looks at the replacement's
                    // runtime shader, so that is checked here.
                    if (subShader < 0 || !data.replacementShader->GetRuntimeShader())
                        continue;
                    partShader = data.replacementShader;
                }
                else
                    subShader = shader->GetRuntimeShader()->GetActiveSubShaderIndex();
                if (!partShader->GetShadowCasterPass(subShader))
                    continue;
                parts.push_back({int32_t(renderer->GetSubsetIndex(slot)), subShader, partShader, material});
            }
            if (int32_t(parts.size()) == first)
                continue;
            // The box is held by address, so the node bounds must outlive the casters. The mask
            // names split 0, which stands when AssignCastersToSplits returns early.
            casters.push_back({renderer, &bounds, first, int32_t(parts.size()), 1u});
            if (inView)
            {
                casterBounds.Encapsulate(bounds.GetMin());
                casterBounds.Encapsulate(bounds.GetMax());
            }
        }
    }
}

// Starts each caster in all splits, then clears the bits of those it cannot shadow. Invalid splits
// are not tested, so their bits stay set.
void AssignCastersToSplits(std::vector<ShadowCaster>& casters, const ShadowSplitSphere* splits, int splitCount,
                           const Vector3f& lightRight, const Vector3f& lightUp, const Vector3f& lightDirection,
                           const ShadowCullData& data)
{
    const int projection = GetQualityShadowProjection();
    if (projection == 0 && splitCount == 1)
        return;
    struct SplitCull
    {
        float x = 0, y = 0, radius = 0;
        ShadowCasterCullPlanes planes;
    } culls[kMaxShadowCascades];
    splitCount = std::clamp(splitCount, 1, kMaxShadowCascades);
    for (int i = 0; i < splitCount; ++i)
    {
        const ShadowSplitSphere& split = splits[i];
        if (!split.valid)
            continue;
        if (projection == 1)
        {
            // Splits are compared as circles across the light's direction. Depth along it is
            // ignored, as a caster far up the light can still reach the split.
            culls[i].x = Dot(split.center, lightRight);
            culls[i].y = Dot(split.center, lightUp);
            culls[i].radius = split.radius;
        }
        if (splitCount > 1)
        {
            Plane planes[6];
            std::copy(data.shadowCullPlanes, data.shadowCullPlanes + 6, planes);
            // Moves the caps to the split's limits. For a split from 20 to 50, a near of 0.3 and a
            // shadow distance of 150, the near plane moves 19.7 forwards and the far plane 100
            // back.
            planes[4].m_Distance -= split.splitNear - data.projectionNear;
            planes[5].m_Distance += split.splitFar - data.shadowDistance;
            // The side faces are common to all splits and CullShadowCasters already builds planes
            // from them, so only the cuts between splits are added here.
            const bool skip[6] = {true, true, true, true, i == 0, i == splitCount - 1};
            CalculateShadowCasterCullPlanes(planes, data.clipToWorld, data.cameraPosition, kLightDirectional,
                                            lightDirection, skip, split.splitNear / data.projectionNear,
                                            split.splitFar / data.projectionFar, culls[i].planes);
        }
    }
    const uint32_t all = (1u << splitCount) - 1;
    for (ShadowCaster& caster : casters)
    {
        caster.splitMask = all;
        const AABB& bounds = *caster.worldAABB;
        for (int i = 0; i < splitCount; ++i)
        {
            if (!splits[i].valid)
                continue;
            if (projection == 1)
            {
                const float dx = Dot(bounds.m_Center, lightRight) - culls[i].x;
                const float dy = Dot(bounds.m_Center, lightUp) - culls[i].y;
                // The caster counts as a sphere around its box: an extent of (3, 4, 0) has length
                // 5, so with a split radius of 20 its bit is cleared beyond 25.
                const float reach = Magnitude(bounds.m_Extent) + culls[i].radius;
                if (dx * dx + dy * dy > reach * reach)
                    caster.splitMask &= ~(1u << i);
            }
            if (splitCount > 1 && (caster.splitMask & (1u << i)) &&
                !IntersectAABBPlanes(bounds, culls[i].planes.planes, culls[i].planes.count))
                caster.splitMask &= ~(1u << i);
        }
    }
}
