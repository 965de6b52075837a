#include "Game/Battle/Dialogs/StageSelectScreenB.h"

#include "Game/Battle/BattleControllerModeB.h"
#include "Game/Battle/SidePanelB.h"
#include "Game/Core/NotBuilt.h"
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

// Not built yet: each raises, naming itself.
void StageSelectScreenB::Awake() { NotBuilt("StageSelectScreenB::Awake"); }
void StageSelectScreenB::FindPlayerController() { NotBuilt("StageSelectScreenB::FindPlayerController"); }
void StageSelectScreenB::PlaySound(int32_t) { NotBuilt("StageSelectScreenB::PlaySound"); }
void StageSelectScreenB::Show(bool) { NotBuilt("StageSelectScreenB::Show"); }
void StageSelectScreenB::SetShown(bool, bool) { NotBuilt("StageSelectScreenB::SetShown"); }
void StageSelectScreenB::SetBannerShown(Ref<System::Object>) { NotBuilt("StageSelectScreenB::SetBannerShown"); }
void StageSelectScreenB::ResetTouch() { NotBuilt("StageSelectScreenB::ResetTouch"); }
void StageSelectScreenB::Update() { NotBuilt("StageSelectScreenB::Update"); }
void StageSelectScreenB::BuildList(Ref<Array<int32_t>>, bool) { NotBuilt("StageSelectScreenB::BuildList"); }
void StageSelectScreenB::StartNotices() { NotBuilt("StageSelectScreenB::StartNotices"); }
void StageSelectScreenB::AfterBuildList() {}
void StageSelectScreenB::PrepareLeave() { NotBuilt("StageSelectScreenB::PrepareLeave"); }
void StageSelectScreenB::Retry() { NotBuilt("StageSelectScreenB::Retry"); }
void StageSelectScreenB::StartNextStage() { NotBuilt("StageSelectScreenB::StartNextStage"); }
void StageSelectScreenB::GoBack() { NotBuilt("StageSelectScreenB::GoBack"); }
void StageSelectScreenB::OpenSidePanel(int32_t) { NotBuilt("StageSelectScreenB::OpenSidePanel"); }
void StageSelectScreenB::GoToStageMenu() { NotBuilt("StageSelectScreenB::GoToStageMenu"); }
void StageSelectScreenB::BuildNavEntries() { NotBuilt("StageSelectScreenB::BuildNavEntries"); }
void StageSelectScreenB::RefreshTaskMark() { NotBuilt("StageSelectScreenB::RefreshTaskMark"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::StageSelectScreenB, "Assembly-CSharp", "Game", "StageSelectScreenB") {}
