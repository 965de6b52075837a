// The OpenGL ES 3.0 device's data buffers and their pool on Mesa, with the
// GL calls recorded: reuse by kind and size, the two frames a used buffer
// waits, eviction of idle buffers, full and partial writes, and forgetting
// everything after a context loss.

#include "GfxDeviceGLES30TestFixture.h"

#include "Platform/Gles/Tests/GlesTestFixture.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferPoolGLES30.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Gives each test a current ES 3 context, a pool built on demand and a list of buffers to hand
// back. Tests move the pool's clock by hand with EndFrame, since reuse and eviction depend only on
// frame numbers, and judge the outcome by the recorded GL calls and the pool's counts. Whatever a
// test still owns at its end belongs in m_Held, so that TearDown can release it before the pool
// and then the context go.
class DataBufferPoolGLES30Test : public GlesTest
{
protected:
    void SetUp() override
    {
        GlesTest::SetUp();
        InitGraphicsCaps();
        // May leave m_Context null, which is why each test begins with the context check.
        m_Context = MakeCurrentContext(3);
    }

    // The order matters: held buffers return to the pool, the pool ages them out and is destroyed,
    // and only then does the context go, because deleting GL names needs it current. Recording
    // stops first so that these deletes are not recorded.
    void TearDown() override
    {
        StopGlesRecording();
        ClearGlesCalls();
        if (m_Pool)
        {
            for (DataBufferGLES30* buffer : m_Held)
                buffer->Release();
            m_Held.clear();
            // Delete what is left while the context lives.
            for (int i = 0; i < 200; ++i)
                m_Pool->EndFrame();
            m_Pool.reset();
        }
        // Caps are global, and a test may have changed them (useBufferDataForUpdates below).
        InitGraphicsCaps();
        GlesContext::SetCurrent(nullptr);
        m_Context.reset();
        GlesTest::TearDown();
    }

    // Built on first use, so a test that is skipped for want of a context, or that uses a pool of
    // its own, leaves m_Pool null and TearDown passes over it.
    DataBufferPoolGLES30& Pool()
    {
        if (!m_Pool)
            m_Pool = std::make_unique<DataBufferPoolGLES30>();
        return *m_Pool;
    }

    // Only moves forward: a frame already reached or passed makes this a no-op.
    void AdvanceTo(uint32_t frame)
    {
        while (Pool().GetFrame() < frame)
            Pool().EndFrame();
    }

    // A buffer not read by any draw yet counts as read in frame 0: two frames
    // on, a released buffer goes straight back to the free maps.
    DataBufferGLES30* AcquireIdle(int32_t size, uint32_t kind = kDataBufferStaticVertex)
    {
        AdvanceTo(2);
        return Pool().Acquire(size, kind);
    }

    static size_t Count(const char* name) { return CountGlesCalls(name); }

    std::unique_ptr<GlesContext> m_Context;
    std::unique_ptr<DataBufferPoolGLES30> m_Pool;
    // Buffers handed out and not yet released. One the test has released itself must not be
    // listed, or TearDown would release it twice.
    std::vector<DataBufferGLES30*> m_Held;
};

TEST_F(DataBufferPoolGLES30Test, ReusesAFreeBufferOnlyBelowTwiceTheRequest)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    struct Case
    {
        int32_t freeSize;
        bool reused;
    };
    // For a request of 100 bytes a free buffer serves from 100 up to 199: 99 is too small, and 200
    // is already twice the request.
    for (const Case c : {Case{150, true}, Case{100, true}, Case{199, true}, Case{200, false}, Case{99, false}})
    {
        // A pool per case, so no free buffer of an earlier case can serve this one. Two frames on,
        // the release below goes straight to the free maps.
        DataBufferPoolGLES30 pool;
        pool.EndFrame();
        pool.EndFrame();
        DataBufferGLES30* free = pool.Acquire(c.freeSize, kDataBufferStaticVertex);
        free->Release();
        ASSERT_EQ(pool.GetFreeCount(kDataBufferStaticVertex), 1u);
        DataBufferGLES30* served = pool.Acquire(100, kDataBufferStaticVertex);
        EXPECT_EQ(served == free, c.reused) << "a free buffer of " << c.freeSize << " bytes for 100";
        // Another kind never shares.
        DataBufferGLES30* index = pool.Acquire(100, kDataBufferStaticIndex);
        EXPECT_NE(index, free);
        index->Release();
        // When the free buffer was reused this releases that same buffer; otherwise it is still in
        // the free maps and needs no release.
        served->Release();
        // Frame 2 plus 60 is 62, past the 59 idle frames at which small buffers are evicted, so
        // the GL names go before the local pool does.
        for (int i = 0; i < 60; ++i)
            pool.EndFrame();
    }
}

TEST_F(DataBufferPoolGLES30Test, AUsedBufferIsFreeAgainTwoFramesAfterItsLastDraw)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    DataBufferGLES30* buffer = AcquireIdle(64);
    AdvanceTo(5);
    buffer->MarkUsed();
    EXPECT_TRUE(buffer->IsInUse());
    buffer->Release();
    EXPECT_EQ(Pool().GetPendingCount(), 1u) << "released in the frame of its draw";
    DataBufferGLES30* fresh = Pool().Acquire(64, kDataBufferStaticVertex);
    // Held rather than released, so that the free count of 1 below can only be the buffer that was
    // pending.
    m_Held.push_back(fresh);
    EXPECT_NE(fresh, buffer) << "a pending buffer is not handed out";
    Pool().EndFrame(); // frame 6
    EXPECT_EQ(Pool().GetPendingCount(), 1u) << "the GPU may still read it in the next frame";
    // Drawn in frame 5, free in frame 7: the difference has to reach two.
    Pool().EndFrame(); // frame 7
    EXPECT_EQ(Pool().GetPendingCount(), 0u);
    EXPECT_EQ(Pool().GetFreeCount(kDataBufferStaticVertex), 1u);
    EXPECT_EQ(Pool().Acquire(64, kDataBufferStaticVertex), buffer);
    m_Held.push_back(buffer);
}

TEST_F(DataBufferPoolGLES30Test, EqualSizesComeBackInReleaseOrder)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    DataBufferGLES30* first = AcquireIdle(64);
    DataBufferGLES30* second = Pool().Acquire(64, kDataBufferStaticVertex);
    DataBufferGLES30* large = Pool().Acquire(128, kDataBufferStaticVertex);
    first->Release();
    second->Release();
    large->Release();
    EXPECT_EQ(Pool().Acquire(64, kDataBufferStaticVertex), first);
    EXPECT_EQ(Pool().Acquire(64, kDataBufferStaticVertex), second);
    DataBufferGLES30* third = Pool().Acquire(64, kDataBufferStaticVertex);
    EXPECT_NE(third, large) << "128 bytes is twice the request";
    EXPECT_EQ(Pool().GetFreeCount(kDataBufferStaticVertex), 1u);
    // large is left out because it was released above and still lies in the free maps.
    m_Held = {first, second, third};
}

TEST_F(DataBufferPoolGLES30Test, EvictsAtFiftyNineIdleFramesNotFiftyEight)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    // Last drawn in frames 1 and 2: at the eviction of frame 60 one has been
    // idle 59 frames (score 59.17), the other 58 (58.17).
    DataBufferGLES30* older = AcquireIdle(1000);
    DataBufferGLES30* newer = Pool().Acquire(1000, kDataBufferStaticVertex);
    DataBufferGLES30* large = Pool().Acquire(300000, kDataBufferDynamicVertex);
    const uint32_t olderName = older->GetName();
    ASSERT_EQ(Pool().GetFrame(), 2u);
    // older is not marked, so its last use stays earlier than newer's and it reaches the limit
    // first.
    newer->MarkUsed();
    large->MarkUsed();
    older->Release();
    newer->Release();
    large->Release();
    ClearGlesCalls();
    StartGlesRecording();
    // Size counts as extra age, about one frame per 6,000 bytes: 1,000 bytes add 0.17 and 300,000
    // add 50. At frame 10 large therefore scores 58, still under the limit.
    AdvanceTo(10); // large: idle 8 + 50
    EXPECT_EQ(Count("glDeleteBuffers"), 0u);
    AdvanceTo(50);
    EXPECT_EQ(Pool().GetFreeCount(kDataBufferDynamicVertex), 0u) << "300,000 bytes survive 9 idle frames at most";
    // Drops the delete of large, so the single one counted at frame 60 is older's.
    ClearGlesCalls();
    AdvanceTo(60);
    StopGlesRecording();
    ASSERT_EQ(Count("glDeleteBuffers"), 1u);
    EXPECT_EQ(Gl().glIsBuffer(olderName), GL_FALSE) << "the buffer idle for 59 frames went";
    EXPECT_EQ(Pool().GetFreeCount(kDataBufferStaticVertex), 1u) << "idle for 58 frames it stays";
    // The free count alone does not tell which buffer survived; getting newer back does.
    EXPECT_EQ(Pool().Acquire(1000, kDataBufferStaticVertex), newer);
    m_Held.push_back(newer);
}

TEST_F(DataBufferPoolGLES30Test, WritesWithoutStorageAllocateOnceThenWriteTheRange)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    std::vector<uint8_t> bytes(64, 0xAB);
    DataBufferGLES30* whole = AcquireIdle(64);
    DataBufferGLES30* part = Pool().Acquire(64, kDataBufferStaticVertex);
    m_Held = {whole, part};
    ClearGlesCalls();
    StartGlesRecording();
    // A first write that covers the whole buffer needs one call, which allocates and fills
    // together.
    whole->UploadRange(0, 64, bytes.data());
    EXPECT_EQ(Count("glBufferData"), 1u);
    EXPECT_EQ(Count("glBufferSubData"), 0u);
    EXPECT_EQ(RecordedArgumentsOf("glBufferData")[0].find("null"), std::string::npos) << "the data goes with the storage";
    EXPECT_TRUE(whole->HasStorage());

    ClearGlesCalls();
    // A first write of bytes 16 to 47 must still allocate all 64, so it takes an empty
    // glBufferData and then a glBufferSubData for the range.
    part->UploadRange(16, 32, bytes.data());
    StopGlesRecording();
    ASSERT_EQ(Count("glBufferData"), 1u);
    EXPECT_NE(RecordedArgumentsOf("glBufferData")[0].find(", 64, null,"), std::string::npos) << RecordedArgumentsOf("glBufferData")[0];
    ASSERT_EQ(Count("glBufferSubData"), 1u);
    EXPECT_NE(RecordedArgumentsOf("glBufferSubData")[0].find(", 16, 32, "), std::string::npos);
    // Writes outside the storage are refused, not sent.
    ClearGlesCalls();
    StartGlesRecording();
    {
        ConsoleCapture console;
        // 60 + 8 ends at 68, past the 64 bytes; the next two fail on a negative offset and on null
        // data. Each refusal logs one message.
        part->UploadRange(60, 8, bytes.data());
        part->UploadRange(-4, 8, bytes.data());
        part->UploadRange(0, 8, nullptr);
        EXPECT_EQ(console.Count("is ignored"), 3) << console.Text();
    }
    StopGlesRecording();
    EXPECT_EQ(Count("glBufferSubData") + Count("glBufferData") + Count("glMapBufferRange"), 0u);
    // No buffer stays bound.
    GLint bound = -1;
    Gl().glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(DataBufferPoolGLES30Test, MappedRangeWritesKeepTheRestOfTheBuffer)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    // With this cap set, a partial write to existing storage maps the range instead of calling
    // glBufferSubData.
    g_GraphicsCaps.useBufferDataForUpdates = true;
    std::vector<uint8_t> initial(64);
    // Each byte holds its own index, so one that is lost or moved shows in the comparison.
    for (size_t i = 0; i < initial.size(); ++i)
        initial[i] = uint8_t(i);
    const std::vector<uint8_t> patch(8, 0xEE);
    DataBufferGLES30* buffer = AcquireIdle(64);
    m_Held.push_back(buffer);
    // Allocates the storage first; without it the write below would be a first write and not take
    // the mapped path.
    buffer->Upload(64, initial.data());
    ClearGlesCalls();
    StartGlesRecording();
    buffer->UploadRange(16, 8, patch.data());
    StopGlesRecording();
    ASSERT_EQ(Count("glMapBufferRange"), 1u);
    // 0x26 is write (0x2), invalidate range (0x4) and unsynchronised (0x20), recorded in decimal
    // as 38. Invalidating the whole buffer instead would lose the bytes around the patch.
    EXPECT_NE(RecordedArgumentsOf("glMapBufferRange")[0].find(", 16, 8, " + std::to_string(0x26) + ")"), std::string::npos)
        << "write, invalidate the range, unsynchronised: " << RecordedArgumentsOf("glMapBufferRange")[0];

    GlesFunctions& gl = Gl();
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer->GetName());
    const auto* mapped = static_cast<const uint8_t*>(gl.glMapBufferRange(GL_ARRAY_BUFFER, 0, 64, GL_MAP_READ_BIT));
    ASSERT_NE(mapped, nullptr);
    std::vector<uint8_t> expected = initial;
    std::fill(expected.begin() + 16, expected.begin() + 24, 0xEE);
    EXPECT_EQ(std::vector<uint8_t>(mapped, mapped + 64), expected);
    gl.glUnmapBuffer(GL_ARRAY_BUFFER);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// After a context loss the old names mean nothing, and in a new context they could belong to other
// objects, so the pool must drop its records without a GL delete. One pending and one free buffer
// cover both places it keeps them.
TEST_F(DataBufferPoolGLES30Test, ForgetAllDeletesNoGLName)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    DataBufferGLES30* pending = AcquireIdle(32);
    DataBufferGLES30* free = Pool().Acquire(32, kDataBufferDynamicIndex);
    pending->MarkUsed();
    pending->Release();
    free->Release();
    const uint32_t frame = Pool().GetFrame();
    ClearGlesCalls();
    StartGlesRecording();
    Pool().ForgetAll();
    StopGlesRecording();
    EXPECT_EQ(Count("glDeleteBuffers"), 0u);
    EXPECT_EQ(Pool().GetPendingCount(), 0u);
    EXPECT_EQ(Pool().GetFreeCount(kDataBufferDynamicIndex), 0u);
    // The frame count carries on and does not restart at 0.
    EXPECT_EQ(Pool().GetFrame(), frame);
}

TEST_F(DataBufferPoolGLES30Test, AnInvalidKindIsReportedAndStillWorks)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    // Capturing starts before the acquire, which is what reports the bad kind.
    ConsoleCapture console;
    DataBufferGLES30* buffer = AcquireIdle(16, 9);
    EXPECT_TRUE(console.Contains("ERROR: Invalid DataBufferGLES30 binding: 9"));
    EXPECT_TRUE(console.Contains("ERROR: Invalid DataBufferGLES30 usage: 9"));
    // An unknown kind falls back to the copy-write target and dynamic usage, so the upload below
    // still gets storage.
    EXPECT_EQ(buffer->GetTarget(), uint32_t(GL_COPY_WRITE_BUFFER));
    EXPECT_EQ(buffer->GetUsage(), uint32_t(GL_DYNAMIC_DRAW));
    const uint8_t bytes[16] = {};
    buffer->UploadRange(0, 16, bytes);
    EXPECT_TRUE(buffer->HasStorage());
    buffer->Release();
}
} // namespace
