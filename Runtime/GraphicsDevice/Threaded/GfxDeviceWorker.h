#pragma once
// GfxDeviceWorker: the executing half of the threaded device. It reads the
// command stream (GfxCommands.h) and performs each command on the real
// device, answering the client through reply slots and semaphores. With a
// thread ("KeltoGfxDeviceWorker") it replays the client's ring; without one
// it only replays display lists on the calling thread (CallDisplayList).
//
// A stream that holds an opcode without a command cannot be followed any
// further: the worker logs "Gfx command not handled: %d (Last command: %d)",
// stops executing that stream (the thread stops; a display list is left) and
// from then on every wait of the client returns at once (IsStreamBroken).

#include "Runtime/GraphicsDevice/GfxDeviceStats.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class GfxDevice;
class GfxCommandReader;
class Mutex;
class Semaphore;
class StreamRingBuffer;
class Thread;
class ThreadedDisplayList;

class GfxDeviceWorker
{
public:
    // mainStream is borrowed and must outlive the worker. readerSlotCount:
    // display-list nesting levels (the client passes 4).
    GfxDeviceWorker(int readerSlotCount, StreamRingBuffer* mainStream);
    // Joins the thread (which the quit command normally ended already) and
    // takes the device context back to the calling thread.
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Uses device (borrowed; it must outlive the worker) as the real device.
    // With threaded, the calling thread gives the device context up and the
    // thread "KeltoGfxDeviceWorker" takes it and replays the main stream
    // until the quit command.
    void Start(GfxDevice* device, bool threaded);
    GfxDevice* GetRealDevice() const { return m_Device; }

    // Reads one command from the current reader and performs it. false when
    // the command could not be read (an opcode without a command).
    bool RunCommand();
    // Replays list now on the calling thread until it has ended.
    void CallDisplayList(ThreadedDisplayList* list);

    void SignalReply();
    // Blocks until the worker answers a synchronous command (at once once the
    // stream is broken).
    void WaitForReply();
    void SignalPresent(int index);
    void WaitForPresent(int index);
    // Until the worker has executed the fence-th InsertCPUFence (signed
    // difference, so the counters may wrap), or the stream broke.
    void WaitForFence(uint32_t fence);
    // Whether a render thread replays the main stream. Without one (a client
    // created with the worker option) the waits below run the stream's
    // commands on the calling thread until the answer is there.
    bool IsRunningThread() const { return m_Thread != nullptr; }
    void RunUntilReply();
    void RunUntilPresent();
    void RunUntilFence(uint32_t fence);
    // Where fence counting starts (tests start it near wrap-around).
    void SetReachedFence(uint32_t fence) { m_ReachedFence.store(fence, std::memory_order_release); }
    uint32_t GetReachedFence() const { return m_ReachedFence.load(std::memory_order_acquire); }
    // Presents that asked for the present signal so far.
    uint64_t GetPresentSignals() const { return m_PresentsPosted.load(std::memory_order_acquire); }
    int32_t GetPresentedFrame() const { return m_PresentedFrame.load(std::memory_order_acquire); }
    bool IsStreamBroken() const { return m_StreamBroken.load(std::memory_order_acquire); }
    bool IsQuitting() const { return m_Quit.load(std::memory_order_acquire); }
    // The real device's statistics as of the last SynchronizeStats command:
    // the draw counters and times and clientFrameTime; the rest of out stays.
    void GetLastFrameStats(GfxDeviceStats& out);
    int GetPlaybackDepth() const { return m_PlaybackDepth; }

    // The opcode the last RunCommand finished (any worker; 0 at first).
    static int32_t GetLastCommand();

private:
    static void* ThreadEntry(void* self);
    void RunThread();
    GfxCommandReader& CurrentReader();
    void BreakStream(int32_t opcode);
    bool Execute(int32_t opcode, GfxCommandReader& reader);
    void ExecuteTexturing(int32_t opcode, const void* const* values, GfxCommandReader& reader);
    void ExecuteTargets(int32_t opcode, const void* const* values, GfxCommandReader& reader);
    bool ExecuteFrames(int32_t opcode, const void* const* values, GfxCommandReader& reader);
    bool ExecuteBatching(int32_t opcode, const void* const* values, GfxCommandReader& reader);
    bool ExecuteClientCommand(int32_t opcode, const void* const* values, GfxCommandReader& reader);
    bool ExecuteBufferCommand(int32_t opcode, const void* const* values, GfxCommandReader& reader);
    // Bulk data of a command; second: the command's second payload, read
    // while the first is still in use.
    const void* GetCommandData(GfxCommandReader& reader, uint32_t size, bool second = false);
    // Takes over one reference of list and makes its bytes the current reader.
    bool PushDisplayListReader(ThreadedDisplayList* list);
    void PopDisplayList();
    void ReplyCapabilities(GfxCommandReader& reader);
    // CPU skinning, property blocks and the reserved slots with payloads
    // (GfxDeviceWorker_Resources.cpp).
    bool ExecuteSkinning(int32_t opcode, const void* const* values, GfxCommandReader& reader);
    bool ExecuteResources(int32_t opcode, const void* const* values, GfxCommandReader& reader);
    bool ExecuteReserved(int32_t opcode, const void* const* values, GfxCommandReader& reader);

    int m_ReaderSlotCount;
    int m_PlaybackDepth = 0;
    StreamRingBuffer* m_MainStream;
    std::unique_ptr<GfxCommandReader> m_MainReader;
    std::vector<std::unique_ptr<StreamRingBuffer>> m_SlotStreams;
    std::vector<std::unique_ptr<GfxCommandReader>> m_SlotReaders;
    std::vector<ThreadedDisplayList*> m_DisplayListStack;
    std::vector<uint8_t> m_Scratch;
    std::vector<uint8_t> m_SecondScratch;
    // The copies of the caller's vertices and influences of the skinning
    // jobs in flight, freed at EndSkinning.
    std::vector<std::vector<uint8_t>> m_SkinCopies;
    std::unique_ptr<Thread> m_Thread;
    std::unique_ptr<Semaphore> m_PresentSemaphores[2];
    std::unique_ptr<Semaphore> m_ReplySemaphore;
    std::unique_ptr<Mutex> m_StatsMutex;
    GfxDeviceStats m_StatsCopy;
    double m_FrameWaitStart = 0; // the reader's wait time at BeginFrameStats
    GfxDevice* m_Device = nullptr;
    bool m_OwnsContext = true;
    std::atomic<uint32_t> m_ReachedFence{0};
    std::atomic<int32_t> m_PresentedFrame{0};
    std::atomic<bool> m_Quit{false};
    std::atomic<bool> m_StreamBroken{false};
    // Answers posted by the worker and claimed by the client's waits.
    std::atomic<uint64_t> m_RepliesPosted{0};
    std::atomic<uint64_t> m_PresentsPosted{0};
    uint64_t m_RepliesClaimed = 0;
    uint64_t m_PresentsClaimed = 0;
};
