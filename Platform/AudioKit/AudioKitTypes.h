#pragma once
// The audio kit's codes, flags, records and callback types (AudioKit.h has
// the objects). Every call of the kit answers a Result; the numbers of the
// codes, sound types, formats, unit types and output types are part of the
// kit's contract (stored in assets and compared by callers), so they never
// change.

#include <cstdint>

namespace AudioKit
{
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class Reverb;

// Result codes 0-95; GetErrorString gives each one's text.
enum class Result : int
{
    Ok = 0,
    BadCommand = 1,       // not allowed in the object's current state
    ChannelAlloc = 2,     // every channel is busy with a voice that ranks higher
    DspConnection = 4,    // the unit or group cannot go there (a loop, the master group)
    DspTypeUnsupported = 9,
    FileBad = 10,         // corrupt or inconsistent data
    FileNotFound = 12,
    FileCouldNotSeek = 20,
    FileEof = 22,
    Format = 25,          // a format or sound type this kit does not decode
    Initialized = 30,     // only before init (or with no kit memory in use)
    Internal = 31,
    InvalidHandle = 36,   // "voice gone": the voice ended or was taken
    InvalidParam = 37,
    Memory = 43,
    NotReady = 54,        // data not there yet: try again later
    Output = 60,          // the output device failed
    OutputFile = 62,      // the output file cannot be written
    Uninitialized = 80,   // only after init
    Unsupported = 81,
};

// The text of a code; "Unknown error." outside 0-95.
const char* GetErrorString(Result result);
inline const char* GetErrorString(int code) { return GetErrorString(static_cast<Result>(code)); }

// Where the mix goes (setOutput, before init).
enum class OutputType : int
{
    AutoDetect = 0, // the process default (SetDefaultOutput), else SDL2 audio
    NoSound = 2,    // mixed in real time on the kit's own thread and dropped
    WavWriter = 3,  // a WAV file, mixed by update() on the player's clock
    Sdl = 4,        // SDL2 audio (its dummy driver when no device opens)
    Memory = 5,     // nothing runs by itself: the caller mixes with mixToMemory
    NoSoundClock = 6, // mixed by update() on the player's clock and dropped (headless runs)
};

enum class SpeakerMode : int
{
    Raw = 0,
    Mono = 1,
    Stereo = 2,
    Quad = 3,
    Surround = 4,
    FivePointOne = 5,
    SevenPointOne = 6,
    StereoMatrix = 7, // surround folded into a stereo pair
    Headphones = 8,
};

// Sound type codes (Sound::getFormat, FMOD_CREATESOUNDEXINFO::suggestedsoundtype).
// Only Wav, OggVorbis, Raw and User are decoded; a suggested type of any
// other kind answers Result::Format.
enum class SoundType : int
{
    Unknown = 0,
    It = 10,
    Mod = 12,
    Mpeg = 13,
    OggVorbis = 14,
    Raw = 16,
    S3m = 17,
    Wav = 20,
    Xm = 21,
    AudioQueue = 24,
    User = 26,
};

// Sample format codes of the encoded data.
enum class SoundFormat : int
{
    None = 0,
    Pcm8 = 1,
    Pcm16 = 2,
    Pcm24 = 3,
    Pcm32 = 4,
    PcmFloat = 5,
};

enum class TimeUnit : int
{
    Ms = 1,
    Pcm = 2,      // sample frames
    PcmBytes = 4, // frames x channels x bytes of the sound's format
};

// Built-in unit types (System::createDSPByType); parameter indices below.
enum class DspType : int
{
    LowPass = 3,
    HighPass = 5,
    Echo = 6,
    Distortion = 8,
    Chorus = 12,
    SfxReverb = 17,
};

// Parameters of the built-in units: index, range, default. setParameter
// clamps into the range.
//   LowPass, HighPass: 0 cutoff Hz (10..22000, 5000), 1 resonance (1..10, 1;
//     1 is a flat pass band).
//   Echo: 0 delay ms (10..5000, 500), 1 decay ratio of each repeat (0..1, 0.5),
//     2 cross-feed between left and right (0..1, 0), 3 dry (0..1, 1), 4 wet (0..1, 1).
//   Distortion: 0 level (0..1, 0.5).
//   Chorus: 0 dry (0..1, 0.5), 1-3 wet of the three taps (0..1, 0.5), 4 delay ms
//     (0.1..100, 40), 5 rate Hz (0..20, 0.8), 6 depth (0..1, 0.03).
//   SfxReverb (levels in millibels): 0 dry (-10000..0, 0), 1 room (-10000..0,
//     -10000), 2 room HF (-10000..0, 0), 3 decay s (0.1..20, 1), 4 decay HF ratio
//     (0.1..2, 0.5), 5 reflections (-10000..1000, -10000), 6 reflections delay s
//     (0..0.3, 0.02), 7 reverb (-10000..2000, 0), 8 reverb delay s (0..0.1, 0.04),
//     9 diffusion % (0..100, 100), 10 density % (0..100, 100), 11 HF reference Hz
//     (20..20000, 5000), 12 room LF (-10000..0, 0), 13 LF reference Hz (20..10000, 250).

enum class DelayType : int
{
    DspClockStart = 0, // the voice starts at this mixer-clock frame
    DspClockEnd = 1,   // the voice ends at this frame (its last frame is the one before)
};

enum class SystemCallbackType : int
{
    DeviceListChanged = 0, // from update(), on the thread that calls it
};

// Memory types handed to the memory callbacks (bits; Memory_Initialize's
// type mask selects which go through the callbacks).
enum MemoryType : uint32_t
{
    kMemoryNormal = 0,
    kMemoryStreamFile = 1,   // bytes of streamed files and their copies
    kMemoryStreamDecode = 2, // decoded stream buffers
    kMemorySampleData = 4,   // decoded and compressed samples
    kMemoryDspBuffer = 8,    // mix and unit buffers, delay lines
    kMemoryAll = 0xFFFFFFFFu,
};

// init flags.
constexpr unsigned kInitNormal = 0;
constexpr unsigned kInitEnableProfile = 0x20; // kept and reported; nothing more

// Driver capability bits (getDriverCaps).
constexpr unsigned kCapsMultichannel = 0x1; // more than two output channels

// init's driver data: the phone's audio-session settings, stored and
// reported (getIosDriverData); they change nothing on this platform.
struct IosDriverData
{
    int audioCategory = 1;
    bool forceSpeakerOutput = false;
    bool mixWithOthers = true;
};

struct Vector3
{
    float x = 0, y = 0, z = 0;
};

// A voice's sends: Direct scales its dry signal, Room its send into the 3D
// reverbs (both millibels, 0 = full, -10000 = silent).
struct ReverbChannelProperties
{
    int Direct = 0;
    int Room = 0;
    unsigned Flags = 0;
    DSP* ConnectionPoint = nullptr; // kept and reported
};

using MemoryAllocCallback = void* (*)(unsigned size, uint32_t type);
using MemoryReallocCallback = void* (*)(void* pointer, unsigned size, uint32_t type);
using MemoryFreeCallback = void (*)(void* pointer, uint32_t type);

// gain 0..1 of a 3D voice at distance from listener 0; on the mixing thread.
using RolloffCallback = float (*)(Channel channel, float distance);
using SystemCallback = Result (*)(System* system, SystemCallbackType type, void* data1, void* data2);
} // namespace AudioKit

// Sound mode bits (createSound, Sound::setMode, Channel::setMode).
using FMOD_MODE = uint32_t;
constexpr FMOD_MODE FMOD_DEFAULT = 0;                          // loop off, 2D, sample, software
constexpr FMOD_MODE FMOD_LOOP_OFF = 1u << 0;
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 1u << 1;
constexpr FMOD_MODE FMOD_2D = 1u << 2;
constexpr FMOD_MODE FMOD_3D = 1u << 3;
constexpr FMOD_MODE FMOD_HARDWARE = 1u << 4;                   // mixed in software all the same
constexpr FMOD_MODE FMOD_SOFTWARE = 1u << 5;
constexpr FMOD_MODE FMOD_CREATESAMPLE = 1u << 8;               // decoded whole at creation
constexpr FMOD_MODE FMOD_CREATECOMPRESSEDSAMPLE = 1u << 9;     // Ogg kept encoded, decoded per voice
constexpr FMOD_MODE FMOD_CREATESTREAM = 1u << 10;              // decoded on the stream thread
constexpr FMOD_MODE FMOD_OPENMEMORY = 1u << 12;                // data copied from the caller
constexpr FMOD_MODE FMOD_OPENMEMORY_POINT = 1u << 13;          // caller's data used in place
constexpr FMOD_MODE FMOD_OPENRAW = 1u << 14;                   // headerless PCM (exinfo format)
constexpr FMOD_MODE FMOD_OPENUSER = 1u << 15;                  // PCM from exinfo's read callback
constexpr FMOD_MODE FMOD_UNICODE = 1u << 16;                   // the name is UTF-16 (char16_t)
constexpr FMOD_MODE FMOD_ACCURATETIME = 1u << 20;              // accepted; lengths are always exact
constexpr FMOD_MODE FMOD_MPEGSEARCH = 1u << 21;                // accepted
constexpr FMOD_MODE FMOD_IGNORETAGS = 1u << 22;                // accepted
constexpr FMOD_MODE FMOD_3D_CUSTOMROLLOFF = 1u << 24;          // the rolloff callback gives the gain

// File callbacks of a sound read through the caller (all four set, or none).
// They run on the kit's stream thread. userdata is exinfo's.
using FMOD_FILE_OPENCALLBACK = AudioKit::Result (*)(const char* name, uint64_t* filesize, void** handle,
                                                    void* userdata);
using FMOD_FILE_CLOSECALLBACK = AudioKit::Result (*)(void* handle, void* userdata);
// Ok, FileEof when fewer than sizebytes were read, NotReady when none can be yet.
using FMOD_FILE_READCALLBACK = AudioKit::Result (*)(void* handle, void* buffer, unsigned sizebytes,
                                                    unsigned* bytesread, void* userdata);
using FMOD_FILE_SEEKCALLBACK = AudioKit::Result (*)(void* handle, uint64_t position, void* userdata);
// PCM of an FMOD_OPENUSER sound in its format: fill datalen bytes.
using FMOD_SOUND_PCMREADCALLBACK = AudioKit::Result (*)(AudioKit::Sound* sound, void* data, unsigned datalen);

// Extra creation settings; zero-initialise and set cbsize to its size.
struct FMOD_CREATESOUNDEXINFO
{
    int cbsize = 0;                // sizeof(FMOD_CREATESOUNDEXINFO): 216
    int numchannels = 0;           // raw and user sounds: 1-8
    int defaultfrequency = 0;      // raw and user sounds (Hz); 0 keeps the data's
    int format = 0;                // raw and user sounds: a SoundFormat code
    unsigned decodebuffersize = 0; // stream buffer in frames; 0: the system's stream buffer size
    int suggestedsoundtype = 0;    // a SoundType code; 0: from the data
    int audioqueuepolicy = 0;      // kept (no hardware codec here)
    int reserved0 = 0;
    uint64_t length = 0;           // bytes of memory data or of the file region; user sounds: frames
    uint64_t fileoffset = 0;       // start of the file region
    void* userdata = nullptr;      // the sound's user data and the file callbacks' userdata
    FMOD_FILE_OPENCALLBACK useropen = nullptr;
    FMOD_FILE_CLOSECALLBACK userclose = nullptr;
    FMOD_FILE_READCALLBACK userread = nullptr;
    FMOD_FILE_SEEKCALLBACK userseek = nullptr;
    FMOD_SOUND_PCMREADCALLBACK pcmreadcallback = nullptr;
    unsigned char reserved[120] = {};
};
static_assert(sizeof(FMOD_CREATESOUNDEXINFO) == 216, "callers fill in cbsize 216");

// Reverb properties (levels in millibels, times in seconds). Environment,
// EnvDiffusion, DecayLFRatio, Modulation*, Instance and Flags are kept and
// reported but change nothing.
struct FMOD_REVERB_PROPERTIES
{
    int Instance = 0;
    int Environment = -1;
    float EnvDiffusion = 1.0f;
    int Room = -10000;
    int RoomHF = 0;
    int RoomLF = 0;
    float DecayTime = 1.0f;
    float DecayHFRatio = 0.5f;
    float DecayLFRatio = 1.0f;
    int Reflections = -10000;
    float ReflectionsDelay = 0.02f;
    int Reverb = 0;
    float ReverbDelay = 0.04f;
    float ModulationTime = 0.25f;
    float ModulationDepth = 0.0f;
    float HFReference = 5000.0f;
    float LFReference = 250.0f;
    float Diffusion = 100.0f;
    float Density = 100.0f;
    unsigned Flags = 0;
};

// A custom unit's state, handed to its callbacks.
struct FMOD_DSP_STATE
{
    AudioKit::DSP* instance = nullptr;
    void* plugindata = nullptr; // free for the unit's callbacks
};

using FMOD_DSP_CREATECALLBACK = AudioKit::Result (*)(FMOD_DSP_STATE* state);
using FMOD_DSP_RELEASECALLBACK = AudioKit::Result (*)(FMOD_DSP_STATE* state);
using FMOD_DSP_RESETCALLBACK = AudioKit::Result (*)(FMOD_DSP_STATE* state);
// One block on the mixing thread: length frames of inchannels interleaved
// floats in, outchannels out (the same count here). outbuffer holds a copy
// of the input when called, so a callback that leaves it passes the block on.
using FMOD_DSP_READCALLBACK = AudioKit::Result (*)(FMOD_DSP_STATE* state, float* inbuffer, float* outbuffer,
                                                   unsigned length, int inchannels, int outchannels);
using FMOD_DSP_SETPARAMCALLBACK = AudioKit::Result (*)(FMOD_DSP_STATE* state, int index, float value);
using FMOD_DSP_GETPARAMCALLBACK = AudioKit::Result (*)(FMOD_DSP_STATE* state, int index, float* value);

// A custom unit (System::createDSP); every field may stay zero.
struct FMOD_DSP_DESCRIPTION
{
    char name[32] = {};
    int channels = 0;  // 0: the mix's
    FMOD_DSP_CREATECALLBACK create = nullptr;
    FMOD_DSP_RELEASECALLBACK release = nullptr;
    FMOD_DSP_RESETCALLBACK reset = nullptr;
    FMOD_DSP_READCALLBACK read = nullptr; // none: the unit passes its input on
    FMOD_DSP_SETPARAMCALLBACK setparameter = nullptr;
    FMOD_DSP_GETPARAMCALLBACK getparameter = nullptr;
    int numparameters = 0;
    void* userdata = nullptr; // the unit's initial user data
};
