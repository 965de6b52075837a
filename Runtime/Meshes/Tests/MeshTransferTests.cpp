#include "Runtime/Meshes/Tests/MeshTestFixture.h"

#include "Runtime/Meshes/CompressedMesh.h"

#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Transfer/TransferFlags.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstring>
#include <functional>
#include <string>

namespace
{
// Writes the stream form field by field, as a file holds it.
class StreamBuilder
{
public:
    StreamBuilder& U32(uint32_t value) { return Raw(&value, 4); }
    StreamBuilder& F32(float value) { return Raw(&value, 4); }
    StreamBuilder& U8(uint8_t value) { return Raw(&value, 1); }
    StreamBuilder& U16(uint16_t value) { return Raw(&value, 2); }
    StreamBuilder& Floats(std::initializer_list<float> values)
    {
        for (float v : values)
            F32(v);
        return *this;
    }
    StreamBuilder& Zeros(size_t count)
    {
        bytes.insert(bytes.end(), count, 0);
        return *this;
    }
    StreamBuilder& Align()
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
        return *this;
    }
    StreamBuilder& Raw(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    Bytes bytes;
};

// The fields of the small stored mesh below that cases damage.
struct Stored
{
    uint32_t subMeshIndexCount = 3;
    uint32_t shapeVertexIndex = 2;
    uint32_t shapeVertexCount = 1;
    int32_t channelFrameCount = 1;
    uint16_t lastIndex = 3;
    uint32_t skinCount = 0;
    uint32_t vertexCount = 4;
    uint32_t dataSize = 48;
    uint32_t channelEntries = 6;
    uint32_t streamMask = 1;
    uint32_t cutAt = ~0u;
};

// "m": the quad's four positions, one sub-mesh of the triangle (1, 2, 3),
// one blend shape named "a" moving vertex 2, one bind pose translated by
// (1, 2, 3), one bone name hash.
Bytes StoredMesh(const Stored& s)
{
    StreamBuilder b;
    b.U32(1).U8('m').Align();
    b.U32(1).U32(0).U32(s.subMeshIndexCount).U32(0).U32(1).U32(3).Floats({0.5f, 0.5f, 0, 0.5f, 0.5f, 0});
    b.U32(1).Floats({0, 0, 4, 0, 0, 0, 0, 0, 0}).U32(s.shapeVertexIndex);
    b.U32(1).U32(0).U32(s.shapeVertexCount).U8(0).U8(0).Align();
    b.U32(1).U32(1).U8('a').Align().U32(0x1234).U32(0).U32(uint32_t(s.channelFrameCount));
    b.U32(1).F32(100);
    // e00 e01 e02 e03, e10 ...: row by row, the translation in e03, e13, e23.
    b.U32(1).Floats({1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1});
    b.U32(1).U32(0xabcd).U32(0x77);
    b.U8(0).U8(0).U8(1).U8(0).U8(0).Align();
    b.U32(6).U16(1).U16(2).U16(s.lastIndex).Align();
    b.U32(s.skinCount);
    for (uint32_t i = 0; i < s.skinCount; ++i)
        b.Floats({1, 0, 0, 0}).U32(0).U32(0).U32(0).U32(0);
    b.U32(1).U32(s.vertexCount);
    b.U32(s.channelEntries).U8(0).U8(0).U8(0).U8(3);
    b.Zeros(4 * (s.channelEntries - 1));
    b.U32(4).U32(s.streamMask).U32(0).U8(12).U8(0).U16(0);
    for (int i = 0; i < 3; ++i)
        b.U32(0).U32(0).U8(0).U8(0).U16(0);
    b.U32(s.dataSize);
    const float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    for (uint32_t i = 0; i < s.dataSize; ++i)
        b.U8(i < 48 ? reinterpret_cast<const uint8_t*>(positions)[i] : 0xee);
    b.Align();
    // The empty compressed record: five float forms, six integer forms.
    b.Zeros(5 * 20 + 6 * 12);
    b.Floats({0.5f, 0.5f, 0, 0.5f, 0.5f, 0}).U32(0);
    if (s.cutAt < b.bytes.size())
        b.bytes.resize(s.cutAt);
    return b.bytes;
}

TEST_F(MeshTest, StoredFormByteForByte)
{
    const Bytes stored = StoredMesh({});
    Mesh* mesh = NewMesh();
    ConsoleCapture console;
    EXPECT_EQ(ReadObject(*mesh, stored), stored.size());
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    ASSERT_EQ(mesh->GetBindPoses().size(), 1u);
    // Memory is column-major: the translation sits in elements 12, 13, 14.
    EXPECT_EQ(mesh->GetBindPoses()[0].GetPtr()[12], 1.0f);
    EXPECT_EQ(mesh->GetBindPoses()[0].GetPtr()[14], 3.0f);
    EXPECT_EQ(mesh->GetBlendShapeData().channels[0].name, "a");
    EXPECT_EQ(mesh->GetRootBoneNameHash(), 0x77u);
    EXPECT_EQ(mesh->GetVertexData().MakeVector3Iterator(0)[2], Vector3f(1, 1, 0));
    // Written again: the same bytes, padding included.
    EXPECT_EQ(WriteObject(*mesh), stored);
}

struct DamageCase
{
    const char* name;
    std::function<void(Stored&)> damage;
    bool loads;
};

const DamageCase kDamage[] = {
    {"sub-mesh range past the indices", [](Stored& s) { s.subMeshIndexCount = 4; }, false},
    {"index past the vertices", [](Stored& s) { s.lastIndex = 4; }, false},
    {"blend shape moving a missing vertex", [](Stored& s) { s.shapeVertexIndex = 4; }, false},
    {"blend-shape frame past its vertices", [](Stored& s) { s.shapeVertexCount = 2; }, false},
    {"channel past its frames", [](Stored& s) { s.channelFrameCount = 2; }, false},
    {"negative frame count", [](Stored& s) { s.channelFrameCount = -1; }, false},
    {"skin for fewer vertices", [](Stored& s) { s.skinCount = 2; }, false},
    {"vertex data shorter than its layout", [](Stored& s) { s.dataSize = 36; }, false},
    {"more vertices than the data holds", [](Stored& s) { s.vertexCount = 400; }, false},
    {"cut inside the vertex data", [](Stored& s) { s.cutAt = 300; }, false},
    {"cut inside the sub-meshes", [](Stored& s) { s.cutAt = 20; }, false},
    {"surplus vertex bytes are skipped", [](Stored& s) { s.dataSize = 64; }, true},
    // The (empty) table of a new mesh is kept: no format for the positions.
    {"five channel entries", [](Stored& s) { s.channelEntries = 5; }, false},
    // No stream table: position as the one default stream.
    {"zero stream masks", [](Stored& s) { s.streamMask = 0; }, true},
};

TEST_F(MeshTest, DamagedRecordsLeaveAnEmptyMesh)
{
    for (const DamageCase& c : kDamage)
    {
        SCOPED_TRACE(c.name);
        Stored stored;
        c.damage(stored);
        Mesh* mesh = NewMesh();
        ConsoleCapture console;
        ReadObject(*mesh, StoredMesh(stored));
        if (c.loads)
        {
            EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
            ASSERT_EQ(mesh->GetVertexCount(), 4u);
            EXPECT_EQ(mesh->GetVertexData().MakeVector3Iterator(0)[3], Vector3f(0, 1, 0));
            EXPECT_EQ(mesh->GetTotalIndexCount(), 3u);
        }
        else
        {
            EXPECT_EQ(console.Count("The mesh 'm' cannot be loaded"), 1) << console.Text();
            EXPECT_EQ(mesh->GetVertexCount(), 0u);
            EXPECT_EQ(mesh->GetTotalIndexCount(), 0u);
            EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
            EXPECT_TRUE(mesh->GetBlendShapeData().vertices.empty());
            EXPECT_TRUE(mesh->GetSkin().empty());
            EXPECT_EQ(mesh->GetVertexData().GetDataPointer(), nullptr);
        }
        // Whatever was read, the mesh draws and reads without going past its arrays.
        std::vector<int32_t> triangles;
        mesh->GetTriangles(triangles);
        mesh->RecalculateBounds();
        mesh->GetSharedVBO(kShaderChannelMaskAll);
        Destroy(mesh);
    }
}

Bytes WriteRecord(CompressedMesh& record)
{
    return WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { transfer.Transfer(record, "m_CompressedMesh"); });
}

TEST_F(MeshTest, CompressedMeshesStoreTheRecordInsteadOfTheGeometry)
{
    Mesh* source = NewQuad(kShaderChannelMaskAll);
    source->SetMeshCompression(2);
    const Bytes plain = WriteObject(*source, kTransferCloneObject);
    const Bytes compressed = WriteObject(*source);
    EXPECT_LT(compressed.size(), plain.size());

    CompressedMesh record;
    record.Compress(*source, 2);
    const Bytes recordBytes = WriteRecord(record);
    // The record sits before the box (24 bytes) and the usage flags (4).
    ASSERT_GT(compressed.size(), recordBytes.size() + 28);
    const size_t recordAt = compressed.size() - 28 - recordBytes.size();
    EXPECT_TRUE(std::equal(recordBytes.begin(), recordBytes.end(), compressed.begin() + recordAt));
    // Before it: an empty index buffer, no skin, empty vertex data (2 counts,
    // 6 zero channels, 4 zero streams, size 0).
    StreamBuilder empty;
    empty.U32(0).U32(0).U32(0).U32(0).U32(6).Zeros(24).U32(4).Zeros(48).U32(0);
    EXPECT_TRUE(std::equal(empty.bytes.begin(), empty.bytes.end(), compressed.begin() + recordAt - empty.bytes.size()));

    // Read back: geometry from the record; with the clone option, as stored.
    Mesh* copy = NewMesh();
    EXPECT_EQ(ReadObject(*copy, compressed), compressed.size());
    EXPECT_EQ(copy->GetVertexCount(), 4u);
    EXPECT_EQ(copy->GetIndexBuffer(), source->GetIndexBuffer());
    EXPECT_NEAR(copy->GetVertexData().MakeVector3Iterator(0)[2].x, 1.0f, 1e-4f);
    Mesh* exact = NewMesh();
    EXPECT_EQ(ReadObject(*exact, plain, kTransferCloneObject), plain.size());
    EXPECT_EQ(WriteObject(*exact, kTransferCloneObject), plain);

    // A damaged record: the mesh is left empty.
    record.m_Normals.m_NumItems = 3;
    Bytes damaged(compressed.begin(), compressed.begin() + recordAt);
    const Bytes damagedRecord = WriteRecord(record);
    damaged.insert(damaged.end(), damagedRecord.begin(), damagedRecord.end());
    damaged.insert(damaged.end(), compressed.end() - 28, compressed.end());
    Mesh* broken = NewMesh();
    ConsoleCapture console;
    ReadObject(*broken, damaged);
    EXPECT_EQ(console.Count("cannot be loaded"), 1);
    EXPECT_EQ(broken->GetVertexCount(), 0u);
}
} // namespace
