// The fade panel's scene change: the layout's variant of a scene name, and
// the routine that covers the screen, waits and loads the level.
#include "Game/Battle/Dialogs/FadePanel.h"

#include "Game/State/GameState.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"

namespace Game
{
using KeltoEngine::Application;
using KeltoEngine::Debug;
using KeltoEngine::Time;

Ref<System::String> FadePanel::ResolveSceneName(Ref<System::String> name)
{
    if (name == System::String::New(kBaseSceneName))
        return name;
    if (ScreenScale::IsTabletLayout())
        name = name + System::String::New(kTabletSceneSuffix);
    if (Debug::get_isDebugBuild())
        Debug::Log("Scene to load: "_s + name);
    return name;
}

Enumerator FadePanel::LoadSceneRoutine(Ref<System::String> sceneName, bool resolveName, Ref<FadePanel> panel,
                                       float delay)
{
    if (Debug::get_isDebugBuild())
        Debug::LogWarning("Fade load of "_s + sceneName + " asked"_s);
    if (GameState::Statics().sceneLoading)
    {
        if (Debug::get_isDebugBuild())
            Debug::LogWarning("Fade load of "_s + sceneName + " dropped: a scene change is under way"_s);
        co_return;
    }
    panel->fadeDuration = delay;
    GameState::Statics().sceneLoading = true;
    if (Debug::get_isDebugBuild())
        Debug::LogWarning("Scene loading set"_s);
    panel->ShowTip();
    panel->panelRoot->SetActive(true);
    panel->fadingIn = true;
    panel->fadeElapsed = 0;
    panel->SetAlpha(0);

    // Real seconds, as the fade counts them: at time scale 0 a game-time
    // wait would never end and leave sceneLoading set for the rest of the run.
    const float end = Time::get_realtimeSinceStartup() + delay;
    do
        co_yield nullptr;
    while (Time::get_realtimeSinceStartup() < end);

    GameState::Statics().previousSceneName = Application::get_loadedLevelName();
    panel->loadRequested = true;
    Ref<System::String> name = resolveName ? ResolveSceneName(sceneName) : sceneName;
    const int32_t loadsBefore = panel->levelsLoaded;
    Application::LoadLevel(name);
    // The engine completes a load by the next frame and tells the panel; a
    // level the build lacks loads nothing, and no message would ever clear
    // the flag.
    co_yield nullptr;
    if (panel->levelsLoaded != loadsBefore)
        co_return;
    Debug::LogError("Fade load: scene "_s + name + " is not in the build; the loading panel is hidden"_s);
    panel->panelRoot->SetActive(false);
    GameState::Statics().sceneLoading = false;
}
} // namespace Game
