/*
 * Drives a chain of scene changes as a state machine and logs how each ended. Awake hands the fade
 * panel to the game state, Update sends requests through Ask and polls once a frame for the
 * result, and OnLevelWasLoaded raises the count most steps wait on. Step 9 is the idle end.
 */
#include "Game/Tests/FadeLoadProbe.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
using KeltoEngine::Application;
using KeltoEngine::Debug;
using KeltoEngine::Time;

namespace
{
Ref<System::String> Level() { return Application::get_loadedLevelName(); }
} // namespace

void FadeLoadProbe::Awake()
{
    // The step and the counters live in this object, so it has to outlast the levels it asks for.
    Object::DontDestroyOnLoad(get_gameObject());
    Ref<KeltoEngine::GameObject> holder = KeltoEngine::GameObject::Find("Game State"_s);
    Object::DontDestroyOnLoad(holder);
    // The base scene's state, awake or not yet, fades with this scene's panel.
    Ref<KeltoEngine::GameObject> root = KeltoEngine::GameObject::FindWithTag(System::String::New(GameState::kPersistentTag));
    root->GetComponent<GameState>()->fadePanel = holder->GetComponent<FadePanel>();
}

void FadeLoadProbe::OnLevelWasLoaded(int32_t) { levelsLoaded = levelsLoaded + 1; }

void FadeLoadProbe::Ask(Ref<System::String> scene)
{
    // Real time, because the scaled clock stands still while step 2 holds the time scale at 0.
    askedAt = Time::get_realtimeSinceStartup();
    GameState::Statics().instance->fadePanel->LoadSceneDelayed(scene, 0.5f);
}

Ref<System::String> FadeLoadProbe::Arrival()
{
    const float waited = Time::get_realtimeSinceStartup() - askedAt;
    const GameState::StaticFields& s = GameState::Statics();
    // The wait includes the load itself: 0.55 s logs true, 0.62 s false.
    return "after 0.5 real seconds "_s + (waited >= 0.5f && waited < 0.6f) + ", left "_s + s.previousSceneName +
           ", loading "_s + s.sceneLoading + ", panel "_s + s.instance->fadePanel->panelRoot->get_activeSelf();
}

void FadeLoadProbe::Update()
{
    frames = frames + 1;
    // A reference, so the logs below read sceneLoading as it is after Ask.
    const GameState::StaticFields& s = GameState::Statics();
    switch (step)
    {
    case 0:
        if (frames < 2)
            return;
        Ask(firstScene);
        Ask(firstScene);
        Debug::Log("FadeLoadProbe: asked for "_s + firstScene + " twice, loading "_s + s.sceneLoading);
        step = 1;
        return;
    case 1:
        if (levelsLoaded < 1)
            return;
        Debug::Log("FadeLoadProbe: in "_s + Level() + " "_s + Arrival() + ", levels loaded "_s + levelsLoaded);
        // Without tour nothing calls Quit, and the player runs on.
        step = tour ? 2 : 9;
        return;
    case 2:
        Time::set_timeScale(0);
        Ask(secondScene);
        step = 3;
        return;
    case 3:
        // The count is cumulative: 1 from firstScene, 2 with secondScene, 3 on the return.
        if (levelsLoaded < 2)
            return;
        Debug::Log("FadeLoadProbe: paused, in "_s + Level() + " "_s + Arrival());
        Time::set_timeScale(1);
        Ask("Nowhere"_s);
        step = 4;
        return;
    case 4:
        // A missing scene loads no level to count, so the cleared flag marks the end.
        if (s.sceneLoading)
            return;
        Debug::Log("FadeLoadProbe: missing scene: loading "_s + s.sceneLoading + ", panel "_s +
                   s.instance->fadePanel->panelRoot->get_activeSelf() + ", still in "_s + Level());
        Ask(firstScene);
        step = 5;
        return;
    case 5:
        if (levelsLoaded < 3)
            return;
        Debug::Log("FadeLoadProbe: in "_s + Level() + " again, levels loaded "_s + levelsLoaded);
        Application::Quit();
        // Keeps any further Update from logging and quitting again.
        step = 9;
        return;
    default:
        return;
    }
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::FadeLoadProbe, "Assembly-CSharp", "Game.Tests", "FadeLoadProbe") {}
