#pragma once
// Test-kit scripts of the upgrade panel's run through the player: a probe
// that opens the panel of a battle scene at its chapter's last stage (as the
// stage screen would), and stand-ins of that stage screen and of the battle
// controller, which log what the panel asks of them.

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Dialogs/ResultScreen.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

// Survives level loads. In the first frame of openScene it makes the last
// stage of chapter 1 (mode 0) current with chapter 2 open, gives the panel
// ("Upgrade Panel") the battle stand-in and shows it, logging
// "UpgradePanelProbe: shown in <level>, next stage <label>". On a later
// level it logs "UpgradePanelProbe: in <level>, chapter <c> stage <s>,
// loading <b>" (zero-based).
class UpgradePanelProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(UpgradePanelProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, openScene);
    KELTO_FIELD(private, bool, shown);
    KELTO_FIELD(private, bool, arrived);

private:
    void Awake();
    void Update();
};

// "PanelStageScreen: banner <b>", "PanelStageScreen: show <b>".
class PanelStageScreen : public Game::ResultScreen
{
    KELTO_MANAGED_CLASS(PanelStageScreen, Game::ResultScreen)

public:
    // The stage screen's own set-up stays out of the run.
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void Show(bool visible) override;
    void SetBannerVisible(Ref<System::Object> state) override;
};

// "PanelBattleStandIn: time scale restored"; no battle runs.
class PanelBattleStandIn : public Game::BattleController
{
    KELTO_MANAGED_CLASS(PanelBattleStandIn, Game::BattleController)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void ClearRegistries() override {}
    void RestoreTimeScale() override;
};
} // namespace Game::Tests
