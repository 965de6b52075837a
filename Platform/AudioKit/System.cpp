// The system: settings, start and stop, the per-frame update, 3D settings,
// the listener and the queries of the mix format.
#include "Platform/AudioKit/Mixer_Local.h"

#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{
OutputType s_DefaultOutput = OutputType::AutoDetect;
// Starts as zeros, and SetDefaultOutput leaves the last byte alone, so the text stays terminated
// even when a long path is cut.
char s_DefaultFile[4096] = {};



bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3 Normalised(const Vector3& v, const Vector3& fallback)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated test so that a NaN length also takes the fallback instead of dividing.
    if (!(length > 1e-6f))
        return fallback;
    return {v.x / length, v.y / length, v.z / length};
}
} // namespace

// Process-wide, and used by systems left on AutoDetect when they next make an output; an output
// that already exists is not changed.
void SetDefaultOutput(OutputType type, const char* file)
{
    s_DefaultOutput = type;
    std::strncpy(s_DefaultFile, file ? file : "", sizeof(s_DefaultFile) - 1);
}

OutputType GetDefaultOutput() { return s_DefaultOutput; }

Result System_Create(System** system)
{
    if (!system)
        return Result::InvalidParam;
    *system = KitNew<SystemImpl>(kMemoryNormal);
    return *system ? Result::Ok : Result::Memory;
}

SystemImpl::SystemImpl() = default;

SystemImpl::~SystemImpl()
{
    // After close the lists are already empty and this finds nothing more to do. An output made
    // just to answer driver queries is still held, though, and goes next.
    FreeEverything();
    DestroyOutput(queryOutput);
}

// Builds an output for type, or returns null when none can be made. The file set on the system
// wins over the default file, which is looked at only for AutoDetect.
Output* SystemImpl::MakeOutput(OutputType type)
{
    const char* file = outputFile.empty() ? nullptr : outputFile.data();
    if (type == OutputType::AutoDetect)
    {
        // AutoDetect as the default too means SDL.
        type = s_DefaultOutput == OutputType::AutoDetect ? OutputType::Sdl : s_DefaultOutput;
        if (!file && s_DefaultFile[0])
            file = s_DefaultFile;
    }
    switch (type)
    {
    case OutputType::NoSound: return CreateNoSoundOutput(this);
    case OutputType::WavWriter: return file ? CreateWavOutput(this, file) : nullptr;
    // The same output as the WAV writer, but given no file.
    case OutputType::NoSoundClock: return CreateWavOutput(this, nullptr);
    case OutputType::Memory: return CreateMemoryOutput(this);
    case OutputType::Sdl: return CreateSdlOutput(this);
    default: return nullptr;
    }
}

// Gives the running output, or else makes one from the current settings and keeps it so that
// driver queries before init share it. A failed attempt leaves null behind and is tried again on
// the next call.
Output* SystemImpl::QueryOutput()
{
    if (output)
        return output;
    if (!queryOutput)
        queryOutput = MakeOutput(outputType);
    return queryOutput;
}

// Voices end first, while the sounds and groups they refer to still exist. Once initialized, the
// output and stream threads must be stopped before this is called, because it frees the buffers
// and objects they use.
void SystemImpl::FreeEverything()
{
    for (size_t i = 0; i < voices.size(); ++i)
        if (voices[i].inUse)
            EndVoice(int(i));
    // The loops end only because release takes an object off its list; a release that left it
    // there would spin forever.
    while (!sounds.empty())
        sounds.back()->release();
    while (!dsps.empty())
        dsps.back()->release();
    while (!reverbs.empty())
        reverbs.back()->release();
    while (!groups.empty())
        groups.back()->release();
    // The master is made by init and not entered in groups, so the loop above does not reach it.
    if (master)
    {
        KitDelete(master, kMemoryNormal);
        master = nullptr;
    }
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    KitVector<Voice>().swap(voices);
    KitVector<SoundImpl*>().swap(sounds);
    KitVector<DspImpl*>().swap(dsps);
    KitVector<ReverbImpl*>().swap(reverbs);
    KitVector<GroupImpl*>().swap(groups);
    voiceBuffer.Reset();
    unitBuffer.Reset();
    sendBus.Reset();
    reverbOut.Reset();
    staging.Reset();
    stagingFrames = 0;
}

Result System::release()
{
    SystemImpl* system = ImplOf(this);
    // Close has to come before the delete, as it is what stops the threads. It returns Ok for a
    // system that was never initialized.
    const Result result = close();
    KitDelete(system, kMemoryNormal);
    return result;
}

Result System::setOutput(OutputType type)
{
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    if (system->initialized)
        return Result::Initialized;
    if (type != OutputType::AutoDetect && type != OutputType::NoSound && type != OutputType::WavWriter &&
        type != OutputType::Sdl && type != OutputType::Memory && type != OutputType::NoSoundClock)
        return Result::InvalidParam;
    // A driver number has meaning only within one output type, so a change discards the query
    // output and returns to driver 0. Setting the same type again keeps both.
    if (type != system->outputType)
    {
        DestroyOutput(system->queryOutput);
        system->queryOutput = nullptr;
        system->driver = 0;
    }
    system->outputType = type;
    return Result::Ok;
}

Result System::getOutput(OutputType* type)
{
    if (!type)
        return Result::InvalidParam;
    *type = ImplOf(this)->outputType;
    return Result::Ok;
}

Result System::setOutputFile(const char* path)
{
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    if (system->initialized)
        return Result::Initialized;
    if (!path || !*path || std::strlen(path) > 4000)
        return Result::InvalidParam;
    // The terminator is stored too, because MakeOutput hands the data on as a C string.
    system->outputFile.assign(path, path + std::strlen(path) + 1);
    // An output made for queries may have been built with the old path, so the next query or init
    // makes a new one.
    DestroyOutput(system->queryOutput);
    system->queryOutput = nullptr;
    return Result::Ok;
}

// When no output can be made, count is still written, as 0, along with the error.
Result System::getNumDrivers(int* count)
{
    if (!count)
        return Result::InvalidParam;
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    Output* output = system->QueryOutput();
    *count = output ? output->CountDrivers() : 0;
    return output ? Result::Ok : Result::Output;
}

Result System::getDriverInfo(int id, char* name, int length)
{
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    Output* output = system->QueryOutput();
    if (!output)
        return Result::Output;
    if (id < 0 || id >= output->CountDrivers() || !name || length < 1)
        return Result::InvalidParam;
    output->GetDriverName(id, name, length);
    return Result::Ok;
}

Result System::getDriver(int* driver)
{
    if (!driver)
        return Result::InvalidParam;
    *driver = ImplOf(this)->driver;
    return Result::Ok;
}

// Before init this only records the choice, which init passes to Start. On a running system it
// also restarts the output on the new driver.
Result System::setDriver(int driver)
{
    SystemImpl* system = ImplOf(this);
    Output* output = nullptr;
    {
        KitGuard guard(system->lock);
        output = system->QueryOutput();
        if (!output)
            return Result::Output;
        if (driver < 0 || driver >= output->CountDrivers())
            return Result::InvalidParam;
        system->driver = driver;
        if (!system->initialized)
            return Result::Ok;
    }
    // Reopened without the lock: the output's thread may be waiting for it.
    output->Stop();
    return output->Start(driver);
}

Result System::getDriverCaps(int id, unsigned* caps, int* rate, SpeakerMode* mode)
{
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    Output* output = system->QueryOutput();
    if (!output)
        return Result::Output;
    if (id < 0 || id >= output->CountDrivers())
        return Result::InvalidParam;
    unsigned driverCaps = 0;
    // Preset so that the caller gets defined values even where the output leaves one unwritten.
    int driverRate = kMixRate;
    SpeakerMode driverMode = SpeakerMode::Stereo;
    output->GetDriverCaps(id, &driverCaps, &driverRate, &driverMode);
    if (caps)
        *caps = driverCaps;
    if (rate)
        *rate = driverRate;
    if (mode)
        *mode = driverMode;
    return Result::Ok;
}

// The base answer, the same for any id: no capability bits, the mixer's own rate and stereo.
void Output::GetDriverCaps(int, unsigned* caps, int* rate, SpeakerMode* mode)
{
    *caps = 0;
    *rate = kMixRate;
    *mode = SpeakerMode::Stereo;
}

Result System::setSpeakerMode(SpeakerMode mode)
{
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    if (system->initialized)
        return Result::Initialized;
    // Compares the numeric values, so it relies on Raw being the first and Headphones the last of
    // the accepted modes in the enum.
    if (int(mode) < int(SpeakerMode::Raw) || int(mode) > int(SpeakerMode::Headphones))
        return Result::InvalidParam;
    system->speakerMode = mode;
    return Result::Ok;
}

Result System::getSpeakerMode(SpeakerMode* mode)
{
    if (!mode)
        return Result::InvalidParam;
    *mode = ImplOf(this)->speakerMode;
    return Result::Ok;
}

Result System::setDSPBufferSize(unsigned length, int count)
{
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    if (system->initialized)
        return Result::Initialized;
    // Blocks are 64 to 8192 frames in steps of 16, and 2 to 16 of them. A length of 1024 passes;
    // 1000 is refused because it leaves a remainder of 8.
    if (length < 64 || length > 8192 || length % 16 != 0 || count < 2 || count > 16)
        return Result::InvalidParam;
    system->blockLength = length;
    system->blockCount = count;
    return Result::Ok;
}

Result System::getDSPBufferSize(unsigned* length, int* count)
{
    SystemImpl* system = ImplOf(this);
    if (length)
        *length = system->blockLength;
    if (count)
        *count = system->blockCount;
    return Result::Ok;
}

// Stores the size in the caller's own unit; the byte figure is worked out just for the range
// check.
Result System::setStreamBufferSize(unsigned size, TimeUnit unit)
{
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    uint64_t bytes = 0;
    switch (unit)
    {
    case TimeUnit::PcmBytes: bytes = size; break;
    // Counted at 4 bytes per frame and widened to 64 bits first, so large sizes cannot wrap past
    // the check. The accepted range is 256 to 4194304 frames.
    case TimeUnit::Pcm: bytes = uint64_t(size) * 4; break;
    case TimeUnit::Ms: bytes = uint64_t(size) * kMixRate * 4 / 1000; break;
    default: return Result::InvalidParam;
    }
    if (bytes < 1024 || bytes > (16u << 20))
        return Result::InvalidParam;
    system->streamBufferSize = size;
    system->streamBufferUnit = unit;
    return Result::Ok;
}

Result System::getStreamBufferSize(unsigned* size, TimeUnit* unit)
{
    SystemImpl* system = ImplOf(this);
    if (size)
        *size = system->streamBufferSize;
    if (unit)
        *unit = system->streamBufferUnit;
    return Result::Ok;
}

// Builds everything under the lock, marks the system initialized and then starts the output
// without the lock. A failure before that point is undone here; a failed start is undone by close.
Result System::init(int maxchannels, unsigned flags, const IosDriverData* driverData)
{
    SystemImpl* system = ImplOf(this);
    Output* output = nullptr;
    {
        KitGuard guard(system->lock);
        if (system->initialized)
            return Result::Initialized;
        if (maxchannels < 1 || maxchannels > 4093)
            return Result::InvalidParam;
        output = system->QueryOutput();
        if (!output)
            return system->outputType == OutputType::WavWriter || s_DefaultOutput == OutputType::WavWriter
                       ? Result::OutputFile
                       : Result::Output;
        // Ownership moves from the query slot to this call, and later to system->output, so the
        // output is not destroyed twice.
        system->queryOutput = nullptr;
        const unsigned block = system->blockLength;
        system->master = KitNew<GroupImpl>(kMemoryNormal);
        // Two floats per frame, as in the buffers below.
        bool ready = system->master && system->master->mix.Resize(2 * block);
        if (ready)
        {
            system->master->system = system;
            std::strcpy(system->master->name, "master");
            system->voices.resize(size_t(maxchannels));
            // Handles from before a close never match the voices after it.
            system->generationSeed += 0x10000;
            for (Voice& voice : system->voices)
                voice.generation = system->generationSeed;
        }
        ready = ready && system->voiceBuffer.Resize(2 * block) && system->unitBuffer.Resize(2 * block) &&
                system->sendBus.Resize(2 * block) && system->reverbOut.Resize(2 * block) &&
                system->staging.Resize(2 * block);
        system->streams = ready ? KitNew<StreamThread>(kMemoryNormal) : nullptr;
        if (!system->streams || !system->streams->Start())
        {
            // May be null here, when an earlier allocation failed.
            KitDelete(system->streams, kMemoryNormal);
            system->streams = nullptr;
            system->FreeEverything();
            DestroyOutput(output);
            // With memory in hand the failure is put down to the stream thread, hence Internal.
            return ready ? Result::Internal : Result::Memory;
        }
        system->maxChannels = maxchannels;
        system->initFlags = flags;
        system->driverData = driverData ? *driverData : IosDriverData();
        // Reset before the output starts, so the clock counts from this init.
        system->dspClock.store(0);
        system->output = output;
        // Must be set before Start: close does nothing on a system that is not initialized, and a
        // failed start relies on it.
        system->initialized = true;
    }
    // Outside the lock, for the same reason as in setDriver.
    const Result started = output->Start(system->driver);
    if (started != Result::Ok)
        close();
    return started;
}

Result System::getInitFlags(unsigned* flags)
{
    if (!flags)
        return Result::InvalidParam;
    *flags = ImplOf(this)->initFlags;
    return Result::Ok;
}

Result System::getIosDriverData(IosDriverData* data)
{
    if (!data)
        return Result::InvalidParam;
    *data = ImplOf(this)->driverData;
    return Result::Ok;
}

// Stops the output, then the stream thread, and only then frees what they used. Settings such as
// the output type, driver and block size are kept, so init can be called again.
Result System::close()
{
    SystemImpl* system = ImplOf(this);
    Output* output = nullptr;
    StreamThread* streams = nullptr;
    {
        KitGuard guard(system->lock);
        if (!system->initialized)
            return Result::Ok;
        output = system->output;
        streams = system->streams;
    }
    // No mixing and no stream filling from here on.
    output->Stop();
    streams->Stop();
    KitGuard guard(system->lock);
    system->output = nullptr;
    system->initialized = false;
    // The stream thread object is deleted after this, so streams released here can still take
    // themselves off its list.
    system->FreeEverything();
    KitDelete(streams, kMemoryNormal);
    system->streams = nullptr;
    DestroyOutput(output);
    return Result::Ok;
}

// To be called regularly, once per frame. The lock is held just to copy the pointers, so the
// callback may call back into the system.
Result System::update()
{
    SystemImpl* system = ImplOf(this);
    Output* output = nullptr;
    SystemCallback callback = nullptr;
    {
        KitGuard guard(system->lock);
        if (!system->initialized)
            return Result::Uninitialized;
        output = system->output;
        callback = system->callback;
    }
    // The flag is taken first, so it is asked for on each update even when no callback is set.
    if (output->TakeDeviceListChanged() && callback)
        callback(this, SystemCallbackType::DeviceListChanged, nullptr, nullptr);
    output->Update();
    return Result::Ok;
}

Result System::setCallback(SystemCallback callback)
{
    KitGuard guard(ImplOf(this)->lock);
    ImplOf(this)->callback = callback;
    return Result::Ok;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    KitGuard guard(ImplOf(this)->lock);
    ImplOf(this)->rolloff = callback;
    return Result::Ok;
}

Result System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    // Doppler may be 0 to 10 and rolloff 0 or more, but the distance factor must be above zero.
    // All three are checked before any is stored.
    if (!std::isfinite(dopplerscale) || dopplerscale < 0 || dopplerscale > 10 || !std::isfinite(distancefactor) ||
        distancefactor <= 0 || !std::isfinite(rolloffscale) || rolloffscale < 0)
        return Result::InvalidParam;
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    system->dopplerScale = dopplerscale;
    system->distanceFactor = distancefactor;
    system->rolloffScale = rolloffscale;
    return Result::Ok;
}

Result System::get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale)
{
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    if (dopplerscale)
        *dopplerscale = system->dopplerScale;
    if (distancefactor)
        *distancefactor = system->distanceFactor;
    if (rolloffscale)
        *rolloffscale = system->rolloffScale;
    return Result::Ok;
}

// There is one listener, number 0. A null pointer leaves that attribute as it was.
Result System::set3DListenerAttributes(int listener, const Vector3* pos, const Vector3* vel, const Vector3* forward,
                                       const Vector3* up)
{
    if (listener != 0)
        return Result::InvalidParam;
    // All vectors are checked before the first is stored, so a refused call changes nothing.
    for (const Vector3* v : {pos, vel, forward, up})
        if (v && !Finite(*v))
            return Result::InvalidParam;
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    if (pos)
        system->listenerPosition = *pos;
    if (vel)
        system->listenerVelocity = *vel;
    // A direction too short to normalise becomes +Z, and up becomes +Y; (0, 0, 5) is stored as (0,
    // 0, 1).
    if (forward)
        system->listenerForward = Normalised(*forward, {0, 0, 1});
    if (up)
        system->listenerUp = Normalised(*up, {0, 1, 0});
    return Result::Ok;
}

Result System::get3DListenerAttributes(int listener, Vector3* pos, Vector3* vel, Vector3* forward, Vector3* up)
{
    if (listener != 0)
        return Result::InvalidParam;
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    if (pos)
        *pos = system->listenerPosition;
    if (vel)
        *vel = system->listenerVelocity;
    if (forward)
        *forward = system->listenerForward;
    if (up)
        *up = system->listenerUp;
    return Result::Ok;
}

// Read without the lock, through an atomic, so asking for the time does not wait for the mixer.
Result System::getDSPClock(uint64_t* clock)
{
    if (!clock)
        return Result::InvalidParam;
    *clock = ImplOf(this)->dspClock.load(std::memory_order_acquire);
    return Result::Ok;
}

// These are fixed properties of the mixer, so the answer does not depend on init, the speaker mode
// or the driver.
Result System::getSoftwareFormat(int* samplerate, SoundFormat* format, int* numoutputchannels, int* maxinputchannels,
                                 int* bits)
{
    if (samplerate)
        *samplerate = kMixRate;
    if (format)
        *format = SoundFormat::PcmFloat;
    if (numoutputchannels)
        *numoutputchannels = kMixChannels;
    if (maxinputchannels)
        *maxinputchannels = 8;
    if (bits)
        *bits = 32;
    return Result::Ok;
}

Result System::getChannelsPlaying(int* channels)
{
    if (!channels)
        return Result::InvalidParam;
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    int count = 0;
    // Counts voices in use, so a paused one is included for as long as it holds its slot.
    for (const Voice& voice : system->voices)
        count += voice.inUse ? 1 : 0;
    *channels = count;
    return Result::Ok;
}

// Only passes the request to the running output, whose result is returned as it is. A null buffer
// is accepted when frames is 0.
Result System::mixToMemory(float* buffer, unsigned frames)
{
    SystemImpl* system = ImplOf(this);
    Output* output = nullptr;
    {
        KitGuard guard(system->lock);
        if (!system->initialized)
            return Result::Uninitialized;
        if (!buffer && frames)
            return Result::InvalidParam;
        output = system->output;
    }
    // Called after the lock is released, so the output can take it for mixing.
    return output->MixToMemory(buffer, frames);
}

// The pointer is only stored and handed back; the system never follows or frees it here.
Result System::setUserData(void* userdata)
{
    ImplOf(this)->userData = userdata;
    return Result::Ok;
}

Result System::getUserData(void** userdata)
{
    if (!userdata)
        return Result::InvalidParam;
    *userdata = ImplOf(this)->userData;
    return Result::Ok;
}
} // namespace AudioKit
