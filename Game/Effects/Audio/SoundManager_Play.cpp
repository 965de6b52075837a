// The manager's effect sounds: the sources it hands out, and the entry list
// that decides which sounds play.
#include "Game/Effects/Audio/SoundManager.h"

#include "Game/Effects/Audio/TimedSelfDestroy.h"

#include "ScriptingApi/Audio/AudioListener.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

namespace Game
{
using KeltoEngine::AudioClip;
using KeltoEngine::AudioSource;
using KeltoEngine::GameObject;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

namespace
{
void Configure(const Ref<AudioSource>& source, bool fresh, int32_t priority, const Ref<AudioClip>& clip, bool loop,
               float volume)
{
    // Needed once per source, since reuse never turns it back on. The settings below are written
    // on every use, replacing those of the previous sound.
    if (fresh)
        source->set_playOnAwake(false);
    source->set_priority(priority);
    source->set_clip(clip);
    source->set_loop(loop);
    source->set_volume(volume);
    source->set_bypassEffects(true);
}

// Hands the new game object back through object, so the caller can still parent it and add
// components.
Ref<AudioSource> NewSource(Ref<System::String> name, int32_t priority, const Ref<AudioClip>& clip, bool loop,
                           float volume, Ref<GameObject>& object)
{
    object = New<GameObject>(name);
    Ref<AudioSource> source = Cast<AudioSource>(object->AddComponent(TypeObjectOf<AudioSource>()));
    Configure(source, true, priority, clip, loop, volume);
    return source;
}

void AdvanceCursor(SoundManager& self)
{
    self.poolCursor = self.poolCursor + 1;
    // Wraps at the capacity: with maxSources 4 the cursor runs 0, 1, 2, 3, 0.
    if (self.poolCursor == self.maxSources)
        self.poolCursor = 0;
}
} // namespace

Ref<AudioSource> SoundManager::AcquireSource(Ref<Transform> parent, int32_t priority, Ref<AudioClip> clip, bool loop,
                                             float lifetime, float volume)
{
    EnsureInstance();
    Ref<SoundManager> self = Statics().instance;
    Ref<GameObject> object;
    // Without pooling each sound gets an object of its own, and the timer component carries the
    // lifetime after which it is destroyed. The pooled paths below ignore lifetime and parent.
    if (!self->pooling)
    {
        Ref<AudioSource> source = NewSource(System::String::New(kSoundObjectName), priority, clip, loop, volume, object);
        Ref<TimedSelfDestroy> timer =
            Cast<TimedSelfDestroy>(object->AddComponent(System::String::New(TimedSelfDestroy::kClassName)));
        timer->lifetime = lifetime;
        // The parent comes first because the zero position is relative to it; in the other order
        // the object would not end up at the parent.
        object->get_transform()->set_parent(parent);
        object->get_transform()->set_localPosition(Vector3::get_zero());
        return source;
    }
    const int32_t size = self->pool->Count();
    // The pool grows by one source per call until it is full. The cursor moves along with it, so
    // with maxSources 4 and a cursor starting at 0, the fourth addition brings it back to 0, the
    // oldest source.
    if (size < self->maxSources)
    {
        Ref<AudioSource> source =
            NewSource(System::String::New(kSoundObjectName) + size, priority, clip, loop, volume, object);
        object->get_transform()->set_parent(self->get_transform());
        object->get_transform()->set_localPosition(Vector3::get_zero());
        self->pool->Add(source);
        AdvanceCursor(*self);
        return source;
    }
    // A full pool is reused in turn, without asking whether the chosen source is still playing.
    if (size > 0 && self->poolCursor < size)
    {
        Ref<AudioSource> source = self->pool->get_Item(self->poolCursor);
        Configure(source, false, priority, clip, loop, volume);
        AdvanceCursor(*self);
        return source;
    }
    return Ref<AudioSource>();
}

Ref<AudioSource> SoundManager::PlayAt(Ref<Transform> parent, int32_t priority, Ref<AudioClip> clip, int32_t category,
                                      bool interruptible, bool loop, int32_t delay, float lifetime, float volume)
{
    EnsureInstance();
    // Tested before a source is acquired, so a silenced call creates no object and does not move
    // the pool cursor.
    if (Statics().instance->maxSources == 0 || KeltoEngine::AudioListener::get_pause())
        return Ref<AudioSource>();
    Ref<AudioSource> source = AcquireSource(parent, priority, clip, loop, lifetime, volume);
    if (source)
        Play(source, clip, category, interruptible, delay);
    // Returned even when Play refuses the sound, so a non-null result does not prove that anything
    // is playing.
    return source;
}

Ref<AudioSource> SoundManager::PlayAt(Ref<Transform> parent, int32_t priority, Ref<AudioClip> clip, int32_t category,
                                      bool interruptible, float lifetime)
{
    // The short overloads fill in what they do not take: no looping, a delay of 0 and a volume of
    // 1, which Play still scales by effectsVolume.
    return PlayAt(parent, priority, clip, category, interruptible, false, 0, lifetime, 1.0f);
}

Ref<AudioSource> SoundManager::PlayAt(Ref<Transform> parent, int32_t priority, Ref<AudioClip> clip, int32_t category,
                                      bool interruptible, float lifetime, float volume)
{
    return PlayAt(parent, priority, clip, category, interruptible, false, 0, lifetime, volume);
}

Ref<AudioSource> SoundManager::PlayAt(Ref<Transform> parent, int32_t priority, Ref<AudioClip> clip, int32_t category,
                                      bool interruptible, bool loop, float lifetime)
{
    return PlayAt(parent, priority, clip, category, interruptible, loop, 0, lifetime, 1.0f);
}

Ref<AudioSource> SoundManager::PlayAt(Ref<Transform> parent, int32_t priority, Ref<AudioClip> clip, int32_t category,
                                      bool interruptible, int32_t delay, float lifetime)
{
    return PlayAt(parent, priority, clip, category, interruptible, false, delay, lifetime, 1.0f);
}

void SoundManager::Play(Ref<AudioSource> source, Ref<AudioClip> clip, int32_t category, bool interruptible)
{
    Play(source, clip, category, interruptible, 0);
}

void SoundManager::Play(Ref<AudioSource> source, Ref<AudioClip> clip, int32_t category, bool interruptible,
                        float volume)
{
    // Must precede the call, which reads the volume back from the source and scales it: 0.5 at an
    // effects volume of 0.8 becomes 0.4.
    source->set_volume(volume);
    // The integer 0 selects the overload with a delay; 0.0f would select this one again and
    // recurse without end.
    Play(source, clip, category, interruptible, 0);
}

// Tries three steps in turn, each only while no place is free: dropping finished entries, evicting
// within a category at its limit, then evicting by priority.
bool SoundManager::MakeRoom(int32_t priority, int32_t category, bool& refused)
{
    bool placeFree = false;
    countCategory3 = 0;
    countCategory4 = 0;
    // These hold list positions of playing entries. One slot per place is enough because Play adds
    // an entry only when there is room below maxSources.
    Ref<Array<int32_t>> playing3 = Array<int32_t>::New(maxSources);
    Ref<Array<int32_t>> playing4 = Array<int32_t>::New(maxSources);
    for (int32_t i = 0; i < entries->Count();)
    {
        Ref<AudioSource> source = entries->get_Item(i)->source;
        if (!source || !source->get_isPlaying())
        {
            // The next entry moves into position i, so i is not advanced. Positions recorded
            // earlier lie before i and stay valid.
            entries->RemoveAt(i);
            placeFree = true;
            continue;
        }
        const int32_t entryCategory = entries->get_Item(i)->category;
        if (entryCategory == 3)
        {
            playing3[countCategory3] = i;
            countCategory3 = countCategory3 + 1;
        }
        else if (entryCategory == 4)
        {
            playing4[countCategory4] = i;
            countCategory4 = countCategory4 + 1;
        }
        ++i;
    }
    // A category at its limit makes room only within itself.
    const struct
    {
        int32_t category, count, limit;
        Ref<Array<int32_t>> playing;
    } limited[] = {{3, countCategory3, limitCategory3, playing3}, {4, countCategory4, limitCategory4, playing4}};
    for (const auto& group : limited)
    {
        // Limits count only when the first step freed nothing. With limit 2 and two category-4
        // sounds playing, a third must replace an interruptible one of those two or is refused;
        // with one playing, the priority step decides.
        if (placeFree || category != group.category || group.count < group.limit)
            continue;
        for (int32_t k = 0; k < group.count && !placeFree; ++k)
            if (entries->get_Item(group.playing[k])->interruptible)
            {
                // The removal shifts later positions and makes the recorded ones stale, but
                // placeFree ends the loop before another is used.
                entries->RemoveAt(group.playing[k]);
                placeFree = true;
            }
        if (!placeFree)
        {
            refused = true;
            return false;
        }
    }
    for (int32_t i = 0; i < entries->Count() && !placeFree; ++i)
    {
        Ref<SoundEntry> entry = entries->get_Item(i);
        // The comparison is strict: a new sound of priority 100 can evict an entry of 128 but not
        // another of 100. SortEntries puts larger values first, so the scan meets the less
        // important entries early.
        if (entry->interruptible && entry->priority > priority)
        {
            entries->RemoveAt(i);
            placeFree = true;
        }
    }
    return placeFree;
}

void SoundManager::SortEntries()
{
    // Removes entries with a null source at index until a live one stands there; false means the
    // list ended first. The loops must read Count() afresh because this shortens the list.
    auto dropNullsAt = [this](int32_t index) {
        while (index < entries->Count() && !entries->get_Item(index)->source)
            entries->RemoveAt(index);
        return index < entries->Count();
    };
    for (int32_t i = 0; i + 1 < entries->Count(); ++i)
    {
        if (!dropNullsAt(i))
            break;
        for (int32_t j = i + 1; j < entries->Count(); ++j)
        {
            if (!dropNullsAt(j))
                break;
            Ref<SoundEntry> first = entries->get_Item(i);
            Ref<SoundEntry> later = entries->get_Item(j);
            // Each outer pass brings the largest remaining priority to position i: 10, 128, 64
            // becomes 128, 10, 64 and then 128, 64, 10. Equal priorities are not swapped.
            if (first->priority < later->priority)
            {
                entries->set_Item(i, later);
                entries->set_Item(j, first);
            }
        }
    }
}

void SoundManager::Play(Ref<AudioSource> source, Ref<AudioClip> clip, int32_t category, bool interruptible,
                        int32_t delay)
{
    EnsureInstance();
    Ref<SoundManager> self = Statics().instance;
    if (self->maxSources == 0 || KeltoEngine::AudioListener::get_pause())
        return;
    bool placeFree = true;
    if (self->entries->Count() >= self->maxSources)
    {
        bool refused = false;
        placeFree = self->MakeRoom(source->get_priority(), category, refused);
        // A category refusal ends the call before any entry is touched, whereas a plain lack of
        // room still lets the loop below update an entry this source already has.
        if (refused)
            return;
    }
    bool found = false;
    for (int32_t i = 0; i < self->entries->Count(); ++i)
    {
        Ref<SoundEntry> entry = self->entries->get_Item(i);
        if (!entry->source || entry->source != source)
            continue;
        // Set before the interruptible test, so a protected entry keeps its stored values and the
        // source still gets no second entry.
        found = true;
        if (!entry->interruptible)
            continue;
        if (source->get_clip() != clip)
            source->set_clip(clip);
        entry->category = category;
        entry->interruptible = interruptible;
        entry->priority = source->get_priority();
    }
    // Leaving before the scaling keeps the source's volume as it was when the sound gets no place.
    if (!placeFree)
        return;
    source->set_volume(self->effectsVolume * source->get_volume());
    if (!found)
        self->entries->Add(New<SoundEntry>(source, category, interruptible, source->get_priority()));
    // Sorting follows the addition, so the next MakeRoom scan finds the new entry in its order.
    if (self->entries->Count() > 1)
        self->SortEntries();
    // Checked after the bookkeeping, so a source that is already playing still gets its entry and
    // the effects volume.
    if (source->get_isPlaying())
        return;
    // PlayOneShot plays the clip passed to it, while Play uses the one assigned to the source;
    // sources from PlayAt received theirs in Configure.
    if (delay == 0)
        source->PlayOneShot(clip, source->get_volume());
    else
        source->Play(static_cast<uint64_t>(static_cast<int64_t>(delay)));
}
} // namespace Game
