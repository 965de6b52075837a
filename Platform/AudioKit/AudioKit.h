#pragma once
// The audio kit: a software mixer standing in for the platform's audio kit.
//
// Mix: 32-bit float, 44,100 Hz, stereo, in blocks of the DSP buffer length
// (1,024 frames unless setDSPBufferSize says otherwise). The mixer clock
// (getDSPClock) counts mixed frames in 64 bits. Voices (Channel) play sounds
// or units through a tree of channel groups to the master group and the
// output; units (DSP) process a group's mix in the order they were added.
// 3D voices take their gain from the rolloff callback (1 without one), a cone,
// doppler along the line to listener 0 (speed of sound 340 units/s times the
// distance factor) and a constant-power pan blended with the 2D pan by the
// pan level and widened by the spread. 3D reverbs are weighted by the
// listener's position (1 inside their minimum distance, 0 beyond their
// maximum) and fed by each voice's reverb send.
//
// Threads: every object call is made from one thread at a time (the main
// thread), except mixToMemory (any one thread) and what the callbacks do.
// The kit mixes on its own thread (no-sound output), SDL's audio thread (SDL
// output), the thread calling update (WAV output) or the thread calling
// mixToMemory (memory output): that is "the mixing thread", where rolloff and
// unit read callbacks run, with the kit's lock held (they may call the kit's
// getters). File callbacks run on the kit's stream thread. Objects hold no
// state a caller can see change between calls except voices ending.
//
// Lifetimes: objects live from their create call to their release (System:
// release; close frees every object still alive and keeps the settings, so
// init can run again). A Channel is a handle: it answers InvalidHandle once
// its voice ended, was stopped or taken. No handle may be used after its
// System was released.
//
// Memory: everything the kit allocates goes through the memory callbacks
// (Memory_Initialize); libogg and libvorbis keep their own small allocations.

#include "Platform/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
// Once, before the first System_Create (or with no kit memory in use).
// poolmem must be null (no fixed pool); null callbacks select malloc.
// memtypeflags: the MemoryType bits that go through the callbacks.
Result Memory_Initialize(void* poolmem, int poollen, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free, uint32_t memtypeflags);
// Bytes the kit holds now and at most so far.
Result Memory_GetStats(int64_t* current, int64_t* maximum);

Result System_Create(System** system);

// The output an AutoDetect system takes (the player's --audio-out): type and,
// for WavWriter, the file. Main thread, before systems are initialised.
void SetDefaultOutput(OutputType type, const char* file);
// The output set by SetDefaultOutput (AutoDetect when none was).
OutputType GetDefaultOutput();

class System
{
public:
    // close, then frees the system.
    Result release();

    // --- before init ---
    Result setOutput(OutputType output);
    Result getOutput(OutputType* output);
    // The file of the WavWriter output (written as FILE.tmp, renamed at close).
    Result setOutputFile(const char* path);
    Result getNumDrivers(int* numdrivers);
    Result getDriverInfo(int id, char* name, int namelen);
    Result getDriver(int* driver);
    // Before init: the driver init opens. After init: switches the output
    // to that driver (the device-change handler's way back to sound).
    Result setDriver(int driver);
    Result getDriverCaps(int id, unsigned* caps, int* outputrate, SpeakerMode* speakermode);
    // Stored and reported; the mix stays stereo.
    Result setSpeakerMode(SpeakerMode mode);
    Result getSpeakerMode(SpeakerMode* mode);
    // length 64..8192 frames, a multiple of 16; numbuffers 2..16.
    Result setDSPBufferSize(unsigned length, int numbuffers);
    Result getDSPBufferSize(unsigned* length, int* numbuffers);
    // Default buffer of streams: size in unit (Ms, Pcm frames or PcmBytes of
    // 16-bit stereo), 1 KB..16 MB worth.
    Result setStreamBufferSize(unsigned size, TimeUnit unit);
    Result getStreamBufferSize(unsigned* size, TimeUnit* unit);
    // maxchannels 1..4093; driverData may be null.
    Result init(int maxchannels, unsigned flags, const IosDriverData* driverData);
    Result getInitFlags(unsigned* flags);
    Result getIosDriverData(IosDriverData* data);
    Result close();

    // --- after init ---
    // Once a frame: device changes reach the system callback, the WAV output
    // mixes up to the player's clock (the installed MonotonicClock).
    Result update();
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    // dopplerscale 0..10 scales every voice's doppler level; distancefactor
    // units per metre (the speed of sound is 340 x it); rolloffscale is kept.
    Result set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    Result get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale);
    // Only listener 0. forward and up are normalised by the kit; a null
    // argument keeps that value. Left-handed: x right, y up, z forward.
    Result set3DListenerAttributes(int listener, const Vector3* pos, const Vector3* vel, const Vector3* forward,
                                   const Vector3* up);
    Result get3DListenerAttributes(int listener, Vector3* pos, Vector3* vel, Vector3* forward, Vector3* up);
    Result getDSPClock(uint64_t* clock);
    // Any argument may be null.
    Result getSoftwareFormat(int* samplerate, SoundFormat* format, int* numoutputchannels, int* maxinputchannels,
                             int* bits);
    Result getChannelsPlaying(int* channels);

    Result getMasterChannelGroup(ChannelGroup** group);
    // A new group under the master group; name is copied (may be null).
    Result createChannelGroup(const char* name, ChannelGroup** group);

    // nameOrData: a UTF-8 path, a char16_t path with FMOD_UNICODE, the data
    // with FMOD_OPENMEMORY(_POINT) (exinfo->length bytes), the name handed to
    // exinfo's file callbacks, or null with FMOD_OPENUSER. Bounded: a corrupt
    // or truncated file answers FileBad, an unknown format Format.
    Result createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    // A voice on a free channel (or one taken from a lower-ranked voice),
    // with the sound's defaults, routed to the master group.
    Result playSound(Sound* sound, bool paused, Channel* channel);
    // A voice whose signal is the unit's output (detached from elsewhere first).
    Result playDSP(DSP* dsp, bool paused, Channel* channel);
    Result createDSPByType(DspType type, DSP** dsp);
    Result createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp);
    Result createReverb(Reverb** reverb);

    // Memory output only, on any one thread: mixes frames stereo frames
    // (interleaved) into buffer. Streams are waited for here, so the result
    // does not depend on timing.
    Result mixToMemory(float* buffer, unsigned frames);

    Result setUserData(void* userdata);
    Result getUserData(void** userdata);

protected:
    System() = default;
    ~System() = default;
};

class Sound
{
public:
    // Stops its voices, then frees the sound.
    Result release();
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits);
    // Defaults of new voices; any argument may be null.
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
    Result setDefaults(float frequency, float volume, float pan, int priority);
    // Loop and 2D/3D bits of new voices.
    Result setMode(FMOD_MODE mode);
    Result getMode(FMOD_MODE* mode);
    // Ms, Pcm or PcmBytes; 0xFFFFFFFF when a stream's length is unknown.
    Result getLength(unsigned* length, TimeUnit unit);
    Result setUserData(void* userdata);
    Result getUserData(void** userdata);
    Result getSystemObject(System** system);

protected:
    Sound() = default;
    ~Sound() = default;
};

// A handle to a voice; a default one refers to none. Calls answer
// InvalidHandle once the voice has ended, was stopped or taken.
class Channel
{
public:
    Channel() = default;
    bool operator==(const Channel& other) const = default;
    bool isNull() const { return m_System == nullptr; }

    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result isPlaying(bool* playing); // false (and InvalidHandle) once gone
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group);
    Result setUserData(void* userdata);
    Result getUserData(void** userdata);
    Result getCurrentSound(Sound** sound); // null for a unit's voice
    Result setVolume(float volume);        // 0 and up (no upper clamp)
    Result getVolume(float* volume);
    Result setFrequency(float frequency);  // Hz; negative plays samples backwards
    Result getFrequency(float* frequency);
    Result setPan(float pan);              // -1 (left) .. 1 (right), 2D part
    Result getPan(float* pan);
    Result setMute(bool mute);
    Result getMute(bool* mute);
    Result setPriority(int priority);      // 0 (highest) .. 256
    Result getPriority(int* priority);
    Result setMode(FMOD_MODE mode);        // loop and 2D/3D bits
    Result getMode(FMOD_MODE* mode);
    Result setReverbProperties(const ReverbChannelProperties* properties);
    Result getReverbProperties(ReverbChannelProperties* properties);
    Result setPosition(unsigned position, TimeUnit unit);
    Result getPosition(unsigned* position, TimeUnit unit);
    Result setDelay(DelayType type, uint64_t dspclock); // 0 clears
    Result getDelay(DelayType type, uint64_t* dspclock);
    Result set3DAttributes(const Vector3* pos, const Vector3* vel); // null keeps
    Result get3DAttributes(Vector3* pos, Vector3* vel);
    Result set3DMinMaxDistance(float mindistance, float maxdistance); // kept for the rolloff callback's caller
    Result get3DMinMaxDistance(float* mindistance, float* maxdistance);
    // Degrees 0..360 (inside <= outside), volume 0..1 outside.
    Result set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume);
    Result get3DConeSettings(float* insideconeangle, float* outsideconeangle, float* outsidevolume);
    Result set3DConeOrientation(const Vector3* orientation); // zero: no cone
    Result set3DDopplerLevel(float level); // 0..5
    Result get3DDopplerLevel(float* level);
    Result set3DPanLevel(float level);     // 0 (2D pan) .. 1 (positional)
    Result get3DPanLevel(float* level);
    // Degrees 0..360: a mono voice is spread evenly over that arc around its
    // direction, a stereo voice's left input over the arc's left half and
    // its right input over the right half.
    Result set3DSpread(float angle);
    Result get3DSpread(float* angle);
    // The channel slot and its generation (for logs).
    int getIndex() const { return m_Index; }

private:
    friend struct ChannelAccess;
    System* m_System = nullptr;
    int m_Index = -1;
    uint32_t m_Generation = 0;
};

class ChannelGroup
{
public:
    // Moves its voices and child groups to the master group; its units are
    // detached (not released). The master group cannot be released.
    Result release();
    // Makes group a child of this one (taking it from its old parent).
    Result addGroup(ChannelGroup* group);
    // Appends the unit to this group's chain (taking it from where it was).
    Result addDSP(DSP* dsp);
    Result setVolume(float volume); // multiplies into everything below
    Result getVolume(float* volume);
    Result setMute(bool mute);
    Result getMute(bool* mute);
    Result getName(char* name, int namelen);
    Result getParentGroup(ChannelGroup** group); // null for the master group
    Result getNumGroups(int* numgroups);
    Result getNumDSPs(int* numdsps);

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

class DSP
{
public:
    // Detaches it (a voice playing it stops), then frees the unit.
    Result release();
    // Detaches it from its group or voice.
    Result remove();
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value);
    Result getNumParameters(int* count);
    // A bypassed or inactive unit passes its input on untouched.
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);
    Result setActive(bool active);
    Result getActive(bool* active);
    Result setUserData(void* userdata);
    Result getUserData(void** userdata);
    // The built-in type; false in *builtin for a custom unit.
    Result getType(DspType* type, bool* builtin);
    // Whether it sits in a group's chain or is played by a voice.
    Result isAttached(bool* attached);

protected:
    DSP() = default;
    ~DSP() = default;
};

// A 3D reverb: a sphere around its position (full inside mindistance, none
// beyond maxdistance) that the listener hears the voices' sends through.
// Created inactive.
class Reverb
{
public:
    Result release();
    Result set3DAttributes(const Vector3* position, float mindistance, float maxdistance);
    Result get3DAttributes(Vector3* position, float* mindistance, float* maxdistance);
    Result setProperties(const FMOD_REVERB_PROPERTIES* properties);
    Result getProperties(FMOD_REVERB_PROPERTIES* properties);
    Result setActive(bool active);
    Result getActive(bool* active);

protected:
    Reverb() = default;
    ~Reverb() = default;
};
} // namespace AudioKit
