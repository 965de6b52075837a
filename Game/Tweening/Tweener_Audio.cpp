// Audio tweens (an AudioSource's volume and pitch) and one-shot clips (a
// clip played once, the tween lasting as long as it plays).
#include "Game/Tweening/TweenTableReads.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Mathf.h"

namespace Game
{
using KeltoEngine::AudioSource;
using KeltoEngine::Vector2;
using namespace TweenTable;

namespace
{
// `audiosource` when the table holds it (another type raises
// InvalidCastException), else the object's own source, else null.
Ref<AudioSource> SourceFor(Hashtable* table, KeltoEngine::GameObject* object)
{
    // The key is matched in lower case, so the table has to come from CleanArgs.
    if (Has(table, "audiosource"_s))
        return Cast<AudioSource>(Get(table, "audiosource"_s));
    return object->GetComponent<AudioSource>();
}
} // namespace

// Packs the values into a table and hands over to the table overload, so both forms share one
// path.
void Tweener::AudioTo(Ref<KeltoEngine::GameObject> target, float volume, float pitch, float duration)
{
    AudioTo(target, Hash("volume"_s, volume, "pitch"_s, pitch, "duration"_s, duration));
}

void Tweener::AudioTo(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    // Set before launching because ReadArguments would otherwise fill a missing `easing` from
    // TweenDefaults. Audio tweens thus run linearly unless the caller names a curve.
    if (!Has(table.Get(), "easing"_s))
        SetValue(table.Get(), "easing"_s, EaseKind::Linear);
    LaunchAs(target, table, "audio"_s, "to"_s);
}

void Tweener::AudioFrom(Ref<KeltoEngine::GameObject> target, float volume, float pitch, float duration)
{
    AudioFrom(target, Hash("volume"_s, volume, "pitch"_s, pitch, "duration"_s, duration));
}

// Runs a "from" tween as an ordinary "to" tween by swapping the ends: the source jumps to the
// given values and its old ones become the goal. With the source at volume 1 and `volume` 0.2, it
// is set to 0.2 and the table then asks for 1. The jump happens in this call, even when the table
// holds a `delay`.
void Tweener::AudioFrom(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    Ref<AudioSource> source = SourceFor(table.Get(), target.Get());
    if (!source)
    {
        KeltoEngine::Debug::LogError(
            "Tweener.AudioFrom: the object has no AudioSource and the table names none (\"audiosource\"); nothing is launched."_s);
        return;
    }
    const float oldVolume = source->get_volume();
    const float oldPitch = source->get_pitch();
    // Both read before either is set, so a value of the wrong type changes
    // nothing.
    const float volume = Has(table.Get(), "volume"_s) ? ReadFloat(table.Get(), "volume"_s) : oldVolume;
    // An absent key falls back to the current value, so that property starts and ends at the same
    // number and stays put.
    const float pitch = Has(table.Get(), "pitch"_s) ? ReadFloat(table.Get(), "pitch"_s) : oldPitch;
    source->set_volume(volume);
    source->set_pitch(pitch);
    SetValue(table.Get(), "volume"_s, oldVolume);
    SetValue(table.Get(), "pitch"_s, oldPitch);
    if (!Has(table.Get(), "easing"_s))
        SetValue(table.Get(), "easing"_s, EaseKind::Linear);
    LaunchAs(target, table, "audio"_s, "to"_s);
}

void Tweener::OneShot(Ref<KeltoEngine::GameObject> target, Ref<KeltoEngine::AudioClip> clip, float delay)
{
    OneShot(target, Hash("clip"_s, clip, "delay"_s, delay));
}

// Sets only `kind` and goes straight to Launch, without the mode that the other audio calls pass
// to LaunchAs.
void Tweener::OneShot(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    Set(table.Get(), "kind"_s, "oneShot"_s);
    Launch(target, table);
}

// Prepares the slots that ApplyAudioTargets works on: 0 is the start, 1 the end, 2 the latest
// eased value, each with volume in x and pitch in y. The source is kept in `audioSource`, so it is
// looked up once rather than on every step.
void Tweener::GenerateAudioTargets()
{
    vector2Slots = Array<Vector2>::New(3);
    audioSource = SourceFor(args.Get(), get_gameObject().Get());
    if (!audioSource)
    {
        KeltoEngine::Debug::LogError(
            "Tweener.AudioTo: the tween's object has no AudioSource and its table names none; the tween ends."_s);
        Dispose();
        return;
    }
    vector2Slots[0] = Vector2(audioSource->get_volume(), audioSource->get_pitch());
    // The end begins as a copy of the start, so a property the table does not name is held at its
    // present value.
    Vector2 end = vector2Slots[0];
    if (Has(args.Get(), "volume"_s))
        end.x = ReadFloat(args.Get(), "volume"_s);
    if (Has(args.Get(), "pitch"_s))
        end.y = ReadFloat(args.Get(), "pitch"_s);
    vector2Slots[1] = end;
}

// Eases volume and pitch separately over the same progress. From volume 0.2 to 1, a linear curve
// at progress 0.25 gives 0.4. Needs the slots and source set by GenerateAudioTargets.
void Tweener::ApplyAudioTargets()
{
    const Vector2 start = vector2Slots[0];
    const Vector2 end = vector2Slots[1];
    vector2Slots[2] =
        Vector2(easeFunction->Invoke(start.x, end.x, progress), easeFunction->Invoke(start.y, end.y, progress));
    // The exact end values at the end, whatever the curve gives at 1.
    const Vector2 value = progress == 1.0f ? end : vector2Slots[2];
    audioSource->set_volume(value.x);
    audioSource->set_pitch(value.y);
}

void Tweener::GenerateOneShotTargets()
{
    // The key may be present with a null value, for instance when the short OneShot overload is
    // given a null clip, so both cases are tested.
    if (!Has(args.Get(), "clip"_s) || !Get(args.Get(), "clip"_s))
    {
        KeltoEngine::Debug::LogError("Tweener.OneShot: the table names no \"clip\"; the tween ends."_s);
        Dispose();
        return;
    }
    audioSource = SourceFor(args.Get(), get_gameObject().Get());
    if (!audioSource)
    {
        // An object without a source gets one, and nothing here removes it afterwards.
        // Play-on-awake is turned off so that the new source does not start the clip by itself.
        audioSource = get_gameObject()->AddComponent<AudioSource>();
        audioSource->set_playOnAwake(false);
    }
    // The source keeps the clip, pitch and volume after the tween.
    audioSource->set_clip(Cast<KeltoEngine::AudioClip>(Get(args.Get(), "clip"_s)));
    if (Has(args.Get(), "pitch"_s))
        audioSource->set_pitch(ReadFloat(args.Get(), "pitch"_s));
    if (Has(args.Get(), "volume"_s))
        audioSource->set_volume(ReadFloat(args.Get(), "volume"_s));
    // Replaces any duration read from the table or defaults. Pitch scales playback speed, so a 3
    // second clip at pitch 1.5 lasts 2 seconds; the clip and pitch must therefore be set before
    // this line.
    duration = audioSource->get_clip()->get_length() / audioSource->get_pitch();
}

// A one-shot has nothing to interpolate; the tween only has to last for the clip's length.
void Tweener::ApplyOneShotTargets() {}

// ---- the audio follower ----

void Tweener::FollowAudio(Ref<KeltoEngine::GameObject> target, float volume, float pitch, float duration)
{
    FollowAudio(target, Hash("volume"_s, volume, "pitch"_s, pitch, "duration"_s, duration));
}

// Moves the source one damped step towards the goal and returns, launching no tween component. To
// keep following, the caller has to call it repeatedly.
void Tweener::FollowAudio(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    const float smoothTime = FollowSmoothTime(table.Get());
    Ref<AudioSource> source = SourceFor(table.Get(), target.Get());
    if (!source)
    {
        KeltoEngine::Debug::LogError(
            "Tweener.FollowAudio: the object has no AudioSource and the table names none (\"audiosource\")."_s);
        return;
    }
    const float volume = source->get_volume();
    const float pitch = source->get_pitch();
    // A property missing from the table has its current value as goal, so there is no difference
    // to close.
    const float goalVolume = Has(table.Get(), "volume"_s) ? ReadFloat(table.Get(), "volume"_s) : volume;
    const float goalPitch = Has(table.Get(), "pitch"_s) ? ReadFloat(table.Get(), "pitch"_s) : pitch;
    // The angle form, as the library always had it: the difference is taken
    // the short way across 360.
    const float nextVolume = DampAngleFromRest(volume, goalVolume, smoothTime);
    // Wrapping only matters for differences beyond 180. Going from pitch 1 to 1.5 is a difference
    // of 0.5, the same as without it.
    const float nextPitch = DampAngleFromRest(pitch, goalPitch, smoothTime);
    source->set_volume(nextVolume);
    source->set_pitch(nextPitch);
}
} // namespace Game
