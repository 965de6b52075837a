/*
 * Runs a screen that shows the balance, may offer a reward for watching a video, and then returns
 * to where the player came from. Awake works out the return scene and Start builds the buttons and
 * the navigator. While the screen is enabled a handler listens for video results. The videoPlaying
 * flag links the two halves: Update sets it on a tap and stays idle until the result handler
 * clears it. Close picks the next scene from the stored return name.
 */
#include "Game/Menus/OfferScreen.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Battle/Dialogs/ItemSuggestScreen.h"
#include "Game/Battle/Dialogs/TutorialFlow.h"
#include "Game/Battle/PanelNavigation.h"
#include "Game/Menus/OfferScreenParts.h"
#include "Game/SceneUtilities/Ads/VideoAdEvents.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using System::String;
namespace Parts = OfferScreenParts;

void OfferScreen::Awake()
{
    GameState::StaticFields& s = GameState::Statics();
    if (Debug::get_isDebugBuild())
        Debug::Log("OfferScreen: opened from "_s + s.previousSceneName);
    // The present value of the field goes in as the second argument, so the helper can take it
    // into account along with the previous scene.
    returnSceneName = Parts::ReturnSceneFrom(s.previousSceneName, returnSceneName);
    if (startHiddenObject)
        startHiddenObject->SetActive(false);
    videoButtonTexture->get_gameObject()->SetActive(false);
    if (s.videoOffersEnabled)
        Parts::StartVideoOffer(videoOffer);
}

void OfferScreen::Start()
{
    backButton = New<TouchButton>(backButtonTexture);
    // Built only while offers are enabled. Update tests the same flag before it uses the button,
    // so the flag must not be switched on after Start.
    if (GameState::Statics().videoOffersEnabled)
        videoButton = New<TouchButton>(videoButtonTexture);
    // Adds nothing, but runs the balance text through the same path as a real change.
    AddToBalance(0);
    soundPlayer = As<SoundPlayer>(GetComponent(String::New(Parts::kSoundPlayerTypeName)));
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
    if (navigator)
    {
        navigator->Reset();
        navigator->AddEntry(backButtonTexture->get_gameObject(), 0, 0);
        navigator->RecountColumns();
    }
}

// Only a completed video pays the reward, yet the flag is cleared for every result kind. Otherwise
// a cancelled or failed video would leave Update returning at its first test, with the screen deaf
// to input.
void OfferScreen::OnVideoResult(int32_t resultKind)
{
    if (resultKind == kVideoCompleted)
    {
        PlaySound(kLeaveSound);
        Parts::PayVideoReward(videoOffer);
        AddToBalance(0);
    }
    videoPlaying = false;
}

void OfferScreen::OnEnable()
{
    if (GameState::Statics().videoOffersEnabled)
        VideoAdEvents::AddResultHandler(System::Action<int32_t>::From<&OfferScreen::OnVideoResult>(this));
}

// Names the same method and object as OnEnable. The two must stay in step, or the handler would
// remain registered for a disabled screen.
void OfferScreen::OnDisable()
{
    if (GameState::Statics().videoOffersEnabled)
        VideoAdEvents::RemoveResultHandler(System::Action<int32_t>::From<&OfferScreen::OnVideoResult>(this));
}

void OfferScreen::PlaySound(int32_t soundIndex) { Parts::PlayOnSource(soundPlayer, soundSource, soundIndex); }

void OfferScreen::Update()
{
    // Covers the back key as well, so the screen cannot be left while a result is still due.
    if (videoPlaying)
        return;
    if (GuiUtil::IsBackPressed())
    {
        Close();
        return;
    }
    if (navigator)
    {
        navigator->UpdateBlink(!keyInput || keyInput->IsKeyNavigationActive());
        if (GuiUtil::EditorKeyUpX())
            Close();
    }
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    if (GuiUtil::IsButtonHeld(backButton, palette.tint0, palette.tint3))
    {
        PanelNavigation::FollowHeldCell(navigator, 0, 0);
        if (GuiUtil::IsButtonTapped(backButton, palette.tint3, palette.tint1))
            Close();
    }
    if (GameState::Statics().videoOffersEnabled && GuiUtil::IsButtonHeld(videoButton, palette.tint0, palette.tint3) &&
        GuiUtil::IsButtonTapped(videoButton, palette.tint3, palette.tint1))
    {
        PlaySound(kTapSound);
        // Set before the video is started, so that a result arriving during the call itself can
        // clear it. Set afterwards, it would overwrite that and block the screen.
        videoPlaying = true;
        videoOffer->ShowVideo();
    }
}

void OfferScreen::Close()
{
    PlaySound(kLeaveSound);
    if (navigator)
        navigator->Clear();
    const Ref<String> target = Parts::TargetOf(returnSceneName);
    // The title is loaded directly, without the fade the other targets get.
    if (Parts::IsTitleScene(target))
    {
        Parts::LoadTitleNow();
        return;
    }
    if (target == String::New(Parts::kDialogSceneName))
    {
        // The flag is raised before the pending dialog is looked up. If there is one, the dialog
        // scene is the target after all.
        TutorialFlow::SetDialogFlag(true);
        if (TutorialFlow::HasPendingDialog())
        {
            Parts::FadeTo(target);
            return;
        }
        // On the way back to the stage, items worth suggesting stop first in
        // their own scene.
        if (ItemSuggestScreen::PickSuggestions())
        {
            Parts::FadeTo(String::New(ItemSuggestScreen::kSceneName));
            return;
        }
        GameState::StaticFields& s = GameState::Statics();
        // The dialog scene has nothing to show, so the current stage is loaded instead. With
        // currentMode 1 and chapterByMode[1] equal to 4, the scene is sceneNamesByMode[1][4].
        Parts::FadeTo(s.sceneNamesByMode[s.currentMode][s.chapterByMode[s.currentMode]]);
        return;
    }
    Parts::FadeTo(target);
}

// Callers here pass 0 and leave paying the reward to PayVideoReward, so the amount is not counted
// twice.
void OfferScreen::AddToBalance(int32_t amount) { Parts::ChangeBalance(balanceText, amount); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::OfferScreen, "Assembly-CSharp", "Game", "OfferScreen") {}
