/*
 * Gives one result screen its body by passing itself to the shared templates. The traffic runs
 * both ways: a template such as the one behind Update calls back into methods here for touch
 * resets and button actions, so a method with a one-line body still cannot be dropped or renamed
 * on its own. What this screen adds of its own is small: a trace line after the list is built, the
 * touch reset, and the panel that the loadout button opens.
 */
#include "Game/Battle/Dialogs/StageSelectScreenB.h"

#include "Game/Battle/BattleControllerModeB.h"
#include "Game/Battle/SidePanelB.h"
#include "Game/Battle/Dialogs/ResultTwin.h"
#include "Game/Core/PlayTrace.h"
#include "Game/Menus/MenuPanelA.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void StageSelectScreenB::ctor() { ResultTwin::InitFields(*this); }

void StageSelectScreenB::Awake() { ResultTwin::Awake(*this); }

void StageSelectScreenB::Start() { FindPlayerController(); }

void StageSelectScreenB::FindPlayerController()
{
    ResultTwin::FindPlayerController(*this, "StageSelectScreenB: no player controller");
}

void StageSelectScreenB::PlaySound(int32_t n) { ResultTwin::PlaySound(*this, n); }

void StageSelectScreenB::Show(bool visible) { ResultTwin::Show(*this, visible); }

void StageSelectScreenB::SetShown(bool active, bool bannerWanted) { ResultTwin::SetShown(*this, active, bannerWanted); }

void StageSelectScreenB::SetBannerShown(Ref<System::Object> value) { ResultTwin::SetBannerShown(*this, value); }

// Clearing the finger is enough: the button index only matters for a tracked finger and is stored
// anew with the next claim.
void StageSelectScreenB::ResetTouch() { touchFingerId = -1; }

void StageSelectScreenB::Update() { ResultTwin::Update(*this); }

void StageSelectScreenB::BuildList(Ref<Array<int32_t>> runStats, bool failed)
{
    // The trace reads the finished texts, so it has to follow this call.
    ResultTwin::BuildList(*this, runStats, failed);
    // Mode B's line adds what the stage paid and the best score shown.
    if (IsPlayTraced())
        TracePlay(ResultTwin::ResultLine(*this) + ", coins "_s + rewardTexts[5]->get_text() + ", best "_s +
                  rewardTexts[4]->get_text());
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

// Called from the shared OpenSidePanel just before the screen hides itself.
void StageSelectScreenB::OpenLoadout() { sidePanel->Show(true); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::StageSelectScreenB, "Assembly-CSharp", "Game", "StageSelectScreenB") {}
