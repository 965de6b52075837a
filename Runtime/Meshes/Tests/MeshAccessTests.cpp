/*
 * Checks the mesh's setters and getters for vertices, channels and indices, and the conversion
 * between triangle strips and lists. Most mesh behaviour is written as table rows: a quad is
 * built, an action runs on it, the console is compared with the one error expected or with
 * silence, and then the mesh is inspected. Refused calls must leave the old data in place. The
 * strip tests work on plain index arrays without a mesh and compare the 16-bit and 32-bit forms.
 */
#include "Runtime/Meshes/Tests/ChannelBit.h"
#include "Runtime/Meshes/Tests/MeshTestFixture.h"

#include "Runtime/Meshes/TriangleStripConversion.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Ints = std::vector<int32_t>;

// Without a sub-mesh argument the getter gathers the triangles of the sub-meshes in order.
Ints Triangles(const Mesh& mesh)
{
    Ints out;
    mesh.GetTriangles(out);
    return out;
}

// Lays the points out in rows of 256 at z = 0, so each has its own position: point 300 is at (44,
// 1).
std::vector<Vector3f> Grid(uint32_t count)
{
    std::vector<Vector3f> points(count);
    for (uint32_t i = 0; i < count; ++i)
        points[i] = Vector3f(float(i % 256), float(i / 256), 0);
    return points;
}

// One row of the table. The act step must contain any call whose error is expected, because the
// console is compared before check runs.
struct AccessCase
{
    const char* name;
    uint32_t quadChannels;
    std::function<void(Mesh&)> act;
    const char* log; // the one error expected, or null
    std::function<void(const Mesh&)> check;
};

// Shared tail of the errors that name a per-vertex array; the test looks for it in addition to the
// row's own text.
const char kOutOfBounds[] = "is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";

// The quad starts with 4 vertices and one sub-mesh of indices 0, 1, 2, 0, 2, 3, which is what the
// rows build on. Null indices are refused in a plain SetIndices call but accepted with
// kSetIndicesResizeOnly, where growing from 6 to 9 keeps the old six and adds zeros.
const AccessCase kAccessCases[] = {
    {"65535 vertices are accepted", 0,
     [](Mesh& m) {
         // Removes the indices first, so the row tests the vertex count on its own. 65535 is the
         // highest count accepted.
         m.SetSubMeshCount(0, false);
         const std::vector<Vector3f> points = Grid(65535);
         m.SetVertices(points.data(), 65535);
     },
     nullptr, [](const Mesh& m) { EXPECT_EQ(m.GetVertexCount(), 65535u); }},
    {"65536 vertices are too many", 0,
     [](Mesh& m) {
         // One more than the limit: the call is refused whole, and the quad's 4 vertices remain.
         const std::vector<Vector3f> points = Grid(65536);
         m.SetVertices(points.data(), 65536);
     },
     "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
     [](const Mesh& m) { EXPECT_EQ(m.GetVertexCount(), 4u); }},
    {"shrinking below a used index", 0,
     [](Mesh& m) {
         // The quad's second triangle uses index 3, which would point past an array of three.
         const Vector3f points[3] = {};
         m.SetVertices(points, 3);
     },
     "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles "
     "array.",
     [](const Mesh& m) { EXPECT_EQ(m.GetVertexCount(), 4u); }},
    {"shrinking after the indices went", 0,
     [](Mesh& m) {
         // Replacing the indices first drops the use of vertex 3, and then three vertices are
         // enough. In the other order the shrink would be refused, as in the row above.
         const int32_t triangle[3] = {0, 1, 2};
         m.SetTriangles(triangle, 3, 0, kPrimitiveTriangles);
         // These points span 0 to 2 in x and y, so the half-size extent in the check is (1, 1, 0).
         const Vector3f points[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
         m.SetVertices(points, 3);
     },
     nullptr,
     [](const Mesh& m) {
         EXPECT_EQ(m.GetVertexCount(), 3u);
         EXPECT_EQ(m.GetBounds().m_Extent, Vector3f(1, 1, 0)); // the count changed: bounds follow
     }},
    {"growing gives white colours and uv1 = uv0", Bit(kShaderChannelColor) | Bit(kShaderChannelTexCoord0) |
                                                      Bit(kShaderChannelTexCoord1),
     [](Mesh& m) {
         // Two vertices are added to four. Existing vertices keep their colours and uvs; the new
         // ones get white, and their second uv set equals the first.
         const Vector3f points[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}, {6, 6, 6}};
         m.SetVertices(points, 6);
     },
     nullptr,
     [](const Mesh& m) {
         std::vector<ColorRGBA> colors(6);
         m.GetColors(colors.data());
         EXPECT_EQ(colors[0].r, 1.0f);
         EXPECT_EQ(colors[0].g, 0.0f);
         for (int v : {4, 5})
             EXPECT_TRUE(colors[v].r == 1 && colors[v].g == 1 && colors[v].b == 1 && colors[v].a == 1) << v;
         std::vector<Vector2f> uv0(6), uv1(6);
         m.GetUv(0, uv0.data());
         m.GetUv(1, uv1.data());
         EXPECT_EQ(uv1[4], uv0[4]);
         // Vertex 1 existed before, so its second uv set must keep its own value and not be
         // overwritten from the first.
         EXPECT_EQ(uv1[1], Vector2f(1, 0.5f));
         // The points now reach from 0 to 6 on each axis, which halves to 3.
         EXPECT_EQ(m.GetBounds().m_Extent, Vector3f(3, 3, 3));
     }},
    {"empty normals remove the channel", Bit(kShaderChannelNormal), [](Mesh& m) { m.SetNormals(nullptr, 0); },
     nullptr, [](const Mesh& m) { EXPECT_EQ(m.GetAvailableChannels(), Bit(kShaderChannelVertex)); }},
    {"3 normals for 4 vertices", 0,
     [](Mesh& m) {
         // A count that is neither 0 nor the vertex count is refused, and the normal channel is
         // not created: the mask stays 1, positions alone.
         const Vector3f normals[3] = {};
         m.SetNormals(normals, 3);
     },
     "Mesh.normals is out of bounds.", [](const Mesh& m) { EXPECT_EQ(m.GetAvailableChannels(), 1u); }},
    {"the second uv set is named uv2", 0,
     [](Mesh& m) {
         // Set index 1 appears in the message as uv2, counting from one.
         const Vector2f uvs[2] = {};
         m.SetUv(1, uvs, 2);
     },
     "Mesh.uv2 is out of bounds.", [](const Mesh&) {}},
    {"colours are clamped and rounded", 0,
     [](Mesh& m) {
         // Out-of-range components are clamped to 0 and 1 first: -1 gives 0 and 2 gives 255. The
         // rest are rounded to nearest: 0.5 * 255 = 127.5 becomes 128, and 0.2 * 255 becomes 51.
         const ColorRGBA colors[4] = {{-1, 2, 0.5f, 0.2f}, {}, {}, {}};
         m.SetColors(colors, 4);
     },
     nullptr,
     [](const Mesh& m) {
         const Color32 c = m.GetVertexData().MakeColorIterator(kShaderChannelColor)[0];
         EXPECT_EQ(c.r, 0);
         EXPECT_EQ(c.g, 255);
         EXPECT_EQ(c.b, 128);
         EXPECT_EQ(c.a, 51);
     }},
    {"setters ignored on compact streams", 0,
     [](Mesh& m) {
         // After this both setters do nothing and log nothing. The single vertex would otherwise
         // raise the too-small error, and the four normals would add a channel.
         m.SetStreamCompression(1);
         const Vector3f points[1] = {};
         m.SetVertices(points, 1);
         const Vector3f normals[4] = {};
         m.SetNormals(normals, 4);
     },
     nullptr,
     [](const Mesh& m) {
         EXPECT_EQ(m.GetVertexCount(), 4u);
         EXPECT_EQ(m.GetAvailableChannels(), 1u);
     }},
    {"null indices", 0, [](Mesh& m) { EXPECT_FALSE(m.SetIndices(nullptr, 3, 0, kPrimitiveTriangles, 0)); },
     "failed setting triangles. triangles is NULL", [](const Mesh& m) { EXPECT_EQ(m.GetTotalIndexCount(), 6u); }},
    {"sub-mesh out of range", 0,
     [](Mesh& m) {
         // The quad has one sub-mesh, so 1 is the first index out of range.
         const int32_t t[3] = {0, 1, 2};
         EXPECT_FALSE(m.SetTriangles(t, 3, 1, kPrimitiveTriangles));
     },
     "Failed setting triangles. Submesh index is out of bounds.", [](const Mesh&) {}},
    {"triangles not in threes", 0,
     [](Mesh& m) {
         // The length is checked before anything is written, so the old six indices are still
         // there afterwards.
         const int32_t t[4] = {0, 1, 2, 3};
         EXPECT_FALSE(m.SetTriangles(t, 4, 0, kPrimitiveTriangles));
     },
     "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
     [](const Mesh& m) { EXPECT_EQ(Triangles(m), (Ints{0, 1, 2, 0, 2, 3})); }},
    {"index past the vertices", 0,
     [](Mesh& m) {
         // Valid indices are 0 to 3; 4 is the first one past the end.
         const int32_t t[3] = {0, 1, 4};
         EXPECT_FALSE(m.SetTriangles(t, 3, 0, kPrimitiveTriangles));
     },
     "Failed setting triangles. Some indices are referencing out of bounds vertices.", [](const Mesh&) {}},
    {"a longer middle sub-mesh shifts the next one", 0,
     [](Mesh& m) {
         // Sub-mesh 2 is filled before sub-mesh 1, so the later call has to open a gap in the
         // middle. With 2-byte indices, sub-mesh 0 takes 12 bytes, the six new indices take bytes
         // 12 to 23, and sub-mesh 2 moves to byte 24 with its contents unchanged.
         m.SetSubMeshCount(3, false);
         const int32_t a[3] = {3, 2, 1}, b[6] = {0, 1, 3, 1, 2, 3};
         m.SetTriangles(a, 3, 2, kPrimitiveTriangles);
         m.SetTriangles(b, 6, 1, kPrimitiveTriangles);
     },
     nullptr,
     [](const Mesh& m) {
         EXPECT_EQ(m.GetSubMesh(1).firstByte, 12u);
         EXPECT_EQ(m.GetSubMesh(2).firstByte, 24u);
         Ints last;
         m.GetTriangles(last, 2);
         EXPECT_EQ(last, (Ints{3, 2, 1}));
         // The vertex range comes from the indices: 3, 2, 1 start at vertex 1 and cover 3
         // vertices.
         EXPECT_EQ(m.GetSubMesh(2).firstVertex, 1u);
         EXPECT_EQ(m.GetSubMesh(2).vertexCount, 3u);
     }},
    {"quads need no multiple of 3; partial quads are dropped", 0,
     [](Mesh& m) {
         // The first four indices form a quad that splits into 0, 1, 2 and 0, 2, 3. The last two
         // do not make a quad and yield no triangle when read.
         const int32_t q[6] = {0, 1, 2, 3, 0, 1};
         EXPECT_TRUE(m.SetTriangles(q, 6, 0, kPrimitiveQuads));
     },
     nullptr, [](const Mesh& m) { EXPECT_EQ(Triangles(m), (Ints{0, 1, 2, 0, 2, 3})); }},
    {"strips read back as triangles", 0,
     [](Mesh& m) {
         // Windows 1, 2, 2 and 2, 2, 3 repeat an index and are skipped. They still count towards
         // the alternation, so window 3 is odd and 2, 3, 0 reads back as 3, 2, 0.
         const int32_t s[6] = {0, 1, 2, 2, 3, 0};
         m.SetTriangles(s, 6, 0, kPrimitiveTriangleStrip);
     },
     nullptr, [](const Mesh& m) { EXPECT_EQ(Triangles(m), (Ints{0, 1, 2, 3, 2, 0})); }},
    {"triangles then quads, in sub-mesh order", 0,
     [](Mesh& m) {
         // The quad 3, 2, 1, 0 splits into 3, 2, 1 and 3, 1, 0, which follow the two triangles of
         // sub-mesh 0.
         m.SetSubMeshCount(2, false);
         const int32_t q[4] = {3, 2, 1, 0};
         m.SetTriangles(q, 4, 1, kPrimitiveQuads);
     },
     nullptr, [](const Mesh& m) { EXPECT_EQ(Triangles(m), (Ints{0, 1, 2, 0, 2, 3, 3, 2, 1, 3, 1, 0})); }},
    {"lines have no triangles", 0,
     [](Mesh& m) {
         // Setting lines is allowed; the one error comes from reading them as triangles.
         const int32_t l[2] = {0, 1};
         m.SetTriangles(l, 2, 0, kPrimitiveLines);
         EXPECT_TRUE(Triangles(m).empty());
     },
     "Failed getting triangles. Submesh topology is lines or points.", [](const Mesh&) {}},
    {"reading a sub-mesh out of range", 0,
     [](Mesh& m) {
         // The old content must be cleared even when the read fails, so a caller does not mistake
         // it for a result.
         Ints out{7};
         m.GetTriangles(out, 5);
         EXPECT_TRUE(out.empty());
     },
     "Failed getting triangles. Submesh index is out of bounds.", [](const Mesh&) {}},
    {"an empty sub-mesh inside the buffer", 0,
     [](Mesh& m) {
         // Sub-mesh 1 stays empty between two filled ones. Reading it clears the output without an
         // error, and reading all sub-meshes passes over it.
         m.SetSubMeshCount(3, false);
         const int32_t t[3] = {1, 2, 3};
         m.SetTriangles(t, 3, 2, kPrimitiveTriangles);
         Ints out{5};
         m.GetTriangles(out, 1);
         EXPECT_TRUE(out.empty());
     },
     nullptr, [](const Mesh& m) { EXPECT_EQ(Triangles(m), (Ints{0, 1, 2, 0, 2, 3, 1, 2, 3})); }},
    {"resize-only grows the range with zeros", 0,
     [](Mesh& m) { EXPECT_TRUE(m.SetIndices(nullptr, 9, 0, kPrimitiveTriangles, kSetIndicesResizeOnly)); },
     nullptr, [](const Mesh& m) { EXPECT_EQ(Triangles(m), (Ints{0, 1, 2, 0, 2, 3, 0, 0, 0})); }},
};

TEST_F(MeshTest, AccessCases)
{
    for (const AccessCase& c : kAccessCases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = NewQuad(c.quadChannels);
        // Capture starts after the quad is built, so the counts below cover the row's action
        // alone.
        ConsoleCapture console;
        c.act(*mesh);
        if (c.log)
        {
            EXPECT_EQ(console.WriteCount(), 1u) << console.Text();
            EXPECT_TRUE(console.Contains(c.log)) << console.Text();
            // Sub-mesh errors also say "out of bounds." but begin with "Failed", so the prefix
            // test keeps them from being checked for the vertex array tail.
            if (std::string(c.log).find("out of bounds.") != std::string::npos &&
                std::string(c.log).rfind("Mesh.", 0) == 0)
            {
                EXPECT_TRUE(console.Contains(kOutOfBounds));
            }
        }
        else
            EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
        c.check(*mesh);
        Destroy(mesh);
    }
}

struct StripCase
{
    const char* name;
    std::vector<uint32_t> strip;
    Ints triangles;
};

// Window i takes three neighbouring indices, and odd windows swap their first two to keep the
// winding: 0, 1, 2, 3 gives 0, 1, 2 and then 2, 1, 3. Windows with a repeated index give no
// triangle but still advance i, so in 0, 0, 1, 2 the surviving window is odd and comes out as 1,
// 0, 2.
const StripCase kStrips[] = {
    {"two windows", {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
    {"degenerate windows keep their place", {0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
    {"a degenerate first window", {0, 0, 1, 2}, {1, 0, 2}},
    {"too short", {0, 1}, {}},
    {"empty", {}, {}},
};

TEST(TriangleStripTest, StripsToTriangles)
{
    for (const StripCase& c : kStrips)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> strip16(c.strip.begin(), c.strip.end());
        const uint32_t count = uint32_t(c.strip.size());
        // The count must leave out degenerate windows, because callers of the flat form below size
        // their array from the real triangles.
        EXPECT_EQ(CountStripTriangles(strip16.data(), count), c.triangles.size() / 3);
        EXPECT_EQ(CountStripTriangles(c.strip.data(), count), c.triangles.size() / 3);
        // The appending forms keep what the array held.
        Ints from16{-1}, from32{-1};
        ConvertStripToTriangles(strip16.data(), count, from16);
        ConvertStripToTriangles(c.strip.data(), count, from32);
        Ints expected{-1};
        expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
        EXPECT_EQ(from16, expected);
        EXPECT_EQ(from32, expected);
        // One extra element with a marker value shows whether the conversion writes past the last
        // triangle.
        std::vector<uint16_t> flat(c.triangles.size() + 1, 0xbeef);
        ConvertStripToTriangles16(strip16.data(), count, flat.data());
        EXPECT_EQ(flat.back(), 0xbeef);
        for (size_t i = 0; i < c.triangles.size(); ++i)
            EXPECT_EQ(flat[i], c.triangles[i]) << i;
    }
}

// Each triangle list joined into one strip gives the same triangles back
// (as sets of faces with their winding), or is refused with an empty strip.
TEST(TriangleStripTest, TrianglesToOneStrip)
{
    // A strip passes from one triangle to the next over a shared edge, which joins at most two
    // faces in a consistent winding. Three triangles on the edge 0-1 are therefore refused, and so
    // is an empty list.
    const struct
    {
        const char* name;
        std::vector<uint32_t> triangles;
        bool joined;
    } kLists[] = {
        {"a quad", {0, 1, 2, 2, 1, 3}, true},
        {"a row of four", {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}, true},
        {"empty", {}, false},
        {"three triangles on one edge", {0, 1, 2, 1, 0, 3, 0, 1, 4}, false},
    };
    for (const auto& c : kLists)
    {
        SCOPED_TRACE(c.name);
        // The leftover 99 must be gone in both outcomes: replaced by the new strip, or cleared on
        // refusal.
        std::vector<uint32_t> strip{99};
        const bool joined = ConvertTrianglesToStrip(c.triangles.data(), uint32_t(c.triangles.size()), strip);
        EXPECT_EQ(joined, c.joined);
        if (!joined)
        {
            EXPECT_TRUE(strip.empty());
            continue;
        }
        Ints back;
        ConvertStripToTriangles(strip.data(), uint32_t(strip.size()), back);
        // Conversion may reorder faces and start each at another corner. Rotating the smallest
        // index to the front keeps the winding, so 2, 1, 3 becomes 1, 3, 2 and stays distinct from
        // the flipped face 1, 2, 3. Sorting then removes the face order.
        auto canonical = [](const Ints& list) {
            std::vector<std::array<int32_t, 3>> faces;
            for (size_t i = 0; i + 2 < list.size(); i += 3)
            {
                std::array<int32_t, 3> f{list[i], list[i + 1], list[i + 2]};
                std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
                faces.push_back(f);
            }
            std::sort(faces.begin(), faces.end());
            return faces;
        };
        EXPECT_EQ(canonical(back), canonical(Ints(c.triangles.begin(), c.triangles.end())));
    }
}
} // namespace
