#include "Game/Effects/Records/RecordScreen.h"

#include "Game/Core/NotBuilt.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Effects/Records/RecordLogic.h"
#include "Game/Menus/LevelMenuA.h"
#include "Game/Menus/LevelMenuC.h"
#include "Game/Menus/LevelMenuE.h"
#include "Game/Menus/Title/TitleMenu.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: each raises, naming itself.
void RecordScreen::ClaimBonus(Ref<System::Object>) { NotBuilt("RecordScreen::ClaimBonus"); }
void RecordScreen::ConfirmRewards() { NotBuilt("RecordScreen::ConfirmRewards"); }
void RecordScreen::SubmitProfile(Ref<System::String>, Ref<System::String>) { NotBuilt("RecordScreen::SubmitProfile"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::RecordScreen, "Assembly-CSharp", "Game", "RecordScreen") {}
