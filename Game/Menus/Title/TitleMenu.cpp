#include "Game/Menus/Title/TitleMenu.h"

#include "Game/Core/NotBuilt.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void TitleMenu::PlaySound(int32_t) { NotBuilt("TitleMenu::PlaySound"); }
void TitleMenu::SetPanelOpen(bool) { NotBuilt("TitleMenu::SetPanelOpen"); }
void TitleMenu::AuthenticatePlayer() { NotBuilt("TitleMenu::AuthenticatePlayer"); }
void TitleMenu::ShowLeaderboard() { NotBuilt("TitleMenu::ShowLeaderboard"); }
void TitleMenu::ShowAchievements() { NotBuilt("TitleMenu::ShowAchievements"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::TitleMenu, "Assembly-CSharp", "Game", "TitleMenu") {}
