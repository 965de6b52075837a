/*
 * Calls GetClass on the battle classes in one pass and drops the results, so the calls are made
 * purely for their effect. It keeps no state of its own. A class added to the folder needs both
 * its include and its line here.
 */
#include "Game/Battle/BattleClasses.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/BattleControllerBase.h"
#include "Game/Battle/BattleControllerModeB.h"
#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Battle/BattleModeSwitch.h"
#include "Game/Battle/ConstantVelocityMover.h"
#include "Game/Battle/Dialogs/StageSelectScreenB.h"
#include "Game/Battle/Dialogs/StageSelectScreenC.h"
#include "Game/Battle/FrameTimerButton.h"
#include "Game/Battle/GaugeBar.h"
#include "Game/Battle/LinkPrompt.h"
#include "Game/Battle/PausePanel.h"
#include "Game/Battle/RealtimeTimerPanel.h"
#include "Game/Battle/RendererBlink.h"
#include "Game/Battle/SidePanelB.h"
#include "Game/Battle/StageNumberLabel.h"
#include "Game/Battle/StageRoster.h"

namespace Game
{
// Each class of the folder, one line: "Class::GetClass();".
void RegisterBattleClasses()
{
    // The base comes ahead of BattleController, which derives from it; keep a new class below its
    // base in the same way.
    BattleControllerBase::GetClass();
    BattleController::GetClass();
    BattleControllerModeB::GetClass();
    BattleControllerModeC::GetClass();
    GaugeBar::GetClass();
    RendererBlink::GetClass();
    ConstantVelocityMover::GetClass();
    BattleModeSwitch::GetClass();
    PausePanel::GetClass();
    RealtimeTimerPanel::GetClass();
    LinkPrompt::GetClass();
    SidePanelB::GetClass();
    StageSelectScreenB::GetClass();
    StageSelectScreenC::GetClass();
    StageNumberLabel::GetClass();
    FrameTimerButton::GetClass();
    StageRoster::GetClass();
}
} // namespace Game
