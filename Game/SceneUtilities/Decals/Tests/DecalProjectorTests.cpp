// DecalProjector as the hit marks use it: its settings repaired by Build,
// the weld and push of the result, the change test, its targets, its
// result's lifetime, and a unit decal on a plane.
#include "Game/SceneUtilities/Decals/Tests/DecalTestScene.h"

#include "Game/SceneUtilities/Decals/DecalProjector.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include <cmath>

namespace SceneMeshTest
{
using Game::DecalProjector;
using KeltoEngine::GameObject;
using KeltoEngine::Mesh;
using KeltoEngine::MeshFilter;
using KeltoEngine::Quaternion;
using KeltoEngine::Renderer;

namespace
{
// Small facing triangles whose first corners lie at the given points, each
// with its own normal; the other corners stay well apart.
MeshData Fans(const std::vector<Vector3>& firsts, const std::vector<Vector3>& normals)
{
    // Each fan owns its three vertices, so fan i occupies vertices i * 3 to i * 3 + 2 and its
    // first corner is vertex i * 3. The push test relies on this when it reads the corners back
    // from the decal.
    MeshData data;
    std::vector<int32_t> triangles;
    for (size_t i = 0; i < firsts.size(); ++i)
    {
        // The upper corners rise with i (0.1, 0.15, 0.2), so fans whose first corners nearly
        // coincide still have their other corners 0.05 or more apart. Only the first corners can
        // then fall into one weld group.
        const float up = 0.1f + 0.05f * float(i);
        data.positions.insert(data.positions.end(), {firsts[i], firsts[i] + Vector3(-0.05f, up, 0),
                                                     firsts[i] + Vector3(0.05f, up, 0)});
        data.normals.insert(data.normals.end(), {normals[i], normals[i], normals[i]});
        for (int32_t k = 0; k < 3; ++k)
            triangles.push_back(int32_t(i) * 3 + k);
    }
    data.subMeshes = {triangles};
    return data;
}

// All three have length 1. kAwayB is the exact negative of kB, so the two sum to zero and give a
// group no mean direction. It also points along +z, away from the projector, which is why its case
// raises the angle limit to 180.
const Vector3 kA = Vector3(0, 0, -1);
const Vector3 kB = Vector3(0, -0.6f, -0.8f);
const Vector3 kAwayB = Vector3(0, 0.6f, 0.8f);

// One row of the push table. firsts, normals and moves run in parallel, one element for each fan,
// so they must stay the same length.
struct PushCase
{
    const char* name;
    float pushDistance;
    float angleLimit;
    std::vector<Vector3> firsts;
    std::vector<Vector3> normals;
    // How far each first corner moves, along which direction (zero: not at all).
    std::vector<Vector3> moves;
};

// The sum (0, -0.6, -1.8) has length of about 1.897, so the mean is about (0, -0.316, -0.949). It
// must be defined after kA and kB and before the table, as these constants are initialised in
// order of definition.
const Vector3 kMeanAB = (kA + kB).get_normalized();

const PushCase kPushCases[] = {
    {"no push at 0", 0, 90, {Vector3(0, 0, 0), Vector3(0.0009f, 0, 0)}, {kA, kB}, {Vector3(), Vector3()}},
    {"no push below 0", -0.01f, 90, {Vector3(0, 0, 0), Vector3(0.0009f, 0, 0)}, {kA, kB}, {Vector3(), Vector3()}},
    {"0.0009 apart: one group, the mean normal", 0.01f, 90, {Vector3(0, 0, 0), Vector3(0.0009f, 0, 0)}, {kA, kB},
     {kMeanAB * 0.01f, kMeanAB * 0.01f}},
    {"0.0011 apart: each its own normal", 0.01f, 90, {Vector3(0, 0, 0), Vector3(0.0011f, 0, 0)}, {kA, kB},
     {kA * 0.01f, kB * 0.01f}},
    {"0, 0.0006, 0.0012: the third starts its own group",
     0.01f,
     90,
     {Vector3(0, 0, 0), Vector3(0.0006f, 0, 0), Vector3(0.0012f, 0, 0)},
     {kA, kB, kA},
     {kMeanAB * 0.01f, kMeanAB * 0.01f, kA * 0.01f}},
    {"normals cancelling out: not moved", 0.01f, 180, {Vector3(0, 0, 0), Vector3(0.0005f, 0, 0)}, {kB, kAwayB},
     {Vector3(), Vector3()}},
};
} // namespace

class DecalProjectorTest : public DecalTestScene
{
};

// Welding only decides the push direction. The decal must keep as many vertices as the fans had,
// in the same order, since the corners are matched by index. The fans stay well inside the unit
// box, so clipping has nothing to cut.
TEST_F(DecalProjectorTest, WeldedGroupsMoveAlongTheirMeanNormal)
{
    for (const PushCase& c : kPushCases)
    {
        SCOPED_TRACE(c.name);
        const MeshData data = Fans(c.firsts, c.normals);
        Ref<DecalProjector> projector = NewProjector({NewTarget("Fans", MakeMesh(data))});
        projector->pushDistance = c.pushDistance;
        projector->angleLimit = c.angleLimit;
        projector->Build();
        const std::vector<Vector3> decal = DecalVertices(projector);
        ASSERT_EQ(decal.size(), data.positions.size());
        for (size_t i = 0; i < c.firsts.size(); ++i)
        {
            const Vector3 moved = decal[i * 3] - data.positions[i * 3];
            // Compared as text, so the move is scaled first: a push of 0.01 along kA shows as a
            // move of 10 along -z.
            EXPECT_EQ(Show(moved * 1000), Show(c.moves[i] * 1000)) << i;
            if (c.pushDistance <= 0)
            {
                EXPECT_EQ(decal[i * 3].x, data.positions[i * 3].x) << "exactly as merged";
            }
        }
        EXPECT_EQ(Decal(projector)->get_name()->ToUtf8(), DecalProjector::DecalMeshName);
    }
}

TEST_F(DecalProjectorTest, BuildRepairsItsSettingsAndHasChangedSeesMoves)
{
    // Values out of range are clamped, not wrapped: a rotation of 400 becomes 360 rather than 40,
    // and -30 becomes 0 rather than 330. The last row checks that values in range are left alone.
    const struct
    {
        float angle, rotation, angleAfter, rotationAfter;
    } cases[] = {{200, 400, 180, 360}, {-5, -30, 0, 0}, {45, 90, 45, 90}};
    for (const auto& c : cases)
    {
        Ref<DecalProjector> built = NewProjector({});
        built->angleLimit = c.angle;
        built->rotationAngle = c.rotation;
        built->Build();
        EXPECT_EQ(built->angleLimit, c.angleAfter);
        EXPECT_EQ(built->rotationAngle, c.rotationAfter);
        // A second, fresh projector, so that the repair seen here can only come from HasChanged
        // and not from the Build above.
        Ref<DecalProjector> asked = NewProjector({});
        asked->angleLimit = c.angle;
        asked->rotationAngle = c.rotation;
        asked->HasChanged();
        EXPECT_EQ(asked->angleLimit, c.angleAfter);
        EXPECT_EQ(asked->rotationAngle, c.rotationAfter);
    }

    // HasChanged compares with a stored snapshot and renews it, so the order of these calls
    // matters. Each true result must leave the new state behind, or the next unchanged call would
    // report the same change again.
    Ref<DecalProjector> projector = NewProjector({});
    EXPECT_TRUE(projector->HasChanged()) << "the first snapshot's rotation is four zeros";
    EXPECT_FALSE(projector->HasChanged());
    projector->get_transform()->set_position(Vector3(0, 0, 0.01f));
    EXPECT_TRUE(projector->HasChanged());
    projector->uvOffset = Vector2(0.5f, 0);
    EXPECT_TRUE(projector->HasChanged());
    // The false result after this also shows that the call before it stored the new uvOffset.
    projector->material = NewMaterial("Not watched");
    EXPECT_FALSE(projector->HasChanged());
}

TEST_F(DecalProjectorTest, TargetsAndTheResultsLifetime)
{
    // The quad is 0.4 wide and lies inside the unit box, so no clipping adds vertices. Its two
    // triangles give 6 decal vertices although they share corners in the source.
    MeshData quad;
    quad.positions = {Vector3(-0.2f, -0.2f, 0), Vector3(-0.2f, 0.2f, 0), Vector3(0.2f, 0.2f, 0), Vector3(0.2f, -0.2f, 0)};
    quad.normals.assign(4, Vector3(0, 0, -1));
    quad.subMeshes = {{0, 1, 2, 0, 2, 3}};
    Ref<GameObject> destroyed = NewTarget("Gone", MakeMesh(quad));
    // The reference is kept on purpose, so the target list holds both a plain null and an object
    // that has been destroyed.
    KeltoEngine::Object::DestroyImmediate(destroyed);
    Ref<GameObject> skipped = NewTarget("Skipped", MakeMesh(quad));
    // The mark that excludes a target is in the mesh's name; the object's own name has no part in
    // it.
    skipped->GetComponent<MeshFilter>()->get_sharedMesh()->set_name("Wall (NoDecal)"_s);
    // The collider's mesh is preferred: a triangle, where the drawn mesh is a quad.
    Ref<GameObject> collided = NewTarget("Collided", MakeMesh(quad));
    MeshData triangle = quad;
    triangle.subMeshes = {{0, 1, 2}};
    AddMeshCollider(collided, MakeMesh(triangle));

    Ref<DecalProjector> projector = NewProjector({nullptr, destroyed, skipped, NewTarget("Live", MakeMesh(quad))});
    projector->material = NewMaterial("Mark");
    projector->Build();
    EXPECT_EQ(DecalVertices(projector).size(), 6u) << "the live target's two triangles";
    Ref<Renderer> renderer = projector->GetComponent<Renderer>();
    ASSERT_TRUE(renderer);
    EXPECT_TRUE(renderer->get_sharedMaterials()[0] == projector->material);
    // The working data of a Build must be let go by the time it returns.
    EXPECT_FALSE(projector->pieces);
    EXPECT_FALSE(projector->sourcePolygons);
    EXPECT_FALSE(projector->clippedPolygons);

    // The vertex count tells which mesh was used: 3 for the collider's single triangle, 6 for the
    // drawn quad.
    const struct
    {
        Game::DecalMeshSource source;
        size_t vertices;
    } sources[] = {{Game::DecalMeshSource::CollisionMeshFirst, 3}, {Game::DecalMeshSource::RenderMesh, 6}};
    for (const auto& s : sources)
    {
        // Held across the next Build: the reference tests false once the engine object behind it
        // is destroyed. In the first round this is the decal laid on the live target.
        Ref<Mesh> previous = Decal(projector);
        projector->targets = Array<GameObject>::New({collided});
        projector->meshSource = s.source;
        projector->Build();
        EXPECT_FALSE(previous) << "the last result is destroyed";
        EXPECT_EQ(DecalVertices(projector).size(), s.vertices);
    }

    // A Build laying nothing leaves neither filter nor renderer.
    projector->targets = Array<GameObject>::New({skipped});
    projector->Build();
    EXPECT_FALSE(projector->GetComponent<MeshFilter>());
    EXPECT_FALSE(projector->GetComponent<Renderer>());
    // A missing target array must behave like one with nothing usable in it.
    projector->targets = nullptr;
    projector->Build();
    EXPECT_FALSE(projector->GetComponent<MeshFilter>());
    EXPECT_EQ(Log().Text(), "") << "targets passed over say nothing";
}

// A unit projector, turned and moved over a finely cut plane, lays a piece
// of area 1 within its box, with the box's own coordinates as texture
// coordinates; also on a target turned against it and scaled unevenly.
TEST_F(DecalProjectorTest, AUnitDecalOnAPlaneHasAreaOne)
{
    // A grid of 9 by 9 vertices from -4 to 4, in cells of side 1. The turned unit box crosses cell
    // borders, so the decal is made of several clipped pieces.
    MeshData plane;
    constexpr int kCells = 8;
    for (int y = 0; y <= kCells; ++y)
        for (int x = 0; x <= kCells; ++x)
        {
            plane.positions.push_back(Vector3(-4 + 8.0f * x / kCells, -4 + 8.0f * y / kCells, 0));
            plane.normals.push_back(Vector3(0, 0, -1));
            plane.tangents.push_back(Vector4(1, 0, 0, -1));
        }
    std::vector<int32_t> triangles;
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x)
        {
            // For the first cell a, b, c, d are 0, 1, 9, 10, giving the triangles 0 9 10 and 0 10
            // 1. This is the corner order of the quad in the test above, whose normal is also -z.
            const int32_t a = y * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
            triangles.insert(triangles.end(), {a, c, d, a, d, b});
        }
    plane.subMeshes = {triangles};
    const struct
    {
        const char* name;
        float turn;
        Vector3 scale;
    } targets[] = {{"plain", 0, Vector3(1, 1, 1)}, {"turned 40 degrees, scaled (2, 0.5, 3)", 40, Vector3(2, 0.5f, 3)}};
    for (const auto& t : targets)
    {
        SCOPED_TRACE(t.name);
        Ref<GameObject> target = NewTarget("Plane", MakeMesh(plane));
        target->get_transform()->set_position(Vector3(0.3f, -0.2f, 2));
        target->get_transform()->set_rotation(Quaternion::Euler(Vector3(0, 0, t.turn)));
        target->get_transform()->set_localScale(t.scale);
        Ref<DecalProjector> projector = NewProjector({target});
        // Both objects are at z = 2, so the plane cuts the box through its middle. Only x, y and
        // the turn about z differ.
        projector->get_transform()->set_position(Vector3(0.1f, 0.2f, 2));
        projector->get_transform()->set_rotation(Quaternion::Euler(Vector3(0, 0, -15)));
        projector->pushDistance = 0;
        projector->Build();

        Ref<Mesh> decal = Decal(projector);
        ASSERT_TRUE(decal);
        const std::vector<Vector3> positions = ToVector(decal->get_vertices());
        const std::vector<Vector2> uv = ToVector(decal->get_uv());
        const std::vector<int32_t> indices = ToVector(decal->get_triangles());
        double area = 0;
        // Each triangle adds half the length of its edges' cross product. The box's cross-section
        // is a unit square, so a gap between pieces would bring the sum below 1 and an overlap
        // above it.
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
        {
            const Vector3 e1 = positions[size_t(indices[i + 1])] - positions[size_t(indices[i])];
            const Vector3 e2 = positions[size_t(indices[i + 2])] - positions[size_t(indices[i])];
            area += 0.5 * double(Vector3::Magnitude(Vector3::Cross(e1, e2)));
        }
        EXPECT_NEAR(area, 1.0, 1e-4);
        ASSERT_EQ(uv.size(), positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            // Positions are in the projector's space, from -0.5 to 0.5, so an edge at -0.5 gets
            // coordinate 0 and one at 0.5 gets 1. The bounds below therefore also check that no
            // vertex leaves the box sideways.
            EXPECT_NEAR(uv[i].x, positions[i].x + 0.5f, 1e-4f) << i;
            EXPECT_NEAR(uv[i].y, positions[i].y + 0.5f, 1e-4f) << i;
            EXPECT_GE(uv[i].x, -1e-5f);
            EXPECT_LE(uv[i].x, 1 + 1e-5f);
            EXPECT_GE(uv[i].y, -1e-5f);
            EXPECT_LE(uv[i].y, 1 + 1e-5f);
        }
    }
}

TEST_F(DecalProjectorTest, TheGizmoIsTheBoxOutline)
{
    Ref<DecalProjector> projector = NewProjector({});
    projector->get_transform()->set_position(Vector3(1, 2, 3));
    projector->get_transform()->set_localScale(Vector3(2, 1, 4));
    // Sent by name, with a receiver required, so the handler must be reachable as a message.
    projector->get_gameObject()->SendMessage("OnDrawGizmos"_s, KeltoEngine::SendMessageOptions::RequireReceiver);
    EXPECT_EQ(Show(projector->gizmoBounds.get_center()), Show(Vector3(1, 2, 3)));
    // The extents are the scale times 0.707107, half the square root of 2: 2 gives 1.414214 and 4
    // gives 2.828428. That is larger than the box's own half sizes of 1, 0.5 and 2.
    EXPECT_EQ(Show(projector->gizmoBounds.get_extents()), Show(Vector3(1.414214f, 0.707107f, 2.828428f)));
    const std::vector<GizmoCall> calls = TakeGizmoCalls();
    // The matrix has to be set before the cube is drawn. The cube is a unit cube at the origin,
    // and only the matrix gives it the projector's place, turn and size.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, "matrix");
    EXPECT_TRUE(calls[0].matrix == projector->get_transform()->get_localToWorldMatrix());
    EXPECT_EQ(calls[1].kind, "cube");
    EXPECT_EQ(Show(calls[1].a), Show(Vector3(0, 0, 0)));
    EXPECT_EQ(Show(calls[1].b), Show(Vector3(1, 1, 1)));
}
} // namespace SceneMeshTest
