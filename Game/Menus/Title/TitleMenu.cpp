/*
 * Runs the title screen from set-up to the choice of an action. The constructor fills the cell
 * table, Awake resolves the panels and link addresses, and Start sets which buttons are active
 * before it builds the key grid. Update then polls keys and touches, and both end in RunAction
 * with a button number. That number also indexes buttonTextures, buttons and navigatorCells, so
 * the three must keep the same order. The flags panelOpen and buttonsOn decide whether Update
 * handles input, and the remembered cell tells the grid where to resume.
 */
#include "Game/Menus/Title/TitleMenu.h"

#include "Game/Effects/Audio/KeptSourceSound.h"
#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/Battle/PanelNavigation.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Effects/LayoutTextureSelector.h"
#include "Game/Effects/Services/GameCenterManager.h"
#include "Game/Effects/Services/LinkButtons.h"
#include "Game/Menus/LevelMenuG.h"
#include "Game/Menus/Title/TitleTexts.h"
#include "Game/Menus/TouchButtonPanels.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/SystemInfo.h"
#include "ScriptingApi/Web/WWW.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Reflection/MethodBase.h"
#include "Platform/Aotrun/System/Text/Encoding.h"
#include "Platform/Aotrun/Type.h"

namespace Game
{
namespace
{
// {column, row} of buttons 0-9 in layout 0 and layout 1.
constexpr int32_t kTitleCells[2][TitleMenu::kButtonCount][2] = {
    {{1, 5}, {1, 4}, {0, 5}, {0, 4}, {0, 3}, {1, 0}, {1, 3}, {1, 1}, {1, 2}, {0, 0}},
    {{1, 5}, {0, 4}, {1, 4}, {0, 3}, {1, 3}, {1, 0}, {0, 5}, {1, 1}, {1, 2}, {0, 0}},
};

bool IsEditorPlatform(int32_t platform) { return platform == 0 || platform == 7; }
} // namespace

void TitleMenu::ctor()
{
    buttonTextures = Array<KeltoEngine::GUITexture>::New(kButtonCount);
    bannerShown = true;
    buttonsOn = true;
    // The layout is derived from the language here and the cell lookups use the stored value,
    // while the language checks in the button actions read languageIndex afresh.
    layout = GameState::Statics().languageIndex == 4 ? 1 : 0;
    navigatorCells = Array<Array<Array<int32_t>>>::New(2);
    for (int32_t l = 0; l < 2; ++l)
    {
        navigatorCells[l] = Array<Array<int32_t>>::New(kButtonCount);
        for (int32_t b = 0; b < kButtonCount; ++b)
        {
            navigatorCells[l][b] = Array<int32_t>::New(2);
            navigatorCells[l][b][0] = kTitleCells[l][b][0];
            navigatorCells[l][b][1] = kTitleCells[l][b][1];
        }
    }
}

Ref<Array<System::String>> TitleMenu::BuildLinkUrls()
{
    const GameState::StaticFields& s = GameState::Statics();
    const int32_t language = s.languageIndex;
    Ref<Array<System::String>> urls = Array<System::String>::New(4);
    urls[0] = TitleTexts::HomeAddress();
    urls[1] = TitleTexts::NewsAddress(language);
    Ref<System::String> device = KeltoEngine::SystemInfo::get_deviceModel() + TitleTexts::Separator() +
                                 KeltoEngine::SystemInfo::get_operatingSystem() + TitleTexts::DeviceSuffix();
    // Only the device description is escaped. The replacement has to come after the escaping,
    // because it searches for the escaped form of a space.
    Ref<System::String> escaped = KeltoEngine::WWW::EscapeUrlString(device, System::Text::Encoding::get_UTF8())
                                      ->Replace(TitleTexts::EscapedSpace(), TitleTexts::SpaceReplacement());
    urls[2] = TitleTexts::InfoPrefix() + s.infoText + TitleTexts::Separator() + language +
              TitleTexts::InfoMiddle() + escaped;
    urls[3] = TitleTexts::StoreAddress(s.osMajorVersion, language);
    return urls;
}

void TitleMenu::Awake()
{
    // The addresses use the language, system version and info text held at this moment, so those
    // must be set before Awake; a later change does not alter the stored array.
    GameState::Statics().linkUrls = BuildLinkUrls();
    buttons = Array<TouchButton>::New(buttonTextures->Length());
    for (int32_t i = 0; i < buttons->Length(); ++i)
        buttons[i] = New<TouchButton>(buttonTextures[i]);
    // A missing object leaves its panel null; an object of another kind too.
    if (hudPanelObject)
        hudPanel = hudPanelObject->GetComponent<OptionsPanel>();
    if (linkMenuObject)
        linkMenu = linkMenuObject->GetComponent<LevelMenuG>();
    if (leaderboardPanelObject)
        leaderboardPanel = leaderboardPanelObject->GetComponent<TouchButtonPanelC>();
    else
        LogErrorInDevelopment(TitleTexts::MissingLeaderboardPanelLog());
    // Start does not turn this button back on. BuildNavigator still enters its cell in the grid,
    // along with the active state it finds.
    SetButtonActive(kQuitButton, false);
    if (behaviourOffAtAwake)
        behaviourOffAtAwake->set_enabled(false);
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
    // RunAction shows this panel again when the quit button is chosen in language 4.
    if (GameState::Statics().languageIndex == 4 && extraPanelObject)
        extraPanelObject->SetActiveRecursively(false);
}

void TitleMenu::Start()
{
    // Must be set before the SetBannerVisible call below, which does nothing while started is
    // false.
    started = true;
    SetButtonActive(kLeaderboardButton, true);
    SetButtonActive(kAlternativeButton, false);
    // The leaderboard button takes over the screen rectangle of the alternative button, just
    // switched off. The grid cells do not move with it: in layout 0 the leaderboard stays at
    // column 0, row 3 and the alternative button at column 0, row 4.
    if (ButtonObject(kLeaderboardButton) && ButtonObject(kAlternativeButton))
        buttonTextures[kLeaderboardButton]->set_pixelInset(buttonTextures[kAlternativeButton]->get_pixelInset());
    StartLeaderboardService();
    SetButtonActive(kReserveButton, false);
    SetButtonActive(kBlankButton, false);
    SetButtonActive(kLinkPromptButton, GameState::Statics().titleButtonsVisible);
    if (hiddenAtStart)
        hiddenAtStart->get_gameObject()->SetActive(false);
    if (alternativePanel)
        alternativePanel->get_gameObject()->SetActiveRecursively(false);
    SetBannerVisible(true);
    soundPlayer = As<SoundPlayer>(GetComponent(TitleTexts::SoundPlayerClass()));
    // A device whose controller is inactive: no key input here nor on any
    // later screen.
    if (keyInput && !IsEditorPlatform(KeltoEngine::Application::get_platform()) && !keyInput->GetDeviceAvailable())
    {
        keyInput = nullptr;
        navigator = nullptr;
        GameState::Statics().keyInputEnabled = false;
        GameState::Statics().navigatorEnabled = false;
    }
    // Column 1, row 5 is the start button's cell in both layouts. The call has to follow the
    // SetButtonActive calls above, because the grid records each button's active state as it is
    // built, and the key input check, which may have dropped the navigator.
    BuildNavigator(1, 5);
    if (behaviourOffAtStartA)
        behaviourOffAtStartA->set_enabled(false);
    if (behaviourOffAtStartB)
        behaviourOffAtStartB->set_enabled(false);
    SetInboxBadgeVisible(GameState::Statics().recordIntB > 0);
}

void TitleMenu::PlaySound(int32_t index) { soundSource = PlayOnKeptSource(soundPlayer, soundSource, index); }

void TitleMenu::StartLeaderboardService()
{
    GameState::StaticFields& s = GameState::Statics();
    if (s.osMajorVersion > 6 && ButtonObject(kLeaderboardButton))
    {
        Ref<LayoutTextureSelector> selector = As<LayoutTextureSelector>(
            buttonTextures[kLeaderboardButton]->GetComponent(TitleTexts::TextureSelectorClass()));
        if (selector)
            selector->UseAlternateTexture();
    }
    // The manager is kept in the shared game state, so a menu created later finds it there. If
    // there is no instance yet either, the service stays null and the leaderboard calls do
    // nothing.
    if (!s.gameCenterManager)
        s.gameCenterManager = GameCenterManager::Statics().instance;
    leaderboardService = s.gameCenterManager;
    if (!leaderboardService)
        return;
    // Authentication is only requested here, and Update checks for its result. IsEnabled is not
    // asked when Initialise returns false.
    if (leaderboardService->Initialise() && leaderboardService->IsEnabled())
        leaderboardService->Authenticate();
}

void TitleMenu::AuthenticatePlayer()
{
    if (leaderboardService)
        leaderboardService->Authenticate();
}

void TitleMenu::ShowLeaderboard()
{
    if (leaderboardService)
        leaderboardService->ShowLeaderboards();
}

void TitleMenu::ShowAchievements()
{
    if (leaderboardService)
        leaderboardService->ShowAchievements();
}

bool TitleMenu::IsPanelOpen() { return panelOpen; }

void TitleMenu::SetPanelOpen(bool open) { ApplyPanelState(open, !open); }

// The banner flag is separate so that a caller can open a panel and still keep the banner, which
// SetPanelOpen cannot do. Opening leaves the grid alone; it is rebuilt only on closing.
void TitleMenu::ApplyPanelState(bool open, bool showBanner)
{
    bannerShown = showBanner;
    panelOpen = open;
    SetBannerVisible(showBanner);
    if (open || !navigator)
        return;
    RestoreNavigator();
}

void TitleMenu::RestoreNavigator()
{
    if (!navigator)
        return;
    // Cell (0, 0) doubles as the mark for "nothing remembered". That works because in both layouts
    // it belongs to the blank button, which Start switches off and which has no action.
    if (rememberedColumn == 0 && rememberedRow == 0)
        RememberNavigatorCell(kStartButton);
    BuildNavigator(rememberedColumn, rememberedRow);
}

void TitleMenu::SetBannerVisible(bool show)
{
    if (!started)
        return;
    if (show)
        GameState::ShowBanner();
    else
        GameState::HideBanner();
}

void TitleMenu::Update()
{
    if (panelOpen)
        return;
    GameState::StaticFields& s = GameState::Statics();
    // promptChecked limits this to one pass per menu object, while promptShownThisRun is shared
    // between menus. With promptSkipVisits at 2, the first two visits only count it down to 1 and
    // 0, and the third asks ShouldShowPrompt. If the answer is no, the count stays 0 and the next
    // visit asks again.
    if (!s.promptShownThisRun && !promptChecked)
    {
        promptChecked = true;
        if (s.promptSkipVisits != 0)
            --s.promptSkipVisits;
        else if (GameState::ShouldShowPrompt())
        {
            s.promptShownThisRun = true;
            OpenLinkButtons();
        }
    }
    // The player may become authenticated long after Start, so this is tested on each pass until
    // it succeeds. The flag is shared state, which keeps a later title menu from sending the same
    // reports again.
    if (!s.gameCenterResent && s.gameCenterManager && s.gameCenterManager->IsPlayerAuthenticated())
    {
        GameState::ResendAchievements();
        GameState::ReportAllStats();
        s.gameCenterResent = true;
    }
    // Covers a panel left through ClearPanelOpen, which does not bring the banner back.
    // SetBannerVisible does not change bannerShown, so the request repeats on each pass until
    // something else sets the flag.
    if (!bannerShown)
        SetBannerVisible(true);
    // The prompt may have opened above: its panel owns the input now.
    if (panelOpen || !buttonsOn)
        return;
    // Without a key input object the navigator is told that key navigation is active.
    const bool keyMode = keyInput ? keyInput->IsKeyNavigationActive() : true;
    if (navigator)
    {
        navigator->UpdateBlink(keyMode);
        if (GuiUtil::EditorKeyUpX())
        {
            const int32_t button = ButtonAt(navigator->GetColumn(), navigator->GetRow());
            if (button >= 0)
                RunAction(button);
        }
        if (GuiUtil::EditorKeyUpArrowUp())
        {
            PlaySound(0);
            navigator->MoveRow(false);
        }
        else if (GuiUtil::EditorKeyUpArrowDown())
        {
            PlaySound(0);
            navigator->MoveRow(true);
        }
        if (GuiUtil::EditorKeyUpArrowLeft())
        {
            PlaySound(0);
            navigator->MoveColumn(false);
        }
        else if (GuiUtil::EditorKeyUpArrowRight())
        {
            PlaySound(0);
            navigator->MoveColumn(true);
        }
    }
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; i < buttons->Length(); ++i)
    {
        if (!ButtonObject(i))
            continue;
        // Holding a button only hands its cell to the navigator; the action waits for the tap
        // tested below.
        if (GuiUtil::IsButtonHeld(buttons[i], palette.tint0, palette.tint3))
            PanelNavigation::FollowHeldCell(navigator, CellColumn(i), CellRow(i));
        if (GuiUtil::IsButtonTapped(buttons[i], palette.tint3, palette.tint1))
            RunAction(i);
    }
}

void TitleMenu::SetInboxBadgeVisible(bool visible)
{
    if (inboxBadge)
        inboxBadge->get_gameObject()->SetActive(visible);
}

void TitleMenu::ClearPanelOpen() { panelOpen = false; }

// Walks all 12 cells and looks up the button for each. A cell without one yields -1, which
// ButtonObject turns into null, so it is skipped like an empty slot. The old entries are cleared
// first, and the selection comes last, once the entries and counts are in place.
void TitleMenu::BuildNavigator(int32_t column, int32_t row)
{
    if (!navigator)
        return;
    navigator->Reset();
    for (int32_t c = 0; c < kColumns; ++c)
        for (int32_t r = 0; r < kRows; ++r)
        {
            const int32_t button = ButtonAt(c, r);
            Ref<KeltoEngine::GameObject> object = ButtonObject(button);
            if (!object)
                continue;
            // Returns each button to its resting tint, so no highlight from before the rebuild
            // remains.
            buttonTextures[button]->set_color(GuiPalette::Statics().tint0);
            // Inactive buttons are entered too, with their state. That state is a snapshot: a
            // button switched on or off later needs another build to be seen.
            navigator->AddEntryWithState(object, c, r, object->get_activeSelf());
        }
    navigator->RecountColumns();
    navigator->RecountRows(column);
    navigator->Select(column, row);
}

void TitleMenu::RememberNavigatorCell(int32_t button)
{
    if (!navigator)
        return;
    // Opening the options panel in layout 0 stores column 1, row 4, and closing it rebuilds the
    // grid with that cell selected. In layout 1 the same button gives column 0, row 4.
    rememberedColumn = CellColumn(button);
    rememberedRow = CellRow(button);
}

void TitleMenu::OnLinkPromptButton()
{
    PlaySound(0);
    RememberNavigatorCell(kLinkPromptButton);
    // Start uses the same flag to decide whether this button is active, so the prompt stays shut
    // if the action is reached while the flag is off.
    if (GameState::Statics().titleButtonsVisible)
        OpenLinkButtons();
}

void TitleMenu::OnReserveButton()
{
    PlaySound(0);
    RememberNavigatorCell(kReserveButton);
}

void TitleMenu::OpenLinkMenu()
{
    PlaySound(0);
    RememberNavigatorCell(kLinkMenuButton);
    // From here on the menu relies on Awake having found the link menu, as the calls below use it
    // without a test.
    SetPanelOpen(true);
    linkMenu->SetVisible(true);
    linkMenu->SetOwner(get_gameObject());
}

void TitleMenu::Quit()
{
    PlaySound(1);
    KeltoEngine::Application::Quit();
}

void TitleMenu::LoadSceneA() { LoadAtOnce(TitleTexts::SceneA()); }

// This action does not remember its own cell, so closing the panel selects the cell remembered
// before, or the start button's.
void TitleMenu::OpenLeaderboardPanel()
{
    PlaySound(0);
    if (GameState::Statics().languageIndex == 4)
    {
        if (alternativePanel)
        {
            // Two locks are set here: panelOpen stops Update at its top, and the wait turns
            // buttonsOn off. Both must be released before input works again, so
            // SetPanelOpen(false) alone is not enough; the wait has to end with the buttons
            // enabled as well.
            SetPanelOpen(true);
            BeginRecordWait(true);
            CallRecordScreen(TitleTexts::RecordFirstOperation());
        }
        SetBannerVisible(false);
        return;
    }
    if (!leaderboardPanel)
        return;
    SetPanelOpen(true);
    leaderboardPanel->SetOwner(get_gameObject());
    leaderboardPanel->SetVisible(true);
}

void TitleMenu::OpenHudPanel()
{
    PlaySound(0);
    RememberNavigatorCell(kHudButton);
    SetPanelOpen(true);
    hudPanel->SetVisible(true);
    hudPanel->Open(get_gameObject(), 0);
}

void TitleMenu::StartGame()
{
    PlaySound(0);
    if (navigator)
    {
        RememberNavigatorCell(kStartButton);
        navigator->Clear();
    }
    SetBannerVisible(false);
    GameState::DestroyBanner();
    // Unlike LoadAtOnce, this hands the change of scene to the shared fade panel with a delay of
    // 0.5, and passes the name without resolving it first. The game state instance and its fade
    // panel must exist by now.
    GameState::Statics().instance->fadePanel->LoadSceneDelayed(TitleTexts::StartScene(), 0.5f);
}

void TitleMenu::LoadSceneB() { LoadAtOnce(TitleTexts::SceneB()); }

void TitleMenu::OnAlternativeButton()
{
    PlaySound(0);
    if (GameState::Statics().languageIndex != 4)
    {
        SetBannerVisible(false);
        RememberNavigatorCell(kAlternativeButton);
        return;
    }
    if (!alternativePanel)
        return;
    SetPanelOpen(true);
    BeginRecordWait(true);
    CallRecordScreen(TitleTexts::RecordSecondOperation());
}

void TitleMenu::LoadSecondScene()
{
    PlaySound(0);
    SetBannerVisible(false);
    const int32_t language = GameState::Statics().languageIndex;
    LoadAtOnce(TitleTexts::SecondScene(language));
    // The record edition's second scene keeps the banner.
    if (language != 4)
        GameState::DestroyBanner();
}

void TitleMenu::OpenLinkButtons()
{
    SetPanelOpen(true);
    // SetPanelOpen(true) has just hidden the banner and cleared this flag. When Update opens the
    // prompt, it tests the flag further down in the same pass, and would show the banner again at
    // once if it were still false. The order of these two lines therefore matters.
    bannerShown = true;
    // The instance is kept and reused for later openings. The prefab name goes through the same
    // resolver as the scene names.
    if (!linkButtonsObject)
    {
        Ref<KeltoEngine::Object> prefab =
            KeltoEngine::Resources::Load(FadePanel::ResolveSceneName(TitleTexts::LinkPromptPrefab()));
        linkButtonsObject = As<KeltoEngine::GameObject>(KeltoEngine::Object::Instantiate(prefab));
        // A fresh instance needs its own component.
        linkButtons = nullptr;
    }
    if (!linkButtons)
        linkButtons = linkButtonsObject->GetComponent<LinkButtons>();
    if (linkButtons)
        linkButtons->SetOwner(get_gameObject());
}

bool TitleMenu::IsWaitingForRecords() { return waitingForRecords; }

void TitleMenu::BeginRecordWait(bool waiting) { EndRecordWait(waiting, !waiting); }

void TitleMenu::EndRecordWait(bool waiting, bool buttonsEnabled)
{
    waitingForRecords = waiting;
    buttonsOn = buttonsEnabled;
    // The rebuild depends on the wait alone, so EndRecordWait(false, false) restores the grid
    // while the buttons stay off.
    if (!waiting)
        RestoreNavigator();
}

void TitleMenu::NotifyPanelResult(int32_t value)
{
    if (resultSink)
        resultSink->SendMessage(TitleTexts::ResultMessage(), BoxValue(value),
                                KeltoEngine::SendMessageOptions::DontRequireReceiver);
}

// Both cell lookups index the table directly, so the button must lie between 0 and 9.
int32_t TitleMenu::CellColumn(int32_t button) { return navigatorCells[layout][button][0]; }

int32_t TitleMenu::CellRow(int32_t button) { return navigatorCells[layout][button][1]; }

// The range is tested before the slot is read, so callers may pass the -1 that ButtonAt returns.
Ref<KeltoEngine::GameObject> TitleMenu::ButtonObject(int32_t button)
{
    if (button < 0 || button >= buttonTextures->Length() || !buttonTextures[button])
        return nullptr;
    return buttonTextures[button]->get_gameObject();
}

void TitleMenu::SetButtonActive(int32_t button, bool active)
{
    if (Ref<KeltoEngine::GameObject> object = ButtonObject(button))
        object->SetActive(active);
}

// Ten buttons share twelve cells. Column 0, rows 1 and 2 are empty in both layouts and give -1.
int32_t TitleMenu::ButtonAt(int32_t column, int32_t row)
{
    for (int32_t b = 0; b < kButtonCount; ++b)
        if (CellColumn(b) == column && CellRow(b) == row)
            return b;
    return -1;
}

void TitleMenu::RunAction(int32_t button)
{
    switch (button)
    {
    case kStartButton: StartGame(); break;
    case kHudButton: OpenHudPanel(); break;
    case kSecondSceneButton: LoadSecondScene(); break;
    case kAlternativeButton: OnAlternativeButton(); break;
    case kLeaderboardButton: OpenLeaderboardPanel(); break;
    case kQuitButton:
        // In language 4 the quit button does not leave the game itself but shows the extra panel,
        // which must be present in the scene.
        if (GameState::Statics().languageIndex == 4)
            extraPanelObject->SetActiveRecursively(true);
        else
            Quit();
        break;
    case kLinkMenuButton: OpenLinkMenu(); break;
    case kReserveButton: OnReserveButton(); break;
    case kLinkPromptButton: OnLinkPromptButton(); break;
    default: break; // the blank button
    }
}

// Both callers test alternativePanel first, since it is used here without a check. The name is
// looked up on the panel's run-time class, so renaming an operation there shows up only when its
// button is used.
void TitleMenu::CallRecordScreen(Ref<System::String> operation)
{
    // By name, as its class is the record screen's own: its object is
    // inactive (Start hid it), so a message would not reach it.
    Ref<System::Reflection::MethodInfo> method = alternativePanel->GetType()->GetMethod(operation);
    if (!method)
        Raise<System::MissingMethodException>("The record screen has no operation of that name.");
    // The empty array means the operation must take no arguments.
    method->Invoke(alternativePanel, Array<System::Object>::New(0));
}

// Plays no sound and leaves the banner as it is; a caller that wants either handles it itself, as
// LoadSecondScene does.
void TitleMenu::LoadAtOnce(Ref<System::String> scene)
{
    KeltoEngine::Application::LoadLevel(FadePanel::ResolveSceneName(scene));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TitleMenu, "Assembly-CSharp", "Game", "TitleMenu") {}
