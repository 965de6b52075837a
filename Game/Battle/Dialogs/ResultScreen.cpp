/*
 * Sets up the result screen and switches it on and off. The constructor sizes the arrays and
 * starts with input blocked; Awake then finds the panels, wraps the button textures and picks text
 * or picture captions, and Start finds the player that PlaySound needs. Show goes through
 * ShowScreen, which switches the objects, the input block and the banner and rebuilds the key
 * navigator, and then refreshes the badges. Awake has to run before the first ShowScreen, because
 * it supplies the screen root and the navigator.
 */
#include "Game/Battle/Dialogs/ResultScreen.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/LinkPrompt.h"
#include "Game/Battle/PausePanel.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Menus/MenuPanelA.h"
#include "Game/State/GameGlobals.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Debug;
using KeltoEngine::GameObject;

namespace
{
// Entries 0-2 stay -1 until BuildList replaces the array; entry 3 is the
// clear report's chapter-end flag.
constexpr int32_t kNoChapter = -1;
// Points off the mode-0 first bonus per second, and per percent of hits.
constexpr int32_t kSecondPenalty = 50;
constexpr int32_t kPercentPoints = 100;
// Unscaled caption gaps; Awake picks one by language and multiplies it by the screen scale.
constexpr float kCaptionGapText = 16.0f, kCaptionGapImage = 8.0f;

// object.Equals(a, b): both null, or equal boxed values.
bool SameState(const Ref<System::Object>& a, const Ref<System::Object>& b)
{
    // The null case comes first because bannerState is null until the banner is first set; one
    // null and one value count as different.
    if (!a || !b)
        return !a && !b;
    return a->Equals(b);
}
} // namespace

void ResultScreen::ctor()
{
    buttonTextures = Array<KeltoEngine::GUITexture>::New(5);
    captionTexts = Array<KeltoEngine::GUIText>::New(5);
    valueTexts = Array<KeltoEngine::GUIText>::New(4);
    // The sizes BuildList fills.
    scoreTexts = Array<KeltoEngine::GUIText>::New(7);
    starImages = Array<KeltoEngine::GUITexture>::New(4);
    resultBannerTextures = Array<KeltoEngine::Texture2D>::New(2);
    captionImages = Array<KeltoEngine::GUITexture>::New(8);
    badgeImages = Array<KeltoEngine::GUITexture>::New(2);
    panelDelay = 0.75f;
    openedChapters = Array<int32_t>::New({kNoChapter, kNoChapter, kNoChapter, 0});
    buttonCells = Array<Array<int32_t>>::New(5);
    // Pairs of {row, column}: button 2 is row 2 of column 0, button 3 is row 0 of column 1. They
    // must match the cells in BuildNavigator, which passes the column first.
    const int32_t cells[5][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}};
    for (int32_t i = 0; i < 5; ++i)
        buttonCells[i] = Array<int32_t>::New({cells[i][0], cells[i][1]});
    inputBlocked = true;
    trackedFingerId = -1;
    trackedButton = -1;
    bonusFactors = Array<int32_t>::New({kSecondPenalty, kPercentPoints, 0, 0});
    bonusBase = 10000;
}

void ResultScreen::Awake()
{
    screenRoot = GameObject::Find(System::String::New(kScreenRootName));
    if (!screenRoot && Debug::get_isDebugBuild())
        Debug::LogError("ResultScreen: no screen root"_s);
    battleController = battleObject->GetComponent<BattleController>();
    pausePanel = battleObject->GetComponent<PausePanel>();
    sidePanel = sidePanelObject->GetComponent<GameGlobals>();
    unlockPanel = unlockPanelObject->GetComponent<MenuPanelA>();
    promptPanel = promptPanelObject->GetComponent<LinkPrompt>();
    // Sized from the textures, so a button and its texture share one index.
    buttons = Array<TouchButton>::New(buttonTextures->Length());
    for (int32_t i = 0; i < buttonTextures->Length(); ++i)
        buttons[i] = New<TouchButton>(buttonTextures[i]);
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
    const bool textCaptions = GameState::Statics().languageIndex == 0;
    for (int32_t i = 0; i < captionTexts->Length(); ++i)
        captionTexts[i]->set_enabled(textCaptions);
    // The loop runs over the length of captionTexts, so with the constructor's sizes pictures 0 to
    // 4 are switched here and 5 to 7 are left alone.
    for (int32_t i = 0; i < captionTexts->Length(); ++i)
        captionImages[i]->set_enabled(!textCaptions);
    // At a scale of 2 the gap is 32 pixels for text captions and 16 for pictures.
    captionGap = (textCaptions ? kCaptionGapText : kCaptionGapImage) * ScreenScale::GetScale();
}

void ResultScreen::Start()
{
    player = PlayerController::FindTagged("ResultScreen: no player controller");
}

void ResultScreen::PlaySound(int32_t soundIndex)
{
    if (player)
        player->AddWeaponSound(soundIndex);
}

void ResultScreen::Show(bool visible)
{
    ShowScreen(visible, visible);
    if (visible)
        UpdateBadges();
}

void ResultScreen::ShowScreen(bool visible, bool bannerVisible)
{
    screenRoot->SetActiveRecursively(visible);
    inputBlocked = !visible;
    // Boxed so that SetBannerVisible can tell a first call, with null stored, from a stored false.
    SetBannerVisible(BoxValue(bannerVisible));
    if (visible)
        BuildNavigator();
}

void ResultScreen::SetBannerVisible(Ref<System::Object> state)
{
    // Compares by value, since each call brings a newly boxed bool. Repeating a state does
    // nothing, so showing the screen twice makes no second banner.
    if (SameState(state, bannerState))
        return;
    bannerState = state;
    if (!banner)
    {
        banner = GameState::CreateBannerIfEnabled(4, 0, 1, 1, 2, 0.0f, 0.0f);
        return;
    }
    // A live banner needs no work for true; false destroys it.
    if (!Unbox<bool>(state))
        KeltoEngine::Object::Destroy(banner);
}

// Clears only the finger; trackedButton keeps its old index.
void ResultScreen::ForgetTouch() { trackedFingerId = -1; }

void ResultScreen::OnListBuilt() {}

void ResultScreen::BuildNavigator()
{
    if (!navigator)
        return;
    navigator->Reset();
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; i < buttonTextures->Length(); ++i)
    {
        // The tint5 colour marks a switched-off button and has to survive this repaint, because
        // the check on button 2 below reads it back.
        if (buttonTextures[i]->get_color() != palette.tint5)
            buttonTextures[i]->set_color(palette.tint0);
    }
    const bool sideEnabled = buttonTextures[2]->get_color() != palette.tint5;
    const bool nextEnabled = buttonTextures[4]->get_enabled();
    // The numbers are column, then row. Buttons 0 to 2 fill column 0, buttons 3 and 4 fill column
    // 1.
    navigator->AddEntry(buttonTextures[0]->get_gameObject(), 0, 0);
    navigator->AddEntry(buttonTextures[1]->get_gameObject(), 0, 1);
    navigator->AddEntryWithState(buttonTextures[2]->get_gameObject(), 0, 2, sideEnabled);
    navigator->AddEntry(buttonTextures[3]->get_gameObject(), 1, 0);
    navigator->AddEntryWithState(buttonTextures[4]->get_gameObject(), 1, 1, nextEnabled);
    navigator->RecountColumns();
    // One number serves as both column and row: 1 selects cell (1, 1), the next stage, and 0
    // selects cell (0, 0), retry.
    const int32_t first = nextEnabled ? 1 : 0;
    navigator->RecountRows(first);
    navigator->Select(first, first);
}

void ResultScreen::UpdateBadges()
{
    Ref<Array<bool>> ready = GameState::GetGroupsWithNotice();
    if (badgeImages[0])
        badgeImages[0]->set_enabled(ready[0] || ready[1] || ready[2] || ready[3]);
    else if (Debug::get_isDebugBuild())
        Debug::LogError("ResultScreen: a badge image is missing"_s);
    // Reuses the first element as scratch space. This has to come after the first badge, which
    // would otherwise light up for an affordable refill.
    ready[0] = GameState::IsRefillAffordable();
    if (!badgeImages[1])
    {
        if (Debug::get_isDebugBuild())
            Debug::LogError("ResultScreen: a badge image is missing"_s);
        return;
    }
    badgeImages[1]->set_enabled(ready[0]);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ResultScreen, "Assembly-CSharp", "Game", "ResultScreen") {}
