#include "Game/State/GameGlobals.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Core/NotBuilt.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void GameGlobals::ctor()
{
    entryObjects = Array<KeltoEngine::GameObject>::New(3);
    entryButtons = Array<ShopItemButton>::New(3);
    inputBlocked = true;
}

// Not built yet: each raises, naming itself.
void GameGlobals::ShowPanel(bool) { NotBuilt("GameGlobals::ShowPanel"); }
void GameGlobals::SetInputBlocked(bool) { NotBuilt("GameGlobals::SetInputBlocked"); }
void GameGlobals::RefreshCurrencyLabel() { NotBuilt("GameGlobals::RefreshCurrencyLabel"); }
void GameGlobals::FocusItemRow(int32_t) { NotBuilt("GameGlobals::FocusItemRow"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::GameGlobals, "Assembly-CSharp", "Game", "GameGlobals") {}
