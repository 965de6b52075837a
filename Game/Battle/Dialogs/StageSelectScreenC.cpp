/*
 * Binds one result screen class to the shared steps in ResultTwin. Most methods pass *this on, so
 * the order of work lives there, while this class supplies the fields those steps act on and the
 * constants its header declares for them. What stays here is the touch reset, the trace after
 * BuildList, an empty hook and the direct way to the side panel. A change to a shared step
 * therefore reaches the twin screen as well.
 */
#include "Game/Battle/Dialogs/StageSelectScreenC.h"

#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Battle/Dialogs/ResultTwin.h"
#include "Game/Core/PlayTrace.h"
#include "Game/Menus/Battle/NextStagePanelC.h"
#include "Game/Menus/MenuPanelA.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void StageSelectScreenC::ctor() { ResultTwin::InitFields(*this); }

void StageSelectScreenC::Awake() { ResultTwin::Awake(*this); }

void StageSelectScreenC::Start() { FindPlayerController(); }

void StageSelectScreenC::FindPlayerController()
{
    // The message carries this class's name, so the log tells which of the twins found no
    // controller.
    ResultTwin::FindPlayerController(*this, "StageSelectScreenC: no player controller");
}

void StageSelectScreenC::PlaySound(int32_t n) { ResultTwin::PlaySound(*this, n); }

void StageSelectScreenC::Show(bool visible) { ResultTwin::Show(*this, visible); }

void StageSelectScreenC::SetShown(bool active, bool bannerWanted) { ResultTwin::SetShown(*this, active, bannerWanted); }

void StageSelectScreenC::SetBannerShown(Ref<System::Object> value) { ResultTwin::SetBannerShown(*this, value); }

// Resets the finger id alone; touchButtonIndex keeps its last value.
void StageSelectScreenC::ResetTouch() { touchFingerId = -1; }

void StageSelectScreenC::Update() { ResultTwin::Update(*this); }

void StageSelectScreenC::BuildList(Ref<Array<int32_t>> runStats, bool failed)
{
    ResultTwin::BuildList(*this, runStats, failed);
    // Comes after the shared BuildList, so the line describes the finished result; its text is
    // built only while tracing is on.
    if (IsPlayTraced())
        TracePlay(ResultTwin::ResultLine(*this));
}

void StageSelectScreenC::StartNotices() { ResultTwin::StartNotices(*this, "StageSelectScreenC: notice "); }

// Does nothing here, but is virtual, so a subclass can add a step.
void StageSelectScreenC::AfterBuildList() {}

void StageSelectScreenC::PrepareLeave() { ResultTwin::PrepareLeave(*this); }

void StageSelectScreenC::Retry() { ResultTwin::Retry(*this); }

void StageSelectScreenC::StartNextStage() { ResultTwin::StartNextStage(*this); }

void StageSelectScreenC::GoBack() { ResultTwin::GoBack(*this); }

void StageSelectScreenC::OpenSidePanel(int32_t buttonIndex) { ResultTwin::OpenSidePanel(*this, buttonIndex); }

void StageSelectScreenC::GoToStageMenu() { ResultTwin::GoToStageMenu(*this); }

void StageSelectScreenC::BuildNavEntries() { ResultTwin::BuildNavEntries(*this); }

void StageSelectScreenC::RefreshTaskMark() { ResultTwin::RefreshTaskMark(*this); }

// Goes straight to the panel without a button index; sidePanel must be set by then.
void StageSelectScreenC::OpenLoadout() { sidePanel->Show(true); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::StageSelectScreenC, "Assembly-CSharp", "Game", "StageSelectScreenC") {}
