// The result screen's actions: the five buttons, the common clean-up before
// leaving, the sub-panel, and the unlock-notice and prompt requests.
#include "Game/Battle/Dialogs/ResultScreen.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/State/GameGlobals.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Time.h"

namespace Game
{
using KeltoEngine::Application;
using KeltoEngine::Debug;
using System::String;

namespace
{
// Covers entries 0 to 2 of openedChapters; entry 3 is a flag, not a chapter, and must stay out of
// the scan.
constexpr int32_t kNoticeModeCount = 3;

void FadeToScene(const Ref<String>& scene)
{
    GameState::Statics().instance->fadePanel->LoadSceneDelayed(scene, ResultScreen::kLeaveFadeTime);
}

// Every leaving action blocks the screen first, so taps during the fade
// do nothing.
void BlockAndClearNavigator(ResultScreen& screen)
{
    screen.inputBlocked = true;
    if (screen.navigator)
        screen.navigator->Clear();
}
} // namespace

// Shared by the four actions that leave the screen. Opening the side panel or the sub-panel skips
// it, because the banner stays up for those.
void ResultScreen::PrepareLeave()
{
    ForgetTouch();
    SetBannerVisible(BoxValue(false));
    battleController->RestoreTimeScale();
}

// Reloads the running level directly, without the fade the menu actions use.
void ResultScreen::RetryStage()
{
    inputBlocked = true;
    PrepareLeave();
    PlaySound(0);
    Application::LoadLevel(Application::get_loadedLevelName());
}

void ResultScreen::ContinueViaMenu()
{
    BlockAndClearNavigator(*this);
    PrepareLeave();
    PlaySound(0);
    // This flag sets continuing apart from quitting: both load the same scene, but QuitToMenu
    // leaves the flag alone. It is set before the fade is started.
    GameState::Statics().seekNextStageOnReturn = true;
    FadeToScene(String::New(kContinueSceneName));
}

// Hides the screen but keeps its banner, since the second argument of ShowScreen is true. The
// index must belong to an existing button.
void ResultScreen::OpenSidePanel(int32_t buttonIndex)
{
    ForgetTouch();
    PlaySound(0);
    sidePanel->ShowPanel(true);
    buttons[buttonIndex]->ResetColor(GuiPalette::Statics().tint0);
    ShowScreen(false, true);
}

void ResultScreen::QuitToMenu()
{
    BlockAndClearNavigator(*this);
    PrepareLeave();
    PlaySound(1);
    FadeToScene(String::New(kQuitSceneName));
}

void ResultScreen::GoToNextStage()
{
    BlockAndClearNavigator(*this);
    PrepareLeave();
    PlaySound(0);
    // C#'s == on vectors: equal within the engine's threshold.
    if (!(GameState::FindNextStage() != KeltoEngine::Vector2::get_zero()))
        return;
    // Reached only when a next stage exists; x is the chapter and y the stage. The scene name is
    // looked up after SetCurrentStage, so it follows the state that call leaves.
    const KeltoEngine::Vector2 next = GameState::FindNextStage();
    GameState::SetCurrentStage(next.x, next.y);
    GameState::StaticFields& state = GameState::Statics();
    Ref<String> scene = state.sceneNamesByMode[state.currentMode][state.chapterByMode[state.currentMode]];
    // A next stage in the same scene only needs a reload; another scene goes through the fade.
    if (String::Equals(scene.Get(), Application::get_loadedLevelName().Get()))
        Application::LoadLevel(Application::get_loadedLevelName());
    else
        FadeToScene(scene);
}

void ResultScreen::OpenSubPanel()
{
    ForgetTouch();
    // Without a sub-panel the screen stays visible and only the touch is forgotten.
    if (!subPanel)
        return;
    // The upgrade panel fills and opens itself when shown.
    subPanel->ShowPanel(true);
    ShowScreen(false, true);
}

// The lowest mode with an opened chapter wins: {-1, 4, 2, 0} picks mode 1, chapter 4. The entry is
// not cleared here, so another call finds the same mode until its entry is back at -1.
void ResultScreen::ShowNextUnlockNotice()
{
    for (int32_t mode = 0; mode < kNoticeModeCount; ++mode)
    {
        if (openedChapters[mode] == -1)
            continue;
        if (Debug::get_isDebugBuild())
            Debug::Log("ResultScreen: unlock notice for mode "_s + mode + ", chapter "_s + openedChapters[mode]);
        unlockNoticePending = true;
        panelRequestTime = KeltoEngine::Time::get_realtimeSinceStartup();
        return;
    }
    unlockNoticePending = false;
}

// The prompt is due only when it is not suppressed, not yet used and its countdown has reached 0.
// The request time is shared with the unlock notice, so a request here restarts that wait too.
void ResultScreen::RequestPromptPanel()
{
    const GameState::StaticFields& state = GameState::Statics();
    if (state.linkOfferSuppressed || state.linkOfferUsed != 0 || state.linkOfferCountdown > 0)
        return;
    promptPanelPending = true;
    panelRequestTime = KeltoEngine::Time::get_realtimeSinceStartup();
}
} // namespace Game
