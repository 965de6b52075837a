#include "Game/Battle/Dialogs/StageSelectScreenC.h"

#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Battle/Dialogs/ResultTwin.h"
#include "Game/Menus/MenuPanelA.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void StageSelectScreenC::ctor()
{
    buttonTextures = Array<KeltoEngine::GUITexture>::New(5);
    rowLabelTexts = Array<KeltoEngine::GUIText>::New(5);
    rowValueTexts = Array<KeltoEngine::GUIText>::New(4);
    rewardTexts = Array<KeltoEngine::GUIText>::New(6);
    starMarks = Array<KeltoEngine::GUITexture>::New(3);
    rowLabelImages = Array<KeltoEngine::GUITexture>::New(7);
    taskMarks = Array<KeltoEngine::GUITexture>::New(2);
    noticeDelay = 0.75f;
    pendingNotices = Array<int32_t>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        pendingNotices[i] = -1;
    buttonGridCells = Array<Array<int32_t>>::New(5);
    const int32_t cells[5][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}};
    for (int32_t i = 0; i < 5; ++i)
    {
        buttonGridCells[i] = Array<int32_t>::New(2);
        buttonGridCells[i][0] = cells[i][0];
        buttonGridCells[i][1] = cells[i][1];
    }
    touchFingerId = -1;
    touchButtonIndex = -1;
    rewardMultipliers = Array<int32_t>::New(4);
    const int32_t factors[4] = {100, 10, 200, 5};
    for (int32_t i = 0; i < 4; ++i)
        rewardMultipliers[i] = factors[i];
}

void StageSelectScreenC::Awake() { ResultTwin::Awake(*this); }

void StageSelectScreenC::Start() { FindPlayerController(); }

void StageSelectScreenC::FindPlayerController()
{
    ResultTwin::FindPlayerController(*this, "StageSelectScreenC: no player controller");
}

void StageSelectScreenC::PlaySound(int32_t n)
{
    if (playerController)
        playerController->AddWeaponSound(n);
}

void StageSelectScreenC::Show(bool visible)
{
    SetShown(visible, visible);
    if (visible)
        RefreshTaskMark();
}

void StageSelectScreenC::SetShown(bool active, bool bannerWanted) { ResultTwin::SetShown(*this, active, bannerWanted); }

void StageSelectScreenC::SetBannerShown(Ref<System::Object> value) { ResultTwin::SetBannerShown(*this, value); }

void StageSelectScreenC::ResetTouch() { touchFingerId = -1; }

void StageSelectScreenC::Update() { ResultTwin::Update(*this); }

void StageSelectScreenC::BuildList(Ref<Array<int32_t>> runStats, bool failed)
{
    ResultTwin::BuildList(*this, runStats, failed);
}

void StageSelectScreenC::StartNotices() { ResultTwin::StartNotices(*this, "StageSelectScreenC: notice "); }

void StageSelectScreenC::AfterBuildList() {}

void StageSelectScreenC::PrepareLeave() { ResultTwin::PrepareLeave(*this); }

void StageSelectScreenC::Retry() { ResultTwin::Retry(*this); }

void StageSelectScreenC::StartNextStage() { ResultTwin::StartNextStage(*this); }

void StageSelectScreenC::GoBack() { ResultTwin::GoBack(*this); }

void StageSelectScreenC::OpenSidePanel(int32_t buttonIndex) { ResultTwin::OpenSidePanel(*this, buttonIndex); }

void StageSelectScreenC::GoToStageMenu() { ResultTwin::GoToStageMenu(*this); }

void StageSelectScreenC::BuildNavEntries() { ResultTwin::BuildNavEntries(*this); }

void StageSelectScreenC::RefreshTaskMark() { ResultTwin::RefreshTaskMark(*this); }

// The loadout panel's type lands with its own work; its Show is asked by name.
void StageSelectScreenC::OpenLoadout() { sidePanel->get_gameObject()->SendMessage("Show"_s, BoxValue(true), KeltoEngine::SendMessageOptions::RequireReceiver); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::StageSelectScreenC, "Assembly-CSharp", "Game", "StageSelectScreenC") {}
