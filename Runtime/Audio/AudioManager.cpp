/*
 * Owns the audio kit's system object and drives it from the main loop. AwakeAfterLoad opens the
 * kit through InitializeAudio, or closes and reopens it through ReloadAudio when the default
 * speaker mode changed, then applies volume and 3D settings. Sources, listeners and reverb zones
 * register in intrusive lists; Update starts the scheduled sources, steps the registered objects
 * and lastly the kit. CloseAudio has to take the kit objects from their owners before the kit
 * closes, and the same system object serves the next opening.
 */
#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Audio_Local.h"

#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Managers/UnicodeConversion.h"

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Memory/Memory.h"

#include <atomic>
#include <string>
#include <vector>

namespace
{
AudioPlayerSettings (*s_PlayerSettingsQuery)() = nullptr;
AudioScriptFilterHooks s_ScriptFilterHooks;
std::atomic<float> s_MixerRolloffScale{1.0f};

constexpr int32_t kMaxChannels = 100;
constexpr unsigned kStreamBufferBytes = 64000;

// The first matching test wins, so a block flagged as both stream and sample memory counts as
// stream memory. The three allocator callbacks share this mapping, so a block is freed under the
// label it was allocated with as long as the kit passes the same type.
MemLabel LabelOfKitMemory(uint32_t type)
{
    if (type & (AudioKit::kMemoryStreamFile | AudioKit::kMemoryStreamDecode))
        return kMemFMODStream;
    if (type & AudioKit::kMemorySampleData)
        return kMemFMODSample;
    if (type & AudioKit::kMemoryDspBuffer)
        return kMemFMODExtraDSP;
    return kMemFMOD;
}

void* KitAlloc(unsigned size, uint32_t type)
{
    return MallocWithLabel(size, 16, LabelOfKitMemory(type), 0, __FILE__, __LINE__);
}
void* KitRealloc(void* pointer, unsigned size, uint32_t type)
{
    return ReallocWithLabel(pointer, size, 16, LabelOfKitMemory(type), 0, __FILE__, __LINE__);
}
void KitFree(void* pointer, uint32_t type)
{
    FreeWithLabel(pointer, LabelOfKitMemory(type));
}

// Handles one callback type and answers Ok to the others. With no driver left it returns without
// changing the output; otherwise it selects driver 0. A failed switch is logged and its error also
// goes back to the kit.
AudioKit::Result DeviceListChanged(AudioKit::System* system, AudioKit::SystemCallbackType type, void*, void*)
{
    if (type != AudioKit::SystemCallbackType::DeviceListChanged)
        return AudioKit::Result::Ok;
    int drivers = 0;
    AudioKit::Result result = system->getNumDrivers(&drivers);
    if (result != AudioKit::Result::Ok || drivers == 0)
        return result;
    result = system->setDriver(0);
    if (result != AudioKit::Result::Ok)
        ErrorString(std::string("Default audio device was changed, but the audio system failed to initialize it (") +
                    AudioKit::GetErrorString(result) +
                    "). This may be because the audio device that Kelto was started on and the device switched to "
                    "have different sampling rates or speaker configurations. To get sound back you can either "
                    "adjust the sampling rate on the new device (on Windows using the control panel, on Mac via the "
                    "Audio MIDI Setup application), switch back to the old device or restart Kelto.");
    return result;
}

// Outputs that mix on the player's clock or the caller's thread: a disabled
// kit then runs on the clock too, so such runs stay repeatable.
bool DefaultOutputIsNonRealtime()
{
    const AudioKit::OutputType type = AudioKit::GetDefaultOutput();
    return type == AudioKit::OutputType::WavWriter || type == AudioKit::OutputType::NoSoundClock ||
           type == AudioKit::OutputType::Memory;
}

// The cast relies on the search being by T's own class ID. The result is a snapshot of raw
// pointers, so the objects in it must not be destroyed while a caller walks it.
template<class T>
std::vector<T*> LoadedObjects()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(T::kClassID, &objects, true);
    std::vector<T*> typed;
    typed.reserve(objects.size());
    for (Object* object : objects)
        typed.push_back(static_cast<T*>(object));
    return typed;
}

void ReleaseGroup(AudioKit::ChannelGroup*& group)
{
    if (group)
        group->release();
    group = nullptr;
}
} // namespace

void SetAudioPlayerSettingsQuery(AudioPlayerSettings (*query)()) { s_PlayerSettingsQuery = query; }
void SetAudioScriptFilterHooks(const AudioScriptFilterHooks& hooks) { s_ScriptFilterHooks = hooks; }
const AudioScriptFilterHooks& GetAudioScriptFilterHooks() { return s_ScriptFilterHooks; }

// Returns true for Ok; otherwise it logs the text and the kit's error string against the given
// object. Unlike CheckKitResult it leaves the manager's last error alone.
bool LogKitError(AudioKit::Result result, const char* text, int32_t instanceID)
{
    if (result == AudioKit::Result::Ok)
        return true;
    ErrorStringObject(std::string(text) + AudioKit::GetErrorString(result), instanceID);
    return false;
}

KELTO_IMPLEMENT_OBJECT(AudioManager)

AudioManager::AudioManager(MemLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

AudioManager::~AudioManager()
{
    CloseAudio();
    if (m_System)
        m_System->release();
    m_System = nullptr;
}

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", kMetaHidden);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    // Only writing can set this, so a reader asks for the four fields below whatever the platform.
    bool mobileTarget = false;
    if constexpr (TransferFunction::IsWriting())
        mobileTarget = transfer.GetTargetPlatform() == 18 || transfer.GetTargetPlatform() == 20;
    if (!mobileTarget)
    {
        transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
        transfer.Transfer(m_DopplerFactor, "Doppler Factor");
        transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
        transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    }
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    if constexpr (TransferFunction::IsReading())
        m_CurrentVolume = m_Volume;
}
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AudioManager)

bool AudioManager::CheckKitResult(AudioKit::Result result, const char* prefix)
{
    if (result == AudioKit::Result::Ok)
        return true;
    const char* text = AudioKit::GetErrorString(result);
    {
        // The lock covers only the record. Logging comes after it is freed, because the mutex is
        // not recursive and a log handler asking for the last error on this thread would block on
        // it.
        std::lock_guard<std::mutex> guard(m_ErrorMutex);
        m_LastErrorString = text;
        m_LastErrorCode = static_cast<int32_t>(result);
    }
    ErrorString(std::string(prefix) + text);
    return false;
}

std::string AudioManager::GetLastErrorString() const
{
    std::lock_guard<std::mutex> guard(m_ErrorMutex);
    return m_LastErrorString;
}

int32_t AudioManager::GetLastErrorCode() const
{
    std::lock_guard<std::mutex> guard(m_ErrorMutex);
    return m_LastErrorCode;
}

// Output, speaker mode and buffer size settle what init opens, so they are set before it;
// callbacks and channel groups follow it. A failure part way returns false but leaves m_System set
// once it was created, so a non-null m_System does not prove that the channel groups exist.
bool AudioManager::InitializeAudio()
{
    using AudioKit::Result;
    // The system survives CloseAudio, so a reload skips this block. The allocator has to be
    // installed before the system is created, since creating it already uses kit memory.
    if (!m_System)
    {
        // Refused only while kit memory is in use (another system): it then keeps its allocator.
        AudioKit::Memory_Initialize(nullptr, 0, &KitAlloc, &KitRealloc, &KitFree, AudioKit::kMemoryAll);
        AudioKit::System* system = nullptr;
        if (!CheckKitResult(AudioKit::System_Create(&system), "FMOD failed to initialize ... "))
            return false;
        m_System = system;
    }
    int drivers = 0;
    if (!CheckKitResult(m_System->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    if (drivers == 0 || m_DisableAudio)
    {
        const AudioKit::OutputType silent =
            DefaultOutputIsNonRealtime() ? AudioKit::OutputType::NoSoundClock : AudioKit::OutputType::NoSound;
        if (!CheckKitResult(m_System->setOutput(silent), "FMOD failed to initialize nosound device ... "))
            return false;
    }
    int driver = 0;
    unsigned caps = 0;
    AudioKit::SpeakerMode driverMode = AudioKit::SpeakerMode::Stereo;
    Result result = m_System->getDriver(&driver);
    if (result == Result::Ok)
        result = m_System->getDriverCaps(driver, &caps, nullptr, &driverMode);
    if (!CheckKitResult(result, "FMOD failed to get driver capabilities ... "))
        return false;
    m_DriverCaps = static_cast<int32_t>(caps);
    m_DriverSpeakerMode = static_cast<int32_t>(driverMode);

    // Limits the requested mode to the one the driver reports, except that 7 is passed on as it
    // is. With a driver mode of 2, a request of 5 becomes 2, a request of 1 stays 1 and a request
    // of 7 stays 7.
    const int32_t speakerMode = m_DriverSpeakerMode < m_DefaultSpeakerMode && m_DefaultSpeakerMode != 7
                                    ? m_DriverSpeakerMode
                                    : m_DefaultSpeakerMode;
    m_AppliedSpeakerMode = speakerMode;
    if (m_System->setSpeakerMode(static_cast<AudioKit::SpeakerMode>(speakerMode)) != Result::Ok)
    {
        ErrorString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
                    "stereo.");
        if (!CheckKitResult(m_System->setSpeakerMode(AudioKit::SpeakerMode::Stereo),
                            "FMOD failed to set speaker mode ... "))
            return false;
    }

    const bool profile = HasArgument("fmodprofiler");
    const AudioPlayerSettings settings = s_PlayerSettingsQuery ? s_PlayerSettingsQuery() : AudioPlayerSettings();
    AudioKit::IosDriverData driverData;
    // Recording wins over the music override: with both set the category is 4, with the override
    // alone 2, with neither 1.
    driverData.audioCategory = settings.prepareIOSForRecording ? 4 : settings.overrideIPodMusic ? 2 : 1;
    driverData.forceSpeakerOutput = false;
    driverData.mixWithOthers = !settings.overrideIPodMusic;

    // Zero leaves the kit's own buffer size in place; another value sets that length with four
    // buffers.
    if (m_DSPBufferSize != 0 &&
        !CheckKitResult(m_System->setDSPBufferSize(static_cast<unsigned>(m_DSPBufferSize), 4),
                        "FMOD failed to set DSP Buffer size ... "))
        return false;
    if (!CheckKitResult(m_System->init(kMaxChannels, profile ? AudioKit::kInitEnableProfile : AudioKit::kInitNormal,
                                       &driverData),
                        "FMOD failed to initialize ... "))
        return false;
    // Set as soon as init succeeds, so that CloseAudio still closes the kit if one of the steps
    // below fails.
    m_KitOpen = true;
    if (!CheckKitResult(m_System->setStreamBufferSize(kStreamBufferBytes, AudioKit::TimeUnit::PcmBytes),
                        "FMOD failed to initialize ... "))
        return false;
    if (!CheckKitResult(m_System->setCallback(&DeviceListChanged), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckKitResult(m_System->set3DRolloffCallback(&AudioSource::RolloffCallback),
                        "FMOD failed to setup channel callbacks ... "))
        return false;

    // Builds two branches under the master group: FX_IgnoreVol holding FX_UseVol, and
    // NoFX_IgnoreVol holding NoFX_UseVol. Volume is set on the UseVol groups only, while listener
    // filters sit on FX_IgnoreVol and so also process what comes up from FX_UseVol. The master
    // group is fetched first because the addGroup calls need it, and the chain stops at the first
    // failure.
    const char* kGroups = "FMOD failed to setup channel groups ... ";
    if (!CheckKitResult(m_System->getMasterChannelGroup(&m_MasterGroup), kGroups) ||
        !CheckKitResult(m_System->createChannelGroup("FX_IgnoreVol", &m_FX_IgnoreVol), kGroups) ||
        !CheckKitResult(m_System->createChannelGroup("FX_UseVol", &m_FX_UseVol), kGroups) ||
        !CheckKitResult(m_System->createChannelGroup("NoFX_IgnoreVol", &m_NoFX_IgnoreVol), kGroups) ||
        !CheckKitResult(m_System->createChannelGroup("NoFX_UseVol", &m_NoFX_UseVol), kGroups) ||
        !CheckKitResult(m_MasterGroup->addGroup(m_FX_IgnoreVol), kGroups) ||
        !CheckKitResult(m_FX_IgnoreVol->addGroup(m_FX_UseVol), kGroups) ||
        !CheckKitResult(m_MasterGroup->addGroup(m_NoFX_IgnoreVol), kGroups) ||
        !CheckKitResult(m_NoFX_IgnoreVol->addGroup(m_NoFX_UseVol), kGroups))
        return false;
    // Stores the requested mode, not the limited one, because AwakeAfterLoad compares this with
    // m_DefaultSpeakerMode. If a request of 5 limited to 2 were kept as 2, each wake would reload
    // the audio.
    m_AppliedSpeakerMode = m_DefaultSpeakerMode;
    return true;
}

// Takes down what hangs on the kit while it is still open: sources first, then filters and
// reverbs, then groups and clips. It closes the system but keeps m_System, so InitializeAudio can
// open it again. A second call finds m_KitOpen false and does nothing.
void AudioManager::CloseAudio()
{
    if (m_System && m_KitOpen)
    {
        m_KitOpen = false;
        for (AudioSource* source : LoadedObjects<AudioSource>())
            source->ShutdownKit();
        for (AudioListener* listener : LoadedObjects<AudioListener>())
            listener->ReleaseFilters();
        for (AudioReverbZone* zone : LoadedObjects<AudioReverbZone>())
            zone->ReleaseReverb();
        // Filters on game objects without a source or listener keep no unit either.
        for (AudioFilter* filter : LoadedObjects<AudioFilter>())
            filter->ReleaseUnit();
        // Script filters too: closing the kit frees every unit, so one kept
        // past it would be released twice later.
        if (s_ScriptFilterHooks.release && FindClassInfo(ClassID::ScriptBehaviour))
        {
            std::vector<Object*> behaviours;
            Object::FindObjectsOfType(ClassID::ScriptBehaviour, &behaviours, true);
            for (Object* object : behaviours)
                s_ScriptFilterHooks.release(static_cast<Kelto::Component&>(*object));
        }
        ReleaseGroup(m_FX_IgnoreVol);
        ReleaseGroup(m_NoFX_IgnoreVol);
        ReleaseGroup(m_FX_UseVol);
        ReleaseGroup(m_NoFX_UseVol);
        // The master group came from the system and not from createChannelGroup, so it is only
        // forgotten, not released.
        m_MasterGroup = nullptr;
        for (AudioClip* clip : LoadedObjects<AudioClip>())
            clip->Release();
        m_System->close();
    }
}

// Rebuilds in order of dependence: the kit first, then clips, so that sources find their sounds
// when they wake, then script filter units, sources, and last the listeners and zones.
void AudioManager::ReloadAudio()
{
    CloseAudio();
    InitializeAudio();
    for (AudioClip* clip : LoadedObjects<AudioClip>())
    {
        // A clip that freed its bytes after decoding reads them again from its file.
        if (clip->GetAudioData().empty() && clip->GetResourcePath().empty() && !clip->GetDownload() &&
            clip->IsPersistent() && GetPersistentManager())
            GetPersistentManager()->ReloadFromDisk(clip); // wakes it: it loads itself
        // A clip woken by the reload above may have its sound already; loading is for those still
        // without one.
        if (!clip->GetSound())
            clip->Load();
    }
    if (s_ScriptFilterHooks.lookup && FindClassInfo(ClassID::ScriptBehaviour))
    {
        std::vector<Object*> behaviours;
        Object::FindObjectsOfType(ClassID::ScriptBehaviour, &behaviours, true);
        for (Object* object : behaviours)
        {
            auto& behaviour = static_cast<Behaviour&>(*object);
            // A unit made here has not followed the behaviour's enabling, so the bypass is matched
            // to it: a disabled behaviour gets a bypassed unit.
            if (AudioKit::DSP* unit = s_ScriptFilterHooks.lookup(behaviour, true))
                unit->setBypass(!behaviour.GetEnabled());
        }
    }
    for (AudioSource* source : LoadedObjects<AudioSource>())
        source->AwakeAfterLoad(kAwakePlain);
    // CloseAudio released the units of the loaded listeners, but only those in the list get them
    // back here; one outside it gets its own in AddToManager.
    m_Listeners.ForEach([](AudioListener& listener) { listener.ApplyFilters(); });
    m_ReverbZones.ForEach([](AudioReverbZone& zone) { zone.CreateReverb(); });
}

// The first wake opens the kit; later ones reopen it only when the speaker mode setting differs
// from the applied one. Volume and 3D settings are sent on each wake, as a reopened kit has new
// groups that do not know them.
void AudioManager::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    if (!m_System)
    {
        InitializeAudio();
        m_IsPaused = false;
        if (!m_System)
            return;
    }
    if (m_DefaultSpeakerMode != m_AppliedSpeakerMode)
    {
        ReloadAudio();
        if (!m_System)
            return;
    }
    m_CurrentVolume = m_Volume;
    // The groups can be null although the system exists, when InitializeAudio failed before
    // creating them.
    if (m_FX_UseVol)
        m_FX_UseVol->setVolume(m_CurrentVolume);
    if (m_NoFX_UseVol)
        m_NoFX_UseVol->setVolume(m_CurrentVolume);
    m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
    s_MixerRolloffScale.store(m_RolloffScale);
}

void AudioManager::SetRolloffScale(float scale)
{
    m_RolloffScale = scale;
    s_MixerRolloffScale.store(scale);
}

// Relaxed order is enough because the number stands alone: no other data is published with it.
float AudioManager::GetRolloffScaleForMixer() { return s_MixerRolloffScale.load(std::memory_order_relaxed); }

uint64_t AudioManager::GetDSPClock() const
{
    uint64_t clock = 0;
    if (m_System)
        m_System->getDSPClock(&clock);
    return clock;
}

int32_t AudioManager::GetOutputRate() const
{
    int rate = 44100;
    if (m_System)
        m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

// Pausing moves the playing sources from m_Sources to m_PausedSources, and resuming calls Play on
// just those. The loop may move the source it is given because ForEach fetches the next node
// before the call. A call that does not change the state returns early; otherwise a repeated pause
// would overwrite m_PauseStartClock.
void AudioManager::SetPause(bool paused)
{
    if (paused == m_IsPaused)
        return;
    m_IsPaused = paused;
    const uint64_t now = GetDSPClock();
    if (paused)
    {
        m_PauseStartClock = now;
        m_Sources.ForEach([&](AudioSource& source) {
            if (source.IsPlaying())
            {
                source.Pause();
                AddToPausedList(source);
            }
            source.SetOneShotsPaused(true);
        });
        return;
    }
    // Paused at clock 1000 and resumed at 5000 gives 4000, by which sources with a scheduled start
    // are shifted. The total over all pauses is handed to StartScheduled in Update.
    const uint64_t pausedFor = now - m_PauseStartClock;
    m_PausedClockTotal += pausedFor;
    // A source its script paused stayed in the playing list, so it stays paused.
    m_PausedSources.ForEach([&](AudioSource& source) {
        source.Play();
        if (source.HasScheduledStart())
            source.ShiftScheduledTimes(pausedFor);
    });
    m_Sources.ForEach([&](AudioSource& source) { source.SetOneShotsPaused(m_IsPaused && !source.GetIgnoreListenerPause()); });
}

// Changes the running volume on the two UseVol groups and leaves m_Volume, the stored setting,
// untouched; the next AwakeAfterLoad goes back to that setting.
void AudioManager::SetVolume(float volume)
{
    if (!m_System)
        return;
    if (m_FX_UseVol)
        m_FX_UseVol->setVolume(volume);
    if (m_NoFX_UseVol)
        m_NoFX_UseVol->setVolume(volume);
    m_CurrentVolume = volume;
}

// Listeners step before the sources, which measure their distance from them, and the kit's own
// update comes last so that it works with this frame's values.
void AudioManager::Update()
{
    if (!m_System)
        return;
    const uint64_t now = GetDSPClock();
    const int32_t rate = GetOutputRate();
    m_ScheduledSources.ForEach([&](AudioSource& source) {
        source.StartScheduled(now, rate, m_PausedClockTotal, m_IsPaused);
        // A source stays in the scheduled list for one update only: its node is unlinked whatever
        // StartScheduled did. Clock and rate are read once before the loop, so sources started in
        // the same update share one time base.
        source.GetScheduledNode().Unlink();
    });
    m_Listeners.ForEach([](AudioListener& listener) { listener.Update(); });
    m_Sources.ForEach([](AudioSource& source) { source.Update(); });
    m_ReverbZones.ForEach([](AudioReverbZone& zone) { zone.Update(); });
    m_System->update();
}

void AudioManager::FixedUpdate()
{
    if (!m_System)
        return;
    m_Listeners.ForEach([](AudioListener& listener) { listener.FixedUpdate(); });
    m_Sources.ForEach([](AudioSource& source) { source.FixedUpdate(); });
}

// Looks for a Rigidbody on the object and its ancestors. A body moved by physics changes position
// in fixed steps, so sampling it once per frame would give uneven velocities. Without a transform
// only the object itself can be checked.
int32_t AudioManager::GetUpdateKind(Kelto::GameObject& gameObject)
{
    Transform* transform = gameObject.GetTransform();
    if (!transform)
        return gameObject.QueryComponentDerivedFrom(ClassID::Rigidbody) ? kAudioUpdateFixedStep : kAudioUpdateFrame;
    for (; transform; transform = transform->GetParent())
    {
        Kelto::GameObject* owner = transform->GetGameObjectPtr();
        if (owner && owner->QueryComponentDerivedFrom(ClassID::Rigidbody))
            return kAudioUpdateFixedStep;
    }
    return kAudioUpdateFrame;
}

// A failed creation returns null and records the error without logging it, unlike CheckKitResult.
// The caller's exinfo may come back with a different sound type and queue policy.
AudioKit::Sound* AudioManager::CreateSound(const char* nameOrData, FMOD_CREATESOUNDEXINFO& exinfo, FMOD_MODE mode,
                                           bool useHardware)
{
    if (!m_System)
        return nullptr;
    // Declared outside the block below because nameOrData may point into it until the last
    // createSound call.
    DynamicArray<uint16_t> widePath(kMemAudio);
    // The conversion is for plain file paths: memory pointers, names for custom open callbacks and
    // names that are wide already pass through unchanged.
    if (!(mode & (FMOD_OPENUSER | FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT | FMOD_UNICODE)) && nameOrData &&
        !exinfo.useropen)
    {
        // Paths go to the kit as UTF-16.
        ConvertUTF8toUTF16(std::string(nameOrData), widePath);
        widePath.push_back(0);
        nameOrData = reinterpret_cast<const char*>(widePath.data());
        mode |= FMOD_UNICODE;
    }
    // A streamed MPEG is tried as AudioQueue first; if the kit answers Format, the second attempt
    // below falls back to the Mpeg type.
    if ((mode & FMOD_CREATESTREAM) && exinfo.suggestedsoundtype == static_cast<int>(AudioKit::SoundType::Mpeg))
    {
        exinfo.suggestedsoundtype = static_cast<int>(AudioKit::SoundType::AudioQueue);
        exinfo.audioqueuepolicy = useHardware ? 0 : 1;
    }
    AudioKit::Sound* sound = nullptr;
    AudioKit::Result result = m_System->createSound(nameOrData, mode, &exinfo, &sound);
    if (result == AudioKit::Result::Format)
    {
        exinfo.suggestedsoundtype = static_cast<int>(AudioKit::SoundType::Mpeg);
        result = m_System->createSound(nameOrData, mode, &exinfo, &sound);
    }
    if (result != AudioKit::Result::Ok)
    {
        std::lock_guard<std::mutex> guard(m_ErrorMutex);
        m_LastErrorString = AudioKit::GetErrorString(result);
        m_LastErrorCode = static_cast<int32_t>(result);
        return nullptr;
    }
    sound->setMode(FMOD_LOOP_OFF);
    return sound;
}

AudioKit::Sound* AudioManager::CreateSoundFromStream(FMOD_CREATESOUNDEXINFO& exinfo, FMOD_MODE mode, bool useHardware)
{
    // The name only reaches the file callbacks, which read the download itself.
    return CreateSound("download", exinfo, mode, useHardware);
}

// The sound starts paused, so the caller can set up the channel before anything is heard. Without
// a system or a sound the channel comes back as constructed.
AudioKit::Channel AudioManager::PlaySound(AudioKit::Sound* sound)
{
    AudioKit::Channel channel;
    if (m_System && sound)
        m_System->playSound(sound, true, &channel);
    return channel;
}

void AudioManager::SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                                         const Vector3f& up)
{
    if (!m_System)
        return;
    const AudioKit::Vector3 p = ToKit(position), v = ToKit(velocity), f = ToKit(forward), u = ToKit(up);
    m_System->set3DListenerAttributes(0, &p, &v, &f, &u);
}

// A listener already in the list keeps its place, so adding it again does not make it the one
// GetAudioListener returns; it has to be removed first.
void AudioManager::AddAudioListener(AudioListener& listener) { m_Listeners.PushBack(listener.GetNode()); }
void AudioManager::RemoveAudioListener(AudioListener& listener)
{
    if (listener.GetNode().IsIn(m_Listeners))
        listener.GetNode().Unlink();
}
AudioListener* AudioManager::GetAudioListener() const { return m_Listeners.Back(); }
void AudioManager::AddReverbZone(AudioReverbZone& zone) { m_ReverbZones.PushBack(zone.GetNode()); }
void AudioManager::RemoveReverbZone(AudioReverbZone& zone)
{
    if (zone.GetNode().IsIn(m_ReverbZones))
        zone.GetNode().Unlink();
}
// The playing and paused lists share the source's one GetNode node, so joining either list leaves
// the other and a source is never in both.
void AudioManager::AddToPlayingList(AudioSource& source) { m_Sources.PushBack(source.GetNode()); }
void AudioManager::AddToPausedList(AudioSource& source) { m_PausedSources.PushBack(source.GetNode()); }
// The scheduled list uses a node of its own, so a source can wait here while it is also in the
// playing or paused list.
void AudioManager::AddToScheduledList(AudioSource& source, double delay)
{
    source.SetStartDelay(delay);
    m_ScheduledSources.PushBack(source.GetScheduledNode());
}
void AudioManager::RemoveFromAllLists(AudioSource& source)
{
    source.GetNode().Unlink();
    source.GetScheduledNode().Unlink();
}
bool AudioManager::IsInPlayingList(const AudioSource& source) const
{
    return const_cast<AudioSource&>(source).GetNode().IsIn(m_Sources);
}
bool AudioManager::IsInPausedList(const AudioSource& source) const
{
    return const_cast<AudioSource&>(source).GetNode().IsIn(m_PausedSources);
}

// The cast is unchecked, so the kAudioManager slot must hold an AudioManager or null; the listener
// code tests for null before each use.
AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerFromContext(ManagerContext::kAudioManager));
}
