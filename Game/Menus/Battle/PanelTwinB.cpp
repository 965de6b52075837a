/*
 * Forwards the third mode's pause panel to the shared operations, with BattleControllerModeC as
 * the controller type. The panel itself supplies kOwnerMode, passed along when the options panel
 * opens, and its class name, which Start builds into the message "PanelTwinB: no player
 * controller".
 */
#include "Game/Menus/Battle/PanelTwinB.h"

#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Menus/Battle/PauseTwinPanel_Local.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using TwinOpsB = PauseTwinPanel::Operations<PanelTwinB, BattleControllerModeC>;

void PanelTwinB::Awake() { TwinOpsB::Awake(*this); }
void PanelTwinB::Start() { TwinOpsB::Start(*this, "PanelTwinB"); }
void PanelTwinB::PlaySound(int32_t index) { TwinOpsB::PlaySound(*this, index); }
void PanelTwinB::Show(bool visible) { TwinOpsB::Show(*this, visible); }
void PanelTwinB::SetBanner(bool show) { TwinOpsB::SetBanner(*this, show); }
void PanelTwinB::Update() { TwinOpsB::Update(*this); }
void PanelTwinB::Retire() { TwinOpsB::Retire(*this); }
void PanelTwinB::OpenHudPanel() { TwinOpsB::OpenHudPanel(*this, kOwnerMode); }
void PanelTwinB::Resume() { TwinOpsB::Resume(*this); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::PanelTwinB, "Assembly-CSharp", "Game", "PanelTwinB") {}
