#pragma once
// The mixer's state: voices, streams, outputs and the system behind System.

#include "Platform/AudioKit/AudioKit_Local.h"

#include "Runtime/Core/Threads/Thread.h"

#include <condition_variable>

namespace AudioKit
{
constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;
constexpr unsigned kWindowFrames = 2048; // sequential voices' decoded frames

struct Voice
{
    uint32_t generation = 1;
    bool inUse = false;
    SoundImpl* sound = nullptr;
    DspImpl* dsp = nullptr;
    GroupImpl* group = nullptr;
    void* userData = nullptr;
    bool paused = false;
    bool mute = false;
    float volume = 1;
    float frequency = 44100;
    float pan = 0;
    int priority = 128;
    FMOD_MODE mode = 0;
    ReverbChannelProperties reverb;
    float minDistance = 1;
    float maxDistance = 10000;
    float coneInside = 360;
    float coneOutside = 360;
    float coneOutsideVolume = 1;
    Vector3 coneOrientation;
    float dopplerLevel = 1;
    float panLevel = 1;
    float spread = 0;
    Vector3 position;
    Vector3 velocity;
    uint64_t startClock = 0; // 0: none
    uint64_t endClock = 0;   // 0: none
    uint64_t playOrder = 0;
    // Samples: the position in frames, 32.32 fixed point.
    int64_t position32 = 0;
    // Compressed samples and streams: decoded frames from the source.
    Decoder* decoder = nullptr; // compressed: the voice's own
    KitBuffer<kMemoryStreamDecode> window;
    unsigned windowCount = 0;      // frames in the window
    uint64_t windowSource = 0;     // source frame of window[0]
    uint64_t window32 = 0;         // position in the window, 32.32
    bool sourceEnded = false;      // nothing follows the window
    // Gains of the last block (input L/R to output L/R).
    float gains[4] = {};
    bool gainsSet = false;
    float lastSend = 0;
};

// A stream's decoder and the ring its stream thread fills for the mixer.
struct StreamState
{
    std::atomic<int> references{1};
    std::mutex mutex; // the decoder, the pending seek, a reset
    Decoder* decoder = nullptr;
    int channels = 0;
    uint64_t capacity = 0; // frames
    KitBuffer<kMemoryStreamDecode> ring;
    std::atomic<uint64_t> written{0};
    std::atomic<uint64_t> read{0};
    std::atomic<uint64_t> endAt{kUnknownLength}; // ring frame where the sound ends
    std::atomic<bool> notReady{false};
    std::atomic<bool> loop{false};
    bool seekPending = false; // under mutex
    uint64_t seekFrame = 0;   // under mutex
    bool pristine = true;     // holds the sound from its start and nothing was read (kit lock)
};

void ReleaseStream(StreamState* stream);

// The kit's stream thread: fills the rings of every stream and runs the
// jobs that touch sounds' files (creation), so that file callbacks always
// come from it.
class StreamThread
{
public:
    bool Start();
    void Stop();
    void Add(StreamState* stream);
    void Remove(StreamState* stream); // waits until the thread no longer uses it
    void Wake();
    // A fill pass over every stream, waited for.
    void FillNow();
    // Runs job(context) on the stream thread and waits for it.
    void Run(void (*job)(void*), void* context);

private:
    static void* Entry(void* self);
    void Loop();
    void Fill(StreamState* stream);

    Thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    KitVector<StreamState*> m_Streams;
    bool m_Quit = false;
    bool m_Running = false;
    KitVector<StreamState*> m_Snapshot;
    StreamState* m_Current = nullptr; // being filled
    bool m_Woken = false;
    uint64_t m_PassRequested = 0;
    uint64_t m_PassDone = 0;
    void (*m_Job)(void*) = nullptr;
    void* m_JobContext = nullptr;
    uint64_t m_JobsStarted = 0;
    uint64_t m_JobsDone = 0;
    KitBuffer<kMemoryStreamDecode> m_Scratch;
};

class Output
{
public:
    virtual ~Output() = default;
    virtual int CountDrivers() = 0;
    virtual void GetDriverName(int id, char* name, int length) = 0;
    virtual void GetDriverCaps(int id, unsigned* caps, int* rate, SpeakerMode* mode);
    // Starts mixing (called without the kit lock).
    virtual Result Start(int driver) = 0;
    // Ends mixing; no block is mixed after it returns (called without the kit lock).
    virtual void Stop() = 0;
    // Mixing follows the caller rather than real time: streams are waited for.
    virtual bool IsNonRealtime() const = 0;
    // From System::update on the main thread, without the kit lock.
    virtual void Update() {}
    virtual bool TakeDeviceListChanged() { return false; }
    virtual Result MixToMemory(float*, unsigned) { return Result::BadCommand; }
};

Output* CreateNoSoundOutput(SystemImpl* system);
Output* CreateWavOutput(SystemImpl* system, const char* path);
Output* CreateMemoryOutput(SystemImpl* system);
Output* CreateSdlOutput(SystemImpl* system);
void DestroyOutput(Output* output);

struct SystemImpl final : System
{
    SystemImpl();
    ~SystemImpl();

    // Mixes one block of blockLength stereo frames into out; the mixing thread.
    void MixBlock(float* out);
    // Mixes frames through a staging block (outputs whose requests differ from blocks).
    void MixFrames(float* out, unsigned frames);

    Voice* FindVoice(const Channel& channel);
    Channel HandleOf(int index);
    void EndVoice(int index); // frees the slot; the handle answers InvalidHandle
    Result StartVoice(SoundImpl* sound, DspImpl* dsp, bool paused, Channel* channel);
    void DetachDsp(DspImpl* dsp);
    void ResetStream(StreamState* stream, uint64_t frame);
    Output* MakeOutput(OutputType type);
    Output* QueryOutput(); // the output for driver queries before init
    void FreeEverything();

    std::recursive_mutex lock;

    // Settings (kept across close).
    OutputType outputType = OutputType::AutoDetect;
    KitVector<char> outputFile;
    int driver = 0;
    SpeakerMode speakerMode = SpeakerMode::Stereo;
    unsigned blockLength = 1024;
    int blockCount = 4;
    unsigned streamBufferSize = 64000;
    TimeUnit streamBufferUnit = TimeUnit::PcmBytes;
    SystemCallback callback = nullptr;
    RolloffCallback rolloff = nullptr;
    void* userData = nullptr;

    // Running state.
    bool initialized = false;
    int maxChannels = 0;
    unsigned initFlags = 0;
    IosDriverData driverData;
    Output* output = nullptr;
    Output* queryOutput = nullptr;
    StreamThread* streams = nullptr;
    float dopplerScale = 1;
    float distanceFactor = 1;
    float rolloffScale = 1;
    Vector3 listenerPosition;
    Vector3 listenerVelocity;
    Vector3 listenerForward{0, 0, 1};
    Vector3 listenerUp{0, 1, 0};
    std::atomic<uint64_t> dspClock{0};
    GroupImpl* master = nullptr;
    KitVector<GroupImpl*> groups;
    KitVector<SoundImpl*> sounds;
    KitVector<DspImpl*> dsps;
    KitVector<ReverbImpl*> reverbs;
    KitVector<Voice> voices;
    uint64_t playCounter = 0;
    uint32_t generationSeed = 1;

    // Mixing scratch (the mixing thread, under the lock).
    KitBuffer<kMemoryDspBuffer> voiceBuffer; // the voice's own frames (up to 2 channels)
    KitBuffer<kMemoryDspBuffer> unitBuffer;  // a unit's output
    KitBuffer<kMemoryDspBuffer> sendBus;     // reverb sends
    KitBuffer<kMemoryDspBuffer> reverbOut;
    KitBuffer<kMemoryDspBuffer> staging;
    unsigned stagingFrames = 0; // frames of staging not handed out yet
};

inline SystemImpl* ImplOf(System* system) { return static_cast<SystemImpl*>(system); }
inline SoundImpl* ImplOf(Sound* sound) { return static_cast<SoundImpl*>(sound); }
inline GroupImpl* ImplOf(ChannelGroup* group) { return static_cast<GroupImpl*>(group); }
inline DspImpl* ImplOf(DSP* dsp) { return static_cast<DspImpl*>(dsp); }
inline ReverbImpl* ImplOf(Reverb* reverb) { return static_cast<ReverbImpl*>(reverb); }
using KitGuard = std::lock_guard<std::recursive_mutex>;

// Groups in the master's tree, children before parents (the mixing order).
void CollectGroups(GroupImpl* group, KitVector<GroupImpl*>& order);
// Renders one voice's block; false when the voice ended.
bool MixVoice(SystemImpl& system, int index, uint64_t blockStart, unsigned frames, bool waitForStreams,
              bool reverbsIdle);
void ProcessChain(SystemImpl& system, GroupImpl& group, unsigned frames);
} // namespace AudioKit
