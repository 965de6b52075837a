/*
 * Supplies the fallback behaviour of the battle hooks, most of them empty, and the two flags that
 * only ever go up.
 */
#include "Game/Battle/BattleControllerBase.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// A field left at 0 would differ from kNoTutorial, 19, and read as a tutorial in progress.
void BattleControllerBase::ctor() { tutorialStep = kNoTutorial; }

void BattleControllerBase::Awake() { tutorialStep = kNoTutorial; }

void BattleControllerBase::Start() {}

void BattleControllerBase::OnShotFired() {}

void BattleControllerBase::OnShotResult(bool) {}

void BattleControllerBase::ShowFloatingText(int32_t, Ref<KeltoEngine::GameObject>, int32_t) {}

void BattleControllerBase::Notify(int32_t, Ref<System::Object>) {}

void BattleControllerBase::ShowPausePanel(bool) {}

void BattleControllerBase::SetPaused(bool) {}

void BattleControllerBase::OnMenuKey(bool) {}

// HasGivenUp looks at nothing but this flag, so an override must set it or call this version.
void BattleControllerBase::GiveUp() { gaveUp = true; }

bool BattleControllerBase::HasGivenUp() { return gaveUp; }

void BattleControllerBase::MarkDefeated() { defeated = true; }

bool BattleControllerBase::IsDefeated() { return defeated; }

void BattleControllerBase::ClearRegistries() {}
} // namespace Game

KELTO_REGISTER_CLASS(Game::BattleControllerBase, "Assembly-CSharp", "Game", "BattleControllerBase") {}
