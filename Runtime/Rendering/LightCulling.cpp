/*
 * Turns the light manager's list into an ordered ActiveLights for one camera, then picks from it
 * the lights that touch one renderer. CullLights filters and sorts lights into directional, spot
 * and point candidates, and writes them as directional, visible spots, visible points, off-screen
 * spots, off-screen points. CullPerObjectLights walks those groups by index using the stored
 * counts, so the order and the counts must stay in step. ActiveLights entries hold raw Light
 * pointers, so the result must not outlive the lights it was built from.
 */
#include "Runtime/Rendering/LightCulling.h"

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/CullingParameters.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightManager.h"

#include "Platform/Occlusion/OcclusionRuntime.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Sphere.h"

#include <algorithm>
#include <cmath>

namespace
{
// A spot or point light that passed the filters, kept with its bounding sphere until its group is
// written out. The fade is 1 for a light whose sphere reaches the view and falls towards 0 as the
// sphere lies further outside.
struct LocalLightCandidate
{
    Light* light;
    Sphere sphere;
    float fade;
};

// Scores a directional light by intensity times weighted colour. A score of 0 can never win,
// because the caller needs a value strictly above 0, but such a light may still be listed as an
// ordinary directional one.
float LightImportanceForMainLight(const Light& light)
{
    if (light.GetRenderMode() == kLightRenderNotImportant)
        return 0;
    if (light.GetActuallyLightmapped() && light.GetLightmapping() == kLightmappingBakedOnly)
        return 0;
    const ColorRGBA& c = light.GetColor();
    float importance = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
    // Shadows outweigh brightness: a white light of intensity 1 with shadows scores 16, while one
    // of intensity 8 without them scores 8.
    if (light.HasShadows())
        importance *= 16.0f;
    return importance;
}

void SetupDirectionalEntry(ActiveLight& entry, Light& light)
{
    entry = ActiveLight();
    entry.light = &light;
    entry.mayCastShadows = true;
    entry.isVisibleInPrepass = true;
    entry.lightmappingForRender = light.GetLightmappingForRender();
    entry.cullingMask = light.GetCullingMask();
    const float infinity = std::numeric_limits<float>::infinity();
    // The infinite extent makes the box cover any place, since a directional light has no position
    // or range to bound it.
    entry.boundingBox = AABB(Vector3f(0, 0, 0), Vector3f(infinity, infinity, infinity));
    entry.screenRect = Rectf(0, 0, 1, 1);
    entry.hasCookie = light.HasCookie();
    entry.lightRenderMode = light.GetRenderMode();
    entry.lightType = light.GetType();
    entry.visibilityFade = 1;
}

// Writes the apex and then the four base corners of the square pyramid around the spot cone. The
// corners go round the base in order, which CalculateLightScreenRect relies on when it joins
// neighbours into edges.
void GetSpotConePoints(const Light& light, Vector3f points[5])
{
    const Matrix4x4f toWorld = light.GetLocalToWorldMatrix();
    const float range = light.GetRange();
    // Dividing by the cotangent multiplies by the tangent of the half angle. At a 90 degree spot
    // angle the cotangent is 1, so a range of 10 gives a base reaching 10 to each side of the
    // axis.
    const float side = range / light.GetCotanHalfSpotAngle();
    const Vector3f position = toWorld.GetPosition();
    const Vector3f right = toWorld.GetAxis(0), up = toWorld.GetAxis(1), forward = toWorld.GetAxis(2);
    points[0] = position;
    points[1] = position + forward * range + right * side + up * side;
    points[2] = position + forward * range - right * side + up * side;
    points[3] = position + forward * range - right * side - up * side;
    points[4] = position + forward * range + right * side - up * side;
}

// Fills the entry of one spot or point light. The bounding box has to be set before the shadow
// part, which passes it to the caster range test, and the shadow result in turn decides the last
// prepass step.
void SetupActiveLocalLight(ActiveLight& entry, Light& light, const Sphere& sphere, bool onScreen, const Rectf& rect,
                           float fade, const LightCullingCamera& camera, bool shadowsPossible)
{
    entry = ActiveLight();
    entry.light = &light;
    entry.isVisibleInPrepass = onScreen;
    entry.screenRect = rect;
    entry.visibilityFade = fade;
    entry.isOffscreenVertexLight = !onScreen;
    entry.lightmappingForRender = light.GetLightmappingForRender();
    entry.cullingMask = light.GetCullingMask();
    entry.hasCookie = light.HasCookie();
    entry.lightRenderMode = light.GetRenderMode();
    entry.lightType = light.GetType();

    const float depth = Dot(camera.forward, sphere.m_Center - camera.position);
    // View depth of the sphere's nearest point, a lower bound for the light's volume that the spot
    // branch may tighten.
    float minDepth = depth - sphere.m_Radius;
    if (light.GetType() == kLightPoint)
    {
        entry.boundingBox = AABB(sphere.m_Center, Vector3f(sphere.m_Radius, sphere.m_Radius, sphere.m_Radius));
        // The enlarged radius sets the flag a little early. With a near plane of 0.3, a radius of
        // 10 and a depth of 12, the sphere itself starts at depth 2, but 12 - 12.7 is below the
        // near plane, so the light counts as intersecting it.
        entry.intersectsNear = camera.nearPlane * 1.001f >= depth - 1.27f * sphere.m_Radius;
        entry.intersectsFar = camera.farPlane * 0.999f <= depth + 1.27f * sphere.m_Radius;
    }
    else
    {
        Vector3f points[5];
        GetSpotConePoints(light, points);
        float nearest = std::numeric_limits<float>::infinity(), farthest = -nearest;
        Vector3f minimum = points[0], maximum = points[0];
        for (const Vector3f& p : points)
        {
            const float d = Dot(camera.forward, p - camera.position);
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
            minimum = Min(minimum, p);
            maximum = Max(maximum, p);
        }
        entry.intersectsNear = camera.nearPlane * 1.001f >= nearest;
        entry.intersectsFar = camera.farPlane * 0.999f <= farthest;
        // The sphere and the pyramid both give a lower bound on depth, so the larger one is the
        // tighter. For a spot facing away from the camera the apex is nearest, well beyond the
        // front of the sphere.
        minDepth = std::max(minDepth, nearest);
        if (minDepth > camera.farPlane)
        {
            entry.isVisibleInPrepass = false;
            entry.screenRect = Rectf(0, 0, 0, 0);
        }
        entry.boundingBox = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
    }

    // A light that starts at or beyond the shadow distance casts none in this view. Otherwise it
    // must also overlap the shadow sphere and pass the range test, and both of these are consulted
    // only when the sphere radius is above 0.
    if (minDepth >= camera.shadowDistance)
        entry.mayCastShadows = false;
    else
    {
        entry.mayCastShadows = shadowsPossible;
        if (entry.mayCastShadows && camera.shadowSphereRadius > 0)
        {
            const float reach = sphere.m_Radius + camera.shadowSphereRadius;
            if (SqrMagnitude(sphere.m_Center - camera.shadowSphereCenter) > reach * reach ||
                (camera.isInShadowCullRange && !camera.isInShadowCullRange(camera.shadowCullData, entry.boundingBox)))
                entry.mayCastShadows = false;
        }
    }
    // GetLightmappingForRender yields this mode only for a light that is actually lightmapped.
    // Such a light without shadows here loses its prepass visibility and rectangle but keeps its
    // entry, so the group counts still match the list.
    if (entry.lightmappingForRender == kLightmappingAuto && !entry.mayCastShadows)
    {
        entry.isVisibleInPrepass = false;
        entry.screenRect = Rectf(0, 0, 0, 0);
    }
}

// Keeps the part of each edge in front of the plane and grows the bounds by
// the projected points.
void AddClippedEdge(const Vector3f& a, const Vector3f& b, const Plane& plane, const Matrix4x4f& worldToClip,
                    float bounds[4], bool& any)
{
    const float da = plane.GetDistanceToPoint(a), db = plane.GetDistanceToPoint(b);
    Vector3f points[2];
    int count = 0;
    if (da >= 0)
        points[count++] = a;
    if (db >= 0)
        points[count++] = b;
    // The signs differ here, so the divisor cannot be 0. With distances 3 and -1 the crossing lies
    // at 3 / 4 of the way from a to b. An edge with both ends in front has no crossing, so two
    // slots are enough.
    if ((da >= 0) != (db >= 0))
        points[count++] = a + (b - a) * (da / (da - db));
    for (int i = 0; i < count; ++i)
    {
        const Vector4f clip = worldToClip.MultiplyVector4(Vector4f(points[i], 1));
        float x = 0, y = 0;
        // A point with almost no w cannot be divided and counts as the screen centre instead.
        if (std::fabs(clip.w) > 1e-7f)
        {
            x = clip.x / clip.w;
            y = clip.y / clip.w;
        }
        bounds[0] = std::min(bounds[0], x);
        bounds[1] = std::min(bounds[1], y);
        bounds[2] = std::max(bounds[2], x);
        bounds[3] = std::max(bounds[3], y);
        any = true;
    }
}
} // namespace

bool CalculateLightScreenRect(const Light& light, const LightCullingCamera& camera, Rectf& rect)
{
    const float range = light.GetRange();
    const Vector3f nearPoint = camera.position + camera.forward * camera.nearPlane;
    const float k = Dot(camera.forward, nearPoint);
    // The clip plane sits slightly beyond the near plane, so that clipped points do not land on it
    // or behind it through rounding. The offset grows with the range and with the size of the
    // plane's own coordinate: range 10 and k 0.3 give about 0.001.
    const Plane plane(camera.forward, -(k + 1e-4f * (range + std::fabs(k))));

    float bounds[4] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    bool any = false;
    if (light.GetType() == kLightSpot)
    {
        Vector3f p[5];
        GetSpotConePoints(light, p);
        for (int i = 1; i <= 4; ++i)
        {
            AddClippedEdge(p[0], p[i], plane, camera.worldToClip, bounds, any);
            // The modulo closes the base: i = 4 joins corner 4 back to corner 1. Together with the
            // apex edges this covers all 8 edges of the pyramid.
            AddClippedEdge(p[i], p[i % 4 + 1], plane, camera.worldToClip, bounds, any);
        }
    }
    else
    {
        const Vector3f c = light.GetWorldPosition();
        Vector3f corners[8];
        // Bits 0, 1 and 2 of the index choose the sign on x, y and z, so two corners that differ
        // in one bit share an edge of the cube.
        for (int i = 0; i < 8; ++i)
            corners[i] = c + Vector3f((i & 1) ? range : -range, (i & 2) ? range : -range, (i & 4) ? range : -range);
        for (int i = 0; i < 8; ++i)
        {
            for (int axis = 1; axis < 8; axis <<= 1)
            {
                // Starting only from the corner whose bit is clear visits each of the 12 edges
                // once.
                if (!(i & axis))
                    AddClippedEdge(corners[i], corners[i | axis], plane, camera.worldToClip, bounds, any);
            }
        }
    }
    if (!any)
        return false;
    bounds[0] = std::max(bounds[0], -1.0f);
    bounds[1] = std::max(bounds[1], -1.0f);
    bounds[2] = std::min(bounds[2], 1.0f);
    bounds[3] = std::min(bounds[3], 1.0f);
    if (!(bounds[2] > bounds[0] || bounds[3] > bounds[1]))
        return false;
    // Maps clip coordinates from -1..1 to viewport units 0..1. Bounds of -0.5 to 1 in x become a
    // start of 0.25 and a width of 0.75.
    rect = Rectf((bounds[0] + 1) / 2, (bounds[1] + 1) / 2, (bounds[2] - bounds[0]) / 2, (bounds[3] - bounds[1]) / 2);
    return true;
}

// Rebuilds the output from scratch, so with no light manager the result is left cleared. Local
// lights are first gathered per kind and written later, because a visible candidate can still move
// to the off-screen group.
void CullLights(const CullingParameters& parameters, const LightCullingCamera& camera, ActiveLights& out)
{
    out.Clear();
    LightManager* manager = GetLightManagerPtr();
    if (!manager)
        return;
    const bool shadowsPossible = camera.shadowDistance > camera.nearPlane;

    std::vector<Light*> directional;
    std::vector<LocalLightCandidate> visible[2], offscreen[2]; // [0] spots, [1] points
    IntrusiveList<Light>& list = manager->GetAllLights();
    for (ListNode<Light>* node = list.First(); node != list.End(); node = node->next)
    {
        Light& light = *node->owner;
        const int32_t type = light.GetType();
        if (type == kLightArea ||
            (light.GetActuallyLightmapped() && light.GetLightmapping() == kLightmappingBakedOnly) ||
            (light.GetCullingMask() & parameters.cullingMask) == 0 || light.GetIntensity() < 0.01f ||
            !light.IsValidToRender())
            continue;
        if (type == kLightDirectional)
        {
            directional.push_back(&light);
            continue;
        }
        if (type != kLightSpot && type != kLightPoint)
        {
            ErrorStringObject("Unsupported light type", light.GetInstanceID());
            continue;
        }
        float radius = light.GetRange();
        // The sphere is centred on the apex, so it must reach the rim of the cone's base, which is
        // further away than the range. At a 60 degree spot angle, a range of 10 gives a radius of
        // about 11.5.
        if (type == kLightSpot)
            radius *= light.GetInvCosHalfSpotAngle();
        const Sphere sphere(light.GetWorldPosition(), radius);
        const float outside =
            MinDistanceBehindPlanes(sphere.m_Center, parameters.cullingPlanes, parameters.cullingPlaneCount);
        const int kind = type == kLightSpot ? 0 : 1;
        // With a radius of 10, a light 4 outside the planes is visible, one 15 outside goes to the
        // off-screen group with fade 1 - 5 / 10 = 0.5, and one 20 or more outside is dropped.
        if (radius > outside)
        {
            if (parameters.useOcclusionCulling && parameters.occlusionQuery)
            {
                const Vector3f minimum = sphere.m_Center - Vector3f(radius, radius, radius);
                const Vector3f maximum = sphere.m_Center + Vector3f(radius, radius, radius);
                // An occluded light is dropped altogether and does not fall back to the off-screen
                // group.
                if (!IsOcclusionBoxVisible(parameters.occlusionQuery, &minimum.x, &maximum.x))
                    continue;
            }
            visible[kind].push_back({&light, sphere, 1.0f});
        }
        else if (outside < 2 * radius)
            offscreen[kind].push_back({&light, sphere, 1.0f - (outside - radius) / radius});
    }

    // Each candidate yields at most one entry, and one that changes group is still counted once,
    // so this covers the whole list.
    out.lights.reserve(directional.size() + visible[0].size() + visible[1].size() + offscreen[0].size() +
                       offscreen[1].size());

    // The main light: strictly the largest importance above 0, first in list order on ties.
    int mainIndex = -1;
    float best = 0;
    for (size_t i = 0; i < directional.size(); ++i)
    {
        const float importance = LightImportanceForMainLight(*directional[i]);
        if (importance > best)
        {
            best = importance;
            mainIndex = int(i);
        }
    }
    if (mainIndex >= 0)
    {
        // The main light goes in before any other, so when hasMainLight is set it is entry 0.
        out.lights.emplace_back();
        SetupDirectionalEntry(out.lights.back(), *directional[size_t(mainIndex)]);
        out.hasMainLight = true;
    }
    for (size_t i = 0; i < directional.size(); ++i)
    {
        if (int(i) == mainIndex)
            continue;
        out.lights.emplace_back();
        SetupDirectionalEntry(out.lights.back(), *directional[i]);
    }
    // Taken before any local light is added, so it is also the index of the first local entry.
    out.numDirLights = int(out.lights.size());

    int* visibleCounts[2] = {&out.numSpotLights, &out.numPointLights};
    for (int kind = 0; kind < 2; ++kind)
    {
        for (const LocalLightCandidate& candidate : visible[kind])
        {
            Rectf rect;
            if (!CalculateLightScreenRect(*candidate.light, camera, rect))
            {
                // The sphere reached the view but no usable rectangle came out, so the light stays
                // as an off-screen one at full fade. This must happen before the off-screen loop
                // below reads the list.
                offscreen[kind].push_back({candidate.light, candidate.sphere, 1.0f});
                continue;
            }
            // A light beside the screen also ends here: clip bounds of 1.5 to 2 in x clamp to 1.5
            // and 1, which gives a negative width. It is dropped, not moved to the off-screen
            // group.
            if (rect.width <= 1e-5f || rect.height <= 1e-5f)
                continue;
            out.lights.emplace_back();
            SetupActiveLocalLight(out.lights.back(), *candidate.light, candidate.sphere, true, rect, 1.0f, camera,
                                  shadowsPossible);
            ++*visibleCounts[kind];
        }
    }
    int* offscreenCounts[2] = {&out.numOffScreenSpotLights, &out.numOffScreenPointLights};
    for (int kind = 0; kind < 2; ++kind)
    {
        for (const LocalLightCandidate& candidate : offscreen[kind])
        {
            out.lights.emplace_back();
            SetupActiveLocalLight(out.lights.back(), *candidate.light, candidate.sphere, false, Rectf(0, 0, 0, 0),
                                  candidate.fade, camera, shadowsPossible);
            ++*offscreenCounts[kind];
        }
    }
}

// Appends without clearing, so the caller decides whether out starts empty. Indices are added in
// ascending order, which puts the main light first among them when it passes the masks.
void CullPerObjectLights(const ActiveLights& lights, const AABB& worldBounds, const AABB& localBounds,
                         const Matrix4x4f& worldMatrix, int, uint32_t layerMask, bool excludeAutomatic,
                         bool dualLightmaps, float invScale, std::vector<int32_t>& out)
{
    // The light must share a layer with the renderer. A light in automatic lightmapping mode is
    // also skipped when the caller excludes those, unless dual lightmaps are in use.
    auto passesMasks = [&](const ActiveLight& entry) {
        if (!(entry.cullingMask & layerMask))
            return false;
        return !(entry.lightmappingForRender == kLightmappingAuto && excludeAutomatic && !dualLightmaps);
    };
    int index = 0;
    for (; index < lights.numDirLights; ++index)
    {
        if (passesMasks(lights.lights[size_t(index)]))
            out.push_back(index);
    }
    const int localCount =
        lights.numSpotLights + lights.numPointLights + lights.numOffScreenSpotLights + lights.numOffScreenPointLights;
    // The index carries on from the directional lights, and the end is fixed before the loop moves
    // it. Off-screen lights are included, as they can still reach a visible renderer.
    for (const int end = index + localCount; index < end; ++index)
    {
        const ActiveLight& entry = lights.lights[size_t(index)];
        // The world box test is cheap and rejects most distant lights before the exact test in the
        // renderer's local space.
        if (!passesMasks(entry) || !IntersectAABBAABB(entry.boundingBox, worldBounds))
            continue;
        const Light& light = *entry.light;
        if (entry.lightType == kLightSpot)
        {
            const float range = light.GetRange();
            Matrix4x4f projection;
            projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), std::max(range * 1e-5f, 1e-4f), range);
            Matrix4x4f flip;
            // The light shines along its +z axis while the projection looks down -z, so z is
            // mirrored between the two.
            flip.SetScale(Vector3f(1, 1, -1));
            // The chain starts at the renderer's local space, so the planes extracted from it are
            // in that space too and can be tested directly against the local bounds.
            const Matrix4x4f frustum = projection * flip * light.GetWorldToLocalMatrix() * worldMatrix;
            Plane planes[6];
            ExtractProjectionPlanes(frustum, planes);
            if (IntersectAABBFrustum(localBounds, planes))
                out.push_back(index);
        }
        else
        {
            // Brings the light's centre into local space without inverting the matrix, which holds
            // only for a uniform scale. At scale 2 the axes have length 2 and invScale is 0.5: an
            // offset of 6 along an axis gives 12 * 0.25 = 3, and the range is halved to match.
            const Vector3f d = light.GetWorldPosition() - worldMatrix.GetPosition();
            const float s2 = invScale * invScale;
            const Vector3f local(Dot(d, worldMatrix.GetAxis(0)) * s2, Dot(d, worldMatrix.GetAxis(1)) * s2,
                                 Dot(d, worldMatrix.GetAxis(2)) * s2);
            if (IntersectAABBSphere(localBounds, Sphere(local, light.GetRange() * invScale)))
                out.push_back(index);
        }
    }
}
