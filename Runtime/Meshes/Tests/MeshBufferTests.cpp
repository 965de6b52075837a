/*
 * Follows mesh data into the device's vertex and index buffers, using a recording device that
 * keeps the uploaded bytes and logs its calls. Tests request a buffer for a set of channels, then
 * read back single vertices or count uploads and deletions. They cover channels filled in on
 * request, uploads skipped when nothing changed, buffers dropped and rebuilt, and meshes whose CPU
 * copy is gone. Call counts are cumulative, so tests clear the log or take a baseline before the
 * step they measure.
 */
#include "Runtime/Meshes/Tests/ChannelBit.h"
#include "Runtime/Meshes/Tests/MeshTestFixture.h"

#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <cstring>

namespace
{

// What the device's copy of a buffer holds for one channel of one vertex.
template<class T>
T ReadBack(VBO* vbo, int channel, uint32_t vertex)
{
    T value{};
    uint32_t stride = 0;
    const uint8_t* bytes = static_cast<RecordingNullVBO*>(vbo)->GetChannelPointer(channel, stride);
    EXPECT_NE(bytes, nullptr) << "channel " << channel;
    if (bytes)
        std::memcpy(&value, bytes + size_t(vertex) * stride, sizeof(T));
    return value;
}

TEST_F(MeshTest, AMissingColourChannelIsAddedWhite)
{
    Mesh* mesh = NewQuad(0);
    // The quad has positions alone, so the colour requested here has to be created.
    VBO* vbo = mesh->GetSharedVBO(Bit(kShaderChannelVertex) | Bit(kShaderChannelColor));
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(ReadBack<Color32>(vbo, kShaderChannelColor, 3), Color32(255, 255, 255, 255));
    EXPECT_EQ(ReadBack<Vector3f>(vbo, kShaderChannelVertex, 2), Vector3f(1, 1, 0));
    // The channel is now the mesh's own.
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelColor));
}

TEST_F(MeshTest, ASecondUvSetReadsTheFirst)
{
    Mesh* mesh = NewQuad(Bit(kShaderChannelTexCoord0));
    VBO* vbo = mesh->GetSharedVBO(Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord1));
    ASSERT_NE(vbo, nullptr);
    // The device reads the first uv set under the second one's channel. Unlike the added colour,
    // nothing is written into the mesh, so its own data still lacks the second set.
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(ReadBack<Vector2f>(vbo, kShaderChannelTexCoord1, v), ReadBack<Vector2f>(vbo, kShaderChannelTexCoord0, v));
    EXPECT_EQ(ReadBack<Vector2f>(vbo, kShaderChannelTexCoord1, 1), Vector2f(1, 0));
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelTexCoord1));
    // No first set: nothing is supplied.
    Mesh* plain = NewQuad(0);
    VBO* plainVbo = plain->GetSharedVBO(Bit(kShaderChannelTexCoord1));
    uint32_t stride;
    EXPECT_EQ(static_cast<RecordingNullVBO*>(plainVbo)->GetChannelPointer(kShaderChannelTexCoord1, stride), nullptr);
}

TEST_F(MeshTest, ABufferDeletedOnEmptyIndicesComesBackWhole)
{
    Mesh* mesh = NewQuad(Bit(kShaderChannelNormal));
    ASSERT_NE(mesh->GetSharedVBO(0), nullptr);
    // With no indices there is nothing to draw, so the next request deletes the buffer and returns
    // null.
    mesh->SetSubMeshCount(0, false);
    // Cleared after the first upload, so the counts below cover the deletion and the rebuild.
    Device().ClearCalls();
    EXPECT_EQ(mesh->GetSharedVBO(Bit(kShaderChannelVertex)), nullptr);
    EXPECT_EQ(Device().CountCalls("DeleteVBO"), 1);

    mesh->SetSubMeshCount(1, false);
    const int32_t triangle[3] = {2, 1, 0};
    mesh->SetTriangles(triangle, 3, 0, kPrimitiveTriangles);
    VBO* vbo = mesh->GetSharedVBO(Bit(kShaderChannelVertex));
    ASSERT_NE(vbo, nullptr);
    // The vertices did not change in between, yet the new buffer needs them in full. Exactly one
    // upload shows that the mesh did not treat the deleted buffer's channels as still present.
    EXPECT_EQ(Device().CountCalls("SetVertexData"), 1) << Device().GetCallsText();
    EXPECT_EQ(ReadBack<Vector3f>(vbo, kShaderChannelVertex, 1), Vector3f(1, 0, 0));
    EXPECT_EQ(static_cast<RecordingNullVBO*>(vbo)->GetIndices(), (std::vector<uint16_t>{2, 1, 0}));
}

TEST_F(MeshTest, UploadsHappenOnlyForChangesAndNewChannels)
{
    Mesh* mesh = NewQuad(Bit(kShaderChannelNormal));
    Device().ClearCalls();
    VBO* vbo = mesh->GetSharedVBO(0); // 0 counts as position
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(mesh->GetChannelsInVBO() & Bit(kShaderChannelVertex), Bit(kShaderChannelVertex));
    // Baseline for the steps below: the same channels again must add no upload, and a newly
    // requested normal channel must add one.
    const int uploads = Device().CountCalls("SetVertexData");
    EXPECT_EQ(mesh->GetSharedVBO(Bit(kShaderChannelVertex)), vbo);
    EXPECT_EQ(Device().CountCalls("SetVertexData"), uploads);
    mesh->GetSharedVBO(Bit(kShaderChannelNormal));
    EXPECT_EQ(Device().CountCalls("SetVertexData"), uploads + 1);
    // Moves vertex 3 to y = 9, so the read through the earlier buffer pointer tells new data from
    // old.
    const Vector3f moved[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 9, 0}};
    mesh->SetVertices(moved, 4);
    mesh->GetSharedVBO(Bit(kShaderChannelVertex));
    EXPECT_EQ(ReadBack<Vector3f>(vbo, kShaderChannelVertex, 3).y, 9.0f);
    EXPECT_EQ(Device().CountCalls("SetIndexData"), 1); // the first upload only

    // Someone else's buffer: filled, the mesh's own untouched.
    RecordingNullVBO other(Device());
    EXPECT_TRUE(mesh->FillVBO(Bit(kShaderChannelVertex), other));
    EXPECT_EQ(other.GetIndices().size(), 6u);
    // Without indices there is nothing to fill with, and FillVBO says so by returning false.
    mesh->SetSubMeshCount(0, false);
    EXPECT_FALSE(mesh->FillVBO(Bit(kShaderChannelVertex), other));
}

TEST_F(MeshTest, ANonReadableMeshKeepsDrawingAfterItsCopyIsDropped)
{
    Mesh* mesh = NewQuad(Bit(kShaderChannelNormal));
    mesh->SetIsReadable(false);
    // Uploads the mesh and then releases its vertices and indices on the CPU, since it was marked
    // as not readable beforehand.
    mesh->AwakeAfterLoad(kAwakePlain);
    EXPECT_EQ(mesh->GetVertexData().GetDataPointer(), nullptr);
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
    VBO* vbo = mesh->GetVBO();
    ASSERT_NE(vbo, nullptr);
    // Colour was added for the upload of a non-readable mesh.
    EXPECT_TRUE(mesh->GetChannelsInVBO() & Bit(kShaderChannelColor));
    Device().ClearCalls();
    // Tangents were not uploaded and there is no CPU copy left to take them from. The mesh must
    // hand back the existing buffer as it is, because deleting or refilling it would lose the only
    // remaining data.
    EXPECT_EQ(mesh->GetSharedVBO(Bit(kShaderChannelVertex) | Bit(kShaderChannelTangent)), vbo);
    EXPECT_EQ(Device().CountCalls("SetVertexData"), 0);
    EXPECT_EQ(Device().CountCalls("DeleteVBO"), 0);
    EXPECT_EQ(static_cast<RecordingNullVBO*>(vbo)->GetIndices().size(), 6u);

    // Kept vertices stay on the CPU.
    Mesh* kept = NewQuad(0);
    kept->SetIsReadable(false);
    // Overrides the release for the vertices even though the mesh is not readable.
    kept->SetKeepVertices(true);
    kept->AwakeAfterLoad(kAwakePlain);
    EXPECT_NE(kept->GetVertexData().GetDataPointer(), nullptr);
}

TEST_F(MeshTest, DynamicMeshesAskForDynamicBuffers)
{
    Mesh* mesh = NewQuad(0);
    // Set before the first request, so the buffer is created with the dynamic mode for both
    // vertices and indices.
    mesh->MarkDynamic();
    VBO* vbo = mesh->GetSharedVBO(Bit(kShaderChannelVertex));
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(vbo->GetStreamMode(0), kStreamModeDynamic);
    EXPECT_TRUE(vbo->GetDynamicIndices());
}
} // namespace
