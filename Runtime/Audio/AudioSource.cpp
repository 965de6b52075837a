/*
 * Turns a source's settings into kit voices: one main voice in m_Channel and a list of one-shots.
 * Play and PlayOneShot follow the same path: route the dry and wet groups, make a voice, attach
 * the filters, push the parameters, then unpause it and put the source on the playing or paused
 * list. UpdateStep moves the voices and drops those that have ended; Stop and VoiceGone take them
 * down, and the source leaves the manager's lists when none is left. The mixing thread enters
 * through RolloffCallback and reads a published copy of the rolloff settings under m_RolloffMutex,
 * not the fields.
 */
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Audio_Local.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/AnimationCurveTransfer.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/IPhysics.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{
// Bit 0 of a voice's user data marks a OneShot pointer; a clear bit means an AudioSource pointer.
// The bit is free because both types hold pointers and so are aligned to more than one byte.
constexpr uintptr_t kOneShotTag = 1;
const char* const kRoutingError = "Failed to route the audio source: ";

// The new component may be a filter, so the whole chain is attached again. Before the first
// routing there is no wet group and the call does nothing.
void SourceDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<AudioSource*>(receiver)->AttachFilterChain();
}

float ClampFloat(float value, float low, float high) { return std::min(std::max(value, low), high); }

// A one-key curve is a constant; others are read inside their key range.
float EvaluateClampedCurve(AnimationCurve& curve, float t)
{
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    const auto range = curve.GetRange();
    // Callers pass distance over maximum distance, which exceeds 1 for far sources: with keys at 0
    // and 1, t = 1.4 reads the value at 1, whatever the curve does outside its keys.
    return curve.Evaluate(ClampFloat(t, range.first, range.second));
}

// Limits a constant curve to 0..1 and returns whether it was one. Curves with no key or several
// keys stay as they are.
bool ClampOneKey(AnimationCurve& curve)
{
    if (curve.GetKeyCount() != 1)
        return false;
    Keyframe key = curve.GetKey(0);
    key.value = ClampFloat(key.value, 0.0f, 1.0f);
    curve.Assign(&key, &key + 1);
    return true;
}
} // namespace

// Turns a movement per step into a speed. Without a time manager the factor is 1, so the movement
// itself is taken as the speed.
float CurrentInverseDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time ? InverseDeltaOrOne(time->GetDeltaTime()) : 1.0f;
}

KELTO_IMPLEMENT_OBJECT(AudioSource)

AudioSource::AudioSource(MemLabel label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_Rolloff(std::make_unique<AudioRolloffSettings>())
{
    // One key each: full 3D panning and no spread at any distance. m_Rolloff already points to a
    // settings object here, so CalculateRolloff can dereference it without a test.
    const Keyframe pan(0.0f, 1.0f), spread(0.0f, 0.0f);
    m_PanLevelCustomCurve.Assign(&pan, &pan + 1);
    m_SpreadCustomCurve.Assign(&spread, &spread + 1);
    // Objects read on the loading thread get their kit state when they wake.
    if (mode == kRegisterNow && GetAudioManagerPtr())
        ApplyParameters();
}

AudioSource::~AudioSource()
{
    // No voice may outlive the source: the rolloff callback reads it.
    if (!m_Channel.isNull())
        m_Channel.stop();
    // Voices go before the groups they play into, and the list nodes are unlinked last.
    ClearOneShots();
    ReleaseGroups();
    m_Node.Unlink();
    m_ScheduledNode.Unlink();
}

void AudioSource::InitializeClass() { RegisterMessageHandler(kClassID, kOnDidAddComponent, &SourceDidAddComponent, 0); }

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    // The cone values, m_IgnoreListenerVolume and m_IgnoreListenerPause are not transferred here,
    // so they are runtime state. Each run of bools is closed by an Align before wider values
    // follow.
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kMetaAudioSetting);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
}

void AudioSource::CheckConsistency()
{
    AudioBehaviour::CheckConsistency();
    m_Volume = ClampFloat(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 255);
    m_Pitch = ClampFloat(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = ClampFloat(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // Keeps the range from being empty for small distances: 0 and 0 become 0 and 0.000001. At 500
    // the addition is lost in float rounding and both stay equal, which is why CalculateRolloff
    // tests the range again.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 0.000001f);
    // Curve times are fractions of the maximum distance, so this default falls from full gain at
    // the source to silence at m_MaxDistance.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        const Keyframe keys[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
        m_RolloffCustomCurve.Assign(keys, keys + 2);
    }
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        m_PanLevelCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        m_SpreadCustomCurve.AddKey(Keyframe(0.0f, 0.0f));
    ClampOneKey(m_RolloffCustomCurve);
    ClampOneKey(m_PanLevelCustomCurve);
    ClampOneKey(m_SpreadCustomCurve);
    // Comes after the last clamp, because the mixing thread sees these values only through the
    // published copy.
    PublishRolloffSettings();
}

void AudioSource::ResetToDefaults()
{
    AudioBehaviour::ResetToDefaults();
    m_Pitch = 1;
    m_Volume = 1;
    m_Priority = 128;
    m_Loop = false;
    m_Pan2D = 0;
    m_DopplerLevel = 1;
    m_MinDistance = 1;
    m_MaxDistance = 500;
    m_ConeInsideAngle = 360;
    m_ConeOutsideAngle = 360;
    m_ConeOutsideVolume = 1;
    m_RolloffMode = kRolloffLogarithmic;
    m_IgnoreListenerPause = false;
    m_Mute = false;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    m_PlayOnAwake = true;
    // Emptied so that CheckConsistency below fills in the default keys, which are then defined in
    // one place, and publishes the result.
    m_RolloffCustomCurve.Assign(nullptr, nullptr);
    m_PanLevelCustomCurve.Assign(nullptr, nullptr);
    m_SpreadCustomCurve.Assign(nullptr, nullptr);
    CheckConsistency();
}

// Hands the mixing thread a new set of rolloff values. The copy is completed before the lock is
// taken, so the mixer can be held up by a pointer swap but not by copying a curve.
void AudioSource::PublishRolloffSettings()
{
    auto settings = std::make_unique<AudioRolloffSettings>();
    settings->mode = m_RolloffMode;
    settings->minDistance = m_MinDistance;
    settings->maxDistance = m_MaxDistance;
    settings->curve = m_RolloffCustomCurve;
    // Lookup state copied along with the main thread's curve is dropped, so the mixer's copy
    // starts its own.
    settings->curve.InvalidateCache();
    {
        std::lock_guard<std::mutex> guard(m_RolloffMutex);
        m_Rolloff.swap(settings);
    }
    // The old copy goes here, on the main thread, after the mixer let go of it.
}

float AudioSource::CalculateRolloff(float distance) const
{
    // Held through the whole calculation: a publish in the middle would free the settings and the
    // curve being read.
    std::lock_guard<std::mutex> guard(m_RolloffMutex);
    const AudioRolloffSettings& settings = *m_Rolloff;
    const float minimum = settings.minDistance;
    const float maximum = settings.maxDistance;
    float gain = 1.0f;
    switch (settings.mode)
    {
    case kRolloffLogarithmic:
    {
        const float scale = AudioManager::GetRolloffScaleForMixer();
        // The scale stretches only the part beyond the minimum. With minimum 1, distance 5 and
        // scale 2 the distance becomes 1 + 2 * 4 = 9 and the gain 1/9. Inside the minimum the
        // ratio is above 1 and the final clamp makes it 1; the small floor keeps a distance of 0
        // from dividing by zero.
        if (distance > minimum && scale != 1.0f)
            distance = minimum + scale * (distance - minimum);
        gain = minimum / std::max(distance, 0.000001f);
        break;
    }
    case kRolloffLinear:
        // With minimum 1 and maximum 5, a distance of 2 gives 3 / 4 = 0.75. Past the maximum the
        // value is negative and is clamped to 0; an empty range gives full gain at every distance.
        gain = maximum - minimum <= 0 ? 1.0f : (maximum - distance) / (maximum - minimum);
        break;
    case kRolloffCustom:
        // The curve is read at the distance's share of the maximum: 250 of 500 reads it at 0.5.
        gain = maximum <= 0 ? 1.0f : m_Rolloff->curve.Evaluate(distance / maximum);
        break;
    default: break;
    }
    return ClampFloat(gain, 0.0f, 1.0f);
}

// Runs on the mixing thread. A voice whose user data is not set yet, or cannot be read, plays at
// full gain.
float AudioSource::RolloffCallback(AudioKit::Channel channel, float distance)
{
    void* userData = nullptr;
    if (channel.getUserData(&userData) != AudioKit::Result::Ok || !userData)
        return 1.0f;
    const auto bits = reinterpret_cast<uintptr_t>(userData);
    // The tag bit is masked off before the pointer is used; a one-shot leads to its source through
    // its back pointer.
    const AudioSource* source = (bits & kOneShotTag) ? reinterpret_cast<const OneShot*>(bits & ~kOneShotTag)->source
                                                     : static_cast<const AudioSource*>(userData);
    return source ? source->CalculateRolloff(distance) : 1.0f;
}

// Calls f for the main voice with a null OneShot, then for each one-shot with its record, which is
// how callbacks tell them apart. f must not add or remove one-shots, since the list is being
// walked.
template<class F>
void AudioSource::ForEachVoice(F&& f)
{
    if (!m_Channel.isNull())
        f(m_Channel, static_cast<OneShot*>(nullptr));
    for (OneShot* oneShot : m_OneShots)
        f(oneShot->channel, oneShot);
}

AudioClip* AudioSource::GetAudioClip() const { return m_AudioClip.Dereference(); }

bool AudioSource::IsGloballyPaused() const
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager && manager->GetPause() && !m_IgnoreListenerPause;
}

// Keeps the manager's lists in line with the pause state just given to the voice; callers pass the
// same value to both.
void AudioSource::PlaceByPause(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        if (paused)
            manager->AddToPausedList(*this);
        else
            manager->AddToPlayingList(*this);
    }
}

void AudioSource::AssignRoutingGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = manager ? manager->GetKitSystem() : nullptr;
    if (!system)
        return;
    // The groups are made once and kept until ReleaseGroups. Both are needed even when effects are
    // bypassed, so if either is missing the routing is left as it was.
    if (!m_DryGroup)
        LogKitError(system->createChannelGroup("Dry Group", &m_DryGroup), kRoutingError, GetInstanceID());
    if (!m_WetGroup)
        LogKitError(system->createChannelGroup("Wet Group", &m_WetGroup), kRoutingError, GetInstanceID());
    if (!m_DryGroup || !m_WetGroup)
        return;
    AudioKit::ChannelGroup* target = nullptr;
    if (m_BypassListenerEffects)
        target = m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume()
                                        : manager->GetChannelGroup_NoFX_UseVolume();
    else
        target = m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume()
                                        : manager->GetChannelGroup_FX_UseVolume();
    if (!target)
        return;
    // Voices play into the dry group, so giving that group another parent reroutes them all
    // without touching a voice. Bypassing hangs it straight under the manager's group; otherwise
    // it passes through the wet group, where the filter units sit.
    if (m_BypassEffects)
        LogKitError(target->addGroup(m_DryGroup), kRoutingError, GetInstanceID());
    else
    {
        LogKitError(m_WetGroup->addGroup(m_DryGroup), kRoutingError, GetInstanceID());
        LogKitError(target->addGroup(m_WetGroup), kRoutingError, GetInstanceID());
    }
    if (Kelto::GameObject* gameObject = GetGameObjectPtr())
    {
        for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Kelto::Component* component = gameObject->GetComponentPtrAtIndex(i);
            if (component && IsDerivedFrom(component->GetClassID(), AudioFilter::kClassID))
                if (AudioKit::DSP* unit = static_cast<AudioFilter*>(component)->GetUnit())
                    unit->setActive(!m_BypassEffects);
        }
    }
    // This is where a change of m_BypassReverbZones reaches voices that are already playing.
    ForEachVoice([&](AudioKit::Channel channel, OneShot*) { ApplyReverbProperties(channel); });
}

void AudioSource::ApplyReverbProperties(AudioKit::Channel channel)
{
    AudioKit::ReverbChannelProperties properties;
    properties.Direct = 0;
    // Bypassing sets the voice's room level to -10000, the same floor the reverb zones clamp
    // theirs to; 0 leaves the level unreduced.
    properties.Room = m_BypassReverbZones ? -10000 : 0;
    properties.Flags = 0;
    properties.ConnectionPoint = nullptr;
    channel.setReverbProperties(&properties);
}

void AudioSource::ApplyConeSettings()
{
    ForEachVoice([&](AudioKit::Channel channel, OneShot*) {
        channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
    });
}

// Multiplies the sound's own default rate, not the voice's current one, so repeated calls do not
// add up: pitch 1.5 on a 44100 Hz sound gives 66150 each time. When the kit cannot name the sound
// or its rate, the frequency stays as it is.
void AudioSource::ApplyFrequency(AudioKit::Channel channel, AudioClip* clip)
{
    (void)clip;
    AudioKit::Sound* sound = nullptr;
    float frequency = 0;
    if (channel.getCurrentSound(&sound) == AudioKit::Result::Ok && sound &&
        sound->getDefaults(&frequency, nullptr, nullptr, nullptr) == AudioKit::Result::Ok)
        channel.setFrequency(m_Pitch * frequency);
}

// Pushes the stored settings to every live voice, including ones already playing. A new voice must
// therefore be in m_Channel or m_OneShots before this is called.
void AudioSource::ApplyParameters()
{
    ApplyConeSettings();
    AssignRoutingGroups();
    AudioClip* clip = GetAudioClip();
    ForEachVoice([&](AudioKit::Channel channel, OneShot* oneShot) {
        channel.set3DDopplerLevel(m_DopplerLevel);
        // A main voice without a clip is a playing filter unit, whose rate is left alone.
        // One-shots carry their own clip and do not depend on m_AudioClip.
        if (oneShot || clip)
            ApplyFrequency(channel, clip);
        channel.setPriority(m_Priority);
        channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
        channel.setPan(m_Pan2D);
        channel.setVolume(oneShot ? m_Volume * oneShot->volumeScale : m_Volume);
        // One-shots never loop: a looping one would not end, and UpdateStep removes them when they
        // stop playing.
        channel.setMode(!oneShot && m_Loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
        channel.setMute(m_Mute);
    });
    if (clip && !m_Channel.isNull())
        m_Channel.setMode(clip->Is3D() ? FMOD_3D : FMOD_2D);
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = ClampFloat(volume, 0.0f, 1.0f);
    ForEachVoice([&](AudioKit::Channel channel, OneShot* oneShot) {
        // A one-shot keeps its share of the source's volume: 0.5 with a scale of 0.4 plays at 0.2.
        channel.setVolume(oneShot ? m_Volume * oneShot->volumeScale : m_Volume);
    });
}

void AudioSource::SetPitch(float pitch)
{
    // Infinity and NaN are refused before the store, because m_Pitch goes into every later
    // frequency calculation. Finite values are taken as given, without the -3..3 limit of
    // CheckConsistency.
    if (std::isinf(pitch))
    {
        ErrorStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        ErrorStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    m_Pitch = pitch;
    AudioClip* clip = GetAudioClip();
    ForEachVoice([&](AudioKit::Channel channel, OneShot* oneShot) {
        if (oneShot || clip)
            ApplyFrequency(channel, clip);
    });
}

void AudioSource::SetPriority(int32_t priority)
{
    m_Priority = std::clamp(priority, 0, 255);
    ForEachVoice([&](AudioKit::Channel channel, OneShot*) { channel.setPriority(m_Priority); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
    // The distances live in two places: the kit's voice and the copy the rolloff callback reads.
    // Both have to be refreshed.
    ForEachVoice([&](AudioKit::Channel channel, OneShot*) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
    PublishRolloffSettings();
}

void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = std::max(distance, m_MinDistance);
    ForEachVoice([&](AudioKit::Channel channel, OneShot*) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
    PublishRolloffSettings();
}

void AudioSource::SetPan(float pan)
{
    m_Pan2D = ClampFloat(pan, -1.0f, 1.0f);
    ForEachVoice([&](AudioKit::Channel channel, OneShot*) { channel.setPan(m_Pan2D); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = ClampFloat(level, 0.0f, 5.0f);
    ForEachVoice([&](AudioKit::Channel channel, OneShot*) { channel.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    ForEachVoice([&](AudioKit::Channel channel, OneShot* oneShot) {
        channel.setMode(!oneShot && m_Loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    });
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachVoice([&](AudioKit::Channel channel, OneShot*) { channel.setMute(m_Mute); });
}

void AudioSource::SetConeInsideAngle(float angle)
{
    m_ConeInsideAngle = angle;
    ApplyConeSettings();
}
void AudioSource::SetConeOutsideAngle(float angle)
{
    m_ConeOutsideAngle = angle;
    ApplyConeSettings();
}
void AudioSource::SetConeOutsideVolume(float volume)
{
    m_ConeOutsideVolume = ClampFloat(volume, 0.0f, 1.0f);
    ApplyConeSettings();
}

// This flag and the three below act through the routing, so storing the value and assigning the
// groups again is enough; no voice restarts.
void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    AssignRoutingGroups();
}
void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    AssignRoutingGroups();
}
void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_BypassReverbZones = bypass;
    AssignRoutingGroups();
}
void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    m_IgnoreListenerVolume = ignore;
    AssignRoutingGroups();
}

void AudioSource::SetRolloffMode(int32_t mode)
{
    m_RolloffMode = mode;
    PublishRolloffSettings();
}

void AudioSource::SetRolloffCurve(const AnimationCurve& curve)
{
    // A caller may edit this very curve in place and pass it back. The copy is then skipped, but
    // publishing is still needed for the mixer to see the edit.
    if (&curve != &m_RolloffCustomCurve)
        m_RolloffCustomCurve = curve;
    PublishRolloffSettings();
}
// Unlike the rolloff curve, this one and the spread curve are read in MeasureStep and not by the
// rolloff callback, so nothing is published; the next step picks up the change.
void AudioSource::SetPanLevelCurve(const AnimationCurve& curve)
{
    if (&curve != &m_PanLevelCustomCurve)
        m_PanLevelCustomCurve = curve;
}
void AudioSource::SetSpreadCurve(const AnimationCurve& curve)
{
    if (&curve != &m_SpreadCustomCurve)
        m_SpreadCustomCurve = curve;
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    // Compares instance IDs, with null as 0, so setting the same clip again does not interrupt it.
    // A real change stops every voice, one-shots included, before the reference moves.
    if (m_AudioClip.GetInstanceID() == (clip ? clip->GetInstanceID() : 0))
        return;
    Stop(true);
    m_AudioClip = clip;
}

bool AudioSource::CheckPlayable(bool)
{
    AudioManager* manager = GetAudioManagerPtr();
    // Absent or disabled audio is refused silently; a disabled source or inactive object gets a
    // warning.
    if (!manager || manager->IsAudioDisabled())
        return false;
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!GetEnabled() || !gameObject || !gameObject->IsActiveInHierarchy())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return false;
    }
    return true;
}

void AudioSource::Play(double delay)
{
    if (!CheckPlayable(true))
        return;
    AudioManager* manager = GetAudioManagerPtr();
    AssignRoutingGroups();
    AudioClip* clip = GetAudioClip();
    // A clip that is not ready ends the call here, before any earlier voice is touched.
    if (clip && !clip->IsReady())
        return;
    if (!m_Channel.isNull())
    {
        bool paused = false;
        // Ok means the handle still names a live voice. If that voice is paused it resumes and the
        // delay argument is not used. A playing or dead one falls through to Stop(false), which
        // clears the handle and lets the one-shots go on.
        if (m_Channel.getPaused(&paused) == AudioKit::Result::Ok)
        {
            m_Channel.setChannelGroup(m_DryGroup);
            if (paused)
            {
                // A paused voice resumes where it was.
                ApplyParameters();
                m_IsPaused = false;
                const bool globallyPaused = IsGloballyPaused();
                m_Channel.setPaused(globallyPaused);
                if (clip)
                    m_Channel.setMode(clip->Is3D() ? FMOD_3D : FMOD_2D);
                PlaceByPause(globallyPaused);
                return;
            }
        }
        Stop(false);
    }

    AudioKit::Channel channel;
    if (clip)
        channel = clip->CreateChannel(this);
    else
    {
        CollectFilterUnits(m_UnitScratch, true);
        if (!m_UnitScratch.empty())
        {
            // Without a clip the first filter unit becomes the sound source. It is taken out of
            // any chain before being played as a voice, and m_PlayedFilterUnit makes
            // AttachFilterChain skip it so it is not put back into the wet group.
            m_PlayedFilterUnit = m_UnitScratch.front();
            m_PlayedFilterUnit->remove();
            LogKitError(manager->GetKitSystem()->playDSP(m_PlayedFilterUnit, true, &channel),
                        "Failed to play the audio filter: ", GetInstanceID());
            if (!channel.isNull())
                channel.setMode(FMOD_3D);
        }
        else
        {
            Kelto::GameObject* gameObject = GetGameObjectPtr();
            WarningStringObject(std::string("Only custom filters can be played. Please add a custom filter or an "
                                            "audioclip to the audiosource (") +
                                    (gameObject ? gameObject->GetName() : "") + ").",
                                GetInstanceID());
        }
    }
    if (channel.isNull())
    {
        // No voice came of it, so no unit counts as played and a later attach may use it as a
        // normal filter.
        m_PlayedFilterUnit = nullptr;
        return;
    }
    // Stored before ApplyParameters, which finds the voices through ForEachVoice.
    m_Channel = channel;
    channel.setChannelGroup(m_DryGroup);
    AttachFilterChain();
    channel.setUserData(this);
    ApplyParameters();
    // The voice gets its place, velocity and pan before the unpause below, so it is not first
    // heard with default values. Storing the position gives the next step's velocity its starting
    // point.
    SpatialStep step;
    MeasureStep(step);
    Update3D(channel, clip != nullptr, step);
    m_LastPosition = step.position;
    channel.setPosition(static_cast<unsigned>(std::max(m_StartSample, 0)), AudioKit::TimeUnit::Pcm);
    // The scheduled list has its own node, so the source can wait there and also be on the playing
    // or paused list set at the end.
    manager->AddToScheduledList(*this, delay);
    m_IsPaused = false;
    const bool globallyPaused = IsGloballyPaused();
    // A delayed voice waits paused for its mixer-clock start (next Update),
    // so no block plays it early.
    channel.setPaused(globallyPaused || delay != 0.0);
    PlaceByPause(globallyPaused);
}

void AudioSource::StartScheduled(uint64_t now, int32_t rate, uint64_t pausedTotal, bool globalPaused)
{
    if (m_Channel.isNull())
        return;
    const double delay = m_StartDelay;
    if (delay != 0.0)
    {
        // A positive delay is an absolute time that leaves out global pauses, so the paused frames
        // are added: 2 s at 48000 Hz with 4800 paused frames starts at 100800. A negative one
        // counts from now: -0.5 s at clock 200000 starts at 224000.
        const uint64_t start = delay > 0 ? static_cast<uint64_t>(delay * rate) + pausedTotal
                                         : now + static_cast<uint64_t>(-delay * rate);
        m_Channel.setDelay(AudioKit::DelayType::DspClockStart, start);
        m_HasScheduledStartDelay = true;
    }
    // A Pause called while the start was waiting still holds, as does the global pause unless the
    // source ignores it.
    const bool paused = m_IsPaused || (globalPaused && !m_IgnoreListenerPause);
    m_Channel.setPaused(paused);
    PlaceByPause(paused);
}

// Moves pending clock times forward by ticks, so a start at 100800 shifted by 4800 becomes 105600
// and the remaining wait is kept. A clock of 0 means no time is set and stays 0.
void AudioSource::ShiftScheduledTimes(uint64_t ticks)
{
    if (m_Channel.isNull())
        return;
    uint64_t clock = 0;
    if (m_Channel.getDelay(AudioKit::DelayType::DspClockStart, &clock) == AudioKit::Result::Ok && clock != 0)
        m_Channel.setDelay(AudioKit::DelayType::DspClockStart, clock + ticks);
    if (m_HasScheduledEndDelay &&
        m_Channel.getDelay(AudioKit::DelayType::DspClockEnd, &clock) == AudioKit::Result::Ok && clock != 0)
        m_Channel.setDelay(AudioKit::DelayType::DspClockEnd, clock + ticks);
}

void AudioSource::SetOneShotsPaused(bool paused)
{
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel.setPaused(paused);
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (!CheckPlayable(true))
        return;
    AssignRoutingGroups();
    // Owned by this function until it is pushed to m_OneShots; a clip that is not ready or gives
    // no voice ends in the delete below.
    auto* oneShot = new OneShot();
    oneShot->clip = &clip;
    oneShot->volumeScale = volumeScale;
    oneShot->source = this;
    if (clip.IsReady())
        oneShot->channel = clip.CreateChannel(this);
    if (oneShot->channel.isNull())
    {
        delete oneShot;
        return;
    }
    AttachFilterChain();
    // The tag lets RolloffCallback tell this record from a plain source pointer.
    oneShot->channel.setUserData(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(oneShot) | kOneShotTag));
    oneShot->channel.setChannelGroup(m_DryGroup);
    const AudioKit::Vector3 position = ToKit(GetWorldPosition());
    // Only the position is given here; velocity, cone and pan follow with the next UpdateStep.
    oneShot->channel.set3DAttributes(&position, nullptr);
    // Listed before ApplyParameters so that the new voice gets its scaled volume and other
    // settings while that call walks the list.
    m_OneShots.push_back(oneShot);
    ApplyParameters();
    const bool globallyPaused = IsGloballyPaused();
    oneShot->channel.setPaused(globallyPaused);
    PlaceByPause(globallyPaused);
}

void AudioSource::ClearOneShots()
{
    for (OneShot* oneShot : m_OneShots)
    {
        // The voice stops before its record is freed, because the rolloff callback reaches the
        // record through the voice's user data.
        oneShot->channel.stop();
        delete oneShot;
    }
    m_OneShots.clear();
}

void AudioSource::ReleasePlayedFilterUnit()
{
    if (!m_PlayedFilterUnit)
        return;
    // The unit leaves the kit's graph but is not released here; its filter goes on owning it and
    // can be played or attached again.
    m_PlayedFilterUnit->remove();
    m_PlayedFilterUnit = nullptr;
}

void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStartDelay = false;
    if (!m_Channel.isNull())
    {
        m_Channel.stop();
        m_Channel = AudioKit::Channel();
    }
    if (stopOneShots)
        ClearOneShots();
    ReleasePlayedFilterUnit();
    // While one-shots still sound, the filters stay attached and the source stays on its list,
    // since they need both the chain and UpdateStep.
    if (m_OneShots.empty())
    {
        DetachFilterUnits();
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveFromAllLists(*this);
    }
}

// Holds the main voice only; one-shots play on. The flag is set even without a voice, and the next
// Play that starts or resumes one clears it.
void AudioSource::Pause()
{
    m_IsPaused = true;
    if (!m_Channel.isNull())
        m_Channel.setPaused(true);
}

bool AudioSource::IsPlaying()
{
    if (m_Channel.isNull())
        return false;
    bool paused = false;
    if (m_Channel.getPaused(&paused) != AudioKit::Result::Ok)
        return false;
    // Without a pause of its own, a live handle is enough. A voice held by the global pause or
    // waiting for a delayed start therefore counts as playing.
    if (!m_IsPaused)
        return true;
    bool playing = false;
    m_Channel.isPlaying(&playing);
    return playing && !paused;
}

// Drops a single voice, matched by handle against the main voice first and then the one-shots. An
// unknown handle changes no voice, but the check at the end still runs.
void AudioSource::VoiceGone(const AudioKit::Channel& channel)
{
    if (!m_Channel.isNull() && channel == m_Channel)
    {
        m_HasScheduledStartDelay = false;
        m_Channel.stop();
        m_Channel = AudioKit::Channel();
        ReleasePlayedFilterUnit();
    }
    else
    {
        for (size_t i = 0; i < m_OneShots.size(); ++i)
        {
            if (m_OneShots[i]->channel == channel)
            {
                m_OneShots[i]->channel.stop();
                delete m_OneShots[i];
                m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
                break;
            }
        }
    }
    // The last voice has gone: the filters come off and the source leaves the manager's lists, as
    // at the end of Stop.
    if (m_Channel.isNull() && m_OneShots.empty())
    {
        DetachFilterUnits();
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveFromAllLists(*this);
    }
}

void AudioSource::CollectFilterUnits(std::vector<AudioKit::DSP*>& units, bool create)
{
    units.clear();
    if (Kelto::GameObject* gameObject = GetGameObjectPtr())
        ::CollectFilterUnits(*gameObject, create, units);
}

void AudioSource::AttachFilterChain()
{
    if (!m_WetGroup)
        return;
    CollectFilterUnits(m_UnitScratch, true);
    for (AudioKit::DSP* unit : m_UnitScratch)
    {
        if (unit == m_PlayedFilterUnit)
            continue;
        // Removing each unit before adding it lets this run on every play and every added
        // component without attaching a unit twice, and rebuilds the chain in the order collected.
        unit->remove();
        LogKitError(m_WetGroup->addDSP(unit), "Failed to attach the audio filter: ", GetInstanceID());
    }
}

void AudioSource::DetachFilterUnits()
{
    // Passing false keeps a detach from creating units for filters that have none yet.
    CollectFilterUnits(m_UnitScratch, false);
    for (AudioKit::DSP* unit : m_UnitScratch)
    {
        // Units of the filters stay made; only attached ones leave.
        bool attached = false;
        if (unit->isAttached(&attached) == AudioKit::Result::Ok && attached)
            LogKitError(unit->remove(), "Failed to detach the audio filter: ", GetInstanceID());
    }
}

Vector3f AudioSource::GetWorldPosition()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    return transform ? transform->GetPosition() : Vector3f(0, 0, 0);
}

void AudioSource::MeasureStep(SpatialStep& step)
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    step.position = transform ? transform->GetPosition() : Vector3f(0, 0, 0);
    Kelto::Component* body = gameObject ? gameObject->QueryComponentDerivedFrom(ClassID::Rigidbody) : nullptr;
    IPhysics* physics = GetPhysicsModule();
    // A rigid body reports its own velocity. Otherwise it comes from the movement since the last
    // step: 0.5 units in 0.02 s gives 25 units per second, which feeds the Doppler effect.
    const Vector3f velocity = body && physics ? physics->GetVelocity(*body)
                                              : (step.position - m_LastPosition) * CurrentInverseDeltaTime();
    // The cone points where the source faces.
    const Vector3f facing =
        transform ? NormalizeSafe(transform->TransformDirection(Vector3f(0, 0, 1))) : Vector3f(0, 0, 0);
    step.kitPosition = ToKit(step.position);
    step.kitVelocity = ToKit(velocity);
    step.cone = ToKit(facing);
    AudioManager* manager = GetAudioManagerPtr();
    AudioListener* listener = manager ? manager->GetAudioListener() : nullptr;
    step.hasListener = listener != nullptr;
    // The pan level and spread stay unset here; Update3D reads them only when hasListener is true.
    if (!listener)
        return;
    const float t = Magnitude(step.position - listener->GetPosition()) / m_MaxDistance;
    step.panLevel = EvaluateClampedCurve(m_PanLevelCustomCurve, t);
    // The curve's 0..1 becomes degrees, so 0.25 gives a spread of 90.
    step.spread = EvaluateClampedCurve(m_SpreadCustomCurve, t) * 360.0f;
    auto* lowPass =
        gameObject ? static_cast<AudioLowPassFilter*>(gameObject->QueryComponentDerivedFrom(AudioLowPassFilter::kClassID))
                   : nullptr;
    if (lowPass && lowPass->m_LowpassLevelCustomCurve.GetKeyCount() > 1)
    {
        // With two or more keys the curve drives the cutoff by distance and overwrites the stored
        // value: 0 gives 22000, 0.5 gives 11005 and 1 gives 10. With fewer keys the filter's
        // cutoff is left alone.
        lowPass->m_CutoffFrequency = 22000.0f - 21990.0f * EvaluateClampedCurve(lowPass->m_LowpassLevelCustomCurve, t);
        lowPass->SendParameters();
    }
}

bool AudioSource::Update3D(AudioKit::Channel channel, bool withClip, const SpatialStep& step)
{
    // The first call doubles as a test of the handle: a voice the kit no longer knows returns
    // false before anything else is sent.
    if (channel.set3DConeOrientation(&step.cone) == AudioKit::Result::InvalidHandle)
        return false;
    channel.set3DAttributes(&step.kitPosition, &step.kitVelocity);
    if (step.hasListener)
    {
        channel.set3DPanLevel(step.panLevel);
        // A played filter unit has no clip and keeps its spread as it is.
        if (withClip)
            channel.set3DSpread(step.spread);
    }
    return true;
}

void AudioSource::UpdateStep()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!GetEnabled() || !gameObject || !gameObject->IsActiveInHierarchy())
        return;
    // Every voice of the source shares the step's position, velocity and
    // distance-driven values.
    SpatialStep step;
    MeasureStep(step);
    // The index advances only past a voice that stays; an erase moves the next one into the same
    // place.
    for (size_t i = 0; i < m_OneShots.size();)
    {
        OneShot* oneShot = m_OneShots[i];
        bool playing = false;
        if (oneShot->channel.isPlaying(&playing) == AudioKit::Result::Ok && playing)
        {
            Update3D(oneShot->channel, true, step);
            ++i;
            continue;
        }
        oneShot->channel.stop();
        delete oneShot;
        m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
    }
    if (!m_Channel.isNull())
    {
        bool paused = false;
        // Also tells whether the voice still exists. An invalid handle means it has ended, so the
        // handle, the schedule flags and any played filter unit are cleared. A paused voice keeps
        // its last placement.
        const AudioKit::Result result = m_Channel.getPaused(&paused);
        if (result == AudioKit::Result::InvalidHandle)
        {
            m_HasScheduledStartDelay = false;
            m_HasScheduledEndDelay = false;
            m_Channel = AudioKit::Channel();
            ReleasePlayedFilterUnit();
        }
        else if (!paused)
            Update3D(m_Channel, m_AudioClip.GetInstanceID() != 0, step);
    }
    // Stored even when no voice was moved, so a voice resumed later does not take the whole
    // distance travelled meanwhile as its speed.
    m_LastPosition = step.position;
    // A source whose voices all ended leaves the playing list.
    if (m_Channel.isNull() && m_OneShots.empty())
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveFromAllLists(*this);
}

void AudioSource::AwakeAfterLoad(AwakeMode mode)
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject && gameObject->IsActiveInHierarchy();
    PublishRolloffSettings();
    if (active)
        AssignRoutingGroups();
    ApplyParameters();
    // Starts the velocity measurement at the present place; otherwise the first step would count
    // the way from the old m_LastPosition as movement.
    if ((mode & 0xD) && active)
        m_LastPosition = GetWorldPosition();
    // Called last, so whatever the base class sets off finds the settings and groups in place.
    AudioBehaviour::AwakeAfterLoad(mode);
}

// Starts a play-on-awake source, unless its main voice already counts as playing.
void AudioSource::AddToManager()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (m_PlayOnAwake && GetIsPlaying() && !IsPlaying() && gameObject && gameObject->IsActiveInHierarchy() &&
        GetEnabled())
        Play(0.0);
}

void AudioSource::RemoveFromManager() { Stop(true); }

void AudioSource::Deactivate(int32_t deactivateMode)
{
    if (deactivateMode == 1)
        return;
    AudioBehaviour::Deactivate(deactivateMode);
    // The base class goes first, then the groups. Nothing is lost for later: the next
    // AssignRoutingGroups makes new ones.
    ReleaseGroups();
}

void AudioSource::ReleaseGroups()
{
    if (m_DryGroup)
        m_DryGroup->release();
    if (m_WetGroup)
        m_WetGroup->release();
    // AssignRoutingGroups takes null as the sign to create a group, so a stale pointer here would
    // be routed again.
    m_DryGroup = nullptr;
    m_WetGroup = nullptr;
}

void AudioSource::ShutdownKit()
{
    // Stopping comes first because it ends the voices and detaches the filter units; then the
    // units can be freed, and last the groups they were attached to.
    Stop(true);
    if (Kelto::GameObject* gameObject = GetGameObjectPtr())
        ReleaseFilterUnits(*gameObject);
    ReleaseGroups();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AudioSource)
