#include "Game/Battle/Dialogs/StageSelectScreenB.h"

#include "Game/Battle/BattleControllerModeB.h"
#include "Game/Battle/SidePanelB.h"
#include "Game/Battle/Dialogs/ResultTwin.h"
#include "Game/Menus/MenuPanelA.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void StageSelectScreenB::ctor()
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

void StageSelectScreenB::Awake() { ResultTwin::Awake(*this); }

void StageSelectScreenB::Start() { FindPlayerController(); }

void StageSelectScreenB::FindPlayerController()
{
    ResultTwin::FindPlayerController(*this, "StageSelectScreenB: no player controller");
}

void StageSelectScreenB::PlaySound(int32_t n)
{
    if (playerController)
        playerController->AddWeaponSound(n);
}

void StageSelectScreenB::Show(bool visible)
{
    SetShown(visible, visible);
    if (visible)
        RefreshTaskMark();
}

void StageSelectScreenB::SetShown(bool active, bool bannerWanted) { ResultTwin::SetShown(*this, active, bannerWanted); }

void StageSelectScreenB::SetBannerShown(Ref<System::Object> value) { ResultTwin::SetBannerShown(*this, value); }

void StageSelectScreenB::ResetTouch() { touchFingerId = -1; }

void StageSelectScreenB::Update() { ResultTwin::Update(*this); }

void StageSelectScreenB::BuildList(Ref<Array<int32_t>> runStats, bool failed)
{
    ResultTwin::BuildList(*this, runStats, failed);
}

void StageSelectScreenB::StartNotices() { ResultTwin::StartNotices(*this, "StageSelectScreenB: notice "); }

void StageSelectScreenB::AfterBuildList() {}

void StageSelectScreenB::PrepareLeave() { ResultTwin::PrepareLeave(*this); }

void StageSelectScreenB::Retry() { ResultTwin::Retry(*this); }

void StageSelectScreenB::StartNextStage() { ResultTwin::StartNextStage(*this); }

void StageSelectScreenB::GoBack() { ResultTwin::GoBack(*this); }

void StageSelectScreenB::OpenSidePanel(int32_t buttonIndex) { ResultTwin::OpenSidePanel(*this, buttonIndex); }

void StageSelectScreenB::GoToStageMenu() { ResultTwin::GoToStageMenu(*this); }

void StageSelectScreenB::BuildNavEntries() { ResultTwin::BuildNavEntries(*this); }

void StageSelectScreenB::RefreshTaskMark() { ResultTwin::RefreshTaskMark(*this); }

void StageSelectScreenB::OpenLoadout() { sidePanel->Show(true); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::StageSelectScreenB, "Assembly-CSharp", "Game", "StageSelectScreenB") {}
