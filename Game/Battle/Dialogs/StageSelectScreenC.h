#pragma once
// Game.StageSelectScreenC: the end-of-stage result screen of the third game
// mode, on a screen object of that mode's battle scene. The battle
// controller fills it once per stage end (BuildList), shows it after its
// delay and starts the notices: each chapter the clear opened is announced
// through MenuPanelA (owner kind 3), one after another; then touch and the
// key navigator run retry, stage menu, loadout panel, back and next stage.
// The twin of StageSelectScreenB: both run the same steps (ResultTwin.h).
// Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GameObject;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class BattleControllerModeC;
class GridNavigator;
class KeyInputController;
class MenuPanelA;
class NextStagePanelC;
class PlayerController;

class StageSelectScreenC : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(StageSelectScreenC, KeltoEngine::ScriptBehaviour)

public:
    // 0 retry, 1 stage menu, 2 loadout, 3 back, 4 next stage.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, nextStageCaption);
    // Language 0 only.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, headerText);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, rowLabelTexts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, rowValueTexts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, rewardTexts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, starMarks);
    // The row labels as pictures in the other languages.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, rowLabelImages);
    // [0] the task-reward-ready mark.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, taskMarks);
    // Screen pixels between a label's right edge and its value (Awake).
    KELTO_FIELD(public, float, textGap);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, controllerObject);
    KELTO_FIELD(public, Ref<BattleControllerModeC>, battleController);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, sidePanelObject);
    // The loadout panel button 2 opens: the next-stage panel.
    KELTO_FIELD(public, Ref<NextStagePanelC>, sidePanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, noticePanelObject);
    KELTO_FIELD(public, Ref<MenuPanelA>, noticePanel);
    // Real seconds from StartNotices to the notice panel (0.75).
    KELTO_FIELD(public, float, noticeDelay);
    KELTO_FIELD(public, float, noticeStartTime);
    // (chapter, stage) of the finished stage.
    KELTO_FIELD(public, KeltoEngine::Vector2, shownStage);
    KELTO_FIELD(public, bool, specialUnlock);
    KELTO_FIELD(public, bool, nextStageAvailable);
    KELTO_FIELD(public, bool, noticesRunning);
    // [0]-[2] the chapter the last clear opened in modes 0-2, -1 none; [3]
    // is never announced.
    KELTO_FIELD(public, Ref<Array<int32_t>>, pendingNotices);
    // Null while key navigation is off.
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    // Per button {row, column} of its navigator cell.
    KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, buttonGridCells);
    // The screen is being left: Update does nothing.
    KELTO_FIELD(public, bool, inputLocked);
    // The last banner state asked for (a boxed bool), null at first.
    KELTO_FIELD(public, Ref<System::Object>, bannerRequest);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, banner);
    KELTO_FIELD(public, int32_t, touchFingerId);
    KELTO_FIELD(public, int32_t, touchButtonIndex);
    // Button 2 takes touches only while set; BuildList sets it.
    KELTO_FIELD(public, bool, sidePanelEnabled);
    // Points per kill, per accuracy percent, per completed round; currency
    // per kill.
    KELTO_FIELD(public, Ref<Array<int32_t>>, rewardMultipliers);
    KELTO_FIELD(public, Ref<PlayerController>, playerController);

    // The owner kind MenuPanelA knows this screen by.
    static constexpr int32_t kOwnerKind = 3;
    // What the twins' shared steps need to know of this one.
    using Controller = BattleControllerModeC;
    using SidePanel = NextStagePanelC;
    // StartNextStage asks for a next stage before it goes on.
    static constexpr bool kCheckNextStage = false;
    // BuildList submits every run's total as a best score, before rating.
    static constexpr bool kScoreEveryRun = true;

    void ctor();
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, FindPlayerController, ());
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t n));
    KELTO_METHOD(public_virtual, void, Show, (bool visible));
    KELTO_METHOD(public_virtual, void, SetShown, (bool active, bool bannerWanted));
    KELTO_METHOD(public_virtual, void, SetBannerShown, (Ref<System::Object> value));
    KELTO_METHOD(public_virtual, void, ResetTouch, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // Fills the rows from the run's statistics (entries 0 and 5 are written)
    // and commits the result: currency, stars, best score, unlocks, the
    // lifetime records and one write of the save file.
    KELTO_METHOD(public_virtual, void, BuildList, (Ref<Array<int32_t>> runStats, bool failed));
    KELTO_METHOD(public_virtual, void, StartNotices, ());
    KELTO_METHOD(public_virtual, void, AfterBuildList, ());
    KELTO_METHOD(public_virtual, void, PrepareLeave, ());
    KELTO_METHOD(public_virtual, void, Retry, ());
    KELTO_METHOD(public_virtual, void, StartNextStage, ());
    KELTO_METHOD(public_virtual, void, GoBack, ());
    KELTO_METHOD(public_virtual, void, OpenSidePanel, (int32_t buttonIndex));
    KELTO_METHOD(public_virtual, void, GoToStageMenu, ());
    KELTO_METHOD(public_virtual, void, BuildNavEntries, ());
    KELTO_METHOD(public_virtual, void, RefreshTaskMark, ());

    // Shows the loadout panel.
    void OpenLoadout();

private:
    // The start message: FindPlayerController.
    void Start();
};
} // namespace Game
