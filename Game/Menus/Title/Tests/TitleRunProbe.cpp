/*
 * Turns the title scene's state into log lines by polling: each frame the current values are
 * compared with the ones kept in the fields, and a line is written only where they differ. The
 * object outlives level loads, so those fields also carry over from one scene to the next. The
 * scene and the loading flag are checked in every scene, the prompt and the panel only while a
 * title menu exists.
 */
#include "Game/Menus/Title/Tests/TitleRunProbe.h"

#include "Game/Menus/Title/TitleMenu.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cstdio>

namespace Game::Tests
{
void TitleRunProbe::Awake()
{
    Object::DontDestroyOnLoad(get_gameObject());
    GameState::StaticFields& s = GameState::Statics();
    s.navigatorEnabled = true;
    if (!s.navigator)
        s.navigator = New<GridNavigator>();
}

void TitleRunProbe::Say(Ref<System::String> what)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", KeltoEngine::Time::get_realtimeSinceStartup());
    KeltoEngine::Debug::Log("TitleRunProbe: "_s + what + " at "_s + System::String::New(seconds));
}

void TitleRunProbe::Update()
{
    Ref<System::String> scene = KeltoEngine::Application::get_loadedLevelName();
    // The field is null on the first frame, so the starting scene is logged too.
    if (!lastScene || !(scene == lastScene))
    {
        lastScene = scene;
        Say("scene "_s + scene);
    }
    const bool sceneLoading = GameState::Statics().sceneLoading;
    if (sceneLoading && !loading)
        Say("loading"_s);
    loading = sceneLoading;
    Ref<KeltoEngine::GameObject> holder = KeltoEngine::GameObject::Find("Title Menu"_s);
    Ref<TitleMenu> menu = holder ? holder->GetComponent<TitleMenu>() : nullptr;
    // Leaves the remembered prompt and panel values untouched, so the next title menu is compared
    // with the last one seen.
    if (!menu)
        return;
    const bool shown = bool(menu->linkButtonsObject);
    if (shown != promptShown)
        Say(shown ? "prompt shown"_s : "prompt gone"_s);
    promptShown = shown;
    if (menu->panelOpen != panelOpen)
    {
        Ref<GridNavigator> navigator = menu->navigator;
        Ref<System::String> cell = navigator ? System::String::New(std::to_string(navigator->GetColumn()) + "," +
                                                                   std::to_string(navigator->GetRow()))
                                             : "none"_s;
        Say((menu->panelOpen ? "panel open, highlight "_s : "panel closed, highlight "_s) + cell);
    }
    panelOpen = menu->panelOpen;
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::TitleRunProbe, "Assembly-CSharp", "Game.Tests", "TitleRunProbe") {}
