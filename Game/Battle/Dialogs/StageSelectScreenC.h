#pragma once
// Game.StageSelectScreenC: the third game mode's end-of-stage result screen
// (retry, stage menu, loadout panel, back, next stage), driven by the
// mode's battle controller. Declared here with its fields and the
// operations the next-stage panel calls ahead of its own work; each raises
// NotImplementedException naming it (see Game/Core/NotBuilt.h).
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
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, headerText);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, rowLabelTexts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, rowValueTexts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, rewardTexts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, starMarks);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, rowLabelImages);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, taskMarks);
    KELTO_FIELD(public, float, textGap);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, controllerObject);
    KELTO_FIELD(public, Ref<BattleControllerModeC>, battleController);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, sidePanelObject);
    KELTO_FIELD(public, Ref<NextStagePanelC>, sidePanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, noticePanelObject);
    KELTO_FIELD(public, Ref<MenuPanelA>, noticePanel);
    KELTO_FIELD(public, float, noticeDelay);
    KELTO_FIELD(public, float, noticeStartTime);
    KELTO_FIELD(public, KeltoEngine::Vector2, shownStage);
    KELTO_FIELD(public, bool, specialUnlock);
    KELTO_FIELD(public, bool, nextStageAvailable);
    KELTO_FIELD(public, bool, noticesRunning);
    KELTO_FIELD(public, Ref<Array<int32_t>>, pendingNotices);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    // Per button: {row, column} of its navigator cell.
    KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, buttonGridCells);
    KELTO_FIELD(public, bool, inputLocked);
    // The last banner state asked for (a boxed bool), or null.
    KELTO_FIELD(public, Ref<System::Object>, bannerRequest);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, banner);
    KELTO_FIELD(public, int32_t, touchFingerId);
    KELTO_FIELD(public, int32_t, touchButtonIndex);
    KELTO_FIELD(public, bool, sidePanelEnabled);
    KELTO_FIELD(public, Ref<Array<int32_t>>, rewardMultipliers);
    KELTO_FIELD(public, Ref<PlayerController>, playerController);

    // The screen on or off with its banner; refreshed when shown.
    KELTO_METHOD(public_virtual, void, Show, (bool visible));
    // Ignored when equal to the last state asked for; else a banner made
    // when none exists, or destroyed on false.
    KELTO_METHOD(public_virtual, void, SetBanner, (bool show));
};
} // namespace Game
