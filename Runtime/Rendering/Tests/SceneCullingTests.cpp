// Scene node culling against a brute-force oracle: random boxes, a
// perspective camera's planes, layer mask, LOD visibility and per-layer
// distances; the same through occlusion data in our format, and the frustum
// fallback when the occlusion runtime cannot answer.
#include "Runtime/Rendering/CullingParameters.h"
#include "Runtime/Rendering/Shadows/CullingOutput.h"
#include "Runtime/Rendering/Shadows/SceneCulling.h"

#include "Platform/Occlusion/OcclusionRuntime.h"

#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Ray.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// One random scene with everything a culling call needs. Entry i of bounds and entry i of nodes
// describe the same object. The parameters hold a raw pointer into lodMasks: moving the scene
// keeps it valid, but a copy would still point into the original.
struct CullingScene
{
    std::vector<AABB> bounds;
    std::vector<SceneNode> nodes;
    // Indexed by LOD group. Groups 1 to 3 have their own number as mask; MakeScene assigns no node
    // to group 0.
    std::vector<uint32_t> lodMasks = {0, 1, 2, 3};
    CullingParameters parameters;
    std::vector<OcclusionBox> occluders;
};

// Bits 0, 1 and 2 of the corner number choose the maximum on x, y and z. Corner 5 is maximum x,
// minimum y, maximum z.
Vector3f BoxCorner(const AABB& box, int corner)
{
    const Vector3f mn = box.GetMin(), mx = box.GetMax();
    return Vector3f((corner & 1) ? mx.x : mn.x, (corner & 2) ? mx.y : mn.y, (corner & 4) ? mx.z : mn.z);
}

// Every corner behind the plane.
bool WhollyBehind(const AABB& box, const Plane& plane)
{
    for (int corner = 0; corner < 8; ++corner)
    {
        // A corner exactly on the plane counts as in front and keeps the box.
        if (plane.GetDistanceToPoint(BoxCorner(box, corner)) >= 0)
            return false;
    }
    return true;
}

// The segment from the eye to every corner passes through the occluder.
bool HiddenBy(const Vector3f& eye, const AABB& box, const OcclusionBox& occluder)
{
    // Converts minimum and maximum into the centre and half size that AABB takes: -30 to 10
    // becomes centre -10, half size 20.
    const AABB solid(Vector3f((occluder.minimum[0] + occluder.maximum[0]) / 2,
                              (occluder.minimum[1] + occluder.maximum[1]) / 2,
                              (occluder.minimum[2] + occluder.maximum[2]) / 2),
                     Vector3f((occluder.maximum[0] - occluder.minimum[0]) / 2,
                              (occluder.maximum[1] - occluder.minimum[1]) / 2,
                              (occluder.maximum[2] - occluder.minimum[2]) / 2));
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f target = BoxCorner(box, corner);
        float tNear = 0, tFar = 0;
        // The direction is the whole step from eye to corner, so t = 1 is the corner itself. An
        // occluder entered later than that lies beyond the corner and cannot hide it.
        if (!IntersectRayAABB(Ray(eye, target - eye), solid, tNear, tFar) || tNear > 1.0f)
            return false;
    }
    return true;
}

// The slow, direct statement of the visibility rules that the culling code must reproduce. Each
// rule can only reject, so their order does not affect the result.
bool OracleVisible(const CullingScene& scene, int i, bool occlusion)
{
    const CullingParameters& p = scene.parameters;
    const AABB& box = scene.bounds[size_t(i)];
    const SceneNode& node = scene.nodes[size_t(i)];
    for (int k = 0; k < p.cullingPlaneCount; ++k)
    {
        // Planes are tested one at a time: a box outside the frustum near an edge, but not wholly
        // behind any single plane, still counts as visible.
        if (WhollyBehind(box, p.cullingPlanes[k]))
            return false;
    }
    if (!(p.cullingMask & (1u << node.layer)))
        return false;
    // A zero lodMask means the node ignores LOD. Otherwise it needs a bit in common with its
    // group: in group 2, whose mask is 2, a node with mask 1 is hidden and one with mask 3 is
    // kept.
    if (node.lodMask && !(uint32_t(node.lodMask) & scene.lodMasks[size_t(node.lodGroupIndex)]))
        return false;
    const float distance = p.layerFarCullDistances[node.layer];
    // Measured to the centre of the box, not its nearest point, and compared squared to avoid a
    // root. Zero switches the limit off.
    if (p.layerCull == kLayerCullSpherical && distance != 0 &&
        SqrMagnitude(box.m_Center - p.position) > distance * distance)
        return false;
    // Here the layer value is a plane offset, not a length, so zero has no special meaning and
    // MakeScene has to supply a usable offset for each layer.
    if (p.layerCull == kLayerCullPlanar && WhollyBehind(box, Plane(p.cullingPlanes[5].m_Normal, distance)))
        return false;
    if (occlusion)
    {
        // One occluder must hide the box alone; a box covered only by two walls together stays
        // visible.
        for (const OcclusionBox& occluder : scene.occluders)
        {
            if (HiddenBy(p.position, box, occluder))
                return false;
        }
    }
    return true;
}

// Builds a repeatable scene from a seed. Random draws can differ between standard libraries, so
// the expected results come from the oracle and not from stored numbers.
CullingScene MakeScene(uint32_t seed, int count, int layerCull)
{
    CullingScene scene;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-120, 120), size(0.1f, 6), unit(0, 1);
    for (int i = 0; i < count; ++i)
    {
        scene.bounds.emplace_back(Vector3f(coordinate(random), coordinate(random) * 0.5f, coordinate(random)),
                                  Vector3f(size(random), size(random), size(random)));
        SceneNode node;
        // The pointers must not be null, because a node without a renderer is never visible.
        node.renderer = reinterpret_cast<BaseRenderer*>(uintptr_t(0x1000 + 16 * i)); // never dereferenced
        node.layer = int32_t(random() % 8);
        // About one node in five gets a LOD group from 1 to 3 and a nonzero mask.
        if (unit(random) < 0.2f)
        {
            node.lodGroupIndex = 1 + int32_t(random() % 3);
            node.lodMask = 1 + int32_t(random() % 3);
        }
        scene.nodes.push_back(node);
    }

    CullingParameters& p = scene.parameters;
    p.position = Vector3f(3, 2, -10);
    Matrix4x4f projection, view;
    projection.SetPerspective(70, 1.5f, 0.5f, 150);
    view.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f rotation;
    rotation.SetTRInverse(p.position, Normalize(Quaternionf(0.05f, 0.3f, 0, 0.95f)));
    // Applied right to left: world to camera space, then the z flip, then the projection.
    p.worldToClipMatrix = projection * view * rotation;
    ExtractProjectionPlanes(p.worldToClipMatrix, p.cullingPlanes);
    p.cullingPlaneCount = 6;
    // Layers 0 to 7 without layer 3, so nodes on layer 3 exercise the mask.
    p.cullingMask = 0xFFu & ~(1u << 3);
    p.layerCull = layerCull;
    for (int layer = 0; layer < 32; ++layer)
    {
        // Layer 2 gets a short limit, layer 5 none, the others 90, all within the far distance of
        // 150.
        const float distance = layer == 2 ? 40.0f : layer == 5 ? 0.0f : 90.0f;
        // Planar distances are plane offsets; planar layers follow the far plane's normal.
        p.layerFarCullDistances[layer] =
            layerCull == kLayerCullPlanar
                ? p.cullingPlanes[5].m_Distance - 150 + (distance != 0 ? distance : 150)
                : distance;
    }
    p.lodMasks = scene.lodMasks.data();
    p.lodMaskCount = int(scene.lodMasks.size());
    return scene;
}

void ExpectMatchesOracle(const CullingScene& scene, const VisibleIndexList& list, bool occlusion)
{
    // Filled in ascending order, so the culled list must match in order as well as content,
    // without duplicates.
    std::vector<int32_t> expected;
    for (int i = 0; i < int(scene.bounds.size()); ++i)
    {
        if (OracleVisible(scene, i, occlusion))
            expected.push_back(i);
    }
    // These two bounds keep the comparison meaningful: a scene with almost nothing or nearly
    // everything visible would prove little.
    EXPECT_GT(expected.size(), 50u) << "the scene must exercise the test";
    EXPECT_LT(expected.size(), scene.bounds.size() / 2);
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.end()), expected);
}

TEST(SceneCulling, FrustumCullingMatchesTheOracle)
{
    for (int mode : {kLayerCullNone, kLayerCullPlanar, kLayerCullSpherical})
    {
        CullingScene scene = MakeScene(17 + uint32_t(mode), 10000, mode);
        // The same boxes in list 1 and, shortened, list 3: every list is culled.
        scene.parameters.nodeLists[kDynamicRenderers] = {scene.bounds.data(), scene.nodes.data(), 10000};
        scene.parameters.nodeLists[kCameraIntermediate] = {scene.bounds.data(), scene.nodes.data(), 5000};
        CullingOutput output;
        FrustumCullScene(scene.parameters, output);
        SCOPED_TRACE(mode);
        ExpectMatchesOracle(scene, output.visible[kDynamicRenderers], false);
        EXPECT_EQ(output.visible[kStaticRenderers].size, 0);
        const VisibleIndexList& shortList = output.visible[kCameraIntermediate];
        ASSERT_GT(shortList.size, 0);
        // Both lists share the same arrays, so an index of 5000 or more would mean the list's own
        // length was ignored.
        EXPECT_LT(shortList.indices[size_t(shortList.size - 1)], 5000);
        EXPECT_FALSE(output.usedOcclusion);
    }
}

TEST(SceneCulling, LayerDistanceEdgeCases)
{
    CullingScene scene;
    scene.bounds = {AABB(Vector3f(0, 0, 10.5f), Vector3f(2, 2, 2)), AABB(Vector3f(0, 0, 9.5f), Vector3f(1, 1, 1))};
    SceneNode node;
    node.renderer = reinterpret_cast<BaseRenderer*>(uintptr_t(0x1000));
    node.layer = 4;
    scene.nodes = {node, node};
    CullingParameters& p = scene.parameters;
    // Without planes nothing is rejected by the frustum, which leaves the layer distance to
    // decide.
    p.cullingPlaneCount = 0;
    p.layerCull = kLayerCullSpherical;
    p.layerFarCullDistances[4] = 10;
    // The box spans z 8.5 to 12.5, so part of it is within 10, but its centre is not. The second
    // box reaches 10.5 and is kept because its centre is at 9.5.
    EXPECT_FALSE(IsNodeVisible(scene.nodes[0], scene.bounds[0], p)) << "centre 10.5 away, bounds nearer";
    EXPECT_TRUE(IsNodeVisible(scene.nodes[1], scene.bounds[1], p));
    p.layerFarCullDistances[4] = 0;
    EXPECT_TRUE(IsNodeVisible(scene.nodes[0], scene.bounds[0], p)) << "0: no distance";
    scene.nodes[1].pendingRemoval = true;
    EXPECT_FALSE(IsNodeVisible(scene.nodes[1], scene.bounds[1], p));
    // Reset so that the null renderer alone decides the last check.
    scene.nodes[1].pendingRemoval = false;
    scene.nodes[1].renderer = nullptr;
    EXPECT_FALSE(IsNodeVisible(scene.nodes[1], scene.bounds[1], p));
}

TEST(SceneCulling, OcclusionDataInOurFormatMatchesTheOracle)
{
    CullingScene scene = MakeScene(99, 10000, kLayerCullSpherical);
    // Walls in front of the camera hide part of the view.
    scene.occluders = {{{-30, -20, 10}, {10, 30, 12}}, {{20, -5, 30}, {60, 10, 34}}};
    const int staticCount = 4000;
    std::vector<int32_t> userIDs;
    std::vector<OcclusionBox> objectBoxes;
    for (int i = 0; i < staticCount; ++i)
    {
        // Object i of the occlusion data is node i of the static list.
        userIDs.push_back(i);
        const Vector3f mn = scene.bounds[size_t(i)].GetMin(), mx = scene.bounds[size_t(i)].GetMax();
        objectBoxes.push_back({{mn.x, mn.y, mn.z}, {mx.x, mx.y, mx.z}});
    }
    const std::vector<uint8_t> bytes = WriteOcclusionGeometryData(userIDs, {}, objectBoxes, scene.occluders);
    OcclusionData* data = LoadOcclusionData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    std::vector<uint8_t> buffer(kOcclusionQueryBufferSize);
    OcclusionQuery* query = BuildOcclusionQuery(buffer.data(), buffer.size(), data);

    CullingParameters& p = scene.parameters;
    p.nodeLists[kStaticRenderers] = {scene.bounds.data(), scene.nodes.data(), staticCount};
    // The dynamic list starts at box 4000 but its results count from 0, so dynamic index 5 is box
    // 4005.
    p.nodeLists[kDynamicRenderers] = {scene.bounds.data() + staticCount, scene.nodes.data() + staticCount,
                                      10000 - staticCount};
    p.useOcclusionCulling = p.useShadowCasterCulling = true;
    p.occlusionData = data;
    p.occlusionQuery = query;
    CullingOutput output;
    OcclusionCullScene(p, output);
    EXPECT_TRUE(output.usedOcclusion);
    EXPECT_TRUE(p.useOcclusionCulling);

    // Both lists together against the oracle over all boxes.
    VisibleIndexList all;
    // Room for every box is reserved first, since the loops write straight into indices. Static
    // results go in before the shifted dynamic ones to keep the ascending order the comparison
    // expects.
    all.Reserve(10000);
    for (int32_t i : output.visible[kStaticRenderers])
        all.indices[size_t(all.size++)] = i;
    for (int32_t i : output.visible[kDynamicRenderers])
        all.indices[size_t(all.size++)] = i + staticCount;
    ExpectMatchesOracle(scene, all, true);
    // The walls really hide something the frustum keeps.
    int hidden = 0;
    for (int i = 0; i < 10000; ++i)
        hidden += OracleVisible(scene, i, false) && !OracleVisible(scene, i, true);
    EXPECT_GT(hidden, 10);
    // The query was built on the data, so it is destroyed first.
    DestroyOcclusionQuery(query);
    ReleaseOcclusionData(data);
}

TEST(SceneCulling, OcclusionThatCannotAnswerFallsBackToFrustumCulling)
{
    CullingScene scene = MakeScene(5, 10000, kLayerCullPlanar);
    // Unlike the geometry data of the previous test, this is written without any boxes.
    const std::vector<uint8_t> bytes = WriteOcclusionData(std::vector<int32_t>(100, 0), {});
    OcclusionData* data = LoadOcclusionData(bytes.data(), bytes.size());
    std::vector<uint8_t> buffer(kOcclusionQueryBufferSize);
    OcclusionQuery* query = BuildOcclusionQuery(buffer.data(), buffer.size(), data);
    CullingParameters& p = scene.parameters;
    p.nodeLists[kDynamicRenderers] = {scene.bounds.data(), scene.nodes.data(), 10000};
    // Both flags start on, so the checks below can see that the fallback turned them off in the
    // caller's parameters.
    p.useOcclusionCulling = p.useShadowCasterCulling = true;
    p.occlusionQuery = query;
    CullingOutput output;
    OcclusionCullScene(p, output);
    EXPECT_FALSE(output.usedOcclusion);
    EXPECT_FALSE(p.useOcclusionCulling) << "frustum culling for the rest of this camera";
    EXPECT_FALSE(p.useShadowCasterCulling);
    // The fallback must still give the complete frustum result, planar layer distances included,
    // in the same call.
    ExpectMatchesOracle(scene, output.visible[kDynamicRenderers], false);
    DestroyOcclusionQuery(query);
    ReleaseOcclusionData(data);
}
} // namespace
