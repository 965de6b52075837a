#include "Game/Menus/LevelMenuG.h"

#include "Game/Core/NotBuilt.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: each raises, naming itself.
void LevelMenuG::PlaySound(int32_t) { NotBuilt("LevelMenuG::PlaySound"); }
void LevelMenuG::Show(bool) { NotBuilt("LevelMenuG::Show"); }
void LevelMenuG::SetOwner(Ref<KeltoEngine::GameObject>) { NotBuilt("LevelMenuG::SetOwner"); }
void LevelMenuG::SetVisible(bool) { NotBuilt("LevelMenuG::SetVisible"); }
void LevelMenuG::Hide() { NotBuilt("LevelMenuG::Hide"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::LevelMenuG, "Assembly-CSharp", "Game", "LevelMenuG") {}
