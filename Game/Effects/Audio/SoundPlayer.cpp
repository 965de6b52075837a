/*
 * Plays clips out of the component's list by reducing many short argument forms to a few complete
 * ones. A short form fills its gaps from the component's fields at the moment of the call, so a
 * changed field counts from the next call on. The delayed and the immediate family each end in the
 * form that takes a parent and all settings, which looks the clip up with ClipAt and hands it to
 * SoundManager::PlayAt. The forms for a caller's source go through PlayOnAt, which sets the
 * volume, to the PlayOn that takes a category, and from there to SoundManager::Play.
 */
#include "Game/Effects/Audio/SoundPlayer.h"

#include "Game/Effects/Audio/SoundManager.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::AudioClip;

// Gives values to the fields whose default is not zero; clips and delay are not assigned here.
void SoundPlayer::ctor()
{
    priority = 128;
    lifetime = 5.0f;
    volume = 1.0f;
}

// Replaces the inherited start with an empty one and does not call up to it, so the start work of
// SoundLibrary does not run for this class.
void SoundPlayer::Start() {}

// The null test has to come before Length(). A null or empty list answers null whatever the index
// is. With two clips, index 2 fails 2 >= 2 and gives null too.
Ref<AudioClip> SoundPlayer::ClipAt(const Ref<Array<AudioClip>>& list, int32_t index)
{
    // A list the scene never set is an empty one.
    if (!list || list->Length() == 0 || index >= list->Length())
        return Ref<AudioClip>();
    // A negative index passes the tests above (-1 >= 2 is false) and raises in this array access.
    // An element that is itself null comes back as null, which the callers treat like a missing
    // clip.
    return list[index];
}

// ---- delayed: volume 1, the delay ----

Ref<AudioSource> SoundPlayer::PlayDelayed() { return PlayDelayed(0, priority, category, interruptible, delay); }

// The bool replaces the interruptible field for this call only; the field itself is not changed.
Ref<AudioSource> SoundPlayer::PlayDelayed(bool playInterruptible)
{
    return PlayDelayed(0, priority, category, playInterruptible, delay);
}

Ref<AudioSource> SoundPlayer::PlayDelayed(Ref<Transform> parent)
{
    return PlayDelayed(parent, 0, priority, category, interruptible, delay);
}

Ref<AudioSource> SoundPlayer::PlayDelayed(Ref<Transform> parent, bool playInterruptible)
{
    return PlayDelayed(parent, 0, priority, category, playInterruptible, delay);
}

Ref<AudioSource> SoundPlayer::PlayDelayed(int32_t index)
{
    return PlayDelayed(index, priority, category, interruptible, delay);
}

Ref<AudioSource> SoundPlayer::PlayDelayed(int32_t index, bool playInterruptible)
{
    return PlayDelayed(index, priority, category, playInterruptible, delay);
}

Ref<AudioSource> SoundPlayer::PlayDelayed(Ref<Transform> parent, int32_t index)
{
    return PlayDelayed(parent, index, priority, category, interruptible, delay);
}

Ref<AudioSource> SoundPlayer::PlayDelayed(Ref<Transform> parent, int32_t index, bool playInterruptible)
{
    return PlayDelayed(parent, index, priority, category, playInterruptible, delay);
}

// A name of its own is needed here because PlayDelayed(int32_t) already takes an index, and
// overloads cannot tell two int32_t meanings apart. PlayWithDelay(500) plays clip 0 after 500
// samples, while PlayDelayed(500) asks for clip 500.
Ref<AudioSource> SoundPlayer::PlayWithDelay(int32_t playDelay)
{
    return PlayDelayed(0, priority, category, interruptible, playDelay);
}

Ref<AudioSource> SoundPlayer::PlayWithDelay(int32_t index, int32_t playDelay)
{
    return PlayDelayed(index, priority, category, interruptible, playDelay);
}

// Last stop of the delayed forms without a parent: the component's transform is read here, once
// for the call.
Ref<AudioSource> SoundPlayer::PlayDelayed(int32_t index, int32_t playPriority, int32_t playCategory,
                                          bool playInterruptible, int32_t playDelay)
{
    return PlayDelayed(get_transform(), index, playPriority, playCategory, playInterruptible, playDelay);
}

Ref<AudioSource> SoundPlayer::PlayDelayed(Ref<Transform> parent, int32_t index, int32_t playPriority,
                                          int32_t playCategory, bool playInterruptible, int32_t playDelay)
{
    Ref<AudioClip> clip = ClipAt(clips, index);
    if (!clip)
        return Ref<AudioSource>();
    // An int32_t delay followed by the float lifetime selects the manager's delayed PlayAt. The
    // volume field is not passed, so changing it has no effect on delayed sounds.
    return SoundManager::PlayAt(parent, playPriority, clip, playCategory, playInterruptible, playDelay, lifetime);
}

// ---- immediate: the volume, no delay ----

Ref<AudioSource> SoundPlayer::Play() { return Play(0, priority, category, interruptible, volume); }

// The argument's type alone picks the form: Play(true) sets the interruptible flag, Play(1) plays
// clip 1 and Play(1.0f) sets the volume. A double such as 1.0 converts equally well to each of
// these, so the call does not compile without the f.
Ref<AudioSource> SoundPlayer::Play(bool playInterruptible)
{
    return Play(0, priority, category, playInterruptible, volume);
}

Ref<AudioSource> SoundPlayer::Play(float playVolume) { return Play(0, priority, category, interruptible, playVolume); }

Ref<AudioSource> SoundPlayer::Play(bool playInterruptible, float playVolume)
{
    return Play(0, priority, category, playInterruptible, playVolume);
}

Ref<AudioSource> SoundPlayer::Play(Ref<Transform> parent)
{
    return Play(parent, 0, priority, category, interruptible, volume);
}

Ref<AudioSource> SoundPlayer::Play(Ref<Transform> parent, bool playInterruptible)
{
    return Play(parent, 0, priority, category, playInterruptible, volume);
}

Ref<AudioSource> SoundPlayer::Play(Ref<Transform> parent, float playVolume)
{
    return Play(parent, 0, priority, category, interruptible, playVolume);
}

Ref<AudioSource> SoundPlayer::Play(Ref<Transform> parent, bool playInterruptible, float playVolume)
{
    return Play(parent, 0, priority, category, playInterruptible, playVolume);
}

Ref<AudioSource> SoundPlayer::Play(int32_t index) { return Play(index, priority, category, interruptible, volume); }

Ref<AudioSource> SoundPlayer::Play(int32_t index, bool playInterruptible)
{
    return Play(index, priority, category, playInterruptible, volume);
}

Ref<AudioSource> SoundPlayer::Play(int32_t index, float playVolume)
{
    return Play(index, priority, category, interruptible, playVolume);
}

Ref<AudioSource> SoundPlayer::Play(int32_t index, bool playInterruptible, float playVolume)
{
    return Play(index, priority, category, playInterruptible, playVolume);
}

Ref<AudioSource> SoundPlayer::Play(Ref<Transform> parent, int32_t index)
{
    return Play(parent, index, priority, category, interruptible, volume);
}

Ref<AudioSource> SoundPlayer::Play(Ref<Transform> parent, int32_t index, bool playInterruptible)
{
    return Play(parent, index, priority, category, playInterruptible, volume);
}

Ref<AudioSource> SoundPlayer::Play(Ref<Transform> parent, int32_t index, float playVolume)
{
    return Play(parent, index, priority, category, interruptible, playVolume);
}

Ref<AudioSource> SoundPlayer::Play(Ref<Transform> parent, int32_t index, bool playInterruptible, float playVolume)
{
    return Play(parent, index, priority, category, playInterruptible, playVolume);
}

// Takes the volume from the field although priority and category are given.
Ref<AudioSource> SoundPlayer::Play(int32_t index, int32_t playPriority, int32_t playCategory, bool playInterruptible)
{
    return Play(index, playPriority, playCategory, playInterruptible, volume);
}

Ref<AudioSource> SoundPlayer::Play(int32_t index, int32_t playPriority, int32_t playCategory, bool playInterruptible,
                                   float playVolume)
{
    return Play(get_transform(), index, playPriority, playCategory, playInterruptible, playVolume);
}

Ref<AudioSource> SoundPlayer::Play(Ref<Transform> parent, int32_t index, int32_t playPriority, int32_t playCategory,
                                   bool playInterruptible, float playVolume)
{
    Ref<AudioClip> clip = ClipAt(clips, index);
    if (!clip)
        return Ref<AudioSource>();
    // Here lifetime comes before the volume, and both are floats: swapping them would still
    // compile, but the sound would live for the volume's number of seconds.
    return SoundManager::PlayAt(parent, playPriority, clip, playCategory, playInterruptible, lifetime, playVolume);
}

Ref<AudioSource> SoundPlayer::PlayConfigured() { return Ref<AudioSource>(); }

// Volume and play are two steps, and the volume comes first so that the manager finds it on the
// source when it starts the clip. The index has not been checked by then: with an index beyond the
// list nothing plays, but the source keeps the new volume.
void SoundPlayer::PlayOnAt(const Ref<AudioSource>& source, float sourceVolume, int32_t index, int32_t playCategory,
                           bool playInterruptible)
{
    // Callers of the menus pass a source that may be gone: nothing plays.
    if (!source)
        return;
    source->set_volume(sourceVolume);
    // The int32_t category as third argument selects the PlayOn that does not come back to this
    // method, so the two do not call each other in a circle.
    PlayOn(source, index, playCategory, playInterruptible);
}

// ---- on the caller's source ----

void SoundPlayer::PlayOn(Ref<AudioSource> source)
{
    // Neither priority nor lifetime is handed on in the PlayOn family; the caller's source keeps
    // its own priority.
    PlayOnAt(source, volume, 0, category, interruptible);
}

void SoundPlayer::PlayOn(Ref<AudioSource> source, bool playInterruptible)
{
    PlayOnAt(source, volume, 0, category, playInterruptible);
}

void SoundPlayer::PlayOn(Ref<AudioSource> source, int32_t index)
{
    PlayOnAt(source, volume, index, category, interruptible);
}

void SoundPlayer::PlayOn(Ref<AudioSource> source, int32_t index, bool playInterruptible)
{
    PlayOnAt(source, volume, index, category, playInterruptible);
}

void SoundPlayer::PlayOn(Ref<AudioSource> source, float playVolume)
{
    PlayOnAt(source, playVolume, 0, category, interruptible);
}

void SoundPlayer::PlayOn(Ref<AudioSource> source, bool playInterruptible, float playVolume)
{
    PlayOnAt(source, playVolume, 0, category, playInterruptible);
}

void SoundPlayer::PlayOn(Ref<AudioSource> source, int32_t index, float playVolume)
{
    PlayOnAt(source, playVolume, index, category, interruptible);
}

void SoundPlayer::PlayOn(Ref<AudioSource> source, int32_t index, bool playInterruptible, float playVolume)
{
    PlayOnAt(source, playVolume, index, category, playInterruptible);
}

// Tests the source again because callers reach this form directly as well as through PlayOnAt. The
// test comes before the clip lookup, so a null source with a negative index returns quietly
// instead of raising.
void SoundPlayer::PlayOn(Ref<AudioSource> source, int32_t index, int32_t playCategory, bool playInterruptible)
{
    if (!source)
        return;
    Ref<AudioClip> clip = ClipAt(clips, index);
    if (clip)
        SoundManager::Play(source, clip, playCategory, playInterruptible);
}
} // namespace Game

// The names are plain strings, so renaming the C++ class does not change the managed name it is
// registered under.
KELTO_REGISTER_CLASS(Game::SoundPlayer, "Assembly-CSharp", "Game", "SoundPlayer") {}
