/*
 * Exercises the behaviour a graphics device has before a back end adds its own, by driving a null
 * device that turns the calls reaching it into lines of text. A test sets something on the device
 * and then reads back either its stored state or that text. ID counters, the native texture map,
 * the capabilities and the installed services belong to the process, not to a device, so the tests
 * reset them, put them back or use IDs of their own. The service tests replace the neighbouring
 * systems with fakes that write into one log, which exists only while a test of that fixture runs.
 */
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GraphicsDevice/GfxDeviceIDs_Local.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"
#include "Runtime/GraphicsDevice/PropertyBlockEntry.h"
#include "Runtime/GraphicsDevice/SkinMeshInfo.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <vector>

namespace
{
// Element i holds 3i + 1, so the values run 1, 4, 7 up to 46. They all differ and none is zero, so
// a wrong sign, a swapped element or a transposed copy shows up in a comparison.
Matrix4x4f MakeAsymmetricMatrix()
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i * 3 + 1);
    return m;
}

// Fakes of the neighbouring services, recording what the device asked for.
struct ServiceLog
{
    // One line per service call in the order of arrival. Destroying a texture environment adds no
    // line, so after a device has gone the last line can still be a creation.
    std::vector<std::string> calls;
    // Creations minus destructions; back at zero once everything handed out has been returned.
    int liveTexEnvs = 0;
};
// The fakes capture nothing, so they reach the running test's log through this pointer. It is set
// only between SetUp and TearDown, and a fake called outside that span would dereference null.
ServiceLog* s_ServiceLog = nullptr;

// Index 0 gives 0x1000 and index 13 gives 0x10d0. The address depends on the index alone, so a
// test can work out which pointer belongs in which slot.
Shadewright::TexEnv* FakeCreateTexEnv(int index)
{
    s_ServiceLog->calls.push_back("create texenv " + std::to_string(index));
    ++s_ServiceLog->liveTexEnvs;
    // Any distinct non-null address will do: the device only hands it back.
    return reinterpret_cast<Shadewright::TexEnv*>(uintptr_t(0x1000 + index * 16));
}

// Only the counter changes here; the test of the environments' lifetime depends on the log not
// growing when they are freed.
void FakeDestroyTexEnv(Shadewright::TexEnv*)
{
    --s_ServiceLog->liveTexEnvs;
}

// Leaves skinMeshJob unset on purpose of the skinning test, which needs a release function without
// a skinning function.
GfxDeviceServices MakeFakeServices()
{
    GfxDeviceServices services;
    services.createBuiltinTexEnv = &FakeCreateTexEnv;
    services.destroyTexEnv = &FakeDestroyTexEnv;
    services.reloadAllShaders = [] { s_ServiceLog->calls.push_back("shaders"); };
    // The two flags and the number are written as digits without separators, so unload, reload and
    // flags 0 become "textures 110".
    services.reuploadAllTextures = [](bool unload, bool reload, int flags) {
        s_ServiceLog->calls.push_back("textures " + std::to_string(unload) + std::to_string(reload) +
                                      std::to_string(flags));
    };
    services.releaseAllRenderTextures = [] { s_ServiceLog->calls.push_back("render textures"); };
    services.sendPluginRenderEvent = [](int id) { s_ServiceLog->calls.push_back("plugin " + std::to_string(id)); };
    services.releaseSkinJob = [](SkinMeshInfo*) { s_ServiceLog->calls.push_back("release skin job"); };
    return services;
}

// Devices are locals of the test bodies and die before TearDown clears the log pointer, so the
// environments they free on the way out still find the log.
class GfxDeviceServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { s_ServiceLog = &m_Log; }
    void TearDown() override { s_ServiceLog = nullptr; }

    ServiceLog m_Log;
    // Installed while the fixture is constructed, before a test body can build a device. That
    // order matters because a device asks for its texture environments in its constructor.
    ScopedGfxDeviceServices m_Services{MakeFakeServices()};
};

// Reports its destruction through a counter owned by the test, since the object itself can't be
// asked once it is deleted.
class CountedProgram : public GpuProgram
{
public:
    // The type is set to 6 so that the test can read the same number back through GetProgramType.
    explicit CountedProgram(int& destroyed) : m_Destroyed(destroyed) { m_ProgramType = 6; }
    ~CountedProgram() override { ++m_Destroyed; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}

private:
    // A reference, so the counter has to outlive the program.
    int& m_Destroyed;
};
} // namespace

// Flipping edits the projection that is already stored, without a new SetProjectionMatrix. It
// negates elements 5 and 13 and the x of the projection parameters, so doing it twice restores the
// exact values.
TEST(GfxDeviceBase, FlipOnThenOffRestoresTheProjection)
{
    RecordingNullGfxDevice device;
    const Matrix4x4f projection = MakeAsymmetricMatrix();
    device.SetProjectionMatrix(projection);
    // A reference to the device's live values: the checks below see each change without fetching
    // them again.
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // Starts x at 1 so that its sign can be followed, and gives y an unusual value to show that
    // the other components are left alone.
    values.vectors[kShaderVecProjectionParams] = Vector4f(1, 0.3f, 1000, 0.001f);

    device.SetFlipProjectionY(true);
    EXPECT_TRUE(device.GetFlipProjectionY());
    EXPECT_EQ(values.vectors[kShaderVecProjectionParams].x, -1.0f);
    const Matrix4x4f& stored = values.matrices[kShaderMatProj];
    // With the test matrix element 5 goes from 16 to -16 and element 13 from 40 to -40, while
    // elements 1 and 9 keep 4 and 28.
    EXPECT_EQ(stored[5], -projection[5]);
    EXPECT_EQ(stored[13], -projection[13]);
    EXPECT_EQ(stored[1], projection[1]) << "only elements 5 and 13 flip";
    EXPECT_EQ(stored[9], projection[9]);

    // If the call negated without comparing the flag first, element 5 would be back at +16 here
    // although the flip is on.
    device.SetFlipProjectionY(true); // unchanged flag: nothing happens
    EXPECT_EQ(stored[5], -projection[5]);

    device.SetFlipProjectionY(false);
    EXPECT_FALSE(device.GetFlipProjectionY());
    // Exact comparison is fine, because negating a float twice loses nothing.
    EXPECT_EQ(stored, projection);
    EXPECT_EQ(values.vectors[kShaderVecProjectionParams].x, 1.0f);
    EXPECT_EQ(values.vectors[kShaderVecProjectionParams].y, 0.3f) << "the other components stay";
}

TEST(GfxDeviceBase, FirstIDsAreElevenAndOne)
{
    // Tests that ran earlier in the same process have used up IDs, so the exact numbers below hold
    // only after a reset.
    ResetGfxDeviceIDCountersForTests();
    RecordingNullGfxDevice device;
    EXPECT_EQ(device.CreateTextureID(), TextureID(11));
    EXPECT_EQ(device.CreateTextureID(), TextureID(12));
    // Freeing the newest ID is the case where a counter that stepped back would give 12 again; the
    // next one has to be 13.
    device.FreeTextureID(TextureID(12)); // IDs are never handed out again
    EXPECT_EQ(device.CreateTextureID(), TextureID(13));
    EXPECT_EQ(device.CreateRenderBufferID(), 1u);
    EXPECT_EQ(device.CreateRenderBufferID(), 2u);
    device.FreeRenderBufferID(2);
    EXPECT_EQ(device.CreateRenderBufferID(), 3u);

    // The counters are process-wide: a second device goes on from there.
    RecordingNullGfxDevice other;
    EXPECT_EQ(other.CreateTextureID(), TextureID(14));
}

// Eight threads draw texture and render buffer IDs from one device at once. A duplicate would make
// a set smaller than the number of IDs drawn.
TEST(GfxDeviceBase, IDsFromEightThreadsNeverRepeat)
{
    const int kThreads = 8;
    const int kPerThread = 2000;
    RecordingNullGfxDevice device;
    // Each thread fills the vectors of its own worker, so they need no lock; the ID counters are
    // the only thing the threads contend for.
    struct Worker
    {
        GfxDevice* device;
        std::vector<uint32_t> textures;
        std::vector<uint32_t> renderBuffers;
    };
    // Filled to its final size before a thread starts, because the threads keep pointers to the
    // elements and a growing vector would move them.
    std::vector<Worker> workers(kThreads, Worker{&device, {}, {}});
    std::vector<Thread> threads(kThreads);
    for (int i = 0; i < kThreads; ++i)
        threads[i].Run(
            [](void* data) -> void* {
                Worker& worker = *static_cast<Worker*>(data);
                for (int n = 0; n < kPerThread; ++n)
                {
                    worker.textures.push_back(worker.device->CreateTextureID().m_ID);
                    worker.renderBuffers.push_back(worker.device->CreateRenderBufferID());
                }
                return nullptr;
            },
            &workers[i]);
    // The vectors may be read only after their threads have ended.
    for (Thread& thread : threads)
        thread.WaitForExit();

    std::set<uint32_t> textures;
    std::set<uint32_t> renderBuffers;
    for (const Worker& worker : workers)
    {
        ASSERT_EQ(worker.textures.size(), size_t(kPerThread));
        // Within one thread the IDs must rise. The check would accept equal neighbours, but those
        // are caught by the set sizes below.
        EXPECT_TRUE(std::is_sorted(worker.textures.begin(), worker.textures.end()));
        textures.insert(worker.textures.begin(), worker.textures.end());
        renderBuffers.insert(worker.renderBuffers.begin(), worker.renderBuffers.end());
    }
    // 8 threads times 2000 IDs: 16000 different values of each kind.
    EXPECT_EQ(textures.size(), size_t(kThreads * kPerThread));
    EXPECT_EQ(renderBuffers.size(), size_t(kThreads * kPerThread));
    // Even without a reset the numbering can't start below the first IDs, 11 for textures and 1
    // for render buffers.
    EXPECT_GT(*textures.begin(), 10u);
    EXPECT_GT(*renderBuffers.begin(), 0u);
}

// The map from texture ID to native handle is shared, so what one device registers another one
// finds, overwrites or loses.
TEST(GfxDeviceBase, NativeTexturesAreSharedByEveryDevice)
{
    RecordingNullGfxDevice first;
    RecordingNullGfxDevice second;
    const TextureID id = first.CreateTextureID();
    // Zero is the answer for an ID without an entry, both before the first registration and after
    // removal.
    EXPECT_EQ(first.GetNativeTextureName(id), 0u) << "never registered";

    first.RegisterNativeTexture(id, 77);
    EXPECT_EQ(second.GetNativeTextureName(id), 77u);
    second.RegisterNativeTexture(id, 78); // overwrites
    EXPECT_EQ(first.GetNativeTextureName(id), 78u);
    // Wrapping only turns the pointer's value into a handle; it makes no entry in the map.
    EXPECT_EQ(first.WrapNativeTexture(reinterpret_cast<void*>(uintptr_t(0x1234))), NativeTextureHandle(0x1234));

    // The result tells whether there was an entry to remove, so a second removal of the same ID
    // gives false.
    EXPECT_TRUE(RemoveNativeTexture(id));
    EXPECT_FALSE(RemoveNativeTexture(id));
    EXPECT_EQ(first.GetNativeTextureName(id), 0u);
}

// Render threads register textures while the main thread looks them up; every
// lookup sees either nothing or the one handle ever stored for its ID.
TEST(GfxDeviceBase, NativeTextureMapTakesWritersAndReadersAtOnce)
{
    const int kWriters = 4;
    const int kPerWriter = 500;
    RecordingNullGfxDevice device;
    // The range begins at a fresh ID, so entries left by other tests can't be mistaken for writes
    // of this one.
    const uint32_t base = device.CreateTextureID().m_ID;
    for (int i = 0; i < kWriters * kPerWriter; ++i)
        device.CreateTextureID(); // reserve the range used below

    // Lives on this test's stack and is used by all the writers, which is why they are joined
    // before the test returns.
    struct Shared
    {
        uint32_t base;
        std::atomic<int> writersDone{0};
        std::atomic<int> badReads{0};
    } shared;
    shared.base = base;

    std::vector<Thread> writers(kWriters);
    struct WriterArgs
    {
        Shared* shared;
        int index;
    };
    // Filled completely before the first thread starts. Taking the address of an element inside
    // the filling loop would leave a dangling pointer as soon as the vector grew.
    std::vector<WriterArgs> args;
    for (int i = 0; i < kWriters; ++i)
        args.push_back(WriterArgs{&shared, i});
    for (int i = 0; i < kWriters; ++i)
        writers[i].Run(
            [](void* data) -> void* {
                const WriterArgs& a = *static_cast<WriterArgs*>(data);
                for (int n = 0; n < kPerWriter; ++n)
                {
                    // Each writer has its own 500 IDs: writer 2 at n = 7 writes base + 1007. No ID
                    // has two writers, so there is one right handle for it.
                    const uint32_t id = a.shared->base + uint32_t(a.index * kPerWriter + n);
                    // The handle is twice the ID, which lets the reader check a lookup from the ID
                    // alone, and it is never zero because texture IDs start above zero.
                    SetNativeTexture(TextureID(id), NativeTextureHandle(id) * 2);
                }
                // Counted after the writer's last store, so a reader that sees all four writers
                // done also has to find all their entries.
                a.shared->writersDone.fetch_add(1);
                return nullptr;
            },
            &args[i]);

    // Read on this thread until every writer is done, then once more.
    bool finalPass = false;
    while (!finalPass)
    {
        // Read before the pass, not after it. Otherwise the last writer could finish in the middle
        // of a pass and an entry looked up too early would count as missing.
        finalPass = shared.writersDone.load() == kWriters;
        for (int i = 0; i < kWriters * kPerWriter; ++i)
        {
            const uint32_t id = base + uint32_t(i);
            const NativeTextureHandle handle = FindNativeTexture(TextureID(id));
            if (handle != 0 && handle != NativeTextureHandle(id) * 2)
                shared.badReads.fetch_add(1);
            // While writers run a missing entry is normal; in the pass that began after they were
            // done it is an error.
            if (finalPass && handle == 0)
                shared.badReads.fetch_add(1);
        }
    }
    for (Thread& writer : writers)
        writer.WaitForExit();
    EXPECT_EQ(shared.badReads.load(), 0);
    // The map outlives the device, so the entries are taken out again for the tests that follow.
    for (int i = 0; i < kWriters * kPerWriter; ++i)
        RemoveNativeTexture(TextureID(base + uint32_t(i)));
}

// The device answers the recording calls with a console message instead of carrying them out, and
// likewise refuses shaders meant for the main thread.
TEST(GfxDeviceBase, RecordingSlotsAndMainThreadShadersAreRefused)
{
    RecordingNullGfxDevice device;
    ConsoleCapture console;
    const GfxBlendState* blend = device.CreateBlendState(GfxBlendDesc());
    // The base never looks inside the value records.
    alignas(16) static const unsigned char kRecord[64] = {};
    // One zeroed block serves as both kinds of record, since the refused calls don't read them.
    const auto& floatValue = *reinterpret_cast<const Shadewright::FloatValue*>(kRecord);
    const auto& vectorValue = *reinterpret_cast<const Shadewright::VectorValue*>(kRecord);
    device.RecordSetBlendState(blend, floatValue, nullptr);
    device.RecordSetMaterial(vectorValue, vectorValue, vectorValue, vectorValue, floatValue, nullptr);
    device.RecordSetColor(vectorValue, nullptr);
    device.RecordEnableFog(kFogLinear, floatValue, floatValue, floatValue, vectorValue, nullptr);
    // One message for each of the four recording calls above.
    EXPECT_EQ(console.Count("GfxDevice does not support recording"), 4);

    // An array of null programs is enough, because the call is refused.
    Shadewright::SubProgram* programs[kShaderTypeCount] = {};
    device.SetShadersMainThread(programs, nullptr);
    EXPECT_EQ(console.Count("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"), 1);
    // The refused calls must not leave the device in a recording state.
    EXPECT_FALSE(device.IsRecording());
    EXPECT_TRUE(device.IsThreadable());
}

// Pins the defaults a back end inherits when it doesn't override an optional operation.
TEST(GfxDeviceBase, BaseAnswersOfTheOptionalOperations)
{
    RecordingNullGfxDevice device;
    EXPECT_EQ(device.GetCurrentTargetFormat(), 0);
    EXPECT_EQ(device.GetDefaultHDRTargetFormat(), 2);
    EXPECT_EQ(device.GetCurrentTargetWidth(), 0);
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_EQ(device.InsertCPUFence(), 0u);
    EXPECT_EQ(device.GetNextCPUFence(), 0u);
    EXPECT_EQ(device.CreateGPUSkinningInfo(), nullptr);
    EXPECT_EQ(device.GetNativeGfxDevice(), nullptr);
    EXPECT_FALSE(device.GetSRGBWrite());
    EXPECT_FALSE(device.GetWireframe());
    EXPECT_EQ(device.GetDisplayTarget(), 0);
    // Start at 0 so that the expected 1 proves that both outputs were written.
    int a = 0, b = 0;
    device.QueryReservedTexturePair(1, 2, 3, 4, 5, 6, a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // Filled with 9 for the same reason: a zero in the last slot shows that the call cleared as
    // far as the given count.
    uintptr_t handles[3] = {9, 9, 9};
    device.CreateReservedBuffers(3, nullptr, handles);
    EXPECT_EQ(handles[2], 0u);
    device.SetReservedDeviceValue(-1);
    EXPECT_EQ(device.GetReservedDeviceValue(), -1);

    // Presenting to a target presents the frame.
    device.ClearCalls();
    device.PresentFrameToTarget(nullptr);
    EXPECT_EQ(device.GetCallsText(), "PresentFrame()");
    // Plugin events bracket with a full state invalidation.
    device.BeginPluginEvent();
    device.EndPluginEvent();
    // One invalidation comes from the begin and one from the end.
    EXPECT_EQ(device.CountCalls("InvalidateState"), 2);
}

TEST(GfxDeviceBase, RenderTextureSizeUpToTheCapabilityInclusive)
{
    // The capabilities are global, so the test starts from the defaults, changes one limit and
    // initialises them again at the end.
    InitGraphicsCaps();
    g_GraphicsCaps.maxRenderTextureSize = 2048;
    RecordingNullGfxDevice device;
    // Width and height are each held against the limit on their own: 2048 still passes, while 2049
    // fails even when the other side is only 16.
    EXPECT_TRUE(device.SupportsRenderTextureSize(2048, 2048));
    EXPECT_TRUE(device.SupportsRenderTextureSize(1, 2048));
    EXPECT_FALSE(device.SupportsRenderTextureSize(2049, 16));
    EXPECT_FALSE(device.SupportsRenderTextureSize(16, 2049));
    InitGraphicsCaps();
}

TEST(GfxDeviceBase, WorldMatrixAndTypeSplitTheTypeBits)
{
    RecordingNullGfxDevice device;
    const Matrix4x4f world = MakeAsymmetricMatrix();
    // The type is a set of bits that becomes two numbers: the normalisation, 2 for non-uniform and
    // 1 for uniform scale, and a 0 or 1 for the backface flip caused by an odd number of negative
    // scales.
    device.SetWorldMatrixAndType(world, kNonUniformScaleTransform | kOddNegativeScaleTransform);
    device.SetWorldMatrixAndType(world, kUniformScaleTransform);
    const std::vector<std::string>& calls = device.GetCalls();
    // Each call passes on two device calls, first the matrix and then the normalisation, so two
    // calls make four lines.
    ASSERT_EQ(calls.size(), 4u);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test; 1, 4, 7 are the first elements of the test matrix.
    EXPECT_EQ(calls[0].rfind("SetWorldMatrix([1 4 7", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], "SetNormalizationBackface(2, 1)");
    EXPECT_EQ(calls[3], "SetNormalizationBackface(1, 0)");
    EXPECT_EQ(device.GetWorldMatrix(), world);

    // Only w carries the inverse scale.
    device.SetInverseScale(0.5f);
    const Vector4f& scale = device.GetBuiltinParamValues().instanceVectors[kShaderInstanceVecScale];
    EXPECT_EQ(scale.x, 0.0f);
    EXPECT_EQ(scale.z, 0.0f);
    EXPECT_EQ(scale.w, 0.5f);
}

// The device keeps one pending copy of the properties. A new set replaces it and the next draw
// call empties it.
TEST(GfxDeviceBase, MaterialPropertiesAreCopiedUntilTheNextDraw)
{
    RecordingNullGfxDevice device;
    PropertyBlockEntry entries[2];
    entries[0].name = 5;
    entries[0].columns = 4;
    entries[1].name = 6;
    entries[1].offset = 4;
    // The first entry's four columns use values 0 to 3 and the second entry starts at offset 4,
    // which makes five floats.
    float values[5] = {1, 2, 3, 4, 5};
    device.SetMaterialProperties(PropertyBlockView{entries, 2, values, 5});
    entries[0].name = 99; // the caller's block may change afterwards
    values[0] = 99;

    size_t entryCount = 0;
    size_t valueCount = 0;
    const PropertyBlockEntry* pending = device.GetPendingPropertyEntries(entryCount);
    const float* pendingValues = device.GetPendingPropertyValues(valueCount);
    ASSERT_EQ(entryCount, 2u);
    ASSERT_EQ(valueCount, 5u);
    EXPECT_EQ(pending[0].name, 5);
    EXPECT_EQ(pending[1].offset, 4);
    EXPECT_EQ(pendingValues[0], 1.0f);

    // Passes one entry and one value; appending would have given three entries.
    device.SetMaterialProperties(PropertyBlockView{entries + 1, 1, values + 4, 1}); // replaces, not appends
    EXPECT_NE(device.GetPendingPropertyEntries(entryCount), nullptr);
    EXPECT_EQ(entryCount, 1u);

    // Preparing a draw call uses up the pending properties, so both counts drop to zero and the
    // next draw doesn't inherit them.
    device.BeforeDrawCall(false);
    device.GetPendingPropertyEntries(entryCount);
    device.GetPendingPropertyValues(valueCount);
    EXPECT_EQ(entryCount, 0u);
    EXPECT_EQ(valueCount, 0u);
    device.SetMaterialProperties(PropertyBlockView{}); // an empty block is fine
    device.GetPendingPropertyEntries(entryCount);
    EXPECT_EQ(entryCount, 0u);
}

TEST(GfxDeviceBase, DestroyGpuProgramDeletesAndIgnoresNull)
{
    RecordingNullGfxDevice device;
    int destroyed = 0;
    // DestroyGpuProgram deletes the object, so the test must not delete it as well.
    GpuProgram* program = new CountedProgram(destroyed);
    EXPECT_EQ(program->GetProgramType(), 6);
    EXPECT_TRUE(program->IsSupported());
    device.DestroyGpuProgram(program);
    EXPECT_EQ(destroyed, 1);
    device.DestroyGpuProgram(nullptr);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(GfxDeviceServicesTest, BuiltinTextureEnvironmentsLiveWithTheDevice)
{
    {
        // The inner block makes the device's destructor run before the checks on the log below.
        RecordingNullGfxDevice device;
        // The constructor asks for one environment per slot, with indices 0 to 13.
        EXPECT_EQ(m_Log.liveTexEnvs, kShaderTexEnvCount);
        const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        for (int i = 0; i < kShaderTexEnvCount; ++i)
            EXPECT_EQ(values.texEnvs[i], reinterpret_cast<Shadewright::TexEnv*>(uintptr_t(0x1000 + i * 16)));
        // A device made with the services present also frees through them
        // when they are gone by then.
        SetGfxDeviceServices(GfxDeviceServices());
    }
    // The services were emptied before the destructor ran, so a count of zero proves that the
    // device had kept the destroy function itself.
    EXPECT_EQ(m_Log.liveTexEnvs, 0);
    EXPECT_EQ(m_Log.calls.front(), "create texenv 0");
    EXPECT_EQ(m_Log.calls.back(), "create texenv 13");

    // Without the service the device simply has none.
    RecordingNullGfxDevice bare;
    for (Shadewright::TexEnv* texEnv : bare.GetBuiltinParamValues().texEnvs)
        EXPECT_EQ(texEnv, nullptr);
}

// The reload order is fixed at textures, shaders, render textures, whatever the order of the
// flags, and a service that isn't there is left out without stopping the rest.
TEST_F(GfxDeviceServicesTest, ContextLossReloadsInOrderAndSkipsAbsentServices)
{
    RecordingNullGfxDevice device;
    // Constructing the device has already logged its texture environments, which would spoil the
    // exact comparison.
    m_Log.calls.clear();
    device.ReloadResourcesAfterContextLoss(kGfxReloadRenderTextures | kGfxReloadShaders | kGfxReloadTextures);
    EXPECT_EQ(m_Log.calls, (std::vector<std::string>{"textures 110", "shaders", "render textures"}));

    m_Log.calls.clear();
    device.ReloadResourcesAfterContextLoss(kGfxReloadShaders);
    EXPECT_EQ(m_Log.calls, (std::vector<std::string>{"shaders"}));

    GfxDeviceServices partial = MakeFakeServices();
    partial.reloadAllShaders = nullptr;
    // Installed after the device was built and still effective, so the reload functions are looked
    // up at the time of the call.
    ScopedGfxDeviceServices installed(partial);
    m_Log.calls.clear();
    device.ReloadResourcesAfterContextLoss(kGfxReloadRenderTextures | kGfxReloadShaders | kGfxReloadTextures);
    EXPECT_EQ(m_Log.calls, (std::vector<std::string>{"textures 110", "render textures"}));
}

TEST_F(GfxDeviceServicesTest, PluginEventsAndSkinJobsGoToTheirServices)
{
    RecordingNullGfxDevice device;
    m_Log.calls.clear();
    device.IssuePluginEvent(42);
    // Without the meshes' skinning function a job is still released, so
    // nothing leaks.
    SkinMeshInfo job = {};
    // The argument is the number of jobs announced; one SkinMesh call follows before the end.
    device.BeginSkinning(1);
    EXPECT_TRUE(device.SkinMesh(job, nullptr));
    device.EndSkinning();
    EXPECT_EQ(m_Log.calls, (std::vector<std::string>{"plugin 42", "release skin job"}));

    // From here until the end of the test no service is installed, so the log has to stay at its
    // two lines.
    ScopedGfxDeviceServices none{GfxDeviceServices()};
    device.IssuePluginEvent(43); // nobody registered: nothing happens
    EXPECT_EQ(m_Log.calls.size(), 2u);
}

TEST(GfxDeviceBase, ConstructionLeavesTheSharedStateReset)
{
    RecordingNullGfxDevice device;
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_FALSE(device.GetFlipProjectionY());
    EXPECT_EQ(device.GetBackBufferDepthFormat(), 0);
    EXPECT_EQ(device.GetRenderer(), kGfxRendererNull);
    EXPECT_TRUE(device.UsesGLConventions());
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // Offset 7 from the first light is the last of eight light positions, which shows that the
    // starting value reaches the end of the array.
    EXPECT_EQ(values.vectors[kShaderVecLightPosition0 + 7].x, 1.0f);
    EXPECT_EQ(values.vectors[kShaderVecTime].x, 0.0f);
    // Compares addresses, not contents: until a program brings its own, every stage points at the
    // one default set of indices, and that set is empty.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        EXPECT_EQ(&device.GetBuiltinParamIndices(ShaderType(stage)), &device.GetDefaultBuiltinParamIndices());
    EXPECT_FALSE(device.GetDefaultBuiltinParamIndices().HasAny());
    EXPECT_TRUE(device.GetBackBufferColorSurface().IsValid());
    EXPECT_TRUE(device.GetBackBufferColorSurface().object->isBackBuffer);

    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
}
