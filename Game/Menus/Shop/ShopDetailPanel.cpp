#include "Game/Menus/Shop/ShopDetailPanel.h"

#include "Game/Core/NotBuilt.h"
#include "Game/Menus/Shop/AdEventMenu.h"
#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Component.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: raises, naming itself.
void ShopDetailPanel::ShowSelectedItem() { NotBuilt("ShopDetailPanel::ShowSelectedItem"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ShopDetailPanel, "Assembly-CSharp", "Game", "ShopDetailPanel") {}
