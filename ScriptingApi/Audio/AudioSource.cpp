/*
 * Turns a script's property and playback calls on a source into engine internal calls, handing
 * over the managed object; no playback state is kept on this side. The shorter overloads fill in a
 * default and call the longer ones, so each such pair reaches the engine by one path.
 * PlayClipAtPoint instead combines the other methods into a short-lived game object with its own
 * source, and its steps depend on their order, from reading the length to scheduling the
 * destruction.
 */
#include "ScriptingApi/Audio/AudioSource.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
namespace
{
using FloatGetter = float (*)(System::Object*);
using FloatSetter = void (*)(System::Object*, float);
using BoolSetter = void (*)(System::Object*, bool);
} // namespace

float AudioSource::get_volume() { return KELTO_ICALL(FloatGetter, "KeltoEngine.AudioSource::get_volume()")(this); }
void AudioSource::set_volume(float value)
{
    KELTO_ICALL(FloatSetter, "KeltoEngine.AudioSource::set_volume(System.Single)")(this, value);
}
float AudioSource::get_pitch() { return KELTO_ICALL(FloatGetter, "KeltoEngine.AudioSource::get_pitch()")(this); }
void AudioSource::set_pitch(float value)
{
    // The value goes down unchecked; NaN and infinity are refused on the engine's side, which
    // keeps the old pitch.
    KELTO_ICALL(FloatSetter, "KeltoEngine.AudioSource::set_pitch(System.Single)")(this, value);
}

Aotrun::Ref<AudioClip> AudioSource::get_clip()
{
    System::Object* clip =
        KELTO_ICALL(System::Object * (*)(System::Object*), "KeltoEngine.AudioSource::get_clip()")(this);
    // The cast is unchecked and relies on the internal call handing back an AudioClip or null; a
    // source without a clip gives an empty reference.
    return Aotrun::Ref<AudioClip>(static_cast<AudioClip*>(clip));
}
void AudioSource::set_clip(Aotrun::Ref<AudioClip> value)
{
    KELTO_ICALL(void (*)(System::Object*, System::Object*),
                "KeltoEngine.AudioSource::set_clip(KeltoEngine.AudioClip)")(this, value.Get());
}

void AudioSource::Play(uint64_t delay)
{
    KELTO_ICALL(void (*)(System::Object*, uint64_t), "KeltoEngine.AudioSource::Play(System.UInt64)")(this, delay);
}
// Shares the delayed call with a delay of 0, which starts playback without the deprecation
// warning.
void AudioSource::Play() { Play(uint64_t(0)); }
void AudioSource::Stop() { KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.AudioSource::Stop()")(this); }
// Goes through a static helper because this internal call's name lists the source as an explicit
// parameter.
void AudioSource::Pause() { INTERNAL_CALL_Pause(this); }
void AudioSource::INTERNAL_CALL_Pause(Aotrun::Ref<AudioSource> self)
{
    KELTO_ICALL(void (*)(System::Object*),
                "KeltoEngine.AudioSource::INTERNAL_CALL_Pause(KeltoEngine.AudioSource)")(self.Get());
}
bool AudioSource::get_isPlaying()
{
    return KELTO_ICALL(bool (*)(System::Object*), "KeltoEngine.AudioSource::get_isPlaying()")(this);
}

void AudioSource::PlayOneShot(Aotrun::Ref<AudioClip> clip, float volumeScale)
{
    // A null clip is passed down as a null pointer, so it is the engine side that turns the call
    // into a no-op.
    KELTO_ICALL(void (*)(System::Object*, System::Object*, float),
                "KeltoEngine.AudioSource::PlayOneShot(KeltoEngine.AudioClip,System.Single)")(this, clip.Get(),
                                                                                             volumeScale);
}
void AudioSource::PlayOneShot(Aotrun::Ref<AudioClip> clip) { PlayOneShot(clip, 1.0f); }

void AudioSource::set_loop(bool value)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.AudioSource::set_loop(System.Boolean)")(this, value);
}
void AudioSource::set_playOnAwake(bool value)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.AudioSource::set_playOnAwake(System.Boolean)")(this, value);
}
void AudioSource::set_bypassEffects(bool value)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.AudioSource::set_bypassEffects(System.Boolean)")(this, value);
}
int32_t AudioSource::get_priority()
{
    return KELTO_ICALL(int32_t (*)(System::Object*), "KeltoEngine.AudioSource::get_priority()")(this);
}
void AudioSource::set_priority(int32_t value)
{
    // Passed on unclamped, so a getter call afterwards can differ from value: 300 reads back as
    // 255 and -1 as 0.
    KELTO_ICALL(void (*)(System::Object*, int32_t), "KeltoEngine.AudioSource::set_priority(System.Int32)")(this,
                                                                                                          value);
}

void AudioSource::PlayClipAtPoint(Aotrun::Ref<AudioClip> clip, Vector3 position, float volume)
{
    // The length first: a null clip raises before the object exists, so no
    // object is left behind that nothing would ever destroy.
    const float length = clip->get_length();
    Aotrun::Ref<GameObject> gameObject = Aotrun::New<GameObject>("Temporary audio"_s);
    // Placed before the source exists, so the sound starts at the requested point.
    gameObject->get_transform()->set_position(position);
    // Added while the object is inactive, so the new source's play-on-awake
    // does not try to play before it has its clip (a warning per call).
    gameObject->SetActive(false);
    Aotrun::Ref<AudioSource> source =
        Aotrun::Cast<AudioSource>(gameObject->AddComponent(Aotrun::TypeObjectOf<AudioSource>()));
    // Clip and volume are set before the object is activated, so whatever starts on activation
    // already uses them.
    source->set_clip(clip);
    source->set_volume(volume);
    gameObject->SetActive(true);
    source->Play();
    // Game time is scaled: the real length times the scale outlives the sound.
    Object::Destroy(gameObject, length * Time::get_timeScale());
}
void AudioSource::PlayClipAtPoint(Aotrun::Ref<AudioClip> clip, Vector3 position)
{
    PlayClipAtPoint(clip, position, 1.0f);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::AudioSource, "KeltoEngine", "KeltoEngine", "AudioSource") {}
