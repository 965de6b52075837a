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
void ItemListMenu::OnActionTapped() { NotBuilt("ItemListMenu::OnActionTapped"); }
void ItemListMenu::SelectTab(int32_t) { NotBuilt("ItemListMenu::SelectTab"); }
void ItemListMenu::SetKeyNavigationMode(bool) { NotBuilt("ItemListMenu::SetKeyNavigationMode"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ItemListMenu, "Assembly-CSharp", "Game", "ItemListMenu") {}
