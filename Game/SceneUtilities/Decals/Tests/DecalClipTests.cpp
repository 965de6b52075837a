// The decal's geometry: one clipping step of a polygon, the facing test and
// the clipping of a target's triangles through Build, and the piece mesh
// with its box-projected texture coordinates.
#include "Game/SceneUtilities/Decals/Tests/DecalTestScene.h"

#include "Game/SceneUtilities/Decals/DecalFacet.h"
#include "Game/SceneUtilities/Decals/DecalProjector.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Math/Mathf.h"

#include <cmath>

namespace SceneMeshTest
{
using Game::DecalFacet;
using Game::DecalProjector;
using KeltoEngine::Mesh;
using System::Collections::Generic::List;

namespace
{
// Makes a polygon whose corners share the normal (0, 0, -1). tangents may be shorter than
// positions, the rest getting zero, and no positions at all give a polygon with vertexCount 0.
Ref<DecalFacet> Facet(const std::vector<Vector3>& positions, const std::vector<Vector4>& tangents = {})
{
    Ref<DecalFacet> facet = New<DecalFacet>();
    for (size_t i = 0; i < positions.size(); ++i)
        facet->AddCorner(positions[i], Vector3(0, 0, -1), i < tangents.size() ? tangents[i] : Vector4(0, 0, 0, 0));
    return facet;
}

// One polygon and what clipping it must return, corners in output order. In the row with one
// corner outside, the closing edge from (1, 1, 0) to (-1, 0, 0) meets the plane at (0, 0.5, 0), so
// that crossing is listed first.
struct ClipCase
{
    const char* name;
    std::vector<Vector3> corners;
    std::vector<Vector4> tangents;
    // ClipByPlane must return null; same and result are then not read.
    bool dropped;
    bool same; // the input comes back itself
    std::vector<Vector3> result;
    // Checked only when given. The crossing at (0, 0, 0) lies 1 from the outside corner, so that
    // corner's tangent (1, 0, 0) moves 1 along the unit difference (-0.7071, 0.7071, 0) and gives
    // (0.2929, 0.7071, 0), where linear blending would give (0.5, 0.5, 0).
    std::vector<Vector4> resultTangents = {};
};

// Against the plane x >= 0.
const ClipCase kClipCases[] = {
    {"wholly inside: the same polygon", {Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(1, 1, 0)}, {}, false, true,
     {Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(1, 1, 0)}},
    {"a corner exactly on the plane is inside", {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}, {}, false,
     true, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}},
    {"one corner outside: 4 corners; tangents move by the distance along their difference",
     {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0)},
     {Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(1, 0, 0, 0)},
     false,
     false,
     {Vector3(0, 0.5f, 0), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0)},
     {Vector4(1, 0, 0, 0), Vector4(1 - 0.70710678f, 0.70710678f, 0, 0), Vector4(0, 1, 0, 0), Vector4(1, 0, 0, 0)}},
    {"two corners outside: 3 corners", {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(-1, 1, 0)}, {}, false, false,
     {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0.5f, 0)}},
    {"all outside: dropped", {Vector3(-1, 0, 0), Vector3(-2, 0, 0), Vector3(-1, 1, 0)}, {}, true, false, {}},
    {"no corners: dropped", {}, {}, true, false, {}},
    {"an edge of 1e-5 or less across the plane adds no crossing",
     {Vector3(-4e-6f, 0, 0), Vector3(4e-6f, 0, 0), Vector3(4e-6f, 1, 0)},
     {},
     false,
     false,
     {Vector3(0, 0.5f, 0), Vector3(4e-6f, 0, 0), Vector3(4e-6f, 1, 0)}},
};
} // namespace

class DecalClipTest : public DecalTestScene
{
};

TEST_F(DecalClipTest, ClipByPlaneKeepsTheInsidePart)
{
    for (const ClipCase& c : kClipCases)
    {
        SCOPED_TRACE(c.name);
        Ref<DecalFacet> input = Facet(c.corners, c.tangents);
        Ref<DecalFacet> clipped = DecalFacet::ClipByPlane(Vector4(1, 0, 0, 0), input);
        EXPECT_EQ(input->vertexCount, int32_t(c.corners.size())) << "the input is left as it was";
        if (c.dropped)
        {
            EXPECT_FALSE(clipped);
            continue;
        }
        ASSERT_TRUE(clipped);
        EXPECT_EQ(clipped.Get() == input.Get(), c.same);
        // In the short-edge row the count is the real check: a crossing on the 8e-6 long edge
        // would make 4 corners, at places the 1e-5 tolerance below could not tell apart.
        ASSERT_EQ(clipped->vertexCount, int32_t(c.result.size()));
        for (size_t i = 0; i < c.result.size(); ++i)
        {
            const Vector3 p = clipped->positions[int32_t(i)];
            EXPECT_NEAR(p.x, c.result[i].x, 1e-5f) << i;
            EXPECT_NEAR(p.y, c.result[i].y, 1e-5f) << i;
            EXPECT_EQ(Show(clipped->normals[int32_t(i)]), Show(Vector3(0, 0, -1))) << i;
        }
        for (size_t i = 0; i < c.resultTangents.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR((&clipped->tangents[int32_t(i)].x)[k], (&c.resultTangents[i].x)[k], 1e-5f) << i;
    }
}

// Past 9 corners the polygon grows: a 9-gon losing one corner has 10.
TEST_F(DecalClipTest, APolygonGrowsPastNineCorners)
{
    std::vector<Vector3> nonagon;
    for (int k = 0; k < 9; ++k)
    {
        const float angle = 3.14159265f * 2 * float(k) / 9;
        nonagon.push_back(Vector3(0.9f + std::cos(angle), std::sin(angle), 0)); // corner 0 at x = 1.9
    }
    nonagon[0].x = -0.1f; // the only corner outside x >= 0
    Ref<DecalFacet> input = Facet(nonagon);
    Ref<DecalFacet> clipped = DecalFacet::ClipByPlane(Vector4(1, 0, 0, 0), input);
    ASSERT_TRUE(clipped);
    // Corners 4 and 5, at 160 and 200 degrees, also have negative x (0.9 - 0.94 = -0.04), so 6
    // corners stay inside. The outline crosses the plane on 4 edges, and 6 + 4 = 10.
    EXPECT_EQ(clipped->vertexCount, 10);
    EXPECT_GE(clipped->positions->Length(), 10);
    EXPECT_EQ(input->positions->Length(), DecalFacet::kCapacity);
}

// The six planes in their order: a polygon inside comes through as itself,
// one beyond the near face is dropped, one across a side face is cut.
TEST_F(DecalClipTest, ClipAllChainsTheSixPlanes)
{
    // ClipAll needs only the planes and sourcePolygons, so they are set by hand here, without a
    // target. The planes bound a unit cube around the origin: nearPlane, for example, keeps z +
    // 0.5 >= 0.
    Ref<DecalProjector> projector = NewProjector({});
    projector->nearPlane = Vector4(0, 0, 1, 0.5f);
    projector->farPlane = Vector4(0, 0, -1, 0.5f);
    projector->rightPlane = Vector4(-1, 0, 0, 0.5f);
    projector->leftPlane = Vector4(1, 0, 0, 0.5f);
    projector->topPlane = Vector4(0, -1, 0, 0.5f);
    projector->bottomPlane = Vector4(0, 1, 0, 0.5f);
    Ref<DecalFacet> inside = Facet({Vector3(-0.2f, -0.2f, 0), Vector3(-0.2f, 0.2f, 0), Vector3(0.2f, -0.2f, 0)});
    projector->sourcePolygons = New<List<DecalFacet>>();
    projector->sourcePolygons->Add(inside);
    // At z = -0.6 the near plane gives -0.6 + 0.5 = -0.1 for each corner, so the first plane drops
    // the polygon.
    projector->sourcePolygons->Add(
        Facet({Vector3(-0.2f, -0.2f, -0.6f), Vector3(-0.2f, 0.2f, -0.6f), Vector3(0.2f, -0.2f, -0.6f)}));
    projector->sourcePolygons->Add(Facet({Vector3(0.3f, -0.2f, 0), Vector3(0.3f, 0.2f, 0), Vector3(0.7f, -0.2f, 0)}));
    EXPECT_EQ(projector->ClipAll(), 3 + 4);
    ASSERT_EQ(projector->clippedPolygons->Count(), 2);
    EXPECT_TRUE(projector->clippedPolygons[0].Get() == inside.Get());
    EXPECT_EQ(projector->clippedPolygons[1]->vertexCount, 4);
}

namespace
{
const Vector3 kFacing(0, 0, -1); // back along the projection
// The coordinates of each corner add up to 0, so the triangle lies in the plane x + y + z = 0
// through the box centre. Cutting off 3 of the hexagon's 6 corners leaves 3 + 3 * 2 = 9, exactly
// DecalFacet's kCapacity.
const Vector3 kSlantedCorners[] = {Vector3(-0.9334f, 0.9334f, 0), Vector3(0, -0.9334f, 0.9334f),
                                   Vector3(0.9334f, 0, -0.9334f)};

struct ProjectionCase
{
    const char* name;
    float angleLimit;
    std::vector<Vector3> corners;
    Vector3 normal; // zero: the mesh has no normals (nor tangents)
    int32_t vertices; // of the decal; 0: no decal
};

// The facing value must be strictly greater than the limit's cosine, which settles the rows on the
// boundary. Limit 0 has cosine 1, and a triangle facing straight back reaches only 1. Limit 180
// has cosine -1: facing exactly away gives -1 and fails, while the normal (0, 0.1, 1) gives about
// -0.995 and passes. A perpendicular triangle gives 0, just above the default limit's cosine.
const ProjectionCase kProjectionCases[] = {
    {"inside the box: the triangle itself",
     90,
     {Vector3(-0.2f, -0.2f, 0), Vector3(-0.2f, 0.2f, 0), Vector3(0.2f, -0.2f, 0)},
     kFacing,
     3},
    {"perpendicular to the projection, at the default limit",
     90,
     {Vector3(-0.2f, 0, -0.2f), Vector3(-0.2f, 0, 0.2f), Vector3(0.2f, 0, -0.2f)},
     Vector3(0, 1, 0),
     3},
    {"limit 0 takes not even a triangle facing straight back",
     0,
     {Vector3(-0.2f, -0.2f, 0), Vector3(-0.2f, 0.2f, 0), Vector3(0.2f, -0.2f, 0)},
     kFacing,
     0},
    {"limit 180 leaves a triangle facing exactly away",
     180,
     {Vector3(-0.2f, -0.2f, 0), Vector3(-0.2f, 0.2f, 0), Vector3(0.2f, -0.2f, 0)},
     Vector3(0, 0, 1),
     0},
    {"limit 180 takes one facing almost away",
     180,
     {Vector3(-0.2f, -0.2f, 0), Vector3(-0.2f, 0.2f, 0), Vector3(0.2f, -0.2f, 0)},
     Vector3(0, 0.1f, 1).get_normalized(),
     3},
    {"no normals: the face normal from the winding, facing",
     90,
     {Vector3(-0.2f, -0.2f, 0), Vector3(-0.2f, 0.2f, 0), Vector3(0.2f, -0.2f, 0)},
     Vector3(),
     3},
    {"no normals: the face normal from the winding, facing away",
     90,
     {Vector3(-0.2f, -0.2f, 0), Vector3(0.2f, -0.2f, 0), Vector3(-0.2f, 0.2f, 0)},
     Vector3(),
     0},
    {"beyond the near face: nothing",
     90,
     {Vector3(-0.2f, -0.2f, -0.7f), Vector3(-0.2f, 0.2f, -0.7f), Vector3(0.2f, -0.2f, -0.7f)},
     kFacing,
     0},
    {"across the right face: 4 corners",
     90,
     {Vector3(0.3f, -0.2f, 0), Vector3(0.3f, 0.2f, 0), Vector3(0.7f, -0.2f, 0)},
     kFacing,
     4},
    // Its plane cuts the box in a hexagon whose three alternate corners its
    // edges cut off.
    {"a large slanted triangle through the box: 9 corners",
     90,
     {kSlantedCorners[0], kSlantedCorners[1], kSlantedCorners[2]},
     -Vector3(1, 1, 1).get_normalized(),
     9},
};
} // namespace

TEST_F(DecalClipTest, BuildTakesTheFacingTrianglesClippedToTheBox)
{
    for (const ProjectionCase& c : kProjectionCases)
    {
        SCOPED_TRACE(c.name);
        MeshData data;
        data.positions = c.corners;
        // With no normals the projector uses Cross(p1 - p0, p2 - p0). For the first such row that
        // is (0, 0.4, 0) x (0.4, 0, 0) = (0, 0, -0.16), facing back; the next row swaps two
        // corners and flips the sign.
        if (c.normal != Vector3())
            data.normals = {c.normal, c.normal, c.normal};
        data.subMeshes = {{0, 1, 2}};
        Ref<DecalProjector> projector = NewProjector({NewTarget("Target", MakeMesh(data))});
        projector->angleLimit = c.angleLimit;
        // No lift, so the corners stay where clipping put them. With the default 0.009 a corner on
        // a face of the box could fail the check against 0.5 below.
        projector->pushDistance = 0;
        projector->Build();
        EXPECT_EQ(DecalVertices(projector).size(), size_t(c.vertices));
        // Every corner is inside the box.
        for (const Vector3& p : DecalVertices(projector))
            EXPECT_LE(std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))), 0.5f + 1e-5f) << Show(p);
        if (c.normal == Vector3() && c.vertices > 0)
        {
            for (const Vector3& n : ToVector(Decal(projector)->get_normals()))
                EXPECT_EQ(Show(n), Show(kFacing));
            for (const Vector4& t : ToVector(Decal(projector)->get_tangents()))
                EXPECT_EQ(Show(Vector3(t.x, t.y, t.z)) + " " + std::to_string(t.w), Show(Vector3()) + " 0.000000");
        }
    }
    // The default limit's single-precision cosine is just below 0.
    Ref<DecalProjector> projector = NewProjector({});
    // Without targets Build lays nothing, but it derives angleLimitCos before it returns.
    projector->Build();
    EXPECT_NEAR(projector->angleLimitCos, -4.37e-8f, 1e-9f);
}

// Turned 45 degrees and scaled (1, 1, 10), a target's local normal
// (-0.5, 0, -1) faces away from the projector in the world, though it leans
// towards the projection's way back in the target's own space.
TEST_F(DecalClipTest, OnAnUnevenlyScaledTargetFacingIsJudgedAsTheWorldSeesIt)
{
    MeshData data;
    // Both triangles are small enough to lie wholly in the box, so the one that is kept stays at 3
    // vertices.
    data.positions = {Vector3(0, 0, 0), Vector3(0, 0.02f, 0), Vector3(0.02f, 0, 0),
                      Vector3(0, 0, 0.01f), Vector3(0, 0.02f, 0.01f), Vector3(0.02f, 0, 0.01f)};
    // In the target's space the way back to the projector is (0.707, 0, -0.707), and this normal's
    // product with it is 0.316, which would pass. Divided by the scale the normal is (-0.5, 0,
    // -0.1), normalised (-0.981, 0, -0.196), and the product is about -0.555, so the triangle is
    // left out. kFacing keeps its direction and gives 0.707.
    const Vector3 away = Vector3(-0.5f, 0, -1).get_normalized();
    data.normals = {away, away, away, kFacing, kFacing, kFacing};
    data.subMeshes = {{0, 1, 2, 3, 4, 5}};
    Ref<KeltoEngine::GameObject> target = NewTarget("Stretched", MakeMesh(data));
    target->get_transform()->set_rotation(KeltoEngine::Quaternion::Euler(Vector3(0, 45, 0)));
    target->get_transform()->set_localScale(Vector3(1, 1, 10));
    Ref<DecalProjector> projector = NewProjector({target});
    projector->Build();
    EXPECT_EQ(DecalVertices(projector).size(), 3u) << "only the triangle facing back";
}

namespace
{
struct PieceCase
{
    const char* name;
    std::vector<std::vector<Vector3>> polygons;
    // Passed on as it stands, not counted from polygons: the last row gives 3 with no polygon, so
    // its null result comes from the empty list and not from the count.
    int32_t total;
    float rotation; // degrees
    Vector2 tiling, offset;
    std::vector<int32_t> indices; // empty: no mesh
    std::vector<Vector2> uv;
};

// In a unit box at the origin kRight, kTop and kLeft are centres of side faces, so unrotated they
// land on the texture's edges: kRight gives (0.5 + 0.5, 0.5) = (1, 0.5).
const Vector3 kCentre(0, 0, 0), kRight(0.5f, 0, 0), kTop(0, 0.5f, 0), kLeft(-0.5f, 0, 0);

// For 3 and 4 corners the index array holds (7 - 2) * 3 = 15 entries; the fans fill 3 + 6 and the
// last 6 stay 0. Turned 90 degrees, kRight's 0.5 moves from the first coordinate to the second,
// giving (0.5, 1). Tiling comes before the offset: kRight at (1, 0.5) becomes (1 * 2 + 0.5, 0.5 *
// 2) = (2.5, 1).
const PieceCase kPieceCases[] = {
    {"one triangle", {{kCentre, kRight, kTop}}, 3, 0, Vector2(1, 1), Vector2(0, 0), {0, 1, 2}, {}},
    {"3 and 4 corners: fans, then zeros for a single polygon's size",
     {{kCentre, kRight, kTop}, {kCentre, kRight, kTop, kLeft}},
     7,
     0,
     Vector2(1, 1),
     Vector2(0, 0),
     {0, 1, 2, 3, 4, 5, 3, 5, 6, 0, 0, 0, 0, 0, 0},
     {}},
    {"box centre and faces", {{kCentre, kRight, kTop, kLeft}}, 4, 0, Vector2(1, 1), Vector2(0, 0),
     {0, 1, 2, 0, 2, 3}, {Vector2(0.5f, 0.5f), Vector2(1, 0.5f), Vector2(0.5f, 1), Vector2(0, 0.5f)}},
    {"rotated 90 degrees", {{kCentre, kRight, kTop, kLeft}}, 4, 90, Vector2(1, 1), Vector2(0, 0), {0, 1, 2, 0, 2, 3},
     {Vector2(0.5f, 0.5f), Vector2(0.5f, 1), Vector2(0, 0.5f), Vector2(0.5f, 0)}},
    {"tiled (2, 2) and offset (0.5, 0)", {{kCentre, kRight, kTop, kLeft}}, 4, 0, Vector2(2, 2), Vector2(0.5f, 0),
     {0, 1, 2, 0, 2, 3}, {Vector2(1.5f, 1), Vector2(2.5f, 1), Vector2(1.5f, 2), Vector2(0.5f, 1)}},
    {"2 corners in all: no mesh", {{kCentre, kRight}}, 2, 0, Vector2(1, 1), Vector2(0, 0), {}, {}},
    {"no polygon: no mesh", {}, 3, 0, Vector2(1, 1), Vector2(0, 0), {}, {}},
};
} // namespace

TEST_F(DecalClipTest, PieceMeshFansThePolygonsAndProjectsTheirUVs)
{
    for (const PieceCase& c : kPieceCases)
    {
        SCOPED_TRACE(c.name);
        Ref<DecalProjector> projector = NewProjector({});
        projector->clippedPolygons = New<List<DecalFacet>>();
        for (const std::vector<Vector3>& polygon : c.polygons)
            projector->clippedPolygons->Add(Facet(polygon));
        // In a full run ProjectOnto and Build set these fields before BuildPieceMesh reads them.
        // localCentre is left at zero, matching kCentre.
        projector->localRight = Vector3(1, 0, 0);
        projector->localUp = Vector3(0, 1, 0);
        projector->sizeRatio = Vector3(1, 1, 1);
        projector->rotationCos = KeltoEngine::Mathf::Cos(c.rotation * 0.017453292f);
        projector->rotationSin = KeltoEngine::Mathf::Sin(c.rotation * 0.017453292f);
        projector->uvTiling = c.tiling;
        projector->uvOffset = c.offset;
        Ref<Mesh> piece = projector->BuildPieceMesh(c.total);
        if (c.indices.empty())
        {
            EXPECT_FALSE(piece);
            continue;
        }
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->get_vertexCount(), c.total);
        EXPECT_EQ(ToVector(piece->get_triangles()), c.indices);
        const std::vector<Vector2> uv = ToVector(piece->get_uv());
        const std::vector<Vector2> uv2 = ToVector(piece->get_uv2());
        ASSERT_EQ(uv.size(), size_t(c.total));
        for (size_t i = 0; i < c.uv.size(); ++i)
        {
            EXPECT_NEAR(uv[i].x, c.uv[i].x, 1e-6f) << i;
            EXPECT_NEAR(uv[i].y, c.uv[i].y, 1e-6f) << i;
            EXPECT_EQ(uv2[i].x, uv[i].x);
            EXPECT_EQ(uv2[i].y, uv[i].y);
        }
        // No component holds the piece and no merge consumes it here, so the test destroys it, as
        // Build does after merging.
        KeltoEngine::Object::DestroyImmediate(piece);
    }
}
} // namespace SceneMeshTest
