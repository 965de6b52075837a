#pragma once
// AudioManager: the global manager of audio (class 11, context slot 3). It
// starts and stops the audio kit, owns the kit system and the channel-group
// tree every voice is routed through, keeps the lists of playing, paused and
// scheduled sources, of listeners and of reverb zones, holds the global pause
// and the master volume, and runs the per-frame and per-fixed-step updates.
//
// Routing tree: master <- FX_IgnoreVol (the listener's filter units) <-
// FX_UseVol (current volume); master <- NoFX_IgnoreVol <- NoFX_UseVol
// (current volume). Each source puts its own dry/wet pair under one of the
// four by its bypass-listener-effects and ignore-listener-volume flags.
//
// Output: the kit's default (AudioKit::SetDefaultOutput: the player sets a
// WAV file or its clock when headless; tests the memory output). With no
// driver or m_DisableAudio the kit runs on its no-sound output: the one mixed
// on the player's clock when the default output is not a real-time device
// (headless runs and tests stay deterministic), else the real-time one.
//
// Stored in "mainData": "m_Volume", "Rolloff Scale", "m_SpeedOfSound",
// "Doppler Factor", "Default Speaker Mode", "m_DSPBufferSize",
// "m_DisableAudio"; targets of platform 18 and 20 get only the first two and
// the last.
//
// Thread: main thread, except the rolloff callback (the kit's mixing thread)
// and CreateSound (also a loading thread; the kit serialises its calls).

#include "Runtime/Audio/AudioList.h"

#include "Runtime/Objects/GlobalGameManager.h"

#include "Runtime/Core/Math/Vector3f.h"

#include "Platform/AudioKit/AudioKitTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class AudioClip;
class AudioListener;
class AudioReverbZone;
class AudioSource;
namespace Kelto
{
class Component;
class GameObject;
}

// The two player settings the kit's session set-up reads; installed by the
// player (absent: both off).
struct AudioPlayerSettings
{
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
};
void SetAudioPlayerSettingsQuery(AudioPlayerSettings (*query)());

// The script filters reach audio through these (installed by the script
// filter code; absent: script behaviours give no unit). lookup answers the
// unit of a script behaviour, creating the filter when create is set and the
// script has a filter method; null for other components. release frees the
// unit of a script behaviour's filter (kit shutdown).
struct AudioScriptFilterHooks
{
    AudioKit::DSP* (*lookup)(Kelto::Component& component, bool create) = nullptr;
    void (*release)(Kelto::Component& component) = nullptr;
};
void SetAudioScriptFilterHooks(const AudioScriptFilterHooks& hooks);
const AudioScriptFilterHooks& GetAudioScriptFilterHooks();

enum AudioUpdateKind : int32_t
{
    kAudioUpdateUndecided = 0,
    kAudioUpdateFixedStep = 1,
    kAudioUpdateFrame = 2,
};

class AudioManager : public GlobalGameManager
{
    KELTO_DECLARE_OBJECT(AudioManager, GlobalGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    AudioManager(MemLabel label, ObjectCreationMode mode);
    // CloseAudio, then the kit system is released.
    ~AudioManager() override;

    // Starts the kit when there is none, restarts it when the speaker mode
    // changed, then applies the volume and the 3D settings.
    void AwakeAfterLoad(AwakeMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Starts the kit; false at the first failing step (logged, what was made
    // is kept).
    bool InitializeAudio();
    // Releases every kit object of the audio objects and closes the kit.
    void CloseAudio();
    // CloseAudio, InitializeAudio, then every audio object rebuilds its kit state.
    void ReloadAudio();

    void SetPause(bool paused);
    bool GetPause() const { return m_IsPaused; }
    // Only with a kit: FX_UseVol and NoFX_UseVol get v (not clamped).
    void SetVolume(float volume);
    float GetVolume() const { return m_CurrentVolume; }

    // Per frame: scheduled starts, listeners, playing sources, reverb zones,
    // then the kit's update. Nothing without a kit.
    void Update();
    // Per fixed step: listeners, then playing sources. Nothing without a kit.
    void FixedUpdate();

    // True for Ok; else the code and its text become the last error and
    // prefix + text is logged as an error.
    bool CheckKitResult(AudioKit::Result result, const char* prefix);
    // 1 (fixed step) when the game object or an ancestor has a component
    // deriving from Rigidbody (54), else 2 (frame).
    static int32_t GetUpdateKind(Kelto::GameObject& gameObject);

    // A kit sound; null with the last error set on failure. exinfo is
    // adjusted as the kit needs it (suggested type, audio-queue policy).
    // nameOrData: a UTF-8 path unless the mode opens memory or the caller's
    // files.
    AudioKit::Sound* CreateSound(const char* nameOrData, FMOD_CREATESOUNDEXINFO& exinfo, FMOD_MODE mode,
                                 bool useHardware);
    // A sound read through exinfo's file callbacks.
    AudioKit::Sound* CreateSoundFromStream(FMOD_CREATESOUNDEXINFO& exinfo, FMOD_MODE mode, bool useHardware);
    // A paused voice of the sound on the master group; a null handle on failure.
    AudioKit::Channel PlaySound(AudioKit::Sound* sound);

    // Listener 0 of the kit, when it is up.
    void SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                               const Vector3f& up);

    // Lists. A listener or zone added goes to the end; the last listener is
    // the one sources measure from.
    void AddAudioListener(AudioListener& listener);
    void RemoveAudioListener(AudioListener& listener);
    AudioListener* GetAudioListener() const;
    void AddReverbZone(AudioReverbZone& zone);
    void RemoveReverbZone(AudioReverbZone& zone);
    void AddToPlayingList(AudioSource& source);
    void AddToPausedList(AudioSource& source);
    // Queues the source's start for the next Update: delay > 0 an absolute
    // mixer time in seconds, < 0 a relative delay, 0 none.
    void AddToScheduledList(AudioSource& source, double delay);
    void RemoveFromAllLists(AudioSource& source);
    bool IsInPlayingList(const AudioSource& source) const;
    bool IsInPausedList(const AudioSource& source) const;

    // The kit; null before InitializeAudio or after CloseAudio.
    AudioKit::System* GetKitSystem() const { return m_System; }
    AudioKit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_FX_IgnoreVol; }
    AudioKit::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_FX_UseVol; }
    AudioKit::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_NoFX_IgnoreVol; }
    AudioKit::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_NoFX_UseVol; }
    // The mixer clock (0 without a kit) and the mix rate.
    uint64_t GetDSPClock() const;
    int32_t GetOutputRate() const;
    // Mixer frames spent in the global pause so far.
    uint64_t GetAccumulatedPauseTicks() const { return m_PausedClockTotal; }

    bool IsAudioDisabled() const { return m_DisableAudio; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }
    float GetRolloffScale() const { return m_RolloffScale; }
    void SetRolloffScale(float scale);
    float GetDopplerFactor() const { return m_DopplerFactor; }
    void SetDopplerFactor(float factor) { m_DopplerFactor = factor; }
    float GetSpeedOfSound() const { return m_SpeedOfSound; }
    void SetSpeedOfSound(float speed) { m_SpeedOfSound = speed; }
    int32_t GetSpeakerMode() const { return m_DefaultSpeakerMode; }
    void SetSpeakerMode(int32_t mode) { m_DefaultSpeakerMode = mode; }
    int32_t GetAppliedSpeakerMode() const { return m_AppliedSpeakerMode; }
    int32_t GetDSPBufferSize() const { return m_DSPBufferSize; }
    void SetDSPBufferSize(int32_t length) { m_DSPBufferSize = length; }
    // The serialized volume (what AwakeAfterLoad applies).
    float GetStoredVolume() const { return m_Volume; }
    void SetStoredVolume(float volume) { m_Volume = volume; }
    int32_t GetDriverCaps() const { return m_DriverCaps; }
    std::string GetLastErrorString() const;
    int32_t GetLastErrorCode() const;

    // The rolloff scale as the mixing thread reads it.
    static float GetRolloffScaleForMixer();

private:
    float m_Volume = 1.0f;
    float m_CurrentVolume = 1.0f;
    float m_RolloffScale = 1.0f;
    bool m_IsPaused = false;
    AudioList<AudioSource> m_Sources;       // playing
    AudioList<AudioSource> m_PausedSources;
    AudioList<AudioListener> m_Listeners;
    AudioList<AudioSource> m_ScheduledSources;
    float m_SpeedOfSound = 347.0f;
    float m_DopplerFactor = 1.0f;
    AudioList<AudioReverbZone> m_ReverbZones;
    AudioKit::System* m_System = nullptr;
    AudioKit::ChannelGroup* m_MasterGroup = nullptr;
    AudioKit::ChannelGroup* m_FX_IgnoreVol = nullptr;
    AudioKit::ChannelGroup* m_FX_UseVol = nullptr;
    AudioKit::ChannelGroup* m_NoFX_IgnoreVol = nullptr;
    AudioKit::ChannelGroup* m_NoFX_UseVol = nullptr;
    int32_t m_DefaultSpeakerMode = 2;
    int32_t m_AppliedSpeakerMode = 2;
    int32_t m_DriverCaps = 0;
    int32_t m_DriverSpeakerMode = 2;
    int32_t m_DSPBufferSize = 0;
    mutable std::mutex m_ErrorMutex; // CreateSound may run on a loading thread
    std::string m_LastErrorString;
    int32_t m_LastErrorCode = 0;
    uint64_t m_PausedClockTotal = 0;
    uint64_t m_PauseStartClock = 0;
    bool m_DisableAudio = false;
    bool m_KitOpen = false; // init succeeded and close has not run since
};

// The manager of context slot 3; null when there is none.
AudioManager* GetAudioManagerPtr();
