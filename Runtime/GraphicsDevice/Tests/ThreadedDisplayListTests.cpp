// Threaded display lists: recorded values follow their properties, the fog
// record follows the list into the client's state, texture patches, nesting,
// and the last reference released on the render thread.

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/Threaded/DisplayListContext.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandReader.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandWriter.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedDisplayList.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Testing/WaitFor.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>

namespace
{
// The global properties the fake material system answers from.
std::map<int, std::vector<float>> s_ListGlobals;

// The result points into the map's vector, so it holds only until that entry is assigned again or
// erased. A missing name gives null with source 4, a found one source 1. The entry must hold as
// many floats as the patched value needs: four for a colour, one for a fog start.
const float* ListGlobalValue(const Shadewright::PropertySheet*, int nameID, int& source)
{
    const auto found = s_ListGlobals.find(nameID);
    source = found == s_ListGlobals.end() ? 4 : 1;
    return found == s_ListGlobals.end() ? nullptr : found->second.data();
}

// Ignores the requested length and reports the entry's own size, or zero with a null result.
const float* ListGlobalArray(const Shadewright::PropertySheet*, int nameID, int, int& count, int& source)
{
    const auto found = s_ListGlobals.find(nameID);
    count = found == s_ListGlobals.end() ? 0 : static_cast<int>(found->second.size());
    source = found == s_ListGlobals.end() ? 4 : 1;
    return found == s_ListGlobals.end() ? nullptr : found->second.data();
}

// Fills in values the texture test can recognise, 500 and 9, and leaves the identity bit clear so
// that the test can tell whether the recorded bit survives. The environment pointer is never read.
void ListPrepareTexEnv(Shadewright::TexEnv*, int nameID, int, const Shadewright::PropertySheet*,
                       TextureBindingRecord& record)
{
    record.texture = TextureID(500);
    record.nameID = nameID;
    record.flags = kTexDim2D; // bit 8 (identity matrix) clear
    record.matrix[0] = 9.0f;
}

GfxDeviceServices ListServices()
{
    // Starts from the services already installed, so only the four below are replaced.
    GfxDeviceServices services = GetGfxDeviceServices();
    services.getFloatValue = &ListGlobalValue;
    services.getVectorValue = &ListGlobalValue;
    services.getValueArray = &ListGlobalArray;
    services.prepareTexEnvData = &ListPrepareTexEnv;
    return services;
}

// Records commands into a context and builds lists from it.
class ListRecorder
{
public:
    ListRecorder()
    {
        // The stream must exist before the writer is built on it. The context is declared before
        // the writer, so it is also destroyed after it.
        m_Context.stream.Create(StreamRingBuffer::kModeGrowable, 256);
        m_Writer = std::make_unique<GfxCommandWriter>(m_Context.stream, true);
    }
    GfxCommandWriter& Writer() { return *m_Writer; }
    DisplayListContext& Context() { return m_Context; }

    // The command and one value; answers the value's position.
    int64_t Command(int32_t opcode, const void* value, uint32_t size, uint32_t alignment)
    {
        m_Writer->WriteCommand(opcode);
        // Taken between the command and its value, where it is the current size rounded up to the
        // alignment: size 6 with alignment 4 gives (6 + 3) / 4 * 4 = 8. It must agree with the
        // padding WriteValue adds, because patches overwrite the bytes at this position.
        const int64_t position = (m_Context.stream.GetCurrentSize() + alignment - 1) / alignment * alignment;
        m_Writer->WriteValue(value, size, alignment);
        return position;
    }
    ThreadedDisplayList* Finish()
    {
        // Ends the replay; without it a reader would run past the last recorded command.
        m_Writer->WriteCommand(kGfxCmdEndDisplayList);
        auto* list = new ThreadedDisplayList(m_Context.stream.GetBuffer(), m_Context.stream.GetCurrentSize(), m_Context);
        // Comes after the list is built, because the constructor takes the stream's bytes and the
        // context with its patches. The caller owns the returned list's first reference.
        m_Context.Reset();
        return list;
    }

private:
    DisplayListContext m_Context;
    std::unique_ptr<GfxCommandWriter> m_Writer;
};

class ThreadedDisplayListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_ListGlobals.clear();
        ASSERT_TRUE(m_Ring.Create(StreamRingBuffer::kModeThreaded, 8192));
    }
    void TearDown() override { s_ListGlobals.clear(); }

    // Calls list by one of the two paths and lets the worker replay it.
    void CallList(ThreadedDisplayList* list, bool serialized, const DisplayListClientState& client = {})
    {
        // The immediate path goes straight to the worker and uses no ring.
        if (!serialized)
        {
            list->CallImmediate(m_Worker, client);
            return;
        }
        GfxCommandWriter writer(m_Ring);
        list->CallSerialized(writer, client);
        // The worker runs on this thread here, so the call must be submitted before RunCommand
        // looks for it.
        writer.Submit();
        ASSERT_TRUE(m_Worker.RunCommand());
        // The first RunCommand only enters the list; each further one replays a command until the
        // worker is back out of it. A failed ASSERT leaves this helper but not the calling test.
        while (m_Worker.GetPlaybackDepth() > 0)
            ASSERT_TRUE(m_Worker.RunCommand());
    }

    ScopedGfxDeviceServices m_Services{ListServices()};
    // Declared before the worker, which takes its address, so that the ring and the device outlive
    // it. Its storage is created in SetUp, before a test starts the worker.
    StreamRingBuffer m_Ring;
    RecordingNullGfxDevice m_Device;
    GfxDeviceWorker m_Worker{4, &m_Ring};
};

const bool kListCallPaths[] = {false, true};
} // namespace

TEST_F(ThreadedDisplayListTest, PatchedValuesFollowTheirPropertiesOnBothCallPaths)
{
    m_Worker.Start(&m_Device, false);
    for (bool serialized : kListCallPaths)
    {
        SCOPED_TRACE(serialized ? "serialized" : "immediate");
        m_Device.ClearCalls();
        s_ListGlobals.clear();
        float liveColor[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        ListRecorder recorder;
        const float recorded[4] = {0, 0, 0, 0};
        int64_t at = recorder.Command(kGfxCmdSetColor, recorded, 16, 4);
        // This patch carries a pointer to the live value, so liveColor must outlive both calls.
        recorder.Context().patches.vectors.push_back({1, liveColor, at});
        // A property that did not exist while recording.
        at = recorder.Command(kGfxCmdSetAmbient, recorded, 16, 4);
        // With no pointer the value is looked up by name at each call. Property 2 is missing at
        // the first call, which prints the recorded zeros, and is set before the second.
        recorder.Context().patches.vectors.push_back({2, nullptr, at});
        Matrix4x4f scaled;
        scaled.SetIdentity();
        scaled.Get(0, 0) = 3.0f;
        at = recorder.Command(kGfxCmdSetWorldMatrix, &scaled, 64, 4);
        // Property 3 is never set. The recorded matrix has 3 in its first element, yet the
        // identity is expected, so a missing matrix does not fall back to the recorded value.
        recorder.Context().patches.matrices.push_back({3, nullptr, at});
        ThreadedDisplayList* list = recorder.Finish();

        // Changed after recording has ended, so 0.9 can only come from reading the property at
        // call time.
        liveColor[0] = 0.9f;
        CallList(list, serialized);
        s_ListGlobals[2] = {0.5f, 0.5f, 0.5f, 1.0f};
        CallList(list, serialized);
        const std::string identity = "SetWorldMatrix([1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1])";
        EXPECT_EQ(std::vector<std::string>({"SetColor((0.9, 0.2, 0.3, 0.4))", "SetAmbient((0, 0, 0, 0))", identity,
                                            "SetColor((0.9, 0.2, 0.3, 0.4))", "SetAmbient((0.5, 0.5, 0.5, 1))",
                                            identity}),
                  m_Device.GetCalls());
        // Both calls have given back any reference they took, which leaves the one from Finish.
        EXPECT_EQ(1, list->GetRefCount());
        list->Release();
    }
}

TEST_F(ThreadedDisplayListTest, FogStateFollowsTheListIntoTheClient)
{
    m_Worker.Start(&m_Device, false);
    // The client starts at kFogExp2 and 5, so each case shows which of the two fields the list
    // changed. Disabling changes the mode and keeps the start.
    struct Case
    {
        const char* name;
        int fog; // 0: none, 1: disabled, 2: recorded record
        int32_t expectedMode;
        float expectedStart;
    };
    const Case kCases[] = {
        {"untouched", 0, kFogExp2, 5.0f},
        {"disabled", 1, kFogDisabled, 5.0f},
        {"recorded", 2, kFogLinear, 42.0f},
    };
    for (bool serialized : kListCallPaths)
    {
        for (const Case& c : kCases)
        {
            SCOPED_TRACE(std::string(c.name) + (serialized ? " serialized" : " immediate"));
            s_ListGlobals[7] = {42.0f};
            ListRecorder recorder;
            if (c.fog == 1)
            {
                recorder.Writer().WriteCommand(kGfxCmdDisableFog);
                // Here -2 stands for fog turned off by the list; a recorded fog command stores the
                // position of its record instead.
                recorder.Context().fogParamsOffset = -2;
            }
            else if (c.fog == 2)
            {
                const float record[8] = {0, 1, 1, 1, 1, 0, 100, 0};
                int32_t mode = kFogLinear;
                float bytes[8];
                std::memcpy(bytes, record, sizeof(bytes));
                // Copies the integer's bits over the first float; an assignment would convert the
                // number to a float and change the bits.
                std::memcpy(&bytes[0], &mode, 4);
                const int64_t at = recorder.Command(kGfxCmdEnableFog, bytes, 32, 4);
                recorder.Context().fogParamsOffset = static_cast<int32_t>(at);
                // The start is the sixth float, 5 * 4 = 20 bytes into the record. Recorded as 0,
                // it becomes 42 from property 7, and the client must see the patched number.
                recorder.Context().patches.floats.push_back({7, nullptr, at + 20}); // the start
            }
            ThreadedDisplayList* list = recorder.Finish();
            GfxFogParams clientFog;
            clientFog.mode = kFogExp2;
            clientFog.start = 5.0f;
            CallList(list, serialized, {&clientFog, nullptr});
            EXPECT_EQ(c.expectedMode, clientFog.mode);
            EXPECT_EQ(c.expectedStart, clientFog.start);
            list->Release();
        }
    }
}

TEST_F(ThreadedDisplayListTest, TexturePatchKeepsTheRecordedIdentityBit)
{
    std::vector<uint8_t> recordedBytes(24 + 64 + 20, 0);
    TextureBindingRecord recorded;
    recorded.texture = TextureID(11);
    recorded.flags = uint16_t(kTexDim2D) | uint16_t(TextureBindingRecord::kIdentityMatrix);
    // The record takes the first 88 of the 108 bytes; the last 20 stay zero.
    std::memcpy(recordedBytes.data(), static_cast<const void*>(&recorded), 88);

    PatchableBuffer source;
    source.AppendBytes(recordedBytes.data(), static_cast<uint32_t>(recordedBytes.size()));
    // Only passed through to ListPrepareTexEnv, which ignores it, so the cast pointer is never
    // read as an environment.
    auto* texEnv = reinterpret_cast<Shadewright::TexEnv*>(&recordedBytes); // any non-null environment
    source.GetPatches().textures.push_back({4, 5, texEnv, kTexDim2D, 0,
                                            DisplayListTexturePatch::kPatchBinding |
                                                DisplayListTexturePatch::kPatchMatrix});
    // Copied with its patches before any value is resolved, so the target still holds texture 11
    // and must get the new one from the stream.
    PatchableBuffer target = source;

    GfxCommandWriter writer(m_Ring);
    // The two sides must match: the source writes one set of values for its patches, and the
    // target, with the same patches, reads them back in that order.
    source.WritePatchValues(writer);
    writer.Submit();
    GfxCommandReader reader(m_Ring);
    target.ReadPatchValues(reader);

    TextureBindingRecord patched;
    std::memcpy(static_cast<void*>(&patched), target.GetBytes().data(), 88);
    EXPECT_EQ(500u, patched.texture.m_ID);
    EXPECT_EQ(4, patched.nameID);
    // The service returned the flags with the identity bit clear, so the bit seen here comes from
    // the recording.
    EXPECT_EQ(uint16_t(kTexDim2D) | uint16_t(TextureBindingRecord::kIdentityMatrix), patched.flags);
    EXPECT_EQ(9.0f, patched.matrix[0]);

    // The direct path, without a stream, must give the same record.
    source.ApplyPatches();
    std::memcpy(static_cast<void*>(&patched), source.GetBytes().data(), 88);
    EXPECT_EQ(500u, patched.texture.m_ID);
    EXPECT_EQ(uint16_t(kTexDim2D) | uint16_t(TextureBindingRecord::kIdentityMatrix), patched.flags);
}

TEST_F(ThreadedDisplayListTest, NestedListReturnsToTheOuterReader)
{
    m_Worker.Start(&m_Device, false);
    for (bool serialized : kListCallPaths)
    {
        SCOPED_TRACE(serialized ? "serialized" : "immediate");
        m_Device.ClearCalls();
        ListRecorder innerRecorder;
        innerRecorder.Writer().WriteCommand(kGfxCmdDisableScissor);
        ThreadedDisplayList* inner = innerRecorder.Finish();

        ListRecorder outerRecorder;
        const int32_t viewport[4] = {1, 2, 3, 4};
        outerRecorder.Command(kGfxCmdSetViewport, viewport, 16, 4);
        // Written into the outer recording, not the ring, and between two other commands, so the
        // scissor call appears only if the replay comes back to the outer list.
        inner->CallSerialized(outerRecorder.Writer(), {});
        outerRecorder.Command(kGfxCmdSetScissorRect, viewport, 16, 4);
        ThreadedDisplayList* outer = outerRecorder.Finish();

        CallList(outer, serialized);
        EXPECT_EQ(std::vector<std::string>({"SetViewport(1, 2, 3, 4)", "DisableScissor()",
                                            "SetScissorRect(1, 2, 3, 4)"}),
                  m_Device.GetCalls());
        EXPECT_EQ(0, m_Worker.GetPlaybackDepth());
        outer->Release();
        // The outer list's recorded call held a reference that its replay
        // does not release (it is replayed many times); the recording owns it.
        EXPECT_EQ(2, inner->GetRefCount());
        // One release is for the reference held by the recorded call, the other for the one from
        // Finish.
        inner->Release();
        inner->Release();
    }
}

namespace
{
std::atomic<int> s_ProbeListDeletions{0};
std::atomic<bool> s_ProbeListDeletedOnWorker{false};

// Notes which thread ran the destructor, that is, which one dropped the last reference.
class ProbeDisplayList : public ThreadedDisplayList
{
public:
    using ThreadedDisplayList::ThreadedDisplayList;

protected:
    ~ProbeDisplayList() override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        // Linux keeps at most 15 characters of a thread name, so the name is compared with the
        // first 15 of the full one, "KeltoGfxDeviceW". The flag is stored before the count is
        // raised, so a test that sees the count also sees the right flag.
        s_ProbeListDeletedOnWorker.store(std::string("KeltoGfxDeviceWorker").compare(0, 15, name) == 0);
        s_ProbeListDeletions.fetch_add(1);
    }
};
} // namespace

TEST_F(ThreadedDisplayListTest, LastReferenceIsReleasedOnTheRenderThread)
{
    s_ProbeListDeletions = 0;
    s_ProbeListDeletedOnWorker = false;
    ListRecorder recorder;
    recorder.Writer().WriteCommand(kGfxCmdDisableScissor);
    // Written by hand because Finish would build a plain ThreadedDisplayList, not the probe.
    recorder.Writer().WriteCommand(kGfxCmdEndDisplayList);
    DisplayListContext& context = recorder.Context();
    ThreadedDisplayList* list =
        new ProbeDisplayList(context.stream.GetBuffer(), context.stream.GetCurrentSize(), context);

    // The worker has its own thread here, so this test never calls RunCommand.
    m_Worker.Start(&m_Device, true);
    GfxCommandWriter writer(m_Ring);
    writer.WriteCommand(kGfxCmdBeginFrame);
    for (int i = 0; i < 20; ++i)
        list->CallSerialized(writer, {});
    // Released before Submit, so the 20 serialized calls hold the only references when the worker
    // starts on them.
    list->Release();
    writer.WriteCommand(kGfxCmdFinishRendering);
    writer.Submit();
    m_Worker.WaitForReply();
    // Polls, since the deletion happens on another thread, and fails if it never comes.
    ASSERT_TRUE(WaitFor([] { return s_ProbeListDeletions.load() == 1; })) << "the list was never deleted";
    writer.WriteCommand(kGfxCmdQuit);
    writer.Submit();
    // After this reply the worker has handled the quit command, and the device's recorded calls
    // can be read from this thread.
    m_Worker.WaitForReply();
    EXPECT_EQ(20, m_Device.CountCalls("DisableScissor"));
    EXPECT_EQ(1, s_ProbeListDeletions.load());
    // The client let go before the worker saw any call: the last of the
    // calls' references is the worker's.
    EXPECT_TRUE(s_ProbeListDeletedOnWorker.load());
}
