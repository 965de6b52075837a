// The 3.0 device's uniform buffers on Mesa, through recorded GL calls and
// the buffers' contents read back.
#include "GlesSupportTestFixture.h"

#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/GraphicsDevice/GLES/ConstantBuffersGLES.h"

#include <algorithm>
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

    // The bytes GL holds for size bytes at offset of a buffer that stays
    // mapped (copied out through another buffer).
    static std::vector<uint8_t> ReadBackMapped(GLuint buffer, uint32_t offset, int size)
    {
        GlesFunctions& gl = Gl();
        GLuint copy = 0;
        gl.glGenBuffers(1, &copy);
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, copy);
        gl.glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, GL_STREAM_READ);
        gl.glBindBuffer(GL_COPY_READ_BUFFER, buffer);
        gl.glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, GLintptr(offset), 0, size);
        std::vector<uint8_t> bytes(size_t(size), 0xEE);
        if (void* mapped = gl.glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, size, GL_MAP_READ_BIT))
        {
            std::memcpy(bytes.data(), mapped, bytes.size());
            gl.glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        }
        gl.glDeleteBuffers(1, &copy);
        return bytes;
    }

    static std::vector<uint8_t> Filled(int size, uint8_t value) { return std::vector<uint8_t>(size_t(size), value); }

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

// A streaming set on a Mesa context that offers persistently mapped
// buffers (skipped where none is).
class StreamedConstantBuffersGLESTest : public ConstantBuffersGLESTest
{
protected:
    void SetUp() override
    {
        ConstantBuffersGLESTest::SetUp();
        m_Context = MakeSupportContext(3);
        KELTO_REQUIRE_GLES_CONTEXT(m_Context);
        if (!ConstantBuffersGLES::CanStream())
            GTEST_SKIP() << "no persistently mapped buffers on this context";
        m_Buffers.SetStreaming(true);
        ASSERT_TRUE(m_Buffers.IsStreaming());
    }

    void TearDown() override
    {
        if (m_Context)
            m_Buffers.Clear(); // on its own context
        ConstantBuffersGLESTest::TearDown();
    }

    std::unique_ptr<GlesContext> m_Context;
    ConstantBuffersGLES m_Buffers;
};

// Streaming: every change goes to a fresh slot of the ring and its range is
// bound; slots written earlier keep their bytes (a draw issued before may
// still read them); unchanged buffers cost nothing.
TEST_F(StreamedConstantBuffersGLESTest, ChangesGoToFreshSlotsAndBindTheirRange)
{
    ConstantBuffersGLES& buffers = m_Buffers;
    buffers.Create(21, 48);
    ASSERT_GE(buffers.GetSlotCount(0), 4 * ConstantBuffersGLES::kRingParts);
    GLint alignment = 0;
    Gl().glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    EXPECT_GE(buffers.GetStride(0), 48u);
    EXPECT_EQ(buffers.GetStride(0) % uint32_t(std::max(alignment, 1)), 0u) << "ranges must start aligned";
    ExternalAllocation record{};
    ASSERT_TRUE(FindExternalAllocation(TrackerKey(buffers.GetGLName(0)), &record));
    EXPECT_EQ(record.size, size_t(buffers.GetStride(0)) * buffers.GetSlotCount(0));

    const std::string range = "(35345, 3, " + std::to_string(buffers.GetGLName(0)) + ", ";
    StartGlesRecording(true);
    EXPECT_EQ(buffers.FindAndBind(21, 3, 48), 0);
    buffers.Update();
    ASSERT_EQ(CountGlesCalls("glBindBufferRange"), 1u);
    EXPECT_EQ(GetGlesCalls().back().arguments, range + "0, 48)");
    std::vector<uint32_t> offsets = {buffers.GetOffset(0)};
    for (uint8_t value : {1, 2})
    {
        const std::vector<uint8_t> bytes = Filled(48, value);
        buffers.SetData(0, 0, bytes.data(), 48);
        ClearGlesCalls();
        buffers.Update();
        offsets.push_back(buffers.GetOffset(0));
        ASSERT_EQ(GetGlesCalls().size(), 1u) << "no upload call, one bind";
        EXPECT_EQ(GetGlesCalls().back().arguments, range + std::to_string(offsets.back()) + ", 48)");
    }
    EXPECT_EQ(offsets[1], offsets[0] + buffers.GetStride(0));
    EXPECT_EQ(offsets[2], offsets[1] + buffers.GetStride(0));

    ClearGlesCalls();
    buffers.Update();
    buffers.ResetBindings(); // unbound: a change is written, nothing bound
    const std::vector<uint8_t> three = Filled(48, 3);
    buffers.SetData(0, 0, three.data(), 48);
    buffers.Update();
    EXPECT_EQ(GetGlesCalls().size(), 0u) << "unchanged or unbound: no GL call";
    EXPECT_EQ(buffers.FindAndBind(21, 3, 48), 0);
    buffers.Update();
    ASSERT_EQ(CountGlesCalls("glBindBufferRange"), 1u);
    EXPECT_EQ(GetGlesCalls().back().arguments, range + std::to_string(offsets[2] + buffers.GetStride(0)) + ", 48)");
    for (const GlesCall& call : GetGlesCalls())
        EXPECT_EQ(call.error, 0u) << call.name << call.arguments;
    StopGlesRecording();

    Gl().glFinish();
    for (uint8_t value : {0, 1, 2, 3})
        EXPECT_EQ(ReadBackMapped(buffers.GetGLName(0), offsets[0] + value * buffers.GetStride(0), 48),
                  Filled(48, value))
            << "slot " << int(value);
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));

    const GLuint name = buffers.GetGLName(0);
    ClearGlesCalls();
    StartGlesRecording();
    buffers.Clear();
    StopGlesRecording();
    EXPECT_EQ(CountGlesCalls("glDeleteBuffers"), 1u);
    EXPECT_EQ(CountGlesCalls("glDeleteSync"), 0u) << "no part was left, so none was fenced";
    EXPECT_FALSE(FindExternalAllocation(TrackerKey(name), nullptr));
}

// A part of the ring is fenced when the writes leave it, and a write coming
// back to it waits for that fence first: without the wait a slot a draw
// has not read yet would be written over.
TEST_F(StreamedConstantBuffersGLESTest, TheRingWaitsForAPartsDrawsBeforeWritingItAgain)
{
    ConstantBuffersGLES& buffers = m_Buffers;
    buffers.Create(22, 64);
    const uint32_t slots = buffers.GetSlotCount(0);
    const uint32_t perPart = slots / ConstantBuffersGLES::kRingParts;
    uint32_t value = 0;
    const auto change = [&] {
        ++value;
        buffers.SetData(0, 0, &value, 4);
        buffers.Update();
    };
    buffers.Update(); // slot 0
    StartGlesRecording(true);
    const struct
    {
        uint32_t writes;      // more writes from here
        size_t fences, waits; // in all so far
        uint32_t slot;
    } steps[] = {
        {perPart - 1, 0, 0, perPart - 1}, // the first part full
        {1, 1, 0, perPart},               // left it: fenced
        {slots - perPart - 1, ConstantBuffersGLES::kRingParts - 1, 0, slots - 1},
        {1, ConstantBuffersGLES::kRingParts, 1, 0}, // back at the start: waited for
        {perPart, ConstantBuffersGLES::kRingParts + 1, 2, perPart},
    };
    for (const auto& step : steps)
    {
        for (uint32_t i = 0; i < step.writes; ++i)
            change();
        SCOPED_TRACE(step.slot);
        EXPECT_EQ(CountGlesCalls("glFenceSync"), step.fences);
        EXPECT_EQ(CountGlesCalls("glClientWaitSync"), step.waits);
        EXPECT_EQ(buffers.GetOffset(0), step.slot * buffers.GetStride(0));
    }
    for (const GlesCall& call : GetGlesCalls())
        EXPECT_EQ(call.error, 0u) << call.name << call.arguments;
    ClearGlesCalls();
    buffers.Clear();
    StopGlesRecording();
    EXPECT_EQ(CountGlesCalls("glDeleteSync"), ConstantBuffersGLES::kRingParts - 1) << "the fences still held";
}

// A prepared draw's moved matrix skips the compare and the other buffers:
// every write is a fresh slot holding the shadow's other bytes and the
// matrix, bound at the buffer's point, while a changed neighbour waits for
// the next Update; a write that would not fit does nothing.
TEST_F(StreamedConstantBuffersGLESTest, AMovedMatrixGoesStraightToTheNextSlot)
{
    ConstantBuffersGLES& buffers = m_Buffers;
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i + 1);
    const struct
    {
        int size, offset;
    } kBlocks[] = {{128, 64}, {64, 0}}; // a block of more, and the lone transform
    for (const auto& block : kBlocks)
    {
        SCOPED_TRACE(block.size);
        buffers.Clear();
        buffers.Create(31, block.size);
        buffers.Create(32, 16);
        const std::vector<uint8_t> rest = Filled(block.size, 7);
        buffers.SetData(0, 0, rest.data(), block.size);
        EXPECT_EQ(buffers.FindAndBind(31, 4, block.size), 0);
        buffers.Update();
        const float neighbour[4] = {1, 2, 3, 4};
        buffers.SetData(1, 0, neighbour, 16);
        const std::string range = "(35345, 4, " + std::to_string(buffers.GetGLName(0)) + ", ";
        StartGlesRecording(true);
        std::vector<uint32_t> offsets = {buffers.GetOffset(0)};
        for (int i = 0; i < 2; ++i)
        {
            ClearGlesCalls();
            buffers.UploadMatrix(0, block.offset, matrix);
            offsets.push_back(buffers.GetOffset(0));
            ASSERT_EQ(GetGlesCalls().size(), 1u) << "no upload call, one bind";
            EXPECT_EQ(GetGlesCalls().back().arguments,
                      range + std::to_string(offsets.back()) + ", " + std::to_string(block.size) + ")");
            EXPECT_EQ(offsets.back(), offsets[size_t(i)] + buffers.GetStride(0)) << "the same matrix again still moves";
        }
        EXPECT_TRUE(buffers.IsDirty(1)) << "the neighbour is left for Update";
        ClearGlesCalls();
        buffers.UploadMatrix(0, block.size - 60, matrix); // would end outside
        buffers.UploadMatrix(0, -4, matrix);
        buffers.UploadMatrix(2, 0, matrix); // no such buffer
        EXPECT_EQ(GetGlesCalls().size(), 0u);
        EXPECT_EQ(buffers.GetOffset(0), offsets.back());
        StopGlesRecording();
        ClearGlesCalls();

        std::vector<uint8_t> expected = rest;
        std::memcpy(&expected[size_t(block.offset)], matrix, sizeof(matrix));
        Gl().glFinish();
        EXPECT_EQ(ReadBackMapped(buffers.GetGLName(0), offsets.back(), block.size), expected);
        EXPECT_EQ(ReadBackMapped(buffers.GetGLName(0), offsets[0], block.size), rest) << "an earlier slot was kept";
        EXPECT_EQ(std::memcmp(buffers.GetShadow(0), expected.data(), expected.size()), 0);
    }
}

// A prepared draw's lone model-view-projection is formed once into the
// shadow and the next slot alike: each write must leave both holding the
// product (the shadow is what later writes are compared with), bind the
// slot, and cross the ring's parts as any other write does.
TEST_F(StreamedConstantBuffersGLESTest, TheLoneProductReachesTheShadowAndTheNextSlotAlike)
{
    ConstantBuffersGLES& buffers = m_Buffers;
    buffers.Create(33, 64);
    ASSERT_TRUE(buffers.IsLoneMatrixRing(0, 0));
    EXPECT_EQ(buffers.FindAndBind(33, 5, 64), 0);
    buffers.Update();
    const uint32_t perPart = buffers.GetSlotCount(0) / ConstantBuffersGLES::kRingParts;
    const std::string range = "(35345, 5, " + std::to_string(buffers.GetGLName(0)) + ", ";
    float a[16], b[16];
    for (int i = 0; i < 16; ++i)
        a[i] = float(i % 5) - 1.5f;
    std::vector<std::vector<uint8_t>> written; // the shadow after each write
    std::vector<uint32_t> offsets;
    StartGlesRecording(true);
    // Past the end of the first part: the inline writes and the one that
    // enters the next part.
    for (uint32_t write = 0; write < perPart + 2; ++write)
    {
        SCOPED_TRACE(write);
        for (int i = 0; i < 16; ++i)
            b[i] = float((i * 7 + int(write)) % 11) * 0.25f;
        float product[16];
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
            {
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += a[k * 4 + row] * b[column * 4 + k];
                product[column * 4 + row] = sum;
            }
        ClearGlesCalls();
        const uint32_t before = buffers.GetOffset(0);
        buffers.UploadLoneProduct(0, a, b);
        EXPECT_EQ(buffers.GetOffset(0), before + buffers.GetStride(0));
        ASSERT_EQ(CountGlesCalls("glBindBufferRange"), 1u);
        EXPECT_EQ(GetGlesCalls().back().arguments, range + std::to_string(buffers.GetOffset(0)) + ", 64)");
        EXPECT_FALSE(buffers.IsDirty(0));
        // Rounding may differ from the reference's in the last bit only.
        const float* shadow = reinterpret_cast<const float*>(buffers.GetShadow(0));
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(shadow[i], product[i], 1e-5f) << i;
        written.emplace_back(buffers.GetShadow(0), buffers.GetShadow(0) + 64);
        offsets.push_back(buffers.GetOffset(0));
    }
    for (const GlesCall& call : GetGlesCalls())
        EXPECT_EQ(call.error, 0u) << call.name << call.arguments;
    StopGlesRecording();
    ClearGlesCalls();
    // The same bytes again are no change: the shadow holds what was sent.
    buffers.SetData(0, 0, written.back().data(), 64);
    EXPECT_FALSE(buffers.IsDirty(0));
    Gl().glFinish();
    for (size_t i = 0; i < offsets.size(); ++i)
        EXPECT_EQ(ReadBackMapped(buffers.GetGLName(0), offsets[i], 64), written[i]) << "write " << i;
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
}

// The same write on a plain buffer re-specifies it whole.
TEST_F(ConstantBuffersGLESTest, AMovedMatrixReSpecifiesAPlainBuffer)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(3);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    ConstantBuffersGLES buffers;
    buffers.Create(33, 96);
    const std::vector<uint8_t> rest = Filled(96, 5);
    buffers.SetData(0, 0, rest.data(), 96);
    buffers.Update();
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(-i);
    StartGlesRecording(true);
    buffers.UploadMatrix(0, 16, matrix);
    EXPECT_EQ(CountGlesCalls("glBufferData"), 1u);
    for (const GlesCall& call : GetGlesCalls())
        EXPECT_EQ(call.error, 0u) << call.name << call.arguments;
    StopGlesRecording();
    ClearGlesCalls();
    EXPECT_FALSE(buffers.IsDirty(0));
    std::vector<uint8_t> expected = rest;
    std::memcpy(&expected[16], matrix, sizeof(matrix));
    EXPECT_EQ(ReadBack(buffers.GetGLName(0), 96), expected);
}

// Without persistently mapped storage (streaming never asked for) a buffer
// stays one plain block re-specified on each change.
TEST_F(ConstantBuffersGLESTest, PlainBuffersAreOneBlockEach)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(3);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    ConstantBuffersGLES buffers;
    EXPECT_FALSE(buffers.IsStreaming());
    buffers.Create(23, 64);
    EXPECT_EQ(buffers.GetSlotCount(0), 0u);
    EXPECT_EQ(buffers.GetOffset(0), 0u);
    ExternalAllocation record{};
    ASSERT_TRUE(FindExternalAllocation(TrackerKey(buffers.GetGLName(0)), &record));
    EXPECT_EQ(record.size, 64u);
}
} // namespace
