// The manager's life, its volumes and the looping source.
#include "Game/Effects/Audio/SoundManager.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::AudioClip;
using KeltoEngine::AudioSource;
using KeltoEngine::GameObject;

namespace
{
constexpr const char* kSilencedWarning = "SoundManager: a capacity of 0 silences every sound";
}

void SoundManager::ctor()
{
    maxSources = 10;
    limitCategory3 = 1;
    limitCategory4 = 2;
    musicVolume = 1.0f;
    effectsVolume = 1.0f;
    pooling = true;
}

void SoundManager::Awake() { DontDestroyOnLoad(get_gameObject()); }

void SoundManager::Start()
{
    StaticFields& s = Statics();
    // A manager that is already registered keeps its role; a later one never replaces it.
    if (!s.instance)
        s.instance = this;
}

void SoundManager::EnsureInstance()
{
    StaticFields& s = Statics();
    if (s.instance)
        return;
    Ref<System::String> name = System::String::New(kClassName);
    Ref<GameObject> object = New<GameObject>(name);
    // Registered here without waiting for Start, so static calls made right afterwards find this
    // manager and do not create another.
    s.instance = Cast<SoundManager>(object->AddComponent(name));
    // The lists are made here and not in ctor, so static operations pass through this method
    // before they touch entries or pool.
    s.instance->entries = New<List<SoundEntry>>();
    s.instance->pool = New<List<AudioSource>>();
}

void SoundManager::ResetForScene(int32_t capacity)
{
    if (KeltoEngine::Debug::get_isDebugBuild() && capacity == 0)
        KeltoEngine::Debug::LogWarning(System::String::New(kSilencedWarning));
    if (!Statics().instance)
        EnsureInstance();
    else
        StopAll();
    // Set last, when both lists are empty, so neither can hold more than the new capacity.
    Statics().instance->maxSources = capacity;
}

void SoundManager::StopAll()
{
    EnsureInstance();
    Ref<SoundManager> self = Statics().instance;
    Ref<KeltoEngine::Transform> own = self->get_transform();
    for (int32_t i = 0; i < self->entries->Count(); ++i)
    {
        Ref<AudioSource> source = self->entries->get_Item(i)->source;
        if (!source)
            continue;
        source->Stop();
        // A caller's source outside the manager's hierarchy loses only the
        // component the manager was given.
        if (source->get_transform()->get_root() != own)
            Destroy(source);
    }
    if (self->entries->Count() > 0)
        self->entries->Clear();
    // AcquireSource made these objects for the pool alone, so the whole object goes, not just its
    // audio component.
    for (int32_t i = 0; i < self->pool->Count(); ++i)
    {
        Ref<AudioSource> source = self->pool->get_Item(i);
        if (source)
            Destroy(source->get_gameObject());
    }
    if (self->pool->Count() > 0)
        self->pool->Clear();
}

void SoundManager::SetVolume(float volume)
{
    EnsureInstance();
    Ref<SoundManager> self = Statics().instance;
    self->musicVolume = volume > 1.0f ? 1.0f : volume;
    // Recomputed from the unscaled loopVolume, so repeated changes do not compound: with
    // loopVolume 0.5, a music volume of 0.4 gives 0.2, and going back to 1 gives 0.5 again.
    if (self->loopSource)
        self->loopSource->set_volume(self->musicVolume * self->loopVolume);
}

float SoundManager::GetVolume()
{
    EnsureInstance();
    return Statics().instance->musicVolume;
}

void SoundManager::SetEffectsVolume(float volume)
{
    EnsureInstance();
    Statics().instance->effectsVolume = volume > 1.0f ? 1.0f : volume;
}

float SoundManager::GetEffectsVolume()
{
    EnsureInstance();
    return Statics().instance->effectsVolume;
}

void SoundManager::PlayMusic(Ref<AudioClip> clip, bool loop, int32_t priority, float volume)
{
    EnsureInstance();
    Ref<SoundManager> self = Statics().instance;
    if (self->maxSources == 0)
        return;
    if (!self->loopSource)
    {
        Ref<GameObject> object = New<GameObject>(System::String::New(kLoopObjectName));
        Ref<AudioSource> source = Cast<AudioSource>(object->AddComponent(TypeObjectOf<AudioSource>()));
        source->set_playOnAwake(true);
        // With the clip assigned here, PlayLoop finds it unchanged on a new source and goes to its
        // not-playing check.
        source->set_clip(clip);
        source->set_loop(loop);
        object->get_transform()->set_parent(self->get_transform());
        self->loopSource = source;
    }
    self->loopSource->set_priority(priority);
    // The unscaled volume goes on the source first because PlayLoop reads it back and multiplies
    // it: 0.8 at a music volume of 0.5 ends as 0.4.
    self->loopSource->set_volume(volume);
    self->loopVolume = volume;
    PlayLoop(self->loopSource, clip, loop);
}

void SoundManager::PlayLoop(Ref<AudioSource> source, Ref<AudioClip> clip, bool loop)
{
    EnsureInstance();
    Ref<SoundManager> self = Statics().instance;
    if (self->maxSources == 0)
        return;
    source->set_loop(loop);
    // A source new to this role has its volume saved before the scaling below, because SetVolume
    // later needs the unscaled value.
    if (source != self->loopSource)
    {
        self->loopSource = source;
        self->loopVolume = source->get_volume();
    }
    self->loopSource->set_volume(self->musicVolume * source->get_volume());
    // The same clip keeps its position while it plays; after PauseLoop or StopLoop the second
    // branch starts it again.
    if (self->loopSource->get_clip() != clip)
    {
        self->loopSource->set_clip(clip);
        self->loopSource->Play();
    }
    else if (!self->loopSource->get_isPlaying())
        self->loopSource->Play();
}

void SoundManager::StopLoop()
{
    EnsureInstance();
    // The source and its clip stay assigned, so a later request for the same clip only has to
    // start it.
    if (Statics().instance->loopSource)
        Statics().instance->loopSource->Stop();
}

void SoundManager::PauseLoop()
{
    EnsureInstance();
    if (Statics().instance->loopSource)
        Statics().instance->loopSource->Pause();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::SoundManager, "Assembly-CSharp", "Game", "SoundManager") {}
