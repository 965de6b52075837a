/*
 * Finds the visible nodes of each node list for one cull. The frustum path tests all boxes against
 * the planes; the occlusion path asks the runtime for the static list and tests the boxes of the
 * other lists one by one, and falls back to the frustum path if the query fails. Both write node
 * indices into the output lists and then compact them in place with the same per-node filter for
 * layer, LOD and distance.
 */
#include "Runtime/Rendering/Shadows/SceneCulling.h"

#include "Runtime/Rendering/CullingParameters.h"
#include "Runtime/Rendering/Shadows/CullingOutput.h"

#include "Platform/Occlusion/OcclusionRuntime.h"

#include "Runtime/Core/Math/Intersection.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Planes four at a time, structure of arrays, with the absolute normals the
// box test needs. Padding planes (0, 0, 0, 1) accept everything.
struct PlaneBlocks
{
    static constexpr int kMaxBlocks = (kMaxCullingPlanes + 3) / 4;
    alignas(16) float nx[kMaxBlocks][4], ny[kMaxBlocks][4], nz[kMaxBlocks][4], d[kMaxBlocks][4];
    alignas(16) float ax[kMaxBlocks][4], ay[kMaxBlocks][4], az[kMaxBlocks][4];
    int blockCount = 0;

    PlaneBlocks(const Plane* planes, int count)
    {
        // Planes past the capacity are dropped, which can only let more boxes through. With 6
        // planes there are 2 blocks, and lanes 2 and 3 of the second hold padding.
        count = std::clamp(count, 0, kMaxCullingPlanes);
        blockCount = (count + 3) / 4;
        for (int i = 0; i < blockCount * 4; ++i)
        {
            const Plane p = i < count ? planes[i] : Plane(0, 0, 0, 1);
            const int b = i / 4, k = i % 4;
            nx[b][k] = p.m_Normal.x;
            ny[b][k] = p.m_Normal.y;
            nz[b][k] = p.m_Normal.z;
            d[b][k] = p.m_Distance;
            ax[b][k] = std::fabs(p.m_Normal.x);
            ay[b][k] = std::fabs(p.m_Normal.y);
            az[b][k] = std::fabs(p.m_Normal.z);
        }
    }
};

bool IsLayerDistanceVisible(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters)
{
    // The mask keeps the index within the 32 layers.
    const int layer = node.layer & 31;
    const float distance = parameters.layerFarCullDistances[layer];
    if (parameters.layerCull == kLayerCullSpherical)
    {
        // Zero means no limit in this mode. Otherwise only the centre counts: with a limit of 10,
        // a box centred 11 away is culled even if its extent reaches inside.
        if (distance == 0)
            return true;
        return SqrMagnitude(bounds.m_Center - parameters.position) <= distance * distance;
    }
    if (parameters.layerCull == kLayerCullPlanar)
    {
        // Reuses the normal of the sixth culling plane, so at least six planes must be present in
        // the order ExtractProjectionPlanes gives. The layer's value is used directly as the plane
        // constant.
        const Plane plane(parameters.cullingPlanes[5].m_Normal, distance);
        return IntersectAABBPlanes(bounds, &plane, 1);
    }
    return true;
}
} // namespace

// Writes the indices of the accepted boxes in ascending order and returns their number. The
// visible array needs room for count entries, however few are accepted.
int CullBoxesAgainstPlanes(const AABB* boxes, int count, const Plane* planes, int planeCount, int32_t* visible)
{
    const PlaneBlocks blocks(planes, planeCount);
    int written = 0;
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps();
    for (int i = 0; i < count; ++i)
    {
        const AABB& box = boxes[i];
        const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y),
                     cz = _mm_set1_ps(box.m_Center.z);
        const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y),
                     ez = _mm_set1_ps(box.m_Extent.z);
        int outside = 0;
        for (int b = 0; b < blocks.blockCount; ++b)
        {
            // distance of the centre + the box's reach along the normal < 0:
            // wholly behind the plane.
            __m128 dist = _mm_add_ps(_mm_mul_ps(_mm_load_ps(blocks.nx[b]), cx), _mm_load_ps(blocks.d[b]));
            dist = _mm_add_ps(dist, _mm_mul_ps(_mm_load_ps(blocks.ny[b]), cy));
            dist = _mm_add_ps(dist, _mm_mul_ps(_mm_load_ps(blocks.nz[b]), cz));
            __m128 reach = _mm_mul_ps(_mm_load_ps(blocks.ax[b]), ex);
            reach = _mm_add_ps(reach, _mm_mul_ps(_mm_load_ps(blocks.ay[b]), ey));
            reach = _mm_add_ps(reach, _mm_mul_ps(_mm_load_ps(blocks.az[b]), ez));
            // Each lane behind its plane sets a bit. For normal (1, 0, 0) and distance -5, a box
            // centred at x = 3 with extent 1 gives -2 + 1 = -1 and is outside; with extent 2 the
            // sum is 0 and it stays, because the comparison is strict.
            outside |= _mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(dist, reach), zero));
        }
        // Stores without a branch and advances only on acceptance, so a rejected index is
        // overwritten by the next one. If box 1 of 0, 1, 2 is rejected, the result is 0, 2.
        visible[written] = i;
        written += outside == 0;
    }
#else
    for (int i = 0; i < count; ++i)
    {
        if (IntersectAABBPlanes(boxes[i], planes, planeCount))
            visible[written++] = i;
    }
#endif
    return written;
}

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters)
{
    if (!(parameters.cullingMask & (1u << (node.layer & 31))) || !node.renderer || node.pendingRemoval)
        return false;
    if (node.lodMask != 0)
    {
        // A group index outside the table, or a missing table, gives mask 0 and hides the node.
        // Otherwise one shared level is enough: node mask 6 against group mask 2 leaves 2, so it
        // passes.
        const uint32_t groupMask =
            node.lodGroupIndex >= 0 && node.lodGroupIndex < parameters.lodMaskCount && parameters.lodMasks
                ? parameters.lodMasks[node.lodGroupIndex]
                : 0;
        if ((uint32_t(node.lodMask) & groupMask) == 0)
            return false;
    }
    return IsLayerDistanceVisible(node, bounds, parameters);
}

// Compacts in place, which works because kept never overtakes i; the order of the indices is
// preserved.
void FilterVisibleNodes(VisibleIndexList& list, const SceneNode* nodes, const AABB* bounds,
                        const CullingParameters& parameters)
{
    int kept = 0;
    for (int i = 0; i < list.size; ++i)
    {
        const int32_t index = list.indices[size_t(i)];
        if (IsNodeVisible(nodes[index], bounds[index], parameters))
            list.indices[size_t(kept++)] = index;
    }
    list.size = kept;
}

void FrustumCullScene(CullingParameters& parameters, CullingOutput& output)
{
    output.usedOcclusion = false;
    for (int l = 0; l < kCullingNodeListCount; ++l)
    {
        const CullingNodeList& nodes = parameters.nodeLists[l];
        VisibleIndexList& list = output.visible[l];
        // Sizes the buffer to the node count, as CullBoxesAgainstPlanes needs, and clears any
        // earlier result even when the list is empty.
        list.Reserve(nodes.count);
        if (nodes.count == 0)
            continue;
        list.size = CullBoxesAgainstPlanes(nodes.bounds, nodes.count, parameters.cullingPlanes,
                                           parameters.cullingPlaneCount, list.indices.data());
        FilterVisibleNodes(list, nodes.nodes, nodes.bounds, parameters);
    }
}

void OcclusionCullScene(CullingParameters& parameters, CullingOutput& output)
{
    OcclusionCamera camera;
    CopyMatrix4x4(parameters.worldToClipMatrix.GetPtr(), camera.worldToClip);
    camera.position[0] = parameters.position.x;
    camera.position[1] = parameters.position.y;
    camera.position[2] = parameters.position.z;
    // Planes beyond the camera's six go to the runtime as extra planes.
    if (parameters.cullingPlaneCount > 6)
    {
        // The runtime gets a bare float pointer, so this relies on planes being stored as
        // consecutive floats, normal first. With 8 planes, 2 are extra.
        camera.extraPlanes = &parameters.cullingPlanes[6].m_Normal.x;
        camera.extraPlaneCount = parameters.cullingPlaneCount - 6;
    }
    SetOcclusionQuerySettings(parameters.occlusionQuery, parameters.occlusionQuerySettings);

    VisibleIndexList& staticList = output.visible[kStaticRenderers];
    staticList.Reserve(parameters.nodeLists[kStaticRenderers].count);
    int staticCount = 0;
    // The answers are used as node indices, which holds because the registry puts the node of
    // occlusion object i at index i.
    const int answer =
        QueryOcclusionVisibility(parameters.occlusionQuery, camera, uint32_t(parameters.occlusionQueryFlags) | 2u,
                                 staticList.indices.data(), int(staticList.indices.size()), &staticCount);
    // Any nonzero answer discards the query. The flags are cleared in the caller's parameters, so
    // later steps see that occlusion was not used, and every list is culled afresh.
    if (answer == kOcclusionErrorFallBackToFrustum || answer != 0)
    {
        parameters.useOcclusionCulling = false;
        parameters.useShadowCasterCulling = false;
        FrustumCullScene(parameters, output);
        return;
    }
    output.usedOcclusion = true;
    staticList.size = staticCount;
    const CullingNodeList& statics = parameters.nodeLists[kStaticRenderers];
    FilterVisibleNodes(staticList, statics.nodes, statics.bounds, parameters);

    // These nodes have no precomputed visibility, so each box is tested against the query, which
    // must already have run for this camera.
    for (int l = kDynamicRenderers; l < kCullingNodeListCount; ++l)
    {
        const CullingNodeList& nodes = parameters.nodeLists[l];
        VisibleIndexList& list = output.visible[l];
        list.Reserve(nodes.count);
        for (int i = 0; i < nodes.count; ++i)
        {
            const Vector3f minimum = nodes.bounds[i].GetMin();
            const Vector3f maximum = nodes.bounds[i].GetMax();
            if (IsOcclusionBoxVisible(parameters.occlusionQuery, &minimum.x, &maximum.x))
                list.indices[size_t(list.size++)] = i;
        }
        FilterVisibleNodes(list, nodes.nodes, nodes.bounds, parameters);
    }
}

// Builds each plane from a clip space inequality: x >= -w becomes row3 + row0, and x <= w becomes
// row3 - row0. An identity matrix gives (1, 0, 0, 1) first, accepting x >= -1, so normals point
// inward. The depth pair comes last, and planar layer culling relies on its place at index 5.
void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6])
{
    const Vector4f row0 = m.GetRow(0), row1 = m.GetRow(1), row2 = m.GetRow(2), row3 = m.GetRow(3);
    const Vector4f rows[6] = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (int i = 0; i < 6; ++i)
    {
        planes[i] = Plane(rows[i].x, rows[i].y, rows[i].z, rows[i].w);
        planes[i].Normalize();
    }
}
