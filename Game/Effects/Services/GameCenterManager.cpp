#include "Game/Effects/Services/GameCenterManager.h"

#include "Game/Core/NotBuilt.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void GameCenterManager::ReportScore(int32_t, Ref<System::String>) { NotBuilt("GameCenterManager::ReportScore"); }

void GameCenterManager::ReportAchievement(Ref<System::String>) { NotBuilt("GameCenterManager::ReportAchievement"); }

void GameCenterManager::ShowCompletionBanners() { NotBuilt("GameCenterManager::ShowCompletionBanners"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::GameCenterManager, "Assembly-CSharp", "Game", "GameCenterManager") {}
