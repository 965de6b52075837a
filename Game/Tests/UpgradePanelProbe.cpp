#include "Game/Tests/UpgradePanelProbe.h"

#include "Game/State/GameGlobals.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
using KeltoEngine::Application;
using KeltoEngine::Debug;
using KeltoEngine::GameObject;

void UpgradePanelProbe::Awake() { Object::DontDestroyOnLoad(get_gameObject()); }

void UpgradePanelProbe::Update()
{
    Ref<System::String> level = Application::get_loadedLevelName();
    GameState::StaticFields& s = GameState::Statics();
    if (!shown && level == openScene)
    {
        shown = true;
        // All the state is written before ShowPanel, and the label's text is read only after it.
        s.currentMode = 0;
        s.chapterByMode[0] = 0;
        // An index, so ten records give stage 9; the next stage is then the first of the following
        // chapter, shown as 2-1.
        s.currentStage = s.stageRecords[0][0]->Length() - 1;
        s.chapterUnlocksByMode[0][1] = 1;
        s.stageRecords[0][1][0][0] = 1;
        Ref<GameGlobals> panel = GameObject::Find("Upgrade Panel"_s)->GetComponent<GameGlobals>();
        panel->battleController = GameObject::Find("Panel Battle Stand-In"_s)->GetComponent<BattleController>();
        panel->ShowPanel(true);
        Debug::Log("UpgradePanelProbe: shown in "_s + level + ", next stage "_s + panel->nextStageLabel->get_text());
        return;
    }
    if (shown && !arrived && !(level == openScene))
    {
        arrived = true;
        Debug::Log("UpgradePanelProbe: in "_s + level + ", chapter "_s + s.chapterByMode[0] + " stage "_s +
                   s.currentStage + ", loading "_s + s.sceneLoading);
    }
}

void PanelStageScreen::Show(bool visible) { Debug::Log("PanelStageScreen: show "_s + visible); }

void PanelStageScreen::SetBannerVisible(Ref<System::Object> state)
{
    // The argument arrives boxed and must hold a bool.
    Debug::Log("PanelStageScreen: banner "_s + Unbox<bool>(state.Get()));
}

void PanelBattleStandIn::RestoreTimeScale()
{
    // Sets the scale for real besides logging, so game time runs at normal speed afterwards.
    KeltoEngine::Time::set_timeScale(1);
    Debug::Log("PanelBattleStandIn: time scale restored"_s);
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::UpgradePanelProbe, "Assembly-CSharp", "Game.Tests", "UpgradePanelProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::PanelStageScreen, "Assembly-CSharp", "Game.Tests", "PanelStageScreen") {}
KELTO_REGISTER_CLASS(Game::Tests::PanelBattleStandIn, "Assembly-CSharp", "Game.Tests", "PanelBattleStandIn") {}
