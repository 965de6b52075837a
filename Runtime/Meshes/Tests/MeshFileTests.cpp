// Meshes described to the data builder at every compression level, written
// into a data folder and loaded back through the persistent manager.
#include "Runtime/Meshes/Tests/MeshTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The quad's positions (4 x 12 bytes), normals (12) and uvs (8), interleaved
// as the default layout stores them: stride 32.
const float kVertices[4][8] = {
    {0, 0, 0, 0, 0, 1, 0, 0},
    {2, 0, 0, 0, 0, 1, 1, 0},
    {2, 3, 0, 0.6f, 0, 0.8f, 1, 1},
    {0, 3, 0, 0, 0, 1, 0, 1},
};

// Writes raw memory as a JSON array of decimal byte values, which is how the description below
// passes the index and vertex buffers. On a little-endian machine the 16-bit indices 0, 1, 2
// become [0,0,1,0,2,0].
std::string ByteArray(const void* data, size_t size)
{
    std::string out = "[";
    // The comma goes in front of each byte but the first, so a size of 0 gives "[]".
    for (size_t i = 0; i < size; ++i)
        out += (i ? "," : "") + std::to_string(static_cast<const uint8_t*>(data)[i]);
    return out + "]";
}

// Describes one quad mesh. The level goes into both the name and m_MeshCompression, so a loaded
// mesh can be matched to the level it was built with. Channel mask 11 is 1 + 2 + 8: entries 0, 1
// and 3 of m_Channels, the ones with a dimension above 0. Their offsets 0, 12 and 24 with 3, 3 and
// 2 floats fill the stride of 32, and four vertices make 128 bytes.
std::string MeshObject(int id, int level)
{
    // Two triangles over four vertices. The six entries match indexCount in the sub-mesh, and the
    // box centre and extent are half of the quad's 2 by 3 size.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    return "{ \"id\": " + std::to_string(id) + R"(, "class": "Mesh", "fields": {
        "m_Name": "level)" + std::to_string(level) + R"(",
        "m_SubMeshes": [ { "firstByte": 0, "indexCount": 6, "topology": 0, "firstVertex": 0, "vertexCount": 4,
                           "localAABB": { "m_Center": { "x": 1, "y": 1.5, "z": 0 },
                                          "m_Extent": { "x": 1, "y": 1.5, "z": 0 } } } ],
        "m_MeshCompression": )" + std::to_string(level) + R"(,
        "m_IndexBuffer": )" + ByteArray(indices, sizeof(indices)) + R"(,
        "m_VertexData": { "m_CurrentChannels": 11, "m_VertexCount": 4,
            "m_Channels": [ { "stream": 0, "offset": 0, "format": 0, "dimension": 3 },
                            { "stream": 0, "offset": 12, "format": 0, "dimension": 3 },
                            { "stream": 0, "offset": 0, "format": 0, "dimension": 0 },
                            { "stream": 0, "offset": 24, "format": 0, "dimension": 2 },
                            { "stream": 0, "offset": 0, "format": 0, "dimension": 0 },
                            { "stream": 0, "offset": 0, "format": 0, "dimension": 0 } ],
            "m_Streams": [ { "channelMask": 11, "offset": 0, "stride": 32, "dividerOp": 0, "frequency": 0 },
                           { "channelMask": 0, "offset": 0, "stride": 0, "dividerOp": 0, "frequency": 0 },
                           { "channelMask": 0, "offset": 0, "stride": 0, "dividerOp": 0, "frequency": 0 },
                           { "channelMask": 0, "offset": 0, "stride": 0, "dividerOp": 0, "frequency": 0 } ],
            "m_DataSize": )" + ByteArray(kVertices, sizeof(kVertices)) + R"( },
        "m_LocalAABB": { "m_Center": { "x": 1, "y": 1.5, "z": 0 }, "m_Extent": { "x": 1, "y": 1.5, "z": 0 } } } })";
}

TEST_F(MeshTest, BuiltMeshesLoadAtEveryCompressionLevel)
{
    std::string description = R"({ "files": [ { "name": "sharedassets0.assets", "objects": [ )";
    // Object IDs are level + 1, so 1 to 4. The load loop below must ask for the same IDs.
    for (int level = 0; level <= 3; ++level)
        description += (level ? ", " : "") + MeshObject(level + 1, level);
    description += " ] } ] }";

    TestDataFolder folder;
    {
        // The builder goes out of scope before the first load, so what is loaded comes from the
        // written files and not from objects it still holds.
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    }
    // Positions span 2 and 3, so one step of the level's bits over 3 bounds
    // the error; uvs and normals as coarse as level 3 allows.
    const float positionTolerance[4] = {0, 3.0f / ((1 << 20) - 1), 3.0f / ((1 << 16) - 1), 3.0f / ((1 << 10) - 1)};
    // Capture starts after the build and covers all four loads; one message from any level fails
    // the check at the end.
    ConsoleCapture console;
    for (int level = 0; level <= 3; ++level)
    {
        SCOPED_TRACE(level);
        Mesh* mesh = folder.Load<Mesh>("sharedassets0.assets", level + 1);
        // Fatal, because the lines below dereference the mesh.
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(std::string(mesh->GetName()), "level" + std::to_string(level));
        EXPECT_EQ(mesh->GetMeshCompression(), level);
        // Fatal as well: the loop below reads vertices 0 to 3.
        ASSERT_EQ(mesh->GetVertexCount(), 4u);
        EXPECT_EQ(mesh->GetAvailableChannels(), 11u);
        std::vector<int32_t> triangles;
        mesh->GetTriangles(triangles);
        // The exact list is compared, so compression may neither reorder nor rotate the triangles.
        // The loop below likewise needs the vertices in their first order.
        EXPECT_EQ(triangles, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
        const VertexData& data = mesh->GetVertexData();
        for (uint32_t v = 0; v < 4; ++v)
        {
            const Vector3f p = data.MakeVector3Iterator(kShaderChannelVertex)[v];
            // Level 0 has tolerance 0 and must return the floats unchanged. At level 3 the allowed
            // error is 3 / 1023, about 0.003.
            EXPECT_NEAR(p.x, kVertices[v][0], positionTolerance[level]);
            EXPECT_NEAR(p.y, kVertices[v][1], positionTolerance[level]);
            const Vector3f n = data.MakeVector3Iterator(kShaderChannelNormal)[v];
            // Only x and z are compared; y is 0 in all four source normals. Vertex 2, with (0.6,
            // 0, 0.8), is the one that is not along z.
            EXPECT_NEAR(n.x, kVertices[v][3], level ? 0.02f : 0.0f);
            EXPECT_NEAR(n.z, kVertices[v][5], level ? 0.05f : 0.0f);
            const Vector2f uv = data.MakeVector2Iterator(kShaderChannelTexCoord0)[v];
            EXPECT_NEAR(uv.x, kVertices[v][6], level ? 0.005f : 0.0f);
            EXPECT_NEAR(uv.y, kVertices[v][7], level ? 0.005f : 0.0f);
        }
        // The box must match exactly at every level, even where the positions are only close.
        EXPECT_EQ(mesh->GetBounds().m_Extent, Vector3f(1, 1.5f, 0));
        // Loaded meshes reach the device.
        EXPECT_NE(mesh->GetVBO(), nullptr);
    }
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
}
} // namespace
