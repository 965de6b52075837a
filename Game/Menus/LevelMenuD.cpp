#include "Game/Menus/LevelMenuD.h"

#include "Game/Core/NotBuilt.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Menus/LevelMenuC.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void LevelMenuD::ctor() { editable = true; }

// Not built yet: each raises, naming itself.
bool LevelMenuD::IsChanged() { NotBuilt("LevelMenuD::IsChanged"); }
void LevelMenuD::SetRecord(Ref<RecordEntry>) { NotBuilt("LevelMenuD::SetRecord"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::LevelMenuD, "Assembly-CSharp", "Game", "LevelMenuD") {}
