/*
 * Connects managed audio members to the native clip, source and manager. Each call arrives with
 * managed wrappers, converts them to native objects and forwards to one of their methods, adding
 * checks only where script input may be missing or unusable. Listener calls take no object and go
 * to the audio manager, which may be absent. RegisterAudioInternalCalls pairs the functions with
 * the name table purely by position, so the table and the registration list have to be changed
 * together.
 */
#include "Runtime/Scripting/AudioBindings/AudioBindings.h"

#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Core/Log/Log.h"

#include <cmath>
#include <iterator>

namespace
{
// Dereferences the strict conversion's result at once, so it is meant for arguments that must have
// a native object behind them. Arguments that may be null go through ScriptingWrapperTo instead,
// which gives a pointer.
AudioSource& Source(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<AudioSource>(self); }
AudioClip& Clip(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<AudioClip>(self); }

// --- AudioClip.
float AudioClip_Get_Length(ScriptingObjectPtr self) { return Clip(self).GetLength(); }

// --- AudioListener (the manager's master volume and pause; without a
// manager the values a new one starts with).
float AudioListener_Get_Volume()
{
    const AudioManager* manager = GetAudioManagerPtr();
    // Volume 1 stands in when there is no manager, so a script that reads the volume and scales by
    // it still gets a usable factor.
    return manager ? manager->GetVolume() : 1.0f;
}
void AudioListener_Set_Volume(float volume)
{
    // Without a manager the value is dropped, not remembered: setting 0.5 and then reading the
    // volume still gives 1.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(volume);
}
bool AudioListener_Get_Pause()
{
    const AudioManager* manager = GetAudioManagerPtr();
    // The null test comes first and short-circuits, so a missing manager reads as not paused.
    return manager && manager->GetPause();
}
void AudioListener_Set_Pause(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(paused);
}

// --- AudioSource.
float AudioSource_Get_Volume(ScriptingObjectPtr self) { return Source(self).GetVolume(); }
void AudioSource_Set_Volume(ScriptingObjectPtr self, float value) { Source(self).SetVolume(value); }
float AudioSource_Get_Pitch(ScriptingObjectPtr self) { return Source(self).GetPitch(); }
void AudioSource_Set_Pitch(ScriptingObjectPtr self, float value)
{
    // Only infinities and NaN are stopped here; each finite value, including zero and negative
    // ones, goes on to the source. The test has to come before Source(self), because this path
    // must also work for a null source.
    if (std::isinf(value) || std::isnan(value))
    {
        // Refused without raising, also for a null source.
        AudioSource* source = ScriptingWrapperTo<AudioSource>(self);
        // The instance ID ties the warning to the source, with 0 used when there is none. The
        // pitch keeps its earlier value.
        WarningStringObject(std::isinf(value) ? "Attempt to set pitch to infinite value from script ignored!"
                                              : "Attempt to set pitch to NaN value from script ignored!",
                            source ? source->GetInstanceID() : 0);
        return;
    }
    Source(self).SetPitch(value);
}
ScriptingObjectPtr AudioSource_Get_Clip(ScriptingObjectPtr self)
{
    // The clip may have been assigned by native code and have no managed wrapper yet, so one is
    // created on demand.
    return GetOrCreateScriptingWrapper(Source(self).GetAudioClip());
}
void AudioSource_Set_Clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    // The source is converted before the clip, so a bad source is dealt with before the clip
    // argument is looked at. A clip argument without a native clip is passed on as null instead of
    // being refused.
    AudioSource& source = Source(self);
    source.SetAudioClip(ScriptingWrapperTo<AudioClip>(clip));
}
// The delay counts samples at a fixed 44100 per second, whatever the clip's own rate, and is
// turned into negative seconds: 22050 becomes -0.5 and 0 becomes zero. The deprecation warning
// does not stop playback.
void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay)
{
    AudioSource& source = Source(self);
    if (delay != 0)
        WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed "
                            "instead!",
                            source.GetInstanceID());
    // A negative delay is relative to the next audio update.
    source.Play(-(double(delay) / 44100.0));
}
void AudioSource_Stop(ScriptingObjectPtr self) { Source(self).Stop(true); }
void AudioSource_Pause(ScriptingObjectPtr self) { Source(self).Pause(); }
bool AudioSource_Get_IsPlaying(ScriptingObjectPtr self) { return Source(self).IsPlaying(); }
void AudioSource_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    AudioSource& source = Source(self);
    // A missing clip is ignored silently, while the source has already been through the strict
    // conversion above.
    if (AudioClip* native = ScriptingWrapperTo<AudioClip>(clip))
        source.PlayOneShot(*native, volumeScale);
}
void AudioSource_Set_Loop(ScriptingObjectPtr self, bool value) { Source(self).SetLoop(value); }
void AudioSource_Set_PlayOnAwake(ScriptingObjectPtr self, bool value) { Source(self).SetPlayOnAwake(value); }
void AudioSource_Set_BypassEffects(ScriptingObjectPtr self, bool value) { Source(self).SetBypassEffects(value); }
int32_t AudioSource_Get_Priority(ScriptingObjectPtr self) { return Source(self).GetPriority(); }
void AudioSource_Set_Priority(ScriptingObjectPtr self, int32_t value) { Source(self).SetPriority(value); }

// The order is part of the contract: entry n must name the function that the n-th registration in
// RegisterAudioInternalCalls passes. A new call needs an entry here and a registration at the same
// position.
constexpr const char* kNames[] = {
    "KeltoEngine.AudioClip::get_length",
    "KeltoEngine.AudioListener::get_volume",
    "KeltoEngine.AudioListener::set_volume",
    "KeltoEngine.AudioListener::get_pause",
    "KeltoEngine.AudioListener::set_pause",
    "KeltoEngine.AudioSource::get_volume",
    "KeltoEngine.AudioSource::set_volume",
    "KeltoEngine.AudioSource::get_pitch",
    "KeltoEngine.AudioSource::set_pitch",
    "KeltoEngine.AudioSource::get_clip",
    "KeltoEngine.AudioSource::set_clip",
    "KeltoEngine.AudioSource::Play",
    "KeltoEngine.AudioSource::Stop",
    "KeltoEngine.AudioSource::INTERNAL_CALL_Pause",
    "KeltoEngine.AudioSource::get_isPlaying",
    "KeltoEngine.AudioSource::PlayOneShot",
    "KeltoEngine.AudioSource::set_loop",
    "KeltoEngine.AudioSource::set_playOnAwake",
    "KeltoEngine.AudioSource::set_bypassEffects",
    "KeltoEngine.AudioSource::get_priority",
    "KeltoEngine.AudioSource::set_priority",
};
} // namespace

const char* const* GetAudioInternalCallNames(int32_t& count)
{
    // The count comes from the array itself, so it follows the table when entries are added. The
    // returned pointer refers to static storage, which the caller must not free.
    count = int32_t(std::size(kNames));
    return kNames;
}

void RegisterAudioInternalCalls()
{
    // One running index walks the table, each step in its own statement so the order is well
    // defined. Index 0 is the clip length, 1 to 4 are the listener calls and 5 to 20 the source
    // calls, so i ends at 21, the table's size. Swapping two lines would still compile but would
    // bind functions to the wrong names.
    int32_t i = 0;
    RegisterInternalCall(kNames[i++], &AudioClip_Get_Length);
    RegisterInternalCall(kNames[i++], &AudioListener_Get_Volume);
    RegisterInternalCall(kNames[i++], &AudioListener_Set_Volume);
    RegisterInternalCall(kNames[i++], &AudioListener_Get_Pause);
    RegisterInternalCall(kNames[i++], &AudioListener_Set_Pause);
    RegisterInternalCall(kNames[i++], &AudioSource_Get_Volume);
    RegisterInternalCall(kNames[i++], &AudioSource_Set_Volume);
    RegisterInternalCall(kNames[i++], &AudioSource_Get_Pitch);
    RegisterInternalCall(kNames[i++], &AudioSource_Set_Pitch);
    RegisterInternalCall(kNames[i++], &AudioSource_Get_Clip);
    RegisterInternalCall(kNames[i++], &AudioSource_Set_Clip);
    RegisterInternalCall(kNames[i++], &AudioSource_Play);
    RegisterInternalCall(kNames[i++], &AudioSource_Stop);
    // The name at this position carries an INTERNAL_CALL_ prefix, unlike the others in the table,
    // so it cannot be derived from the managed method name alone.
    RegisterInternalCall(kNames[i++], &AudioSource_Pause);
    RegisterInternalCall(kNames[i++], &AudioSource_Get_IsPlaying);
    RegisterInternalCall(kNames[i++], &AudioSource_PlayOneShot);
    RegisterInternalCall(kNames[i++], &AudioSource_Set_Loop);
    RegisterInternalCall(kNames[i++], &AudioSource_Set_PlayOnAwake);
    RegisterInternalCall(kNames[i++], &AudioSource_Set_BypassEffects);
    RegisterInternalCall(kNames[i++], &AudioSource_Get_Priority);
    RegisterInternalCall(kNames[i++], &AudioSource_Set_Priority);
}
