#pragma once
// KeltoEngine.AudioSource: a component that plays clips. A new source starts
// with volume 1, pitch 1, priority 128, no loop and play-on-awake on.
// PlayClipAtPoint plays a clip once through a temporary game object
// ("Temporary audio") that removes itself once the clip has finished.
//
// Thread: main thread only.

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class AudioSource : public Behaviour
{
    KELTO_MANAGED_CLASS(AudioSource, Behaviour)

    KELTO_METHOD(public, float, get_volume, ());
    KELTO_METHOD(public, void, set_volume, (float value));
    KELTO_METHOD(public, float, get_pitch, ());
    // An infinite or NaN pitch is refused with a warning.
    KELTO_METHOD(public, void, set_pitch, (float value));
    KELTO_METHOD(public, Aotrun::Ref<AudioClip>, get_clip, ());
    KELTO_METHOD(public, void, set_clip, (Aotrun::Ref<AudioClip> value));
    // delay in samples at 44100 per second (deprecated: logs a warning).
    KELTO_METHOD(public, void, Play, (uint64_t delay));
    KELTO_METHOD(public, void, Play, ());
    KELTO_METHOD(public, void, Stop, ());
    KELTO_METHOD(public, void, Pause, ());
    KELTO_METHOD(public, bool, get_isPlaying, ());
    // Plays the clip once beside whatever the source plays, at the source's
    // volume times volumeScale; a null clip does nothing.
    KELTO_METHOD(public, void, PlayOneShot, (Aotrun::Ref<AudioClip> clip, float volumeScale));
    KELTO_METHOD(public, void, PlayOneShot, (Aotrun::Ref<AudioClip> clip));
    KELTO_METHOD(public, void, set_loop, (bool value));
    KELTO_METHOD(public, void, set_playOnAwake, (bool value));
    KELTO_METHOD(public, void, set_bypassEffects, (bool value));
    KELTO_METHOD(public, int32_t, get_priority, ());
    // Clamped to 0..255 by the engine.
    KELTO_METHOD(public, void, set_priority, (int32_t value));
    // A null clip raises NullReferenceException before anything is made.
    KELTO_METHOD(public_static, void, PlayClipAtPoint, (Aotrun::Ref<AudioClip> clip, Vector3 position, float volume));
    KELTO_METHOD(public_static, void, PlayClipAtPoint, (Aotrun::Ref<AudioClip> clip, Vector3 position));

private:
    KELTO_METHOD(private_static, void, INTERNAL_CALL_Pause, (Aotrun::Ref<AudioSource> self));
};
} // namespace KeltoEngine
