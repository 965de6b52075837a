#pragma once
// Game.GameGlobals: the upgrade panel between the stages of a battle: the
// equipped items as shop entries, the currency left, back and next-stage
// buttons. Declared here with its fields and the operations its shop
// entries call ahead of its own work; each operation not built yet raises
// NotImplementedException naming it (see Game/Core/NotBuilt.h). Main thread
// only.
//
// References to classes that have not landed yet are typed as the engine
// class they derive from (noted beside them).

#include "Game/Menus/Shop/ShopItemButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GUIText;
class GUITexture;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class BattleController;
class GridNavigator;
class KeyInputController;
class PlayerController;
class PlayerProfile;
class TouchButton;

class GameGlobals : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GameGlobals, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, panelRoot);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, entryObjects);
    KELTO_FIELD(public, Ref<Array<ShopItemButton>>, entryButtons);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, backTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, nextTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, nextStageLabel);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, currencyLabel);
    KELTO_FIELD(public, Ref<TouchButton>, backButton);
    KELTO_FIELD(public, Ref<TouchButton>, nextButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, battleControllerObject);
    KELTO_FIELD(public, Ref<BattleController>, battleController);
    // The ResultScreen.
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, stageScreen);
    KELTO_FIELD(public, Ref<PlayerProfile>, profile);
    KELTO_FIELD(public, int32_t, shownCurrency);
    KELTO_FIELD(public, Ref<PlayerController>, playerController);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    KELTO_FIELD(public, bool, inputBlocked);

    // Three entries; input blocked until the panel is shown.
    void ctor();

    // The panel on (its entries filled, the navigator on its buttons) or off.
    KELTO_METHOD(public_virtual, void, ShowPanel, (bool visible));
    // The panel ignores its input while blocked (an entry is buying).
    KELTO_METHOD(public_virtual, void, SetInputBlocked, (bool blocked));
    KELTO_METHOD(public_virtual, void, RefreshCurrencyLabel, ());
    // Moves the key highlight to the entry of that category's row.
    KELTO_METHOD(public_virtual, void, FocusItemRow, (int32_t category));
};
} // namespace Game
