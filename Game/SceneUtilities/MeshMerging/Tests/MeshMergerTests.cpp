// MeshMerger::Merge over meshes made through the managed API: index shifts,
// strip joins and the fall-back to lists, missing channels and the
// placement's transforms.
#include "Game/SceneUtilities/MeshMerging/Tests/SceneMeshTestFixture.h"

#include "Game/SceneUtilities/MeshMerging/MeshMerger.h"

#include "ScriptingApi/Math/Quaternion.h"

#include <cmath>
#include <optional>

namespace SceneMeshTest
{
using Game::MeshMergeEntry;
using Game::MeshMerger;
using KeltoEngine::Mesh;

namespace
{
// A source of n vertices along x: vertex i at (i, s, 0), normal (0, 0, -1),
// tangent (1, 0, 0, -1), uv (i, 1), uv2 (1, i), colour (i, s, 1, 1), with
// a triangle list or a strip (the index lists are the case's).
MeshData Source(int32_t n, float s, std::vector<std::vector<int32_t>> lists, std::vector<int32_t> strip = {})
{
    MeshData data;
    for (int32_t i = 0; i < n; ++i)
    {
        data.positions.push_back(Vector3(float(i), s, 0));
        data.normals.push_back(Vector3(0, 0, -1));
        data.tangents.push_back(Vector4(1, 0, 0, -1));
        data.uv.push_back(Vector2(float(i), 1));
        data.uv2.push_back(Vector2(1, float(i)));
        // Red is i / n, so three vertices give 0, 1/3 and 2/3. That keeps it below 1, the largest
        // value a stored colour channel can hold.
        data.colours.push_back(Color(float(i) / n, s, 1, 1));
    }
    // A source uses one of the two: when the strip is not empty, MakeMesh sets only the strip and
    // ignores the lists.
    data.subMeshes = std::move(lists);
    data.strip = std::move(strip);
    return data;
}

// Works on a copy and keeps the positions, sub-meshes and strip. The emptied channels are never
// set on the mesh, so the merge meets a source that really lacks them.
MeshData Bare(MeshData data)
{
    data.normals.clear();
    data.tangents.clear();
    data.uv.clear();
    data.uv2.clear();
    data.colours.clear();
    return data;
}

Matrix4x4 Projective()
{
    Matrix4x4 m = Matrix4x4::get_identity();
    m.m32 = 0.5f; // w = z / 2 + 1
    return m;
}

// One entry to merge, by number instead of by mesh: the meshes do not exist until the test builds
// them from the case's sources.
struct EntryRow
{
    // An index into the case's sources. Several entries may name the same source, and the order of
    // the entries, not of the sources, decides the order in the merged mesh.
    int source; // -1: a null mesh; -2: a destroyed one
    // Passed on as it is, so a case can ask for a sub-mesh the source does not have.
    int32_t subMesh = 0;
    Matrix4x4 toTarget = Matrix4x4::get_identity();
};

// One row of the table below: what to merge and what must come out. A channel list left empty is
// not compared, so a row states only the channels it is about.
struct MergeCase
{
    const char* name;
    std::vector<MeshData> sources;
    std::vector<EntryRow> entries;
    bool asStrip;
    // The vertices of all live sources, including those that bring no triangles: 4 + 6 + 3 = 13 in
    // the row with an empty strip. Every channel must have this length too.
    int32_t vertices;
    // The merged triangle list, or the strip handed to the engine.
    std::vector<int32_t> triangles;
    // Without a value, the merge must not set a strip and the triangle list is compared. With a
    // value, even an empty one, a strip must have been set, and the triangle list is not looked
    // at.
    std::optional<std::vector<int32_t>> strip;
    // Checked where given, vertex by vertex.
    std::vector<Vector3> positions = {};
    std::vector<Vector3> normals = {};
    std::vector<Vector4> tangents = {};
    std::vector<Vector2> uv = {};
    std::vector<Color> colours = {};
};

// The inverse transpose of that scale is the scale (0.5, 1, 2), which takes (1, 1, 0) to (0.5, 1,
// 0), or about (0.447, 0.894, 0) at unit length. Using the scale itself would give the direction
// (2, 1, 0) instead.
const Vector3 kScaledNormal = Vector3(0.5f, 1, 0).get_normalized(); // (1, 1, 0) under scale (2, 1, 0.5)

// In a strip every second triangle has its winding flipped, so an appended strip must start at an
// even position to keep facing the same way. After 4 indices the join repeats 3 and 4, and the
// next strip starts at position 6; after 3 indices it repeats 2, 4 and 4, and the next strip
// starts at position 6 as well. In the fall-back to lists the strip 3, 2, 1, 0 becomes (3, 2, 1)
// and (1, 2, 0), the second with its first two corners swapped, and the third source's indices are
// raised by 4 + 6 = 10.
const MergeCase kMergeCases[] = {
    {"no entries", {}, {}, false, 0, {}, std::nullopt},
    {"only dead entries, as a strip: an empty strip is set", {Source(3, 0, {{0, 1, 2}})}, {{-1}, {-2}}, true, 0, {},
     std::vector<int32_t>{}},
    {"a dead entry among live ones counts for nothing",
     {Source(3, 0, {{0, 1, 2}}), Source(3, 1, {{0, 2, 1}})},
     {{0}, {-1}, {1}},
     false,
     6,
     {0, 1, 2, 3, 5, 4},
     std::nullopt},
    {"4 and 6 vertices: the second's indices and channels start at 4",
     {Source(4, 0, {{0, 1, 2, 0, 2, 3}}), Source(6, 1, {{0, 1, 2, 3, 4, 5}})},
     {{0}, {1}},
     false,
     10,
     {0, 1, 2, 0, 2, 3, 4, 5, 6, 7, 8, 9},
     std::nullopt,
     {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0),
      Vector3(2, 1, 0), Vector3(3, 1, 0), Vector3(4, 1, 0), Vector3(5, 1, 0)},
     {},
     {},
     {Vector2(0, 1), Vector2(1, 1), Vector2(2, 1), Vector2(3, 1), Vector2(0, 1), Vector2(1, 1), Vector2(2, 1),
      Vector2(3, 1), Vector2(4, 1), Vector2(5, 1)}},
    {"missing normals, tangents, UVs and colours stay zero",
     {Source(3, 0, {{0, 1, 2}}), Bare(Source(3, 1, {{0, 1, 2}}))},
     {{0}, {1}},
     false,
     6,
     {0, 1, 2, 3, 4, 5},
     std::nullopt,
     {},
     {Vector3(0, 0, -1), Vector3(0, 0, -1), Vector3(0, 0, -1), Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 0)},
     {Vector4(1, 0, 0, -1), Vector4(1, 0, 0, -1), Vector4(1, 0, 0, -1), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0),
      Vector4(0, 0, 0, 0)},
     {Vector2(0, 1), Vector2(1, 1), Vector2(2, 1), Vector2(0, 0), Vector2(0, 0), Vector2(0, 0)},
     {Color(0, 0, 1, 1), Color(1.0f / 3, 0, 1, 1), Color(2.0f / 3, 0, 1, 1), Color(0, 0, 0, 0), Color(0, 0, 0, 0),
      Color(0, 0, 0, 0)}},
    // The engine hands a sub-mesh's strip back from another start: strips
    // set as 3, 2, 1, 0 and 1, 2, 0 come back as 0, 1, 2, 3 and 0, 1, 2.
    {"strips of 4 (even) and 3 join with 2 repeats",
     {Source(4, 0, {}, {3, 2, 1, 0}), Source(4, 1, {}, {1, 2, 0})},
     {{0}, {1}},
     true,
     8,
     {},
     std::vector<int32_t>{0, 1, 2, 3, 3, 4, 4, 5, 6}},
    {"strips of 3 (odd) and 3 join with 3 repeats",
     {Source(4, 0, {}, {1, 2, 0}), Source(4, 1, {}, {1, 2, 0})},
     {{0}, {1}},
     true,
     8,
     {},
     std::vector<int32_t>{0, 1, 2, 2, 4, 4, 4, 5, 6}},
    {"one source with an empty strip makes a list of every source",
     {Source(4, 0, {}, {3, 2, 1, 0}), Source(6, 1, {{}}), Source(3, 2, {}, {1, 2, 0})},
     {{0}, {1}, {2}},
     true,
     13,
     {3, 2, 1, 1, 2, 0, 11, 12, 10},
     std::nullopt},
    {"a sub-mesh out of range brings vertices only (and makes a list)",
     {Source(3, 0, {{0, 1, 2}}), Source(3, 1, {{0, 1, 2}})},
     {{0, 0}, {1, 5}},
     true,
     6,
     {0, 1, 2},
     std::nullopt},
    {"a non-uniform scale keeps normals and tangents unit, and w",
     {MeshData{{Vector3(1, 1, 1), Vector3(0, 1, 0), Vector3(1, 0, 0)},
               {Vector3(1, 1, 0).get_normalized(), Vector3(1, 1, 0).get_normalized(), Vector3(0, 0, 1)},
               {Vector4(0.7071068f, 0.7071068f, 0, -1), Vector4(0.7071068f, 0.7071068f, 0, 1), Vector4(0, 0, 3, 1)},
               {},
               {},
               {},
               {{0, 1, 2}},
               {}}},
     {{0, 0, Matrix4x4::Scale(Vector3(2, 1, 0.5f))}},
     false,
     3,
     {0, 1, 2},
     std::nullopt,
     {Vector3(2, 1, 0.5f), Vector3(0, 1, 0), Vector3(2, 0, 0)},
     {kScaledNormal, kScaledNormal, Vector3(0, 0, 1)},
     {Vector4(kScaledNormal.x, kScaledNormal.y, 0, -1), Vector4(kScaledNormal.x, kScaledNormal.y, 0, 1),
      Vector4(0, 0, 1, 1)}},
    {"a normal collapsing to 1e-5 or less becomes zero",
     {MeshData{{Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 1, 0)},
               {Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 1, 0)},
               {},
               {},
               {},
               {},
               {{0, 1, 2}},
               {}}},
     {{0, 0, Matrix4x4::Scale(Vector3(1, 1, 1e6f))}},
     false,
     3,
     {0, 1, 2},
     std::nullopt,
     {Vector3(0, 0, 1e6f), Vector3(1, 0, 0), Vector3(0, 1, 0)},
     {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}},
    {"a projective placement divides by w",
     {Bare(Source(3, 0, {{0, 1, 2}}))},
     {{0, 0, Projective()}},
     false,
     3,
     {0, 1, 2},
     std::nullopt,
     {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)}},
};

// Reads each element as a row of floats, so T must begin with at least that many floats and
// nothing between them: 2 for UVs, 3 for positions and normals, 4 for tangents.
template<class T>
void ExpectNear(const char* what, const std::vector<T>& expected, const std::vector<T>& actual, int components)
{
    if (expected.empty())
        return;
    // Leaves only this function on a length mismatch, before an element past the end could be
    // read; the caller goes on with its other channels.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        for (int c = 0; c < components; ++c)
            EXPECT_NEAR(reinterpret_cast<const float*>(&actual[i])[c], reinterpret_cast<const float*>(&expected[i])[c],
                        1e-5f)
                << what << " " << i << "." << c;
}
} // namespace

class MeshMergerTest : public SceneMeshTest
{
};

// All rows run in one test and share one engine, so each pass has to undo what it made before the
// next begins. A failed ASSERT in the body ends the test and skips the remaining rows, while a
// failed EXPECT lets them run.
TEST_F(MeshMergerTest, MergesTheLiveSourcesInOrder)
{
    for (const MergeCase& c : kMergeCases)
    {
        SCOPED_TRACE(c.name);
        Ref<Array<MeshMergeEntry>> entries = Array<MeshMergeEntry>::New(int32_t(c.entries.size()));
        // Kept in an array of their own so that entries can share a mesh and the sources can be
        // destroyed after the checks.
        Ref<Array<Mesh>> meshes = Array<Mesh>::New(int32_t(c.sources.size()));
        for (size_t s = 0; s < c.sources.size(); ++s)
            meshes[int32_t(s)] = MakeMesh(c.sources[s]);
        for (size_t e = 0; e < c.entries.size(); ++e)
        {
            const EntryRow& row = c.entries[e];
            MeshMergeEntry entry;
            // A source of -1 takes neither branch and leaves the entry's mesh null.
            if (row.source >= 0)
                entry.sourceMesh = meshes[row.source];
            else if (row.source == -2)
            {
                // The entry still holds a reference after the destruction. The merge must
                // therefore recognise a destroyed mesh as well as a null one.
                entry.sourceMesh = New<Mesh>();
                KeltoEngine::Object::DestroyImmediate(entry.sourceMesh);
            }
            entry.sourceSubMesh = row.subMesh;
            entry.toTarget = row.toTarget;
            entries[int32_t(e)] = entry;
        }
        Ref<Mesh> merged = MeshMerger::Merge(entries, c.asStrip);
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->get_name()->ToUtf8(), MeshMerger::MergedMeshName);
        EXPECT_EQ(merged->get_vertexCount(), c.vertices);
        EXPECT_EQ(merged->get_subMeshCount(), 1);
        // MakeMesh clears the flag after setting a source's own strip, so a set flag here comes
        // from the merge. The strip is taken from the recorder and not from the mesh, because the
        // engine may hand it back from another start.
        EXPECT_EQ(StripWasSet(), c.strip.has_value());
        if (c.strip)
            EXPECT_EQ(LastStrip(), *c.strip);
        else
            EXPECT_EQ(ToVector(merged->get_triangles()), c.triangles);
        // Every channel is there, as long as the vertices.
        EXPECT_EQ(merged->get_normals()->Length(), c.vertices);
        EXPECT_EQ(merged->get_tangents()->Length(), c.vertices);
        EXPECT_EQ(merged->get_uv()->Length(), c.vertices);
        EXPECT_EQ(merged->get_uv2()->Length(), c.vertices);
        EXPECT_EQ(merged->get_colors()->Length(), c.vertices);
        ExpectNear("position", c.positions, ToVector(merged->get_vertices()), 3);
        ExpectNear("normal", c.normals, ToVector(merged->get_normals()), 3);
        ExpectNear("tangent", c.tangents, ToVector(merged->get_tangents()), 4);
        ExpectNear("uv", c.uv, ToVector(merged->get_uv()), 2);
        // Colours are kept in 8 bits a channel.
        const std::vector<Color> colours = ToVector(merged->get_colors());
        // The lengths are compared first because the loop below indexes both lists by the expected
        // one.
        ASSERT_TRUE(c.colours.empty() || colours.size() == c.colours.size());
        // Rounding to 8 bits moves a channel by at most half a step, 0.5 / 255; the bound of 0.6 /
        // 255 leaves a little room for float error. Indexing from r relies on the four channels
        // lying next to each other.
        for (size_t i = 0; i < c.colours.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR((&colours[i].r)[k], (&c.colours[i].r)[k], 0.6f / 255) << "colour " << i << "." << k;
        // Engine objects live until they are destroyed, so dropping the references alone would
        // leave the meshes of every row behind.
        KeltoEngine::Object::DestroyImmediate(merged);
        for (int32_t s = 0; s < meshes->Length(); ++s)
            KeltoEngine::Object::DestroyImmediate(meshes[s]);
        // A row whose sources are all lists never touches the flag in MakeMesh, so a strip set in
        // the previous row would otherwise count as its own.
        ForgetStrip();
    }
}
} // namespace SceneMeshTest
