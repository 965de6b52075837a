/*
 * Replays recorded graphics commands on the real device. RunThread takes the context and loops on
 * RunCommand, which reads an opcode from the current reader, checks that it has a layout and
 * passes it to Execute. Execute reads the fixed values and calls the device or a helper for the
 * opcode's group, which also reads any tail. A display list plays by pushing a reader over its
 * bytes until its end command pops it. Clients are answered through semaphores, a fence counter
 * and a statistics copy behind a mutex.
 */
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"
#include "Runtime/GraphicsDevice/Threaded/ClientDeviceObjects.h"
#include "Runtime/GraphicsDevice/Threaded/GfxBatchCommands_Local.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandLoad_Local.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandReader.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedDisplayList.h"

#include "Runtime/Core/Jobs/StreamRingBuffer.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace
{
// Shared by all workers of the process and used for diagnostics only. Relaxed order is enough
// because no other data is published through it.
std::atomic<int32_t> s_LastGfxCommand{0};

// The worker records mirror, byte for byte, the values a writer puts in the stream, so field order
// and size are part of the stream format. This one is 4 + 16 + 4 + 4 = 28 bytes, the size its
// layout entry gives.
struct WorkerClearRecord
{
    uint32_t flags;
    ColorRGBA color;
    float depth;
    int32_t stencil;
};
// Stops the build if the record no longer has the size in the layout table, for example because
// ColorRGBA changed. Without it the fields would be taken from wrong offsets.
static_assert(sizeof(WorkerClearRecord) == 28);

// Four colors of 16 bytes and one float make 68 bytes.
struct WorkerMaterialRecord
{
    ColorRGBA ambient, diffuse, specular, emissive;
    float shininess;
};
static_assert(sizeof(WorkerMaterialRecord) == 68);

struct WorkerRectRecord
{
    int32_t x, y, width, height;
};

// The switches travel as bytes, not as bool, and are compared with 0 when used. The two padding
// bytes put colorMaterial at offset 4 and the size at 8.
struct WorkerFFLightingRecord
{
    uint8_t on;
    uint8_t separateSpecular;
    uint8_t pad[2];
    int32_t colorMaterial;
};

// Mode at 0, color at 4, then start, end and density at 20, 24 and 28.
struct WorkerFogRecord
{
    int32_t mode;
    float color[4];
    float start, end, density;
};
static_assert(sizeof(WorkerFogRecord) == 32);

struct WorkerSetTextureRecord
{
    // The three integers end at byte 12. The named pad fills the gap up to 16, where the 8-aligned
    // texture starts.
    int32_t stage, unit, samplerUnit, pad;
    uint64_t texture;
    int32_t dimension;
    float mipBias;
};
static_assert(sizeof(WorkerSetTextureRecord) == 32);

// The single byte hasMips sits at 24, and its padding brings colorSpace to 28.
struct WorkerTextureParamsRecord
{
    uint64_t texture;
    int32_t dimension, filter, wrap, anisotropy;
    uint8_t hasMips, pad[3];
    int32_t colorSpace;
};
static_assert(sizeof(WorkerTextureParamsRecord) == 32);

// Four integers (16 bytes) followed by sixteen floats (64 bytes) make 80.
struct WorkerTextureTransformRecord
{
    int32_t unit, dimension, texGenMode, identity;
    float matrix[16];
};
static_assert(sizeof(WorkerTextureTransformRecord) == 80);

struct WorkerUpload2DRecord
{
    uint64_t texture;
    // dataSize must stay at offset 12, because the layout table names that offset as the place of
    // the tail's byte count.
    int32_t dimension, dataSize, width, height, format, mipCount;
    uint32_t uploadFlags;
    int32_t skipMipLevels, usageMode, colorSpace;
};
static_assert(sizeof(WorkerUpload2DRecord) == 48);

struct WorkerUploadSubRecord
{
    uint64_t texture;
    // In this record and the cube and 3D ones, dataSize directly follows the texture at offset 8,
    // the tail offset in their layout entries.
    int32_t dataSize, mipLevel, x, y, width, height, format, colorSpace;
};
static_assert(sizeof(WorkerUploadSubRecord) == 40);

struct WorkerUploadCubeRecord
{
    uint64_t texture;
    int32_t dataSize, faceDataSize, size, format, mipCount;
    uint32_t uploadFlags;
    // The fields end at 36, and the pad names the four bytes that the 8-byte alignment adds to
    // reach 40.
    int32_t colorSpace, pad;
};
static_assert(sizeof(WorkerUploadCubeRecord) == 40);

struct WorkerUpload3DRecord
{
    uint64_t texture;
    int32_t dataSize, width, height, depth, format, mipCount;
    uint32_t uploadFlags;
    int32_t pad;
};
static_assert(sizeof(WorkerUpload3DRecord) == 40);

struct WorkerColorSurfaceRecord
{
    uint64_t texture;
    int32_t width, height, samples, volumeDepth, dimension, format;
    uint32_t flags;
    int32_t pad;
};
static_assert(sizeof(WorkerColorSurfaceRecord) == 40);

// Needs no pad, unlike the color record: 8 bytes of texture and six 4-byte fields already make 32.
struct WorkerDepthSurfaceRecord
{
    uint64_t texture;
    int32_t width, height, samples, dimension, depthFormat;
    uint32_t flags;
};
static_assert(sizeof(WorkerDepthSurfaceRecord) == 32);

// Holds pointers to client objects, not device handles, because the real surfaces may not exist
// yet when the client records the command. They are resolved when the command runs.
struct WorkerTargetsRecord
{
    ClientDeviceRenderSurface* colors[4];
    ClientDeviceRenderSurface* depth;
    int32_t count, mipLevel, face, pad;
};
static_assert(sizeof(WorkerTargetsRecord) == 56);

struct WorkerReadbackRecord
{
    int32_t x, y, width, height;
    // Both pointers lead into the client's memory. The worker writes through them, so they have to
    // stay valid until its reply.
    uint8_t* destination;
    uint8_t* result;
};
static_assert(sizeof(WorkerReadbackRecord) == 32);

struct WorkerGrabRecord
{
    ClientDeviceRenderSurface* color;
    ClientDeviceRenderSurface* depth;
    int32_t x, y, width, height;
};
static_assert(sizeof(WorkerGrabRecord) == 32);

struct WorkerPresentRecord
{
    uint8_t signal;
    // Compared with exactly 1. It decides whether a 40-byte target follows in the stream, so
    // writer and reader must apply the same test.
    uint8_t hasTarget;
    uint8_t pad[2];
    int32_t frame;
};

// The real state a client state object holds; a null object passes null,
// which the devices take as "no state".
template<class ClientState>
auto RealStateOf(const void* value)
{
    const ClientState* state = GfxCommandPointer<ClientState>(value);
    // The conditional gives null the type of realState, so the callers need no check of their own.
    return state ? state->realState : nullptr;
}

// A null surface becomes a default handle. Callers that want the back buffer instead, or want to
// skip the call, test IsValid on the result.
RenderSurfaceHandle RealSurfaceOf(const ClientDeviceRenderSurface* surface)
{
    return surface ? surface->realSurface : RenderSurfaceHandle();
}

// The part of the capability record behind its five strings.
const uint8_t* CapabilityValues(const GraphicsCaps& caps, uint32_t& size)
{
    // From this member to the end of the struct, the record is handed out as raw bytes. Members
    // added behind it must therefore be plain values that still mean something when copied
    // bytewise.
    const size_t start = offsetof(GraphicsCaps, shaderCapabilityLevel);
    size = static_cast<uint32_t>(sizeof(GraphicsCaps) - start);
    return reinterpret_cast<const uint8_t*>(&caps) + start;
}
} // namespace

// Builds one stream and one reader for each display list level, with at least one level even if
// the caller asks for zero or fewer. Without a main stream there is no main reader, and Start will
// then not create a thread.
GfxDeviceWorker::GfxDeviceWorker(int readerSlotCount, StreamRingBuffer* mainStream)
    : m_ReaderSlotCount(std::max(readerSlotCount, 1)), m_MainStream(mainStream)
{
    if (m_MainStream)
        m_MainReader = std::make_unique<GfxCommandReader>(*m_MainStream);
    for (auto& semaphore : m_PresentSemaphores)
        semaphore = std::make_unique<Semaphore>();
    m_ReplySemaphore = std::make_unique<Semaphore>();
    m_StatsMutex = std::make_unique<Mutex>();
    for (int i = 0; i < m_ReaderSlotCount; ++i)
    {
        m_SlotStreams.push_back(std::make_unique<StreamRingBuffer>());
        // The reader refers to its stream. The stream is a separate heap object, so growing the
        // vector does not move it.
        m_SlotReaders.push_back(std::make_unique<GfxCommandReader>(*m_SlotStreams.back()));
    }
    m_DisplayListStack.assign(m_ReaderSlotCount, nullptr);
    // Present semaphore 1 starts with one signal, so the first wait on it passes without a
    // matching SignalPresent.
    m_PresentSemaphores[1]->Signal();
}

// Does not ask the thread to stop; it only waits for it. The loop has to end by itself, normally
// because the client has sent the Quit command, before this can finish.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread)
    {
        m_Thread->WaitForExit(true);
        m_Thread.reset();
        // RunThread gives the context up before it returns, so the destroying thread takes it here
        // and can go on using the device.
        if (m_Device && !m_OwnsContext)
            m_Device->AcquireThreadOwnership();
    }
    // Drops the list references still held if the worker stopped in the middle of playback.
    while (m_PlaybackDepth > 0)
        PopDisplayList();
}

// Without threading, or without a main stream, this only remembers the device. Display lists can
// then still be played through CallDisplayList on the calling thread.
void GfxDeviceWorker::Start(GfxDevice* device, bool threaded)
{
    m_Device = device;
    if (!threaded || !m_MainReader)
        return;
    // The context has to be given up here before the thread runs, because RunThread begins by
    // acquiring it.
    m_Device->ReleaseThreadOwnership();
    m_OwnsContext = false;
    m_Thread = std::make_unique<Thread>();
    m_Thread->SetName("KeltoGfxDeviceWorker");
    m_Thread->Run(&GfxDeviceWorker::ThreadEntry, this);
}

void* GfxDeviceWorker::ThreadEntry(void* self)
{
    static_cast<GfxDeviceWorker*>(self)->RunThread();
    return nullptr;
}

// The body of the worker thread. It holds the device's context from its first line to its last,
// except between a release command and the next acquire command.
void GfxDeviceWorker::RunThread()
{
    m_Device->AcquireThreadOwnership();
    m_OwnsContext = true;
    SetRenderThread();
    // The check is what makes the cast valid, since only a threadable device has this callback.
    if (m_Device->IsThreadable())
        static_cast<GfxThreadableDevice*>(m_Device)->OnThreadableDeviceCreated(true);
    while (!m_Quit.load(std::memory_order_acquire))
    {
        if (!RunCommand() && m_PlaybackDepth == 0)
            break;
    }
    // The context goes back with the thread: the owner takes it again.
    m_Device->ReleaseThreadOwnership();
    m_OwnsContext = false;
}

// Gives the last command that finished, not the one running now, because RunCommand stores the
// opcode after executing it.
int32_t GfxDeviceWorker::GetLastCommand()
{
    return s_LastGfxCommand.load(std::memory_order_relaxed);
}

// Depth 0 means the main stream and depth n means slot n - 1, so depth 2 reads from slot 1. At
// depth 0 a main stream must exist, as its reader is used without a check.
GfxCommandReader& GfxDeviceWorker::CurrentReader()
{
    return m_PlaybackDepth > 0 ? *m_SlotReaders[m_PlaybackDepth - 1] : *m_MainReader;
}

// The counter rises before the semaphore is signalled, so a woken client finds its reply already
// counted.
void GfxDeviceWorker::SignalReply()
{
    m_RepliesPosted.fetch_add(1, std::memory_order_release);
    m_ReplySemaphore->Signal();
}

// Returns at once on a broken stream, in which case the worker has not filled in any result.
// Otherwise each call uses up one reply, so calls must pair with the commands that post one.
void GfxDeviceWorker::WaitForReply()
{
    if (IsStreamBroken())
        return;
    m_ReplySemaphore->WaitForSignal();
    ++m_RepliesClaimed;
}

// Only the lowest bit of index counts: 0 and 2 mean the first semaphore, 1 and 3 the second.
// Signals on the first are also counted, and WaitForPresent counts its claims the same way.
void GfxDeviceWorker::SignalPresent(int index)
{
    if ((index & 1) == 0)
        m_PresentsPosted.fetch_add(1, std::memory_order_release);
    m_PresentSemaphores[index & 1]->Signal();
}

void GfxDeviceWorker::WaitForPresent(int index)
{
    if (IsStreamBroken())
        return;
    m_PresentSemaphores[index & 1]->WaitForSignal();
    if ((index & 1) == 0)
        ++m_PresentsClaimed;
}

// Blocks by polling until the worker has passed the given fence or the stream is broken. The fence
// command must already have been submitted, or there is nothing for the worker to reach.
void GfxDeviceWorker::WaitForFence(uint32_t fence)
{
    // The signed difference keeps the test right when the counter wraps. For fence 1 and a reached
    // value of 0xFFFFFFFF the difference is 2, so it still waits; a plain comparison would return
    // too early. This holds while the two are less than 2^31 apart. The acquire load pairs with
    // the release in the fence command.
    while (static_cast<int32_t>(fence - m_ReachedFence.load(std::memory_order_acquire)) > 0 && !IsStreamBroken())
        Thread::Sleep(0.001);
}

// May run on another thread than the worker. It sees the copy made by the last SynchronizeStats
// command, not live counters, and the mutex keeps it from reading a half-written copy.
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& out)
{
    m_StatsMutex->Lock();
    const GfxDrawStats& from = m_StatsCopy.draw;
    // Copies field by field and leaves the other members of out as the caller had them. A new
    // counter has to be added here to reach the caller.
    GfxDrawStats& to = out.draw;
    to.renderTargetSwitches = from.renderTargetSwitches;
    to.vertexUploads = from.vertexUploads;
    to.vertexUploadBytes = from.vertexUploadBytes;
    to.indexUploads = from.indexUploads;
    to.indexUploadBytes = from.indexUploadBytes;
    to.drawCalls = from.drawCalls;
    to.triangles = from.triangles;
    to.primitives = from.primitives;
    to.vertices = from.vertices;
    to.batches = from.batches;
    to.batchedDrawCalls = from.batchedDrawCalls;
    to.batchedTriangles = from.batchedTriangles;
    to.batchedVertices = from.batchedVertices;
    to.drawTime = from.drawTime;
    to.batchTime = from.batchTime;
    to.reservedTime = from.reservedTime;
    out.clientFrameTime = m_StatsCopy.clientFrameTime;
    m_StatsMutex->Unlock();
}

// Called when an opcode has no layout or no handler. Inside a display list it drops the innermost
// list; on the main stream it marks the whole stream as broken.
void GfxDeviceWorker::BreakStream(int32_t opcode)
{
    // Two 11-character numbers and the fixed text take 64 characters, which leaves room to spare.
    char message[96];
    // The last command is still the one before the failed opcode here, because RunCommand updates
    // it only after this call.
    std::snprintf(message, sizeof(message), "Gfx command not handled: %d (Last command: %d)", opcode,
                  s_LastGfxCommand.load(std::memory_order_relaxed));
    LogMessage(message, 0, "", 0, kModeError);
    if (m_PlaybackDepth > 0)
    {
        // Only this list is lost; its caller's stream goes on.
        PopDisplayList();
        return;
    }
    // Nothing after this opcode can be found again: answer whatever the
    // client waits for, now and from now on.
    m_StreamBroken.store(true, std::memory_order_release);
    // A client may have passed its IsStreamBroken check just before the flag was set and be
    // waiting already. One signal on each semaphore wakes it, and the flag, set first, turns later
    // waits away.
    m_ReplySemaphore->Signal();
    m_PresentSemaphores[0]->Signal();
}

// The reader is chosen once, before the command runs. If the command pushes or pops a list, the
// change takes effect with the next call.
bool GfxDeviceWorker::RunCommand()
{
    GfxCommandReader& reader = CurrentReader();
    const int32_t opcode = reader.ReadCommand();
    // The layout check comes first, so Execute never sees an opcode without one and never reads
    // values of unknown size.
    const bool handled = GetGfxCommandLayout(opcode) && Execute(opcode, reader);
    if (!handled)
        BreakStream(opcode);
    s_LastGfxCommand.store(opcode, std::memory_order_relaxed);
    return handled;
}

// Plays a list to its end on the calling thread before it returns, including lists that it calls
// in turn. It reads no patch values, as there is no call record to take them from.
void GfxDeviceWorker::CallDisplayList(ThreadedDisplayList* list)
{
    if (!list)
        return;
    // Pushing takes over one reference: a failed push releases it, a successful one leaves that to
    // PopDisplayList. This call supplies the reference, so the caller keeps its own.
    list->AddRef();
    const int depth = m_PlaybackDepth;
    if (!PushDisplayListReader(list))
        return;
    // From depth 0 the push gives 1, a nested call 2, its end 1 again, and the outer end 0, which
    // stops the loop. The result of RunCommand can be ignored, since a failed command pops its
    // list and so also lowers the depth.
    while (m_PlaybackDepth > depth)
        RunCommand();
}

// Makes the list the source of the next commands. It takes over one reference from the caller
// whether it succeeds or not.
bool GfxDeviceWorker::PushDisplayListReader(ThreadedDisplayList* list)
{
    // Slots run from 0 to m_ReaderSlotCount - 1, so a depth equal to the count has no slot left.
    // With one slot, a list called from a playing list is skipped.
    if (m_PlaybackDepth >= m_ReaderSlotCount)
    {
        ErrorString("Display lists nest deeper than the render worker can follow; the inner list is skipped");
        list->Release();
        return false;
    }
    m_DisplayListStack[m_PlaybackDepth] = list;
    const std::vector<uint8_t>& bytes = list->GetCommands().GetBytes();
    // The stream is opened over the list's own command bytes, which is why the stack holds a
    // reference for as long as the list plays.
    m_SlotStreams[m_PlaybackDepth]->CreateReadOnly(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Raised last, when the slot's stream and stack entry are ready, because CurrentReader selects
    // the slot by this number.
    ++m_PlaybackDepth;
    return true;
}

// Undoes one push. At depth 0 it does nothing, so an end command met on the main stream has no
// effect.
void GfxDeviceWorker::PopDisplayList()
{
    if (m_PlaybackDepth <= 0)
        return;
    --m_PlaybackDepth;
    ThreadedDisplayList* list = m_DisplayListStack[m_PlaybackDepth];
    m_DisplayListStack[m_PlaybackDepth] = nullptr;
    // The stream goes before the reference: releasing the list may free the bytes the stream was
    // opened on.
    m_SlotStreams[m_PlaybackDepth]->Destroy();
    if (list)
        list->Release();
}

// Answers inside the command stream itself: the client leaves an empty slot behind the command,
// and the worker writes the byte count and the capability values into it. No reply semaphore is
// signalled here; the stored count is the answer.
void GfxDeviceWorker::ReplyCapabilities(GfxCommandReader& reader)
{
    const uint32_t accepted = reader.ReadValue<uint32_t>();
    // Four bytes for the count plus the accepted length rounded up to a multiple of 4. For 10
    // accepted bytes, 17 is cut down to 16: the count and 12 bytes of room.
    const uint32_t slotSize = (accepted + 7u) & ~3u;
    uint8_t* slot = static_cast<uint8_t*>(const_cast<void*>(reader.ReadValue(slotSize, 4)));
    if (!slot)
        return;
    uint32_t size = 0;
    const uint8_t* values = CapabilityValues(g_GraphicsCaps, size);
    // The smallest of what the client accepts, what the record holds and what fits behind the
    // count, so a client with a shorter record gets just the front part.
    const int32_t copied = static_cast<int32_t>(std::min(std::min(accepted, size), slotSize - 4));
    std::memcpy(slot + 4, values, copied);
    std::atomic_thread_fence(std::memory_order_release);
    // The count is written after the values and with release order, so a client that reads it with
    // acquire order also sees the values. The slot's 4-byte alignment makes this atomic store
    // possible.
    __atomic_store_n(reinterpret_cast<int32_t*>(slot), copied, __ATOMIC_RELEASE);
    reader.Release();
}

// Works in two steps. Commands that switch readers or read their own values are finished in the
// first switch; for the rest the fixed values are read once, and the second switch or a helper
// uses them. A false result makes RunCommand break the stream.
bool GfxDeviceWorker::Execute(int32_t opcode, GfxCommandReader& reader)
{
    // Pointers to the fixed values in layout order. Entries beyond the command's value count stay
    // null, so a case may use only as many as its layout has.
    const void* v[kGfxMaxCommandValues] = {};
    GfxDevice& device = *m_Device;
    switch (opcode)
    {
    case kGfxCmdCallDisplayList:
    {
        reader.ReadCommandValues(opcode, v);
        ThreadedDisplayList* list = GfxCommandPointer<ThreadedDisplayList>(v[0]);
        if (!list)
            return false;
        // The patch values follow the call in the caller's stream, so they are read with the
        // caller's reader and before the list's first command can run.
        list->GetCommands().ReadPatchValues(reader);
        // A call read from the main stream brings the reference its writer
        // took. A call recorded inside another list is replayed each time
        // that list is: its recorded reference belongs to the recording, so
        // each replay takes its own (else every replay would release one).
        if (m_PlaybackDepth > 0)
            list->AddRef();
        // The result is not needed: a list that nests too deep is skipped and its reference
        // released, while the call itself has been read completely.
        PushDisplayListReader(list);
        return true;
    }
    case kGfxCmdEndDisplayList:
        PopDisplayList();
        return true;
    case kGfxCmdReadCapabilities:
        ReplyCapabilities(reader);
        return true;
    default:
        break;
    }

    // From here on the helpers read only tails. Reading the fixed values again would move the
    // reader past the end of the command.
    reader.ReadCommandValues(opcode, v);
    switch (opcode)
    {
    case kGfxCmdInvalidateState: device.InvalidateState(); break;
    case kGfxCmdSetReservedDeviceValue: device.SetReservedDeviceValue(GfxCommandLoad<int32_t>(v[0])); break;
    case kGfxCmdClear:
    {
        const auto r = GfxCommandLoad<WorkerClearRecord>(v[0]);
        device.Clear(r.flags, r.color, r.depth, r.stencil);
        reader.Release();
        break;
    }
    case kGfxCmdSetUserBackfaceMode: device.SetUserBackfaceMode(GfxCommandLoad<int32_t>(v[0]) != 0); break;
    case kGfxCmdSetFlipProjectionY: device.SetFlipProjectionY(GfxCommandLoad<int32_t>(v[0]) != 0); break;
    // The result goes into the client's own state object. The client need not wait for it, because
    // later commands that use the state run on this thread after this one and find realState
    // filled in.
    case kGfxCmdCreateBlendState:
    {
        auto* state = GfxCommandPointer<ClientDeviceBlendState>(v[0]);
        state->realState = device.CreateBlendState(state->description);
        reader.Release();
        break;
    }
    case kGfxCmdCreateDepthState:
    {
        auto* state = GfxCommandPointer<ClientDeviceDepthState>(v[0]);
        state->realState = device.CreateDepthState(state->description);
        reader.Release();
        break;
    }
    case kGfxCmdCreateStencilState:
    {
        auto* state = GfxCommandPointer<ClientDeviceStencilState>(v[0]);
        state->realState = device.CreateStencilState(state->description);
        reader.Release();
        break;
    }
    case kGfxCmdCreateRasterState:
    {
        auto* state = GfxCommandPointer<ClientDeviceRasterState>(v[0]);
        state->realState = device.CreateRasterState(state->description);
        reader.Release();
        break;
    }
    case kGfxCmdSetBlendState:
        // The real state is looked up now, not when the command was recorded, since it may have
        // been created by a command shortly before.
        device.SetBlendState(RealStateOf<ClientDeviceBlendState>(v[0]), GfxCommandLoad<float>(v[1]));
        break;
    case kGfxCmdSetDepthState: device.SetDepthState(RealStateOf<ClientDeviceDepthState>(v[0])); break;
    case kGfxCmdSetStencilState:
        device.SetStencilState(RealStateOf<ClientDeviceStencilState>(v[0]), GfxCommandLoad<int32_t>(v[1]));
        break;
    case kGfxCmdSetRasterState: device.SetRasterState(RealStateOf<ClientDeviceRasterState>(v[0])); break;
    case kGfxCmdSetSRGBWrite: device.SetSRGBWrite(GfxCommandLoad<int32_t>(v[0]) != 0); break;
    case kGfxCmdSetWireframe: device.SetWireframe(GfxCommandLoad<int32_t>(v[0]) != 0); break;
    case kGfxCmdSetWorldMatrix: device.SetWorldMatrix(GfxCommandLoad<Matrix4x4f>(v[0])); break;
    case kGfxCmdSetViewMatrix: device.SetViewMatrix(GfxCommandLoad<Matrix4x4f>(v[0])); break;
    case kGfxCmdSetProjectionMatrix: device.SetProjectionMatrix(GfxCommandLoad<Matrix4x4f>(v[0])); break;
    case kGfxCmdSetInverseScale: device.SetInverseScale(GfxCommandLoad<float>(v[0])); break;
    case kGfxCmdSetNormalizationBackface:
    {
        const auto r = GfxCommandLoad<WorkerRectRecord>(v[0]);
        device.SetNormalizationBackface(static_cast<NormalizationMode>(r.x), r.y != 0);
        break;
    }
    case kGfxCmdSetFFLighting:
    {
        const auto r = GfxCommandLoad<WorkerFFLightingRecord>(v[0]);
        device.SetFFLighting(r.on != 0, r.separateSpecular != 0, static_cast<ColorMaterialMode>(r.colorMaterial));
        break;
    }
    case kGfxCmdSetMaterial:
    {
        const auto r = GfxCommandLoad<WorkerMaterialRecord>(v[0]);
        device.SetMaterial(r.ambient, r.diffuse, r.specular, r.emissive, r.shininess);
        break;
    }
    case kGfxCmdSetColor: device.SetColor(GfxCommandLoad<ColorRGBA>(v[0])); break;
    case kGfxCmdSetViewport:
    {
        const auto r = GfxCommandLoad<WorkerRectRecord>(v[0]);
        device.SetViewport(r.x, r.y, r.width, r.height);
        break;
    }
    case kGfxCmdSetScissorRect:
    {
        const auto r = GfxCommandLoad<WorkerRectRecord>(v[0]);
        device.SetScissorRect(r.x, r.y, r.width, r.height);
        break;
    }
    case kGfxCmdDisableScissor: device.DisableScissor(); break;
    case kGfxCmdRegisterConstantBuffer:
        device.RegisterConstantBuffer(GfxCommandLoad<int32_t>(v[0]), GfxCommandLoad<int32_t>(v[1]));
        break;
    case kGfxCmdDisableLights: device.DisableLights(GfxCommandLoad<int32_t>(v[0])); break;
    case kGfxCmdSetLight:
    {
        VertexLightRecord light;
        // Copies no more than the 64 bytes the stream holds for a light and no more than the local
        // record can take, whichever is smaller.
        std::memcpy(&light, v[1], std::min<size_t>(sizeof(light), 64));
        device.SetLight(GfxCommandLoad<int32_t>(v[0]), light);
        break;
    }
    case kGfxCmdSetAmbient: device.SetAmbient(GfxCommandLoad<ColorRGBA>(v[0])); break;
    case kGfxCmdEnableFog:
    {
        const auto r = GfxCommandLoad<WorkerFogRecord>(v[0]);
        // Copied member by member, so the device's fog structure does not have to share the
        // stream's byte layout.
        GfxFogParams fog;
        fog.mode = r.mode;
        std::memcpy(fog.color, r.color, sizeof(fog.color));
        fog.start = r.start;
        fog.end = r.end;
        fog.density = r.density;
        device.EnableFog(fog);
        break;
    }
    case kGfxCmdDisableFog: device.DisableFog(); break;
    case kGfxCmdIssuePluginEvent: device.IssuePluginEvent(GfxCommandLoad<int32_t>(v[0])); break;
    case kGfxCmdSetStereoTarget: device.SetStereoTarget(GfxCommandLoad<int32_t>(v[0])); break;
    case kGfxCmdSetDisplayTarget: device.SetDisplayTarget(GfxCommandLoad<int32_t>(v[0])); break;
    // The three floats are read where they lie in the stream, so Release has to wait until the
    // device call has used them.
    case kGfxCmdImmediateVertex:
    {
        const auto* f = static_cast<const float*>(v[0]);
        device.ImmediateVertex(f[0], f[1], f[2]);
        reader.Release();
        break;
    }
    case kGfxCmdImmediateNormal:
    {
        const auto* f = static_cast<const float*>(v[0]);
        device.ImmediateNormal(f[0], f[1], f[2]);
        reader.Release();
        break;
    }
    case kGfxCmdImmediateColor:
    {
        const auto* f = static_cast<const float*>(v[0]);
        device.ImmediateColor(f[0], f[1], f[2], f[3]);
        reader.Release();
        break;
    }
    case kGfxCmdImmediateTexCoordAll:
    {
        const auto* f = static_cast<const float*>(v[0]);
        device.ImmediateTexCoordAll(f[0], f[1], f[2]);
        reader.Release();
        break;
    }
    case kGfxCmdImmediateTexCoord:
    {
        const auto unit = GfxCommandLoad<int32_t>(v[0]);
        // The 16-byte value starts with the unit as an integer; stepping one float ahead skips it
        // and leaves three coordinates at offsets 4, 8 and 12.
        const auto* f = static_cast<const float*>(v[0]) + 1;
        device.ImmediateTexCoord(unit, f[0], f[1], f[2]);
        reader.Release();
        break;
    }
    case kGfxCmdImmediateBegin:
        device.ImmediateBegin(static_cast<GfxPrimitiveType>(GfxCommandLoad<int32_t>(v[0])));
        break;
    case kGfxCmdImmediateEnd:
        device.ImmediateEnd();
        reader.Release();
        break;
    default:
        // Groups are chosen by opcode range, so the numeric order of the enum matters. 10031 to
        // 10034 go to texturing, while 10030 and 10035 fall through to the last branch. The
        // texturing and target helpers return nothing, so an opcode added within their ranges
        // without a case counts as handled and its tail stays unread. The last branch tries
        // ExecuteFrames first and ExecuteResources only if that refuses.
        if (opcode >= kGfxCmdSetTexture && opcode <= kGfxCmdSetTextureName)
            ExecuteTexturing(opcode, v, reader);
        else if ((opcode >= kGfxCmdUploadTexture2D && opcode <= kGfxCmdDeleteTexture))
            ExecuteTexturing(opcode, v, reader);
        else if ((opcode >= kGfxCmdCreateRenderColorSurface && opcode <= kGfxCmdSetSurfaceFlags) ||
                 opcode == kGfxCmdReadbackPixels || opcode == kGfxCmdGrabIntoRenderTexture)
            ExecuteTargets(opcode, v, reader);
        else if (opcode >= kGfxCmdBeginSkinning && opcode <= kGfxCmdEndSkinning)
            return ExecuteSkinning(opcode, v, reader);
        else if (opcode >= kGfxCmdBeginStaticBatching && opcode <= kGfxCmdAddBatchingStats)
            return ExecuteBatching(opcode, v, reader);
        else if (!ExecuteFrames(opcode, v, reader) && !ExecuteResources(opcode, v, reader))
            return false;
        break;
    }
    return true;
}

// Reads a block of tail data and gives a pointer to it. A command that needs two blocks at the
// same time must pass second for the later one, so that each has a scratch buffer of its own. The
// third argument is true only while reading from the main stream, not from a display list.
const void* GfxDeviceWorker::GetCommandData(GfxCommandReader& reader, uint32_t size, bool second)
{
    return reader.ReadBufferData(size, second ? m_SecondScratch : m_Scratch, m_PlaybackDepth < 1, !second);
}

// Runs the static and dynamic batching commands. Pointers inside the records come from the client
// and only tell whether data was sent; they are replaced by pointers to the data read from the
// stream before the device sees them.
bool GfxDeviceWorker::ExecuteBatching(int32_t opcode, const void* const* v, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    switch (opcode)
    {
    case kGfxCmdBeginStaticBatching:
    {
        const auto r = GfxCommandLoad<BeginStaticBatchingCommand>(v[0]);
        device.BeginStaticBatching(r.channels, static_cast<GfxPrimitiveType>(r.topology));
        return true;
    }
    case kGfxCmdStaticBatchMesh:
    {
        auto r = GfxCommandLoad<StaticBatchMeshCommand>(v[0]);
        // Indices are 16-bit, so 36 of them take 72 bytes.
        const uint32_t bytes = r.indices.indices ? r.indices.count * 2u : 0u;
        r.indices.indices = static_cast<const uint16_t*>(GetCommandData(reader, bytes));
        // Restores null for an empty block, so the device can still tell that there are no
        // indices.
        if (!bytes)
            r.indices.indices = nullptr;
        device.StaticBatchMesh(r.firstVertex, r.vertexCount, r.indices, r.firstIndexByte, r.indexCount);
        reader.Release();
        return true;
    }
    case kGfxCmdEndStaticBatching:
    {
        const auto r = GfxCommandLoad<EndStaticBatchingCommand>(v[0]);
        // The record points to a cell that holds the VBO pointer. Reading the cell only now picks
        // up a VBO stored there after the command was recorded. If the cell or the VBO is null,
        // the device call is left out.
        VBO* vbo = r.vboCell ? GfxCommandLoad<VBO*>(r.vboCell) : nullptr;
        if (vbo)
            device.EndStaticBatching(*vbo, GfxCommandLoad<Matrix4x4f>(r.matrix), r.transformType, r.unused);
        reader.Release();
        return true;
    }
    case kGfxCmdBeginDynamicBatching:
    {
        const auto r = GfxCommandLoad<BeginDynamicBatchingCommand>(v[0]);
        device.BeginDynamicBatching(r.channels, r.channelMask, static_cast<uint32_t>(r.vertexCapacity),
                                    static_cast<uint32_t>(r.indexCapacity), static_cast<GfxPrimitiveType>(r.topology));
        return true;
    }
    case kGfxCmdDynamicBatchMesh:
    {
        auto r = GfxCommandLoad<DynamicBatchMeshCommand>(v[0]);
        const uint32_t vertexBytes = r.vertices.buffer ? r.vertices.bufferSize : 0u;
        const uint32_t indexBytes = r.indices.indices ? r.indices.count * 2u : 0u;
        // Vertices come before indices in the stream, and the two reads must keep that order. The
        // indices use the second scratch buffer because both blocks are passed to the device
        // together.
        const void* vertices = GetCommandData(reader, vertexBytes);
        const void* indices = GetCommandData(reader, indexBytes, true);
        r.vertices.buffer = vertexBytes ? static_cast<const uint8_t*>(vertices) : nullptr;
        r.indices.indices = indexBytes ? static_cast<const uint16_t*>(indices) : nullptr;
        device.DynamicBatchMesh(GfxCommandLoad<Matrix4x4f>(r.matrix), r.vertices, r.firstVertex, r.vertexCount,
                                r.indices, r.firstIndex, r.indexCount);
        reader.Release();
        return true;
    }
    case kGfxCmdDynamicBatchVertices:
    {
        const auto r = GfxCommandLoad<DynamicBatchVerticesCommand>(v[0]);
        const uint32_t indexBytes = r.indices ? r.indexCount * 2u : 0u;
        // Here the byte count alone tells whether there are vertices, while the indices also
        // depend on their pointer.
        const void* vertices = GetCommandData(reader, r.vertexBytes);
        const void* indices = GetCommandData(reader, indexBytes, true);
        device.DynamicBatchVertices(GfxCommandLoad<Matrix4x4f>(r.matrix), r.vertexBytes ? vertices : nullptr,
                                    r.vertexCount, indexBytes ? static_cast<const uint16_t*>(indices) : nullptr,
                                    r.indexCount, r.transformArgument);
        reader.Release();
        return true;
    }
    case kGfxCmdEndDynamicBatching:
        device.EndDynamicBatching(GfxCommandLoad<int32_t>(v[0]));
        reader.Release();
        return true;
    case kGfxCmdAddBatchingStats:
    {
        const auto* counts = static_cast<const int32_t*>(v[0]);
        device.AddBatchingStats(counts[0], counts[1], counts[2]);
        reader.Release();
        return true;
    }
    default:
        return false;
    }
}

// Handles texture binding, naming, uploads and deletion. Records carry a texture as 64 bits, and
// its low 32 bits make the TextureID.
void GfxDeviceWorker::ExecuteTexturing(int32_t opcode, const void* const* v, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    switch (opcode)
    {
    case kGfxCmdSetTexture:
    {
        const auto r = GfxCommandLoad<WorkerSetTextureRecord>(v[0]);
        device.SetTexture(static_cast<ShaderType>(r.stage), r.unit, r.samplerUnit,
                          TextureID(static_cast<uint32_t>(r.texture)), static_cast<TextureDimension>(r.dimension),
                          r.mipBias);
        break;
    }
    case kGfxCmdSetTextureParams:
    {
        const auto r = GfxCommandLoad<WorkerTextureParamsRecord>(v[0]);
        device.SetTextureParams(TextureID(static_cast<uint32_t>(r.texture)), static_cast<TextureDimension>(r.dimension),
                                r.filter, r.wrap, r.anisotropy, r.hasMips != 0, r.colorSpace);
        reader.Release();
        break;
    }
    case kGfxCmdSetTextureTransform:
    {
        const auto r = GfxCommandLoad<WorkerTextureTransformRecord>(v[0]);
        device.SetTextureTransform(r.unit, static_cast<TextureDimension>(r.dimension), r.texGenMode, r.identity != 0,
                                   r.matrix);
        break;
    }
    case kGfxCmdSetTextureName:
    {
        const auto texture = GfxCommandLoad<uint64_t>(v[0]);
        // The length lies behind the 8-byte texture, at the offset given in the layout table.
        const auto length = GfxCommandLoad<uint32_t>(static_cast<const uint8_t*>(v[0]) + 8);
        // The bytes are read before the name is checked, so a rejected name is still consumed and
        // the reader stands at the next command.
        const char* name = static_cast<const char*>(reader.ReadRaw(length));
        // A name without its zero is not passed on: the device would read on.
        if (name && length > 0 && name[length - 1] == '\0')
            device.SetTextureName(TextureID(static_cast<uint32_t>(texture)), name);
        break;
    }
    case kGfxCmdUploadTexture2D:
    {
        const auto r = GfxCommandLoad<WorkerUpload2DRecord>(v[0]);
        // The size in the record must equal what the writer put behind it, as it alone decides
        // where the next command begins.
        const auto* data = static_cast<const uint8_t*>(GetCommandData(reader, r.dataSize));
        device.UploadTexture2D(TextureID(static_cast<uint32_t>(r.texture)), static_cast<TextureDimension>(r.dimension),
                               data, r.dataSize, r.width, r.height, r.format, r.mipCount, r.uploadFlags,
                               r.skipMipLevels, r.usageMode, r.colorSpace);
        reader.Release();
        break;
    }
    case kGfxCmdUploadTextureSubData2D:
    {
        const auto r = GfxCommandLoad<WorkerUploadSubRecord>(v[0]);
        const auto* data = static_cast<const uint8_t*>(GetCommandData(reader, r.dataSize));
        device.UploadTextureSubData2D(TextureID(static_cast<uint32_t>(r.texture)), data, r.dataSize, r.mipLevel, r.x,
                                      r.y, r.width, r.height, r.format, r.colorSpace);
        reader.Release();
        break;
    }
    case kGfxCmdUploadTextureCube:
    {
        const auto r = GfxCommandLoad<WorkerUploadCubeRecord>(v[0]);
        const auto* data = static_cast<const uint8_t*>(GetCommandData(reader, r.dataSize));
        // Passes both the total size and the size of one face, so the device can step from face to
        // face within the single block.
        device.UploadTextureCube(TextureID(static_cast<uint32_t>(r.texture)), data, r.dataSize, r.faceDataSize, r.size,
                                 r.format, r.mipCount, r.uploadFlags, r.colorSpace);
        reader.Release();
        break;
    }
    case kGfxCmdUploadTexture3D:
    {
        const auto r = GfxCommandLoad<WorkerUpload3DRecord>(v[0]);
        const auto* data = static_cast<const uint8_t*>(GetCommandData(reader, r.dataSize));
        device.UploadTexture3D(TextureID(static_cast<uint32_t>(r.texture)), data, r.dataSize, r.width, r.height,
                               r.depth, r.format, r.mipCount, r.uploadFlags);
        reader.Release();
        break;
    }
    case kGfxCmdDeleteTexture:
        device.DeleteTexture(TextureID(static_cast<uint32_t>(GfxCommandLoad<uint64_t>(v[0]))));
        reader.Release();
        break;
    default:
        break;
    }
}

// Handles render surfaces and the commands that use them. Client surfaces are turned into real
// handles here, in stream order, so a surface created by an earlier command is ready for a later
// one.
void GfxDeviceWorker::ExecuteTargets(int32_t opcode, const void* const* v, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    switch (opcode)
    {
    case kGfxCmdCreateRenderColorSurface:
    {
        auto* surface = GfxCommandPointer<ClientDeviceRenderSurface>(v[0]);
        const auto r = GfxCommandLoad<WorkerColorSurfaceRecord>(v[1]);
        // Stored in the client's object, where RealSurfaceOf finds it for the commands that
        // follow.
        surface->realSurface = device.CreateRenderColorSurface(TextureID(static_cast<uint32_t>(r.texture)), r.width,
                                                               r.height, r.samples, r.volumeDepth,
                                                               static_cast<TextureDimension>(r.dimension), r.format,
                                                               r.flags);
        break;
    }
    case kGfxCmdCreateRenderDepthSurface:
    {
        auto* surface = GfxCommandPointer<ClientDeviceRenderSurface>(v[0]);
        const auto r = GfxCommandLoad<WorkerDepthSurfaceRecord>(v[1]);
        surface->realSurface = device.CreateRenderDepthSurface(TextureID(static_cast<uint32_t>(r.texture)), r.width,
                                                               r.height, r.samples,
                                                               static_cast<TextureDimension>(r.dimension),
                                                               r.depthFormat, r.flags);
        break;
    }
    case kGfxCmdDestroyRenderSurface:
    {
        auto* surface = GfxCommandPointer<ClientDeviceRenderSurface>(v[0]);
        if (surface)
        {
            RenderSurfaceHandle real = surface->realSurface;
            if (real.IsValid())
                device.DestroyRenderSurface(real);
            // The client object is freed here, not by the client, because commands recorded
            // earlier may still refer to it until this point of the stream. After recording the
            // destroy command the client must not use the object again.
            delete surface;
        }
        break;
    }
    case kGfxCmdDiscardContents:
    {
        RenderSurfaceHandle real = RealSurfaceOf(GfxCommandPointer<ClientDeviceRenderSurface>(v[0]));
        if (real.IsValid())
            device.DiscardContents(real);
        break;
    }
    case kGfxCmdSetRenderTargets:
    case kGfxCmdSetRenderTargetsWithFlags:
    {
        const auto r = GfxCommandLoad<WorkerTargetsRecord>(v[0]);
        // Keeps the count within the four array entries and makes it at least 1. A count of 0
        // therefore still sets the first target, which becomes the back buffer if its pointer is
        // null.
        const int count = std::clamp(r.count, 1, 4);
        RenderSurfaceHandle colors[4];
        for (int i = 0; i < count; ++i)
        {
            colors[i] = RealSurfaceOf(r.colors[i]);
            if (!colors[i].IsValid())
                colors[i] = device.GetBackBufferColorSurface();
        }
        // An absent depth surface means the back buffer's depth, just as for the colors.
        RenderSurfaceHandle depth = RealSurfaceOf(r.depth);
        if (!depth.IsValid())
            depth = device.GetBackBufferDepthSurface();
        // Only the variant with flags has a second value; for the plain one v[1] is null and must
        // not be loaded.
        if (opcode == kGfxCmdSetRenderTargets)
            device.SetRenderTargets(count, colors, depth, r.mipLevel, static_cast<CubemapFace>(r.face));
        else
            device.SetRenderTargetsWithFlags(count, colors, depth, r.mipLevel, static_cast<CubemapFace>(r.face),
                                             GfxCommandLoad<uint32_t>(v[1]));
        reader.Release();
        break;
    }
    case kGfxCmdResolveColorSurface:
    {
        const RenderSurfaceHandle source = RealSurfaceOf(GfxCommandPointer<ClientDeviceRenderSurface>(v[0]));
        const RenderSurfaceHandle destination = RealSurfaceOf(GfxCommandPointer<ClientDeviceRenderSurface>(v[1]));
        // A resolve needs both ends, so it is skipped if either surface has no real handle.
        if (source.IsValid() && destination.IsValid())
            device.ResolveColorSurface(source, destination);
        break;
    }
    case kGfxCmdResolveDepthIntoTexture:
    {
        // One 16-byte value holds both pointers, the first at offset 0 and the second at 8.
        const auto* pair = static_cast<ClientDeviceRenderSurface* const*>(v[0]);
        device.ResolveDepthIntoTexture(RealSurfaceOf(GfxCommandLoad<ClientDeviceRenderSurface*>(pair)),
                                       RealSurfaceOf(GfxCommandLoad<ClientDeviceRenderSurface*>(pair + 1)));
        break;
    }
    case kGfxCmdSetSurfaceFlags:
    {
        const auto* record = static_cast<const uint8_t*>(v[0]);
        const RenderSurfaceHandle real = RealSurfaceOf(GfxCommandPointer<ClientDeviceRenderSurface>(record));
        // The record has the surface pointer at 0 and two 32-bit words at 8 and 12.
        if (real.IsValid())
            device.SetSurfaceFlags(real, GfxCommandLoad<uint32_t>(record + 8), GfxCommandLoad<uint32_t>(record + 12));
        break;
    }
    // The pixels and the result byte are written straight into the client's memory. The reply
    // comes after both writes, so a client that has waited for it can read them.
    case kGfxCmdReadbackPixels:
    {
        const auto r = GfxCommandLoad<WorkerReadbackRecord>(v[0]);
        const bool result = device.ReadbackPixels(r.x, r.y, r.width, r.height, r.destination);
        if (r.result)
            *r.result = result ? 1 : 0;
        reader.Release();
        std::atomic_thread_fence(std::memory_order_release);
        SignalReply();
        break;
    }
    case kGfxCmdGrabIntoRenderTexture:
    {
        const auto r = GfxCommandLoad<WorkerGrabRecord>(v[0]);
        device.GrabIntoRenderTexture(RealSurfaceOf(r.color), RealSurfaceOf(r.depth), r.x, r.y, r.width, r.height);
        reader.Release();
        break;
    }
    default:
        break;
    }
    // Releases for the cases that have not done so themselves. ReadbackPixels is left out because
    // it has to release before it replies, and the others listed have already released in their
    // own case.
    if (opcode != kGfxCmdReadbackPixels && opcode != kGfxCmdGrabIntoRenderTexture &&
        opcode != kGfxCmdSetRenderTargets && opcode != kGfxCmdSetRenderTargetsWithFlags)
        reader.Release();
}

// Handles frames, presenting, synchronization and statistics, and passes what it does not know to
// ExecuteClientCommand. Its result tells Execute whether anyone took the command.
bool GfxDeviceWorker::ExecuteFrames(int32_t opcode, const void* const* v, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    switch (opcode)
    {
    case kGfxCmdBeginFrame: device.BeginFrame(); break;
    case kGfxCmdEndFrame: device.EndFrame(); break;
    case kGfxCmdPresentFrame:
    {
        const auto r = GfxCommandLoad<WorkerPresentRecord>(v[0]);
        if (r.hasTarget == 1)
        {
            // This target is part of the command although the layout does not list it. Leaving it
            // unread would make the reader take its bytes for the next opcode.
            const void* target = reader.ReadValue(40, 4);
            device.PresentFrameToTarget(static_cast<const PresentTargetDescription*>(target));
        }
        else
            device.PresentFrame();
        if (r.signal)
            SignalPresent(0);
        m_PresentedFrame.store(r.frame, std::memory_order_release);
        reader.Release();
        break;
    }
    case kGfxCmdHandleInvalidState:
    {
        const bool result = device.HandleInvalidState();
        // The slot is a byte in the client's memory and may be null. It is filled before the
        // reply, since the client reads it as soon as it wakes.
        if (uint8_t* slot = GfxCommandPointer<uint8_t>(v[0]))
            *slot = result ? 1 : 0;
        std::atomic_thread_fence(std::memory_order_release);
        SignalReply();
        break;
    }
    case kGfxCmdFinishRendering:
        device.FinishRendering();
        SignalReply();
        break;
    case kGfxCmdInsertCPUFence:
        // The release comes before the counter, so a thread that sees the fence as reached also
        // finds the stream released up to this point.
        reader.Release();
        // Rises by one per fence command, so the number given to WaitForFence is a running count
        // of these commands.
        m_ReachedFence.fetch_add(1, std::memory_order_release);
        break;
    case kGfxCmdResetFrameStats: device.ResetFrameStats(); break;
    case kGfxCmdBeginFrameStats:
        device.GetFrameStats().BeginFrameStats();
        // Remembers how long the reader had waited in total so far. The matching end command must
        // come from the same stream, as the total belongs to that stream.
        m_FrameWaitStart = reader.GetStream().GetReaderWaitTime();
        break;
    case kGfxCmdEndFrameStats:
    {
        // The render thread's frame time counts only the time it worked.
        GfxDeviceStats& stats = device.GetFrameStats();
        stats.EndClientFrameStats();
        // Takes out the time spent waiting for commands. With a measured time of 16 and a wait
        // total that went from 100 to 109, 7 remains.
        stats.clientFrameTime -= float(reader.GetStream().GetReaderWaitTime() - m_FrameWaitStart);
        break;
    }
    case kGfxCmdSaveDrawStats: device.SaveDrawStats(); break;
    case kGfxCmdRestoreDrawStats: device.RestoreDrawStats(); break;
    case kGfxCmdSynchronizeStats:
        // The same mutex guards GetLastFrameStats, so a client gets either the former copy or this
        // one, not a mixture.
        m_StatsMutex->Lock();
        m_StatsCopy = device.GetFrameStats();
        m_StatsMutex->Unlock();
        break;
    case kGfxCmdQuit:
        // The loop in RunThread tests this flag after the current command, so the reply goes out
        // while the thread still holds the context. A client that wants the context back has to
        // wait for the thread's exit, not just for this reply.
        m_Quit.store(true, std::memory_order_release);
        reader.Release();
        SignalReply();
        break;
    // The reply is sent once the context has been taken, so the client must have given it up
    // before it sends this command.
    case kGfxCmdWorkerAcquireOwnership:
        device.AcquireThreadOwnership();
        SetRenderThread();
        m_OwnsContext = true;
        SignalReply();
        break;
    case kGfxCmdWorkerReleaseOwnership:
        // The context is given up before the reply, so a client that has received it can acquire
        // the context at once.
        device.ReleaseThreadOwnership();
        m_OwnsContext = false;
        SignalReply();
        break;
    case kGfxCmdReservedSyncCommand:
        device.ReservedSyncCommand(GfxCommandLoad<uint64_t>(v[0]));
        SignalReply();
        break;
    case kGfxCmdDestroyGpuProgramParameters:
        device.DestroyGpuProgramParameters(GfxCommandPointer<GpuProgramParameters>(v[0]));
        break;
    case kGfxCmdDeleteGPUSkinningInfo:
        device.DeleteGPUSkinningInfo(GfxCommandPointer<GPUSkinningInfo>(v[0]));
        reader.Release();
        break;
    case kGfxCmdReadbackImage:
    {
        const auto* record = static_cast<const uint8_t*>(v[0]);
        // The record has the image pointer at 0, six integers from 8 to 31 and the pointer to the
        // result byte at 32, 40 bytes in all.
        const auto* rect = reinterpret_cast<const int32_t*>(record + 8);
        ImageReference* image = GfxCommandPointer<ImageReference>(record);
        // A null image skips the device call and reports failure, but the client still gets its
        // reply and does not hang.
        const bool result = image && device.ReadbackImage(*image, rect[0], rect[1], rect[2], rect[3], rect[4], rect[5]);
        if (uint8_t* slot = GfxCommandPointer<uint8_t>(record + 32))
            *slot = result ? 1 : 0;
        std::atomic_thread_fence(std::memory_order_release);
        SignalReply();
        break;
    }
    case kGfxCmdCopyReservedBufferValue:
        device.CopyReservedBufferValue(GfxCommandLoad<uint64_t>(v[0]), GfxCommandLoad<uint64_t>(v[1]),
                                       GfxCommandLoad<int32_t>(v[2]));
        break;
    case kGfxCmdReservedIntOpA:
        device.ReservedIntOpA(GfxCommandLoad<int32_t>(v[0]), GfxCommandLoad<uint64_t>(v[1]));
        break;
    case kGfxCmdReservedIntOpB:
        device.ReservedIntOpB(GfxCommandLoad<int32_t>(v[0]), GfxCommandLoad<uint64_t>(v[1]));
        break;
    case kGfxCmdReservedNoArgOp: device.ReservedNoArgOp(); break;
    case kGfxCmdReservedFourIntOp:
        // The first three arguments take 8 bytes each in the stream although the device wants
        // plain integers. They must be loaded at full width and then narrowed, while the fourth is
        // stored as 32 bits.
        device.ReservedFourIntOp(static_cast<int>(GfxCommandLoad<uint64_t>(v[0])),
                                 static_cast<int>(GfxCommandLoad<uint64_t>(v[1])),
                                 static_cast<int>(GfxCommandLoad<uint64_t>(v[2])), GfxCommandLoad<int32_t>(v[3]));
        break;
    case kGfxCmdReservedPointerOp: device.ReservedPointerOp(GfxCommandLoad<uint64_t>(v[0])); break;
    case kGfxCmdReservedTripleOpA:
        device.ReservedTripleOpA(GfxCommandLoad<int32_t>(v[0]), GfxCommandLoad<int32_t>(v[1]),
                                 GfxCommandLoad<int32_t>(v[2]));
        break;
    case kGfxCmdReservedTripleOpB:
        device.ReservedTripleOpB(GfxCommandLoad<int32_t>(v[0]), GfxCommandLoad<uint64_t>(v[1]),
                                 GfxCommandLoad<int32_t>(v[2]));
        break;
    default:
        // The recording client's objects and buffers (GfxDeviceWorker_Client).
        // Commands nobody performs (reserved slots) cannot be stepped over
        // safely: their tails are not read.
        return ExecuteClientCommand(opcode, v, reader);
    }
    return true;
}
