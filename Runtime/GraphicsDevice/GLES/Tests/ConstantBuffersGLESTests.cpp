// The 3.0 device's uniform buffers on Mesa, through recorded GL calls and
// the buffers' contents read back.
#include "GlesSupportTestFixture.h"

#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/GraphicsDevice/GLES/ConstantBuffersGLES.h"

#include <cstring>

namespace
{
class ConstantBuffersGLESTest : public GlesSupportTest
{
protected:
    // The bytes GL holds for buffer.
    static std::vector<uint8_t> ReadBack(GLuint buffer, int size)
    {
        GlesFunctions& gl = Gl();
        std::vector<uint8_t> bytes(size_t(size), 0xEE);
        gl.glBindBuffer(GL_UNIFORM_BUFFER, buffer);
        if (void* mapped = gl.glMapBufferRange(GL_UNIFORM_BUFFER, 0, size, GL_MAP_READ_BIT))
        {
            std::memcpy(bytes.data(), mapped, bytes.size());
            gl.glUnmapBuffer(GL_UNIFORM_BUFFER);
        }
        return bytes;
    }

    static const void* TrackerKey(GLuint buffer) { return reinterpret_cast<const void*>(uintptr_t(buffer) | 0xB0000000u); }
};

TEST_F(ConstantBuffersGLESTest, OneBufferPerNameAndSize)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(3);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    ConstantBuffersGLES buffers;
    buffers.Init();
    StartGlesRecording(true);
    buffers.Create(5, 64);
    buffers.Create(5, 64);
    buffers.Create(5, 128);
    // A combined key (id | size << 16) would make these one.
    buffers.Create(5, 65536);
    buffers.Create(5, 131072);
    buffers.Create(6, 0); // no block is empty
    StopGlesRecording();
    EXPECT_EQ(buffers.GetCount(), 4u);
    EXPECT_EQ(CountGlesCalls("glGenBuffers"), 4u);
    for (const GlesCall& call : GetGlesCalls())
        EXPECT_EQ(call.error, 0u) << call.name << call.arguments;
    EXPECT_EQ(buffers.FindAndBind(5, -1, 64), 0);
    EXPECT_EQ(buffers.FindAndBind(5, -1, 128), 1);
    EXPECT_EQ(buffers.FindAndBind(5, -1, 131072), 3);
    EXPECT_EQ(buffers.FindAndBind(5, -1, 32), -1);
    EXPECT_EQ(buffers.FindAndBind(7, 1, 64), -1);
    EXPECT_EQ(buffers.GetBindingPoint(0), -1);

    ExternalAllocation record{};
    ASSERT_TRUE(FindExternalAllocation(TrackerKey(buffers.GetGLName(1)), &record));
    EXPECT_EQ(record.size, 128u);
    EXPECT_EQ(record.owner, &buffers);

    const GLuint first = buffers.GetGLName(0);
    ClearGlesCalls();
    StartGlesRecording();
    buffers.Clear();
    StopGlesRecording();
    EXPECT_EQ(CountGlesCalls("glDeleteBuffers"), 4u);
    EXPECT_EQ(buffers.GetCount(), 0u);
    EXPECT_FALSE(FindExternalAllocation(TrackerKey(first), nullptr));
}

TEST_F(ConstantBuffersGLESTest, OnlyChangedBytesAreUploadedAndOnlyBoundBuffersBound)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(3);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    ConstantBuffersGLES buffers;
    buffers.Create(11, 32);
    buffers.Create(12, 16);
    const GLuint name = buffers.GetGLName(0);
    StartGlesRecording(true);

    buffers.Update(); // both are new: uploaded, neither bound
    EXPECT_EQ(CountGlesCalls("glBufferData"), 2u);
    EXPECT_EQ(CountGlesCalls("glBindBufferBase"), 0u);
    EXPECT_FALSE(buffers.IsDirty(0));

    ClearGlesCalls();
    const float zeros[4] = {0, 0, 0, 0};
    buffers.SetData(0, 0, zeros, 16); // the shadow starts zeroed
    EXPECT_FALSE(buffers.IsDirty(0));
    EXPECT_EQ(buffers.FindAndBind(11, 2, 32), 0);
    buffers.Update();
    EXPECT_EQ(CountGlesCalls("glBufferData"), 0u) << "identical bytes upload nothing";
    ASSERT_EQ(CountGlesCalls("glBindBufferBase"), 1u);
    EXPECT_EQ(GetGlesCalls().back().arguments, "(35345, 2, " + std::to_string(name) + ")");

    ClearGlesCalls();
    const float color[4] = {0.25f, 0.5f, 1, 2};
    const uint32_t word = 0x01020304;
    buffers.SetData(0, 16, color, 16);
    buffers.SetData(0, 4, &word, 4);
    buffers.SetData(0, 28, color, 16); // cut at the end of the block
    buffers.SetData(0, 40, color, 16); // outside: nothing
    buffers.SetData(9, 0, color, 16);  // no such buffer
    EXPECT_TRUE(buffers.IsDirty(0));
    buffers.Update();
    EXPECT_EQ(CountGlesCalls("glBufferData"), 1u);
    EXPECT_EQ(CountGlesCalls("glBindBufferBase"), 0u) << "a buffer already at its point is not bound again";
    for (const GlesCall& call : GetGlesCalls())
        EXPECT_EQ(call.error, 0u) << call.name << call.arguments;
    StopGlesRecording();

    std::vector<uint8_t> expected(32, 0);
    std::memcpy(&expected[4], &word, 4);
    std::memcpy(&expected[16], color, 12);
    std::memcpy(&expected[28], color, 4);
    EXPECT_EQ(ReadBack(name, 32), expected);
    EXPECT_EQ(std::memcmp(buffers.GetShadow(0), expected.data(), 32), 0);

    ClearGlesCalls();
    StartGlesRecording();
    buffers.ResetBindings();
    buffers.Update();
    StopGlesRecording();
    EXPECT_EQ(GetGlesCalls().size(), 0u) << "nothing changed, nothing bound";

    // Other code may have bound its own buffers: once the points are
    // forgotten, or one is noted as taken, the next update binds again.
    const struct
    {
        const char* name;
        void (*what)(ConstantBuffersGLES&);
    } behind[] = {
        {"points forgotten", [](ConstantBuffersGLES& b) { b.ForgetBindingPoints(); }},
        {"point noted as taken", [](ConstantBuffersGLES& b) { b.NoteBindingPoint(2, 0); }},
    };
    for (const auto& row : behind)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(buffers.FindAndBind(11, 2, 32), 0);
        row.what(buffers);
        ClearGlesCalls();
        StartGlesRecording();
        buffers.Update();
        StopGlesRecording();
        ASSERT_EQ(CountGlesCalls("glBindBufferBase"), 1u);
        EXPECT_EQ(GetGlesCalls().back().arguments, "(35345, 2, " + std::to_string(name) + ")");
    }
}
} // namespace
