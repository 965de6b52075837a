// AdEventMenu's set-up, frame, sounds, busy switches, leaving and the
// rewarded videos; the key navigation is in AdEventMenu_Navigation.cpp.
#include "Game/Menus/Shop/AdEventMenu.h"

#include "Game/Battle/PanelNavigation.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Menus/OfferScreenParts.h"
#include "Game/Menus/Shop/ItemListMenu.h"
#include "Game/Menus/Shop/ShopDetailPanel.h"
#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/SceneUtilities/Ads/VideoAdEvents.h"
#include "Game/SceneUtilities/Ads/VideoAdOffer.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using System::String;

namespace
{
// Both parts zero stands for no stage, so one part other than zero is enough: (0, 3) is found, (0,
// 0) is not.
bool IsStageFound(KeltoEngine::Vector2 next) { return next.x != 0 || next.y != 0; }

// With continuing on after a stage, the stage that follows it, else none.
bool ContinuesToNextShopStage(KeltoEngine::Vector2& next)
{
    // A false return from here leaves next as it was, so callers may read it only after true.
    if (!GameState::Statics().seekNextStageOnReturn)
        return false;
    next = GameState::FindNextStage();
    return IsStageFound(next);
}
} // namespace

// Runs before Start, so nothing here may use the partner panels, whose links Start completes.
void AdEventMenu::Awake()
{
    backButton = New<TouchButton>(backButtonTexture);
    playButton = New<TouchButton>(playButtonTexture);
    // With offers off videoButton stays null. HandleButtons tests the same switch before it
    // touches the button.
    if (GameState::Statics().videoOffersEnabled)
        videoButton = New<TouchButton>(videoButtonTexture);
    KeltoEngine::Vector2 next;
    // Asks the same question as StartStage, so the label names the stage that Play opens as long
    // as the game state does not change in between.
    stageLabel->set_text(ContinuesToNextShopStage(next) ? GameState::GetNextStageLabel()
                                                    : GameState::GetCurrentStageLabel());
    soundLibrary = As<SoundPlayer>(GetComponent(String::New(kSoundLibraryType)));
    SetBannerVisible(true);
}

// Finds the object by name and then the component on it by type name. A missing object gives null,
// and the caller stores that null as its link.
Ref<KeltoEngine::Component> AdEventMenu::FindPartner(const char* objectName, const char* typeName)
{
    if (Debug::get_isDebugBuild())
        Debug::LogWarning("AdEventMenu: no link set, looking up "_s + String::New(objectName));
    Ref<GameObject> host = GameObject::Find(String::New(objectName));
    return host ? host->GetComponent(String::New(typeName)) : Ref<KeltoEngine::Component>();
}

void AdEventMenu::Start()
{
    GameState::RefreshItemNotices();
    // A link set in the scene wins; the lookup by name only fills a gap. The same holds for the
    // two panels below.
    if (!shopList)
        shopList = As<ShopListMenu>(FindPartner(kShopListObject, kShopListType));
    if (!itemList)
        itemList = As<ItemListMenu>(FindPartner(kItemListObject, kItemListType));
    if (!detailPanel)
        detailPanel = As<ShopDetailPanel>(FindPartner(kDetailPanelObject, kDetailPanelType));
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
    // The grid is left to the first Update that is not busy, because BuildNavigationGrid reads
    // textures from the item and detail panels.
    gridBuilt = false;
    if (navigator)
    {
        // Makes the action element's object active, one half of what IsAreaElementShown asks. The
        // other half, the texture's enabled flag, is set by the item panel from the entry's own
        // state.
        itemList->actionTexture->get_gameObject()->SetActiveRecursively(true);
        itemList->SetKeyNavigationMode(KeyNavigationMode());
    }
    // Hidden before the offer starts: the offer shows this object when a video is ready, and
    // hiding it afterwards could undo that.
    videoButtonTexture->get_gameObject()->SetActive(false);
    if (GameState::Statics().videoOffersEnabled)
        OfferScreenParts::StartVideoOffer(videoOffer);
}

void AdEventMenu::OnEnable() { SubscribeVideoResults(); }

void AdEventMenu::OnDisable() { UnsubscribeVideoResults(); }

void AdEventMenu::SubscribeVideoResults()
{
    if (GameState::Statics().videoOffersEnabled)
        VideoAdEvents::AddResultHandler(System::Action<int32_t>::From<&AdEventMenu::OnVideoResult>(this));
}

void AdEventMenu::UnsubscribeVideoResults()
{
    // The switch must keep its value between enabling and disabling. If it went off in between,
    // the removal would be skipped and the handler would stay registered.
    if (GameState::Statics().videoOffersEnabled)
        VideoAdEvents::RemoveResultHandler(System::Action<int32_t>::From<&AdEventMenu::OnVideoResult>(this));
}

bool AdEventMenu::KeyNavigationMode() { return !keyInput || keyInput->IsKeyNavigationActive(); }

void AdEventMenu::Update()
{
    // Busy stops the frame before the grid is built, so a menu that starts busy gets its grid once
    // busy ends.
    if (busy)
        return;
    // Without a navigator gridBuilt stays false, and this call returns at once in each frame.
    if (!gridBuilt)
        BuildNavigationGrid();
    const bool keyMode = KeyNavigationMode();
    if (navigator)
    {
        navigator->UpdateBlink(keyMode);
        itemList->SetKeyNavigationMode(keyMode);
    }
    // While the rows are dragged only the highlight goes on.
    if (listBusy)
        return;
    // HandleKeys and its helpers use the navigator without a test, so this check is their
    // precondition. Keys come before touches, and HandleButtons still runs in a frame whose key
    // has started to leave.
    if (navigator)
        HandleKeys();
    HandleButtons();
}

void AdEventMenu::HandleButtons()
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    // The chain serves one button a frame: Back goes before Play, and Play before the video. A tap
    // is asked for only inside the branch of a held button.
    if (GuiUtil::IsButtonHeld(backButton, palette.tint0, palette.tint3))
    {
        PanelNavigation::FollowHeldCell(navigator, BackArea, 0);
        if (GuiUtil::IsButtonTapped(backButton, palette.tint3, palette.tint1))
            GoBack();
    }
    else if (GuiUtil::IsButtonHeld(playButton, palette.tint0, palette.tint3))
    {
        PanelNavigation::FollowHeldCell(navigator, PlayArea, 0);
        if (GuiUtil::IsButtonTapped(playButton, palette.tint3, palette.tint1))
            StartStage();
    }
    else if (GameState::Statics().videoOffersEnabled && GuiUtil::IsButtonHeld(videoButton, palette.tint0, palette.tint3) &&
             GuiUtil::IsButtonTapped(videoButton, palette.tint3, palette.tint1))
    {
        PlaySound(kTapSound);
        // Set before the video is asked for, so that a result arriving during the call can clear
        // it. Set afterwards, it would stay on with no result left to end it.
        SetBusy(true);
        videoOffer->ShowVideo();
    }
}

void AdEventMenu::SetBannerVisible(bool visible)
{
    if (!visible)
        GameState::DestroyBanner();
}

void AdEventMenu::PlaySound(int32_t index) { OfferScreenParts::PlayOnSource(soundLibrary, soundSource, index); }

void AdEventMenu::SetListBusy() { listBusy = true; }

void AdEventMenu::ClearListBusy() { listBusy = false; }

void AdEventMenu::SetBusy(bool value)
{
    busy = value;
    // The item panel's lock only: its own busy switch would come back here.
    if (itemList)
        itemList->SetInputLocked(value);
}

void AdEventMenu::StartStage()
{
    PlaySound(kTapSound);
    GameState::StaticFields& s = GameState::Statics();
    // A second Play during the load ends here, before it could save again or move the stage on.
    if (s.sceneLoading)
        return;
    // Purchases live in the game state's tables until saved: leaving
    // without saving would lose what was paid for if the game ends before
    // the next save.
    if (shopList)
        shopList->SaveProgress();
    if (navigator)
        navigator->Clear();
    SetBannerVisible(false);
    KeltoEngine::Vector2 next;
    if (ContinuesToNextShopStage(next))
        GameState::SetCurrentStage(next.x, next.y);
    // Read after SetCurrentStage through the reference s, so a mode or chapter changed by that
    // call counts. Mode 1 with chapter 2 stored for it gives sceneNamesByMode[1][2].
    OfferScreenParts::FadeTo(s.sceneNamesByMode[s.currentMode][s.chapterByMode[s.currentMode]]);
}

void AdEventMenu::GoBack()
{
    PlaySound(kLeaveSound);
    // Saved for the same reason as in StartStage, and before the fade, which comes last.
    if (shopList)
        shopList->SaveProgress();
    if (navigator)
        navigator->Clear();
    SetBannerVisible(false);
    OfferScreenParts::FadeTo(backSceneName);
}

void AdEventMenu::OnVideoResult(int32_t result)
{
    if (Debug::get_isDebugBuild())
        Debug::Log("AdEventMenu: video result "_s + result);
    if (result == kVideoCompleted)
    {
        PlaySound(kLeaveSound);
        OfferScreenParts::PayVideoReward(videoOffer);
        // The reward is paid by the call above; the 0 here keeps the amount from being handed over
        // twice.
        shopList->ChangeCurrency(0);
    }
    // Outside the test, so a video that was broken off gives the screen back too. Otherwise Update
    // would go on returning at its first check.
    SetBusy(false);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::AdEventMenu, "Assembly-CSharp", "Game", "AdEventMenu") {}
