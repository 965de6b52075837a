#include "Game/Battle/Dialogs/StageSelectScreenC.h"

#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Core/NotBuilt.h"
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

// Not built yet: each raises, naming itself.
void StageSelectScreenC::Awake() { NotBuilt("StageSelectScreenC::Awake"); }
void StageSelectScreenC::FindPlayerController() { NotBuilt("StageSelectScreenC::FindPlayerController"); }
void StageSelectScreenC::PlaySound(int32_t) { NotBuilt("StageSelectScreenC::PlaySound"); }
void StageSelectScreenC::Show(bool) { NotBuilt("StageSelectScreenC::Show"); }
void StageSelectScreenC::SetShown(bool, bool) { NotBuilt("StageSelectScreenC::SetShown"); }
void StageSelectScreenC::SetBannerShown(Ref<System::Object>) { NotBuilt("StageSelectScreenC::SetBannerShown"); }
void StageSelectScreenC::ResetTouch() { NotBuilt("StageSelectScreenC::ResetTouch"); }
void StageSelectScreenC::Update() { NotBuilt("StageSelectScreenC::Update"); }
void StageSelectScreenC::BuildList(Ref<Array<int32_t>>, bool) { NotBuilt("StageSelectScreenC::BuildList"); }
void StageSelectScreenC::StartNotices() { NotBuilt("StageSelectScreenC::StartNotices"); }
void StageSelectScreenC::AfterBuildList() {}
void StageSelectScreenC::PrepareLeave() { NotBuilt("StageSelectScreenC::PrepareLeave"); }
void StageSelectScreenC::Retry() { NotBuilt("StageSelectScreenC::Retry"); }
void StageSelectScreenC::StartNextStage() { NotBuilt("StageSelectScreenC::StartNextStage"); }
void StageSelectScreenC::GoBack() { NotBuilt("StageSelectScreenC::GoBack"); }
void StageSelectScreenC::OpenSidePanel(int32_t) { NotBuilt("StageSelectScreenC::OpenSidePanel"); }
void StageSelectScreenC::GoToStageMenu() { NotBuilt("StageSelectScreenC::GoToStageMenu"); }
void StageSelectScreenC::BuildNavEntries() { NotBuilt("StageSelectScreenC::BuildNavEntries"); }
void StageSelectScreenC::RefreshTaskMark() { NotBuilt("StageSelectScreenC::RefreshTaskMark"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::StageSelectScreenC, "Assembly-CSharp", "Game", "StageSelectScreenC") {}
