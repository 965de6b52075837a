/*
 * Watches the sound manager from LateUpdate in one level and checks it again in the next.
 * AudioSceneProbe finds new sounds by comparing the pool's size with the last one it saw, plays a
 * preset, then stores the manager's ID and loads level 1. AudioLevelCheck reads that ID from the
 * static fields, which outlast the first scene's objects.
 */
#include "Game/Tests/AudioProbes.h"

#include "Game/Effects/Audio/PresetSoundPlayer.h"
#include "Game/Effects/Audio/SoundManager.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
using KeltoEngine::Debug;
using KeltoEngine::Time;

void AudioSceneProbe::ctor()
{
    presetFrame = 90;
    loadFrame = 120;
}

void AudioSceneProbe::LateUpdate()
{
    // Counts frames without a manager too, so presetFrame and loadFrame are measured from the
    // probe's first LateUpdate.
    frames = frames + 1;
    Ref<SoundManager> manager = SoundManager::Statics().instance;
    if (!manager)
        return;
    if (!musicLogged && manager->loopSource && manager->loopSource->get_isPlaying())
    {
        musicLogged = true;
        Debug::Log("AudioSceneProbe: music started at "_s + Time::get_time());
    }
    // Any change of size counts as one sound, even if several sources were added in the frame.
    if (manager->pool->Count() != pooled)
    {
        pooled = manager->pool->Count();
        intervalSounds = intervalSounds + 1;
        Debug::Log("AudioSceneProbe: interval sound "_s + intervalSounds + " at "_s + Time::get_time());
    }
    if (frames == presetFrame)
    {
        Ref<PresetSoundPlayer> preset =
            KeltoEngine::GameObject::Find("Preset"_s)->GetComponent<PresetSoundPlayer>();
        if (preset->PlayConfigured())
            Debug::Log("AudioSceneProbe: preset played at "_s + Time::get_time());
        // Takes in a source the preset may have added. If the pool grew from 1 to 2 here, the next
        // frame would otherwise log 2 as an interval sound.
        pooled = manager->pool->Count();
    }
    if (frames == loadFrame)
    {
        // Stored before the load, for AudioLevelCheck to compare with.
        Statics().managerBeforeLoad = manager->GetInstanceID();
        Debug::Log("AudioSceneProbe: pool "_s + manager->pool->Count() + " before the load"_s);
        KeltoEngine::Application::LoadLevel(1);
    }
}

void AudioLevelCheck::LateUpdate()
{
    if (logged)
        return;
    logged = true;
    Ref<SoundManager> manager = SoundManager::Statics().instance;
    // An empty pool gives false, so True means at least one source and none that tests false.
    bool alive = manager->pool->Count() > 0;
    for (int32_t i = 0; i < manager->pool->Count(); ++i)
        alive = alive && bool(manager->pool->get_Item(i));
    Ref<SoundManager> placed =
        KeltoEngine::GameObject::Find("Placed SoundManager"_s)->GetComponent<SoundManager>();
    Debug::Log("AudioLevelCheck: same manager "_s +
               (manager->GetInstanceID() == AudioSceneProbe::Statics().managerBeforeLoad) + ", pool "_s +
               manager->pool->Count() + ", pooled sources alive "_s + alive + ", placed manager used "_s +
               (placed == manager) + ", placed lists "_s + bool(placed->entries));
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::AudioSceneProbe, "Assembly-CSharp", "Game.Tests", "AudioSceneProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::AudioLevelCheck, "Assembly-CSharp", "Game.Tests", "AudioLevelCheck") {}
