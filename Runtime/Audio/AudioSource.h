#pragma once
// AudioSource (class 82): the component that plays audio clips. It owns one
// main voice and any number of one-shot voices, a private pair of channel
// groups ("Dry Group" under "Wet Group") into which the filter components of
// its game object go, and the 3D parameters the rolloff callback and the
// per-step update apply.
//
// Delays (Play): 0 plays at the next audio update, > 0 is an absolute mixer
// time in seconds (the clock minus the time spent paused), < 0 a relative
// delay from the clock read at the next audio update.
//
// Thread: main thread, except CalculateRolloff, which the kit's mixing
// thread calls: it reads a copy of the rolloff settings that the main thread
// replaces whenever they change, never the fields themselves.

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioList.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Vector3f.h"

#include "Platform/AudioKit/AudioKit.h"

#include <memory>
#include <mutex>
#include <vector>

class AudioClip;
struct AudioRolloffSettings;

class AudioSource : public AudioBehaviour
{
    KELTO_DECLARE_OBJECT(AudioSource, AudioBehaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    enum RolloffMode : int32_t
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    // A voice playing a clip once beside the main voice.
    struct OneShot
    {
        AudioKit::Channel channel;
        PPtr<AudioClip> clip;
        float volumeScale = 1.0f;
        AudioSource* source = nullptr;
    };

    // Defaults; with an audio manager the parameters are applied at once.
    AudioSource(MemLabel label, ObjectCreationMode mode);
    ~AudioSource() override;

    // Installs the "OnDidAddComponent" handler (attaches the filter chain).
    static void InitializeClass();

    void AwakeAfterLoad(AwakeMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void Deactivate(int32_t deactivateMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // delay: see the header comment.
    void Play(double delay = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale = 1.0f);
    void Stop(bool stopOneShots);
    // user-paused := true, the main voice paused.
    void Pause();
    bool IsPlaying();
    bool IsPaused() const { return m_IsPaused; }
    // The filter unit this source plays alone (no clip), or null.
    AudioKit::DSP* GetPlayedFilterUnit() const { return m_PlayedFilterUnit; }

    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    // Infinite or NaN values are refused with an error.
    void SetPitch(float pitch);
    float GetPitch() const { return m_Pitch; }
    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return m_Priority; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetPan(float pan);
    float GetPan() const { return m_Pan2D; }
    void SetDopplerLevel(float level);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool mute);
    bool GetMute() const { return m_Mute; }
    void SetConeInsideAngle(float angle);
    void SetConeOutsideAngle(float angle);
    void SetConeOutsideVolume(float volume);
    // Stores the flag and routes the source again.
    void SetBypassEffects(bool bypass);
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassListenerEffects(bool bypass);
    void SetBypassReverbZones(bool bypass);
    void SetIgnoreListenerVolume(bool ignore);
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetRolloffMode(int32_t mode);
    int32_t GetRolloffMode() const { return m_RolloffMode; }
    // The same clip: nothing. Another (or none): every voice stops first.
    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;
    PPtr<AudioClip> GetAudioClipReference() const { return m_AudioClip; }

    // The curves; call the matching setter after changing one in place so
    // that the mixing thread sees the change.
    AnimationCurve& GetRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetPanLevelCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }
    void SetRolloffCurve(const AnimationCurve& curve);
    void SetPanLevelCurve(const AnimationCurve& curve);
    void SetSpreadCurve(const AnimationCurve& curve);

    // Every parameter to every voice.
    void ApplyParameters();
    // Gain 0..1 at distance from the listener, from the copy of the rolloff
    // settings (any thread).
    float CalculateRolloff(float distance) const;
    // The kit's rolloff callback.
    static float RolloffCallback(AudioKit::Channel channel, float distance);

    // A voice of this source was taken back by its clip (a stream instance
    // reused by another play).
    void VoiceGone(const AudioKit::Channel& channel);
    // Kit shutdown: every voice stops, every unit and group is released.
    void ShutdownKit();
    // Attaches the filter units of the game object to the wet group.
    void AttachFilterChain();

    AudioKit::Channel GetMainVoice() const { return m_Channel; }
    size_t GetOneShotCount() const { return m_OneShots.size(); }
    const std::vector<OneShot*>& GetOneShots() const { return m_OneShots; }
    AudioKit::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    AudioKit::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    bool HasScheduledStart() const { return m_HasScheduledStartDelay; }
    double GetStartDelay() const { return m_StartDelay; }
    // Scheduled starts and ends move by the pause (AudioManager::SetPause).
    void ShiftScheduledTimes(uint64_t ticks);
    // The manager's next Update after Play: the delay becomes a mixer-clock
    // start (now and the rate of the mixer; pausedTotal: frames spent in the
    // global pause), then the voice's pause and list follow.
    void StartScheduled(uint64_t now, int32_t rate, uint64_t pausedTotal, bool globalPaused);
    void SetStartDelay(double delay) { m_StartDelay = delay; }
    void SetOneShotsPaused(bool paused);
    int32_t GetStartSample() const { return m_StartSample; }
    void SetStartSample(int32_t sample) { m_StartSample = sample; }

    // Manager list hooks.
    AudioListNode<AudioSource>& GetNode() { return m_Node; }
    AudioListNode<AudioSource>& GetScheduledNode() { return m_ScheduledNode; }

private:
    void AssignRoutingGroups();
    void ApplyReverbProperties(AudioKit::Channel channel);
    void ApplyConeSettings();
    void ApplyFrequency(AudioKit::Channel channel, AudioClip* clip);
    // Collects the filter units in component order (script units created
    // only with create).
    void CollectFilterUnits(std::vector<AudioKit::DSP*>& units, bool create);
    void DetachFilterUnits();
    // What one step's 3D update gives every voice of the source.
    struct SpatialStep
    {
        Vector3f position;
        AudioKit::Vector3 kitPosition, kitVelocity, cone;
        bool hasListener = false;
        float panLevel = 1.0f;
        float spread = 0.0f; // degrees
    };
    // World position, velocity (from the Rigidbody on the game object, else
    // from the positions), facing, and with a listener the pan level, spread
    // and low-pass cutoff at the listener's distance.
    void MeasureStep(SpatialStep& step);
    // False when the voice is gone.
    bool Update3D(AudioKit::Channel channel, bool withClip, const SpatialStep& step);
    void UpdateStep() override;
    void ReleaseGroups();
    void ReleasePlayedFilterUnit();
    void PlaceByPause(bool paused);
    bool IsGloballyPaused() const;
    bool CheckPlayable(bool quietWhenDisabledAudio);
    void PublishRolloffSettings();
    void ClearOneShots();
    Vector3f GetWorldPosition();
    template<class F>
    void ForEachVoice(F&& f);

    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_RolloffCustomCurve;
    float m_ConeInsideAngle = 360.0f;
    float m_ConeOutsideAngle = 360.0f;
    float m_ConeOutsideVolume = 1.0f;
    int32_t m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan2D = 0.0f;
    float m_Pitch = 1.0f;
    float m_Volume = 1.0f;
    int32_t m_RolloffMode = kRolloffLogarithmic;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    bool m_IgnoreListenerPause = false;
    std::vector<OneShot*> m_OneShots;
    PPtr<AudioClip> m_AudioClip;
    AudioListNode<AudioSource> m_Node{this};
    AudioListNode<AudioSource> m_ScheduledNode{this};
    AudioKit::Channel m_Channel;
    double m_StartDelay = 0.0;
    AudioKit::ChannelGroup* m_DryGroup = nullptr;
    AudioKit::ChannelGroup* m_WetGroup = nullptr;
    bool m_IgnoreListenerVolume = false;
    bool m_PlayOnAwake = true;
    bool m_HasScheduledStartDelay = false;
    bool m_HasScheduledEndDelay = false;
    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    int32_t m_StartSample = 0;
    bool m_IsPaused = true;
    AudioKit::DSP* m_PlayedFilterUnit = nullptr;
    std::vector<AudioKit::DSP*> m_UnitScratch; // reused: playing allocates no list

    // The mixing thread's copy of the rolloff settings.
    mutable std::mutex m_RolloffMutex;
    std::unique_ptr<AudioRolloffSettings> m_Rolloff;
};
