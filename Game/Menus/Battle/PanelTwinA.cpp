/*
 * Binds the pause panel of battle mode 2 to the shared operations, instantiated with
 * BattleControllerModeB, the component Awake looks up on controllerObject. The shared bodies call
 * back through the panel's own methods: Show reaches SetBanner here, and a chosen row reaches
 * Resume, OpenHudPanel or Retire.
 */
#include "Game/Menus/Battle/PanelTwinA.h"

#include "Game/Battle/BattleControllerModeB.h"
#include "Game/Menus/Battle/PauseTwinPanel_Local.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using TwinOpsA = PauseTwinPanel::Operations<PanelTwinA, BattleControllerModeB>;

void PanelTwinA::Awake() { TwinOpsA::Awake(*this); }
void PanelTwinA::Start() { TwinOpsA::Start(*this, "PanelTwinA"); }
void PanelTwinA::PlaySound(int32_t index) { TwinOpsA::PlaySound(*this, index); }
void PanelTwinA::Show(bool visible) { TwinOpsA::Show(*this, visible); }
void PanelTwinA::SetBanner(bool show) { TwinOpsA::SetBanner(*this, show); }
void PanelTwinA::Update() { TwinOpsA::Update(*this); }
void PanelTwinA::Retire() { TwinOpsA::Retire(*this); }
void PanelTwinA::OpenHudPanel() { TwinOpsA::OpenHudPanel(*this, kOwnerMode); }
void PanelTwinA::Resume() { TwinOpsA::Resume(*this); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::PanelTwinA, "Assembly-CSharp", "Game", "PanelTwinA") {}
