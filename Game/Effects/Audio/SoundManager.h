#pragma once
// Game.SoundManager: the game's one audio manager, on a game object of its
// own that survives level loads; the first static call creates it. It owns
// the looping source (music, scaled by the music volume) and keeps the
// effect sounds (scaled by the effects volume) in an entry list of at most
// maxSources entries: when the list is full, a new sound frees a place by
// dropping a finished or destroyed entry or evicting a less important
// interruptible one, or is not played. Effect sources come from a pool under
// the manager (pooling on) or are new objects that destroy themselves after
// their lifetime.
//
// Every operation is static and makes sure the manager exists first. A
// manager placed in a scene by hand is not used while another is: only the
// created one has its lists. Capacity 0 silences every play operation; a
// paused audio listener silences the effect sounds but not the music.
//
// Thread: main thread only.

#include "Game/Effects/Audio/SoundEntry.h"

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/List.h"

namespace KeltoEngine
{
class Transform;
}

namespace Game
{
using namespace Aotrun;
using System::Collections::Generic::List;

class SoundManager : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SoundManager, KeltoEngine::ScriptBehaviour)

public:
    // The manager's class name and the name of its object.
    static constexpr const char* kClassName = "SoundManager";
    // The looping source's object, under the manager.
    static constexpr const char* kLoopObjectName = "SoundManager Loop";
    // The effect sounds' objects; a pooled one ends in its pool index.
    static constexpr const char* kSoundObjectName = "Sound";

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // The manager in use (null until the first call).
        KELTO_FIELD(public, Ref<SoundManager>, instance);
    };
    KELTO_STATICS(StaticFields)

    // Capacity of the entry list and of the pool (default 10).
    KELTO_FIELD(public, int32_t, maxSources);
    KELTO_FIELD(public, Ref<List<SoundEntry>>, entries);
    // Playing category-3 (4) sounds allowed once the list is full (1, 2).
    KELTO_FIELD(public, int32_t, limitCategory3);
    KELTO_FIELD(public, int32_t, limitCategory4);
    // Working counters of one Play call.
    KELTO_FIELD(public, int32_t, countCategory3);
    KELTO_FIELD(public, int32_t, countCategory4);
    // Factors of the looping source and of the effect sounds, at most 1.
    KELTO_FIELD(public, float, musicVolume);
    KELTO_FIELD(public, float, effectsVolume);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, loopSource);
    // The looping source's volume before musicVolume.
    KELTO_FIELD(public, float, loopVolume);
    KELTO_FIELD(public, bool, pooling);
    KELTO_FIELD(public, Ref<List<KeltoEngine::AudioSource>>, pool);
    // The next pooled source to reuse.
    KELTO_FIELD(public, int32_t, poolCursor);

    void ctor();

    KELTO_METHOD(public_static, void, EnsureInstance, ());
    // Stops everything and sets the capacity (battle start: 8, 4 or 1).
    KELTO_METHOD(public_static, void, ResetForScene, (int32_t capacity));
    // Stops and forgets every effect sound; destroys the pooled objects.
    // The looping source stays.
    KELTO_METHOD(public_static, void, StopAll, ());
    KELTO_METHOD(public_static, void, SetVolume, (float volume));
    KELTO_METHOD(public_static, float, GetVolume, ());
    // Sources already playing keep their volume.
    KELTO_METHOD(public_static, void, SetEffectsVolume, (float volume));
    KELTO_METHOD(public_static, float, GetEffectsVolume, ());
    KELTO_METHOD(public_static, void, PlayMusic,
                 (Ref<KeltoEngine::AudioClip> clip, bool loop, int32_t priority, float volume));
    // Makes source the looping source (at musicVolume times its volume) and
    // plays clip on it, unless it already plays that clip.
    KELTO_METHOD(public_static, void, PlayLoop,
                 (Ref<KeltoEngine::AudioSource> source, Ref<KeltoEngine::AudioClip> clip, bool loop));
    KELTO_METHOD(public_static, void, StopLoop, ());
    KELTO_METHOD(public_static, void, PauseLoop, ());
    // A configured source for an effect sound: pooled (at the manager, the
    // parent unused) or a new object under parent that destroys itself
    // after lifetime seconds. Null when the pool is empty yet full.
    KELTO_METHOD(public_static, Ref<KeltoEngine::AudioSource>, AcquireSource,
                 (Ref<KeltoEngine::Transform> parent, int32_t priority, Ref<KeltoEngine::AudioClip> clip, bool loop,
                  float lifetime, float volume));
    // An effect sound on a source of the manager's; the source, or null
    // when the manager is silenced. delay in samples.
    KELTO_METHOD(public_static, Ref<KeltoEngine::AudioSource>, PlayAt,
                 (Ref<KeltoEngine::Transform> parent, int32_t priority, Ref<KeltoEngine::AudioClip> clip,
                  int32_t category, bool interruptible, bool loop, int32_t delay, float lifetime, float volume));
    KELTO_METHOD(public_static, Ref<KeltoEngine::AudioSource>, PlayAt,
                 (Ref<KeltoEngine::Transform> parent, int32_t priority, Ref<KeltoEngine::AudioClip> clip,
                  int32_t category, bool interruptible, float lifetime));
    KELTO_METHOD(public_static, Ref<KeltoEngine::AudioSource>, PlayAt,
                 (Ref<KeltoEngine::Transform> parent, int32_t priority, Ref<KeltoEngine::AudioClip> clip,
                  int32_t category, bool interruptible, float lifetime, float volume));
    KELTO_METHOD(public_static, Ref<KeltoEngine::AudioSource>, PlayAt,
                 (Ref<KeltoEngine::Transform> parent, int32_t priority, Ref<KeltoEngine::AudioClip> clip,
                  int32_t category, bool interruptible, bool loop, float lifetime));
    KELTO_METHOD(public_static, Ref<KeltoEngine::AudioSource>, PlayAt,
                 (Ref<KeltoEngine::Transform> parent, int32_t priority, Ref<KeltoEngine::AudioClip> clip,
                  int32_t category, bool interruptible, int32_t delay, float lifetime));
    // An effect sound on the caller's source: entered in the list (or
    // refused when no place can be freed), its volume multiplied by
    // effectsVolume, and started unless it already plays. delay in samples.
    KELTO_METHOD(public_static, void, Play,
                 (Ref<KeltoEngine::AudioSource> source, Ref<KeltoEngine::AudioClip> clip, int32_t category,
                  bool interruptible, int32_t delay));
    KELTO_METHOD(public_static, void, Play,
                 (Ref<KeltoEngine::AudioSource> source, Ref<KeltoEngine::AudioClip> clip, int32_t category,
                  bool interruptible));
    // Sets the source's volume to volume first.
    KELTO_METHOD(public_static, void, Play,
                 (Ref<KeltoEngine::AudioSource> source, Ref<KeltoEngine::AudioClip> clip, int32_t category,
                  bool interruptible, float volume));

private:
    void Awake();
    void Start();

    // The list is full: drops finished entries, then evicts by category
    // limit or priority. False when no place was freed; refused is set when
    // a category limit refuses the sound outright.
    bool MakeRoom(int32_t priority, int32_t category, bool& refused);
    // Least important (largest priority) first; drops null sources.
    void SortEntries();
};
} // namespace Game
