/*
 * Drives the cover shown during a scene change: the tip, the per-frame opacity and the clean-up
 * once a level has loaded. The load routine sets the fade flags and timing, Update turns them into
 * opacity, and the level-loaded message hides the panel and releases GameState's loading flag. The
 * language index selects text or picture both when a tip is shown and when opacity is applied.
 */
#include "Game/Battle/Dialogs/FadePanel.h"

#include "Game/Core/PlayTrace.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Debug;

namespace
{
Color WithAlpha(Color color, float alpha)
{
    color.a = alpha;
    return color;
}
} // namespace

void FadePanel::ctor() { tipLineLength = 36; }

void FadePanel::ShowTip()
{
    if (GameState::Statics().languageIndex == 0)
    {
        tipText->set_enabled(true);
        tipPicture->set_enabled(false);
        tipText->set_text(GuiUtil::WrapText(GameState::GetRandomLoadingTip(), tipLineLength, true));
    }
    else
    {
        tipText->set_enabled(false);
        tipPicture->set_enabled(true);
        tipPicture->set_texture(GameState::LoadRandomLoadingImage());
    }
}

void FadePanel::Update()
{
    // Real time: a change asked for in a paused game still fades.
    if (fadingIn)
    {
        fadeElapsed = fadeElapsed + KeltoEngine::Time::get_unscaledDeltaTime();
        // Testing for the end first also covers a zero duration: the fade finishes at once and the
        // division below is not reached. With a duration of 0.5 and 0.2 elapsed, the opacity is
        // 0.4.
        if (fadeElapsed >= fadeDuration)
        {
            SetAlpha(1);
            fadingIn = false;
        }
        else
            SetAlpha(KeltoEngine::Mathf::InverseLerp(0, 1, fadeElapsed / fadeDuration));
    }
    // Reversed bounds turn progress into falling opacity: 0.2 of 0.5 seconds gives InverseLerp(1,
    // 0, 0.4), which is 0.6.
    if (fadingOut)
    {
        fadeElapsed = fadeElapsed + KeltoEngine::Time::get_unscaledDeltaTime();
        if (fadeElapsed >= fadeDuration)
        {
            SetAlpha(0);
            fadingOut = false;
        }
        else
            SetAlpha(KeltoEngine::Mathf::InverseLerp(1, 0, fadeElapsed / fadeDuration));
    }
}

void FadePanel::OnLevelWasLoaded(int32_t level)
{
    // Counted before the early return, because LoadSceneRoutine compares this number across its
    // load to learn whether a level arrived.
    levelsLoaded = levelsLoaded + 1;
    TracePlay("scene "_s + KeltoEngine::Application::get_loadedLevelName());
    // A level that loads before the first request leaves the panel and the loading flag alone.
    if (!loadRequested)
        return;
    if (Debug::get_isDebugBuild())
        Debug::LogWarning("Fade panel: level "_s + level + " loaded"_s);
    panelRoot->SetActive(false);
    GameState::Statics().sceneLoading = false;
    if (Debug::get_isDebugBuild())
        Debug::LogWarning("Fade panel: "_s + get_name() + " hidden"_s);
}

void FadePanel::LoadSceneDelayed(Ref<System::String> sceneName, float delay)
{
    StartCoroutine_Auto(LoadSceneRoutine(sceneName, true, delay));
}

Enumerator FadePanel::LoadSceneRoutine(Ref<System::String> sceneName, bool resolveName, float delay)
{
    // Passing this as the panel selects the static overload, which holds the actual routine.
    return LoadSceneRoutine(sceneName, resolveName, this, delay);
}

void FadePanel::SetAlpha(float alpha)
{
    // Each colour is read back and only its alpha replaced, so tints set in the scene survive the
    // fade.
    backgroundImage->set_color(WithAlpha(backgroundImage->get_color(), alpha));
    overlayImage->set_color(WithAlpha(overlayImage->get_color(), alpha));
    if (GameState::Statics().languageIndex != 0)
        tipPicture->set_color(WithAlpha(tipPicture->get_color(), alpha));
    else
    {
        // The text's opacity goes through its material's colour, whereas the images carry a colour
        // of their own.
        Ref<KeltoEngine::Material> material = tipText->get_material();
        material->set_color(WithAlpha(material->get_color(), alpha));
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::FadePanel, "Assembly-CSharp", "Game", "FadePanel") {}
