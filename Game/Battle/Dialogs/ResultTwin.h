/*
 * Runs a battle's result screen from setup to the scene change. BuildList fills the rows, rates
 * the run, pays the coins and stores the pending notices; Update then either steps through the
 * notices or turns keys and touches into a button index for RunButton. Retry and the other ways
 * out set inputLocked, and nothing in this header clears it. Steps call one another through the
 * screen's own methods (s.PlaySound, s.PrepareLeave), so a screen can add to a step without
 * touching the template. InitFields and Awake must come first, because the others index their
 * arrays and use the objects they look up.
 */
#pragma once
// The steps the result screens of modes B and C share: both carry the same
// fields, so each operation is one template over the screen type, and a
// small traits struct per screen holds the few differences (its owner kind,
// whether StartNextStage asks for a next stage first, and how BuildList
// rates and submits the score).
// Only the two screens' sources include this header. Main thread only.

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Battle/Dialogs/ResultNavigation.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/DataIO/StringTable.h"
#include "Game/Menus/MenuPanelA.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/StringConcat.h"

namespace Game::ResultTwin
{
using namespace Aotrun;

// Indexes into buttonTextures, buttons and buttonGridCells. Values 0 to 2 double as the rows of
// navigator column 0, which Keys relies on.
constexpr int32_t kRetry = 0, kStageMenu = 1, kLoadout = 2, kBack = 3, kNext = 4;
constexpr int32_t kNoticeSlots = 3;
constexpr int32_t kBestScoreCaption = 5;
constexpr float kLeaveDelay = 0.5f;

inline Ref<System::String> PercentSuffix() { return "%"_s; }
inline Ref<System::String> NoRoundsText() { return "-"_s; }
inline Ref<System::String> CurrencySuffix() { return " coins"_s; }
inline Ref<System::String> BonusSeparator() { return " + bonus = "_s; }

// The initial data both screens start from (a scene replaces most arrays).
template <class S> void InitFields(S& s)
{
    s.buttonTextures = Array<KeltoEngine::GUITexture>::New(5);
    s.rowLabelTexts = Array<KeltoEngine::GUIText>::New(5);
    s.rowValueTexts = Array<KeltoEngine::GUIText>::New(4);
    s.rewardTexts = Array<KeltoEngine::GUIText>::New(6);
    s.starMarks = Array<KeltoEngine::GUITexture>::New(3);
    s.rowLabelImages = Array<KeltoEngine::GUITexture>::New(7);
    s.taskMarks = Array<KeltoEngine::GUITexture>::New(2);
    s.noticeDelay = 0.75f;
    // -1 marks an empty slot, so a screen that has not been built has no notice to show.
    s.pendingNotices = Array<int32_t>::New({-1, -1, -1, -1});
    // {row, column} per button.
    const int32_t cells[5][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}};
    s.buttonGridCells = Array<Array<int32_t>>::New(5);
    // These cells must agree with the column and row that BuildNavEntries gives each button, or a
    // touch would select the wrong entry. Button 3 is {0, 1} here and column 1, row 0 there.
    for (int32_t i = 0; i < 5; ++i)
        s.buttonGridCells[i] = Array<int32_t>::New({cells[i][0], cells[i][1]});
    s.touchFingerId = -1;
    s.touchButtonIndex = -1;
    // Points per kill, per accuracy percent, per completed round; coins per
    // kill.
    s.rewardMultipliers = Array<int32_t>::New({100, 10, 200, 5});
}

template <class S> void PlaySound(S& s, int32_t n)
{
    if (s.playerController)
        s.playerController->AddWeaponSound(n);
}

template <class S> void Show(S& s, bool visible)
{
    // The banner follows the screen here; OpenSidePanel is the case where the two differ.
    s.SetShown(visible, visible);
    if (visible)
        s.RefreshTaskMark();
}

template <class S> void Awake(S& s)
{
    s.battleController = s.controllerObject->template GetComponent<typename S::Controller>();
    s.sidePanel = As<typename S::SidePanel>(s.sidePanelObject->GetComponent(TypeObjectOf<typename S::SidePanel>()));
    s.noticePanel = s.noticePanelObject->template GetComponent<MenuPanelA>();
    s.buttons = Array<TouchButton>::New(s.buttonTextures->get_Length());
    for (int32_t i = 0; i < s.buttons->get_Length(); ++i)
        s.buttons[i] = New<TouchButton>(s.buttonTextures[i]);
    s.keyInput = GameState::GetKeyInput();
    s.navigator = GameState::GetNavigator();
    const bool textLabels = GameState::Statics().languageIndex == 0;
    // Language 0 shows the text labels and the other languages the pictures; BuildList measures
    // the same set when it places the values.
    for (int32_t i = 0; i < s.rowLabelTexts->get_Length(); ++i)
        s.rowLabelTexts[i]->set_enabled(textLabels);
    // Bounded by the text labels: by default pictures 0-4 of the 7.
    for (int32_t i = 0; i < s.rowLabelTexts->get_Length(); ++i)
        s.rowLabelImages[i]->set_enabled(!textLabels);
    // At a scale of 1.5 the gap is 24 for text labels and 12 for pictures.
    s.textGap = (textLabels ? 16.0f : 8.0f) * ScreenScale::GetScale();
}

template <class S> void FindPlayerController(S& s, const char* missing)
{
    s.playerController = PlayerController::FindTagged(missing);
}

template <class S> void SetShown(S& s, bool active, bool bannerWanted)
{
    s.get_gameObject()->SetActiveRecursively(active);
    s.SetBannerShown(BoxValue(bannerWanted));
    if (active)
        s.BuildNavEntries();
}

// object.Equals(a, b): both null, or equal boxed values.
inline bool SameRequest(const Ref<System::Object>& a, const Ref<System::Object>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->Equals(b);
}

template <class S> void SetBannerShown(S& s, const Ref<System::Object>& value)
{
    // A repeated request ends here, so showing a screen twice neither creates nor destroys a
    // banner the second time.
    if (SameRequest(value, s.bannerRequest))
        return;
    s.bannerRequest = value;
    if (!s.banner)
        s.banner = GameState::CreateBannerIfEnabled(4, 0, 1, 1, 2, 0.0f, 0.0f);
    else if (!Unbox<bool>(value))
        KeltoEngine::Object::Destroy(s.banner);
}

template <class S> void RunButton(S& s, int32_t button)
{
    switch (button)
    {
    case kRetry: s.Retry(); break;
    case kStageMenu: s.GoToStageMenu(); break;
    case kLoadout: s.OpenSidePanel(kLoadout); break;
    case kBack: s.GoBack(); break;
    case kNext: s.StartNextStage(); break;
    default: break;
    }
}

template <class S> void NoticeTimer(S& s)
{
    // The comparison is strict: with a delay of 0.75 and a start at 10.0, the notice opens in the
    // first frame after 10.75.
    if (!(KeltoEngine::Time::get_realtimeSinceStartup() - s.noticeStartTime > s.noticeDelay))
        return;
    for (int32_t mode = 0; mode < kNoticeSlots; ++mode)
    {
        if (s.pendingNotices[mode] == -1)
            continue;
        s.noticePanel->Open(s.get_gameObject(), S::kOwnerKind, mode, s.pendingNotices[mode]);
        s.noticePanel->Show(true);
        // The slot is emptied so that the next pass moves on to the following one. noticesRunning
        // stays set: StartNotices clears it once slots 0 to 2 are empty, and until then Update
        // reads neither keys nor touches.
        s.pendingNotices[mode] = -1;
        return;
    }
}

template <class S> void Keys(S& s)
{
    Ref<GridNavigator> navigator = s.navigator;
    navigator->UpdateBlink(s.keyInput ? s.keyInput->IsKeyNavigationActive() : true);
    if (GuiUtil::EditorKeyUpX())
    {
        const int32_t column = navigator->GetColumn(), row = navigator->GetRow();
        if (column == 0)
        {
            // Column 0 rows are button indexes as they stand; a row outside 0 to 2 does nothing.
            // In the other column every row but 1 means back.
            if (row >= 0 && row <= 2)
                RunButton(s, row); // retry, stage menu, loadout
        }
        else
            RunButton(s, row == 1 ? kNext : kBack);
    }
    // Up and down share one switch: released together, it runs once.
    if (GuiUtil::EditorKeyUpArrowUp() || GuiUtil::EditorKeyUpArrowDown())
    {
        s.PlaySound(0);
        ResultNavigation::CrossColumn(navigator);
    }
    if (GuiUtil::EditorKeyUpArrowLeft() || GuiUtil::EditorKeyUpArrowRight())
    {
        // Only a move that changes the row makes a sound. With both arrows released together, left
        // wins.
        const int32_t before = navigator->GetRow();
        navigator->MoveRow(!GuiUtil::EditorKeyUpArrowLeft());
        if (navigator->GetRow() != before)
            s.PlaySound(0);
    }
}

template <class S> void Update(S& s)
{
    using KeltoEngine::Input;
    using KeltoEngine::TouchPhase;
    if (s.inputLocked)
        return;
    if (s.noticesRunning)
    {
        NoticeTimer(s);
        return;
    }
    if (s.navigator)
        Keys(s);
    if (Input::get_touchCount() == 0)
    {
        s.ResetTouch();
        return;
    }
    // Touch 0 only: other fingers do nothing.
    const KeltoEngine::Touch touch = Input::GetTouch(0);
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log("Result screen: touches "_s + Input::get_touchCount() + ", finger "_s +
                                touch.get_fingerId() + ", phase "_s + int32_t(touch.get_phase()) + ", at "_s +
                                touch.get_position().x + ", "_s + touch.get_position().y + ", dt "_s +
                                touch.get_deltaTime());
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; i < s.buttons->get_Length(); ++i)
    {
        if (i == kLoadout && !s.sidePanelEnabled)
            continue;
        const bool began = touch.get_phase() == TouchPhase::Began;
        // Two ways in: no finger is tracked and this one has just touched down, or it is the
        // tracked finger on its own button. Finger 0 landing on button 2 stores (0, 2); after
        // sliding to button 3 it fails both tests there.
        const bool eligible =
            (s.touchFingerId == -1 && began) || (s.touchFingerId == touch.get_fingerId() && s.touchButtonIndex == i);
        if (!eligible)
            continue;
        // A miss leaves the tracked pair alone, so the same finger is tested on its button again
        // in the next frame.
        if (!GuiUtil::IsButtonHeld(s.buttons[i], palette.tint0, palette.tint3))
            continue;
        if (s.touchFingerId == -1 && began)
        {
            s.touchFingerId = touch.get_fingerId();
            s.touchButtonIndex = i;
        }
        const int32_t row = s.buttonGridCells[i][0], column = s.buttonGridCells[i][1];
        if (s.navigator && (s.navigator->GetColumn() != column || s.navigator->GetRow() != row))
        {
            s.navigator->Select(column, row);
            s.navigator->SetSavedColor(palette.tint0);
            s.navigator->RecountRows(column);
        }
        if (KeltoEngine::Debug::get_isDebugBuild())
            KeltoEngine::Debug::Log("Result screen: button held "_s + i);
        // Only a lifted finger can tap. In any other phase the held button ends the pass, since no
        // second button can own this finger.
        if (touch.get_phase() != TouchPhase::Ended)
            return;
        if (GuiUtil::IsButtonTapped(s.buttons[i], palette.tint3, palette.tint0))
        {
            if (KeltoEngine::Debug::get_isDebugBuild())
                KeltoEngine::Debug::Log("Result screen: button tapped "_s + i);
            RunButton(s, i);
            return;
        }
    }
}

template <class S> void StartNotices(S& s, const char* log)
{
    // Starts the wait for the first filled slot and opens nothing itself. With {-1, 3, -1, 1},
    // mode 1 is logged with 3 and the last slot is ignored.
    for (int32_t mode = 0; mode < kNoticeSlots; ++mode)
    {
        if (s.pendingNotices[mode] == -1)
            continue;
        if (KeltoEngine::Debug::get_isDebugBuild())
            KeltoEngine::Debug::Log(System::String::New(log) + mode + " "_s + s.pendingNotices[mode]);
        s.noticesRunning = true;
        // Restarted on each call, so a further call gives the next notice a full delay of its own.
        s.noticeStartTime = KeltoEngine::Time::get_realtimeSinceStartup();
        return;
    }
    s.noticesRunning = false;
}

template <class S> void PrepareLeave(S& s)
{
    // Both Retry and Leave pass through here before a scene load is requested.
    s.ResetTouch();
    s.SetBannerShown(BoxValue(false));
    s.battleController->ClearPausedFlag();
}

// Locked first: taps during the fade do nothing.
template <class S> void Leave(S& s, int32_t sound)
{
    s.inputLocked = true;
    if (s.navigator)
        s.navigator->Clear();
    s.PrepareLeave();
    s.PlaySound(sound);
}

inline void FadeTo(const Ref<System::String>& scene)
{
    GameState::Statics().instance->fadePanel->LoadSceneDelayed(scene, kLeaveDelay);
}

template <class S> void Retry(S& s)
{
    s.inputLocked = true;
    s.PrepareLeave();
    s.PlaySound(0);
    // Reloads the running level at once, without the fade the other ways out use.
    KeltoEngine::Application::LoadLevel(KeltoEngine::Application::get_loadedLevelName());
}

template <class S> void GoToStageMenu(S& s)
{
    Leave(s, 0);
    GameState::Statics().seekNextStageOnReturn = true;
    FadeTo(System::String::New(ResultScreen::kContinueSceneName));
}

template <class S> void GoBack(S& s)
{
    Leave(s, 1);
    FadeTo(System::String::New(ResultScreen::kQuitSceneName));
}

template <class S> void StartNextStage(S& s)
{
    Leave(s, 0);
    // Mode B's next-stage button is off without a next stage; asked anyway,
    // the screen stays locked and leaves nothing (no scene to go to).
    if (S::kCheckNextStage && !(GameState::FindNextStage() != KeltoEngine::Vector2::get_zero()))
        return;
    const KeltoEngine::Vector2 next = GameState::FindNextStage();
    // The stage is set before the scene name is looked up, so the lookup sees the state this call
    // leaves.
    GameState::SetCurrentStage(next.x, next.y);
    GameState::StaticFields& state = GameState::Statics();
    FadeTo(state.sceneNamesByMode[state.currentMode][state.chapterByMode[state.currentMode]]);
}

template <class S> void OpenSidePanel(S& s, int32_t buttonIndex)
{
    s.ResetTouch();
    s.PlaySound(0);
    s.OpenLoadout();
    s.buttons[buttonIndex]->ResetColor(GuiPalette::Statics().tint0);
    // Hides the screen but keeps the banner request at true, so a banner already up is left alone
    // while the side panel is open.
    s.SetShown(false, true);
}

template <class S> void BuildNavEntries(S& s)
{
    Ref<GridNavigator> navigator = s.navigator;
    if (!navigator)
        return;
    navigator->Reset();
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    // tint5 marks a switched-off button and is kept; other buttons lose any pressed tint. The
    // loadout test below depends on tint5 surviving this loop.
    for (int32_t i = 0; i < s.buttonTextures->get_Length(); ++i)
        if (s.buttonTextures[i]->get_color() != palette.tint5)
            s.buttonTextures[i]->set_color(palette.tint0);
    const bool loadoutOn = !(s.buttonTextures[kLoadout]->get_color() == palette.tint5);
    // BuildList decides this, so it has to run before the entries are built for the cursor to
    // start on the next-stage button.
    const bool nextOn = s.buttonTextures[kNext]->get_enabled();
    navigator->AddEntry(s.buttonTextures[kRetry]->get_gameObject(), 0, 0);
    navigator->AddEntry(s.buttonTextures[kStageMenu]->get_gameObject(), 0, 1);
    navigator->AddEntryWithState(s.buttonTextures[kLoadout]->get_gameObject(), 0, 2, loadoutOn);
    navigator->AddEntry(s.buttonTextures[kBack]->get_gameObject(), 1, 0);
    navigator->AddEntryWithState(s.buttonTextures[kNext]->get_gameObject(), 1, 1, nextOn);
    navigator->RecountColumns();
    // The cursor starts on the next stage if there is one, otherwise on retry, and the rows are
    // counted for the column it starts in.
    if (nextOn)
    {
        navigator->RecountRows(1);
        navigator->Select(1, 1);
    }
    else
    {
        navigator->RecountRows(0);
        navigator->Select(0, 0);
    }
}

template <class S> void RefreshTaskMark(S& s)
{
    Ref<Array<bool>> ready = GameState::GetGroupsWithNotice();
    if (!s.taskMarks[0])
    {
        if (KeltoEngine::Debug::get_isDebugBuild())
            KeltoEngine::Debug::LogError("Result screen: no task mark"_s);
        return;
    }
    bool any = false;
    for (int32_t i = 0; i < ready->get_Length(); ++i)
        any = any || ready[i];
    s.taskMarks[0]->set_enabled(any);
}

// Right edges: a text's pixel offset x, a texture's pixel inset x, plus the
// width of its screen rectangle.
inline float RightEdge(const Ref<KeltoEngine::GUIText>& label)
{
    return label->get_pixelOffset().x + label->GetScreenRect().get_width();
}
inline float RightEdge(const Ref<KeltoEngine::GUITexture>& label)
{
    return label->get_pixelInset().get_x() + label->GetScreenRect().get_width();
}
inline void PlaceAfter(const Ref<KeltoEngine::GUIText>& text, float edge, float gap)
{
    text->set_pixelOffset(KeltoEngine::Vector2(edge + gap, text->get_pixelOffset().y));
}

template <class S> void BuildList(S& s, const Ref<Array<int32_t>>& runStats, bool failed)
{
    // Meant for one call per run: it adds the coins and records the result each time, and it
    // writes into the caller's array.
    const Ref<Array<int32_t>>& m = s.rewardMultipliers;
    const bool textLabels = GameState::Statics().languageIndex == 0;
    for (int32_t i = 0; i < s.rowValueTexts->get_Length(); ++i)
    {
        const float edge = textLabels ? RightEdge(s.rowLabelTexts[i]) : RightEdge(s.rowLabelImages[i]);
        PlaceAfter(s.rowValueTexts[i], edge, s.textGap);
        if (i >= 3)
            s.rowValueTexts[i]->set_text(""_s + runStats[i]);
    }
    s.rowValueTexts[0]->set_text(""_s + runStats[2]);
    // Whole-number division with the product first: 7 of 9 gives 700 / 9 = 77. With runStats[4]
    // below 1 the result is 0, not a division by zero.
    const int32_t accuracy = runStats[4] < 1 ? 0 : runStats[1] * 100 / runStats[4];
    s.rowValueTexts[1]->set_text(""_s + accuracy + PercentSuffix());
    // The wave number includes the round still open, so 5 means 4 completed rounds; below 1 a dash
    // is shown and no points are given.
    const int32_t rounds = s.battleController->waveNumber;
    if (rounds < 1)
        s.rowValueTexts[2]->set_text(NoRoundsText());
    else
        s.rowValueTexts[2]->set_text(""_s + (rounds - 1));
    s.headerText->set_enabled(textLabels);
    s.shownStage = GameState::GetCurrentStage();

    // With the initial multipliers, 12 kills, 77 percent and wave 5 give 1200 + 770 + 800 = 2770.
    const int32_t p0 = runStats[2] * m[0];
    const int32_t p1 = accuracy * m[1];
    const int32_t p2 = rounds < 1 ? 0 : (rounds - 1) * m[2];
    s.rewardTexts[0]->set_text(""_s + p0);
    s.rewardTexts[1]->set_text(""_s + p1);
    s.rewardTexts[2]->set_text(""_s + p2);
    const int32_t total = p0 + p1 + p2;
    s.rewardTexts[3]->set_text(""_s + total);

    int32_t stars = 0, best = 0;
    // Captures by reference, so calling it sets stars. The branches below differ in whether this
    // happens before or after the score is submitted.
    auto rate = [&] {
        stars = failed ? 0 : GameState::RateStageResult(total);
        for (int32_t i = 0; i < 3; ++i)
            s.starMarks[i]->set_enabled(i < stars);
    };
    if (S::kScoreEveryRun)
    {
        // Mode C: every run's total is submitted, before the stars.
        best = GameState::RecordBestScore(total);
        rate();
    }
    else
    {
        rate();
        // Needs the stars first: a run without one submits 0 instead of its total.
        best = GameState::RecordBestScore(stars >= 1 ? total : 0);
    }
    if (textLabels)
        s.rewardTexts[4]->set_text(StringTable::Get(kBestScoreCaption) + best);
    else
    {
        s.rewardTexts[4]->set_text(""_s + best);
        PlaceAfter(s.rewardTexts[4], RightEdge(s.rowLabelImages[5]), s.textGap);
    }

    // With the initial multipliers, 12 kills at 5 coins make 60. A failed run is paid this amount
    // as well, without a star bonus.
    const int32_t base = runStats[2] * m[3];
    s.rewardTexts[5]->set_text(failed ? ""_s + base : ""_s + base + CurrencySuffix());
    s.starMarks[3]->set_enabled(!failed);
    if (!failed)
    {
        // Texts and icon are chained by their right edges, so each must be final before the next
        // is placed: a coin text ending at 200 puts the icon at 210.
        KeltoEngine::Rect inset = s.starMarks[3]->get_pixelInset();
        inset.set_x(RightEdge(s.rewardTexts[5]) + 10.0f);
        s.starMarks[3]->set_pixelInset(inset);
    }
    const int32_t bonus = stars * GameState::GetRewardPerRatingPoint();
    if (!failed)
    {
        s.rewardTexts[6]->set_text(""_s + bonus + BonusSeparator() + (base + bonus));
        PlaceAfter(s.rewardTexts[6], RightEdge(s.starMarks[3]), 5.0f);
    }
    else
        s.rewardTexts[6]->set_text(System::String::Empty());
    s.AfterBuildList();

    // The stars decide, not the failed flag alone: a run that did not fail but was rated 0 unlocks
    // nothing here.
    if (stars >= 1)
    {
        s.pendingNotices = GameState::ApplyStageClear();
        s.specialUnlock = s.pendingNotices[3] == 1;
    }
    const KeltoEngine::Vector2 next = GameState::FindNextStage();
    if (next != KeltoEngine::Vector2::get_zero())
    {
        s.nextStageCaption->set_text(GameState::GetNextStageLabel());
        s.buttonTextures[kNext]->set_enabled(true);
        s.nextStageAvailable = true;
    }
    else
    {
        s.buttonTextures[kNext]->set_enabled(false);
        s.nextStageCaption->set_text(System::String::Empty());
    }
    // The loadout button stays on after the stage: it is the one way to the
    // loadout panel (mode B's side panel, mode C's next-stage panel), which
    // switched off would be a dead button over a panel nothing opens.
    s.sidePanelEnabled = true;
    GameState::AddCurrency(base + bonus);
    // Slots 0 and 5 are reused for the record: whole seconds since the level loaded, and 1 for
    // success or 0 for failure.
    runStats[0] = ToInt32(KeltoEngine::Time::get_timeSinceLevelLoad());
    runStats[5] = failed ? 0 : 1;
    GameState::RecordBattleResult(runStats);
    GameState::EvaluateAchievements();
    GameState::FlushSaveStore();
}

// The play trace's view of a built result screen: the rows as shown, the
// stars lit and whether a next stage is offered.
template <class S> Ref<System::String> ResultLine(S& s)
{
    // Reads the widgets, so it is only meaningful after BuildList. The fourth mark is the coin
    // icon and is not counted.
    int32_t stars = 0;
    for (int32_t i = 0; i < 3; ++i)
        stars = stars + (s.starMarks[i]->get_enabled() ? 1 : 0);
    return "result kills "_s + s.rowValueTexts[0]->get_text() + ", accuracy "_s + s.rowValueTexts[1]->get_text() +
           ", rounds "_s + s.rowValueTexts[2]->get_text() + ", total "_s + s.rewardTexts[3]->get_text() +
           ", stars "_s + stars + ", next stage "_s + (s.buttonTextures[kNext]->get_enabled() ? "open"_s : "none"_s);
}
} // namespace Game::ResultTwin
