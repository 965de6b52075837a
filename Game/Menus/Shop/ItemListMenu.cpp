#include "Game/Menus/Shop/ItemListMenu.h"

#include "Game/Core/NotBuilt.h"
#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Component.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: each raises, naming itself.
void ItemListMenu::RefreshTabs() { NotBuilt("ItemListMenu::RefreshTabs"); }
void ItemListMenu::SetInputLocked(bool) { NotBuilt("ItemListMenu::SetInputLocked"); }
void ItemListMenu::RefreshTabBadges() { NotBuilt("ItemListMenu::RefreshTabBadges"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ItemListMenu, "Assembly-CSharp", "Game", "ItemListMenu") {}
