#pragma once
// Game.SoundPlayer: a clip list with its play settings, played through the
// audio manager in many argument forms (scenes and other scripts call them
// directly and by name). A form takes what it is not given from the
// component: parent = its own transform, index 0, priority, category,
// interruptible, delay and volume from the fields; the forms without a
// parent go through the own-transform form of their family.
//
// - PlayDelayed and PlayWithDelay: the clip at index under parent with the
//   delay (in samples) at volume 1.
// - Play: the clip at index under parent at the volume, no delay.
// - PlayOn: the clip at index on the caller's source; the forms without a
//   volume set the source to the volume field first, those with one to it.
//   A null (or destroyed) source plays nothing.
//
// Every Play... form returns the manager's source, or null when the list is
// empty, index is not below the clip count or the manager plays nothing.
// A negative index raises IndexOutOfRangeException. The component itself
// plays nothing at start.
//
// Thread: main thread only.

#include "Game/Effects/Audio/SoundLibrary.h"

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Audio/AudioSource.h"

namespace KeltoEngine
{
class Transform;
}

namespace Game
{
using KeltoEngine::AudioSource;
using KeltoEngine::Transform;

class SoundPlayer : public SoundLibrary
{
    KELTO_MANAGED_CLASS(SoundPlayer, SoundLibrary)

    KELTO_FIELD(public, Ref<Array<KeltoEngine::AudioClip>>, clips);
    // Voice priority handed to the manager (default 128).
    KELTO_FIELD(public, int32_t, priority);
    // Seconds a sound object lives when the manager does not pool (5).
    KELTO_FIELD(public, float, lifetime);
    // Samples, for the delayed forms (0).
    KELTO_FIELD(public, int32_t, delay);
    // For the volume and source forms (1).
    KELTO_FIELD(public, float, volume);

    void ctor();

    KELTO_METHOD(public_override, void, Start, ());

    KELTO_METHOD(public, Ref<AudioSource>, PlayDelayed, ());
    KELTO_METHOD(public, Ref<AudioSource>, PlayDelayed, (bool playInterruptible));
    KELTO_METHOD(public, Ref<AudioSource>, PlayDelayed, (Ref<Transform> parent));
    KELTO_METHOD(public, Ref<AudioSource>, PlayDelayed, (Ref<Transform> parent, bool playInterruptible));
    KELTO_METHOD(public, Ref<AudioSource>, PlayDelayed, (int32_t index));
    KELTO_METHOD(public, Ref<AudioSource>, PlayDelayed, (int32_t index, bool playInterruptible));
    KELTO_METHOD(public, Ref<AudioSource>, PlayDelayed, (Ref<Transform> parent, int32_t index));
    KELTO_METHOD(public, Ref<AudioSource>, PlayDelayed, (Ref<Transform> parent, int32_t index, bool playInterruptible));
    KELTO_METHOD(public, Ref<AudioSource>, PlayWithDelay, (int32_t playDelay));
    KELTO_METHOD(public, Ref<AudioSource>, PlayWithDelay, (int32_t index, int32_t playDelay));
    KELTO_METHOD(public, Ref<AudioSource>, PlayDelayed,
                 (int32_t index, int32_t playPriority, int32_t playCategory, bool playInterruptible, int32_t playDelay));
    KELTO_METHOD(public, Ref<AudioSource>, PlayDelayed,
                 (Ref<Transform> parent, int32_t index, int32_t playPriority, int32_t playCategory,
                  bool playInterruptible, int32_t playDelay));

    KELTO_METHOD(public, Ref<AudioSource>, Play, ());
    KELTO_METHOD(public, Ref<AudioSource>, Play, (bool playInterruptible));
    KELTO_METHOD(public, Ref<AudioSource>, Play, (float playVolume));
    KELTO_METHOD(public, Ref<AudioSource>, Play, (bool playInterruptible, float playVolume));
    KELTO_METHOD(public, Ref<AudioSource>, Play, (Ref<Transform> parent));
    KELTO_METHOD(public, Ref<AudioSource>, Play, (Ref<Transform> parent, bool playInterruptible));
    KELTO_METHOD(public, Ref<AudioSource>, Play, (Ref<Transform> parent, float playVolume));
    KELTO_METHOD(public, Ref<AudioSource>, Play, (Ref<Transform> parent, bool playInterruptible, float playVolume));
    KELTO_METHOD(public, Ref<AudioSource>, Play, (int32_t index));
    KELTO_METHOD(public, Ref<AudioSource>, Play, (int32_t index, bool playInterruptible));
    KELTO_METHOD(public, Ref<AudioSource>, Play, (int32_t index, float playVolume));
    KELTO_METHOD(public, Ref<AudioSource>, Play, (int32_t index, bool playInterruptible, float playVolume));
    KELTO_METHOD(public, Ref<AudioSource>, Play, (Ref<Transform> parent, int32_t index));
    KELTO_METHOD(public, Ref<AudioSource>, Play, (Ref<Transform> parent, int32_t index, bool playInterruptible));
    KELTO_METHOD(public, Ref<AudioSource>, Play, (Ref<Transform> parent, int32_t index, float playVolume));
    KELTO_METHOD(public, Ref<AudioSource>, Play,
                 (Ref<Transform> parent, int32_t index, bool playInterruptible, float playVolume));
    KELTO_METHOD(public, Ref<AudioSource>, Play,
                 (int32_t index, int32_t playPriority, int32_t playCategory, bool playInterruptible));
    KELTO_METHOD(public, Ref<AudioSource>, Play,
                 (int32_t index, int32_t playPriority, int32_t playCategory, bool playInterruptible, float playVolume));
    KELTO_METHOD(public, Ref<AudioSource>, Play,
                 (Ref<Transform> parent, int32_t index, int32_t playPriority, int32_t playCategory,
                  bool playInterruptible, float playVolume));
    // Null here; the derived components play their preset sound.
    KELTO_METHOD(public_virtual, Ref<AudioSource>, PlayConfigured, ());

    KELTO_METHOD(public, void, PlayOn, (Ref<AudioSource> source));
    KELTO_METHOD(public, void, PlayOn, (Ref<AudioSource> source, bool playInterruptible));
    KELTO_METHOD(public, void, PlayOn, (Ref<AudioSource> source, int32_t index));
    KELTO_METHOD(public, void, PlayOn, (Ref<AudioSource> source, int32_t index, bool playInterruptible));
    KELTO_METHOD(public, void, PlayOn, (Ref<AudioSource> source, float playVolume));
    KELTO_METHOD(public, void, PlayOn, (Ref<AudioSource> source, bool playInterruptible, float playVolume));
    KELTO_METHOD(public, void, PlayOn, (Ref<AudioSource> source, int32_t index, float playVolume));
    KELTO_METHOD(public, void, PlayOn,
                 (Ref<AudioSource> source, int32_t index, bool playInterruptible, float playVolume));
    // Nothing for a null source; leaves the source's volume as it is.
    KELTO_METHOD(public, void, PlayOn,
                 (Ref<AudioSource> source, int32_t index, int32_t playCategory, bool playInterruptible));

protected:
    // The clip at index, or null when the list is empty or index is not
    // below its count (a negative index raises).
    static Ref<KeltoEngine::AudioClip> ClipAt(const Ref<Array<KeltoEngine::AudioClip>>& list, int32_t index);

private:
    // The source's volume, then the complete PlayOn form.
    void PlayOnAt(const Ref<AudioSource>& source, float sourceVolume, int32_t index, int32_t playCategory,
                  bool playInterruptible);
};
} // namespace Game
