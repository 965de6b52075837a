#pragma once
// Game.NextStagePanelC: the third game mode's panel between a finished
// stage and the next: the next stage's label, one shop row per equipped
// weapon (slots 0, 2 and 3 in order; slot 1 is never listed, unused rows
// are switched off) and the coin balance. Back returns to the stage screen
// (its banner kept); next stage removes the stage screen's banner, brings
// time back to normal speed for the fade, makes the next stage current
// (chapter 0, stage 0 when there is none) and fades to its chapter's scene.
// Sounds go through the player: 0 next stage, 1 back. Main thread only.

#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class BattleControllerModeC;
class PlayerController;
class PlayerProfile;
class StageSelectScreenC;

class NextStagePanelC : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(NextStagePanelC, KeltoEngine::ScriptBehaviour)

public:
    // The three weapon rows, each with a ShopItemButton.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, rowObjects);
    // The shop entries of the rows in use, taken at each showing.
    KELTO_FIELD(public, Ref<Array<ShopItemButton>>, rows);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, backTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, nextTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, nextStageText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, balanceText);
    KELTO_FIELD(public, Ref<TouchButton>, backButton);
    KELTO_FIELD(public, Ref<TouchButton>, nextButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, controllerObject);
    KELTO_FIELD(public, Ref<BattleControllerModeC>, controller);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, stageScreenObject);
    KELTO_FIELD(public, Ref<StageSelectScreenC>, stageScreen);
    KELTO_FIELD(public, Ref<PlayerProfile>, profile);
    // Null when no player object holds one.
    KELTO_FIELD(public, Ref<PlayerController>, player);

    // The weapon slot that never gets a row.
    static constexpr int32_t kUnlistedSlot = 1;
    static constexpr int32_t kNextSound = 0, kBackSound = 1;

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    // PlayerController::AddWeaponSound; nothing without a player.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    // The panel's tree on or off; showing writes the label, rebuilds the
    // rows from the profile's equipped items and redraws the balance.
    KELTO_METHOD(public_virtual, void, Show, (bool visible));
    // The back action: the stage screen again, this panel hidden.
    KELTO_METHOD(public_virtual, void, Close, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // GameState::AddCurrency(amount) (section 4 handed to the save store),
    // then the balance redrawn; 0 redraws only.
    KELTO_METHOD(public_virtual, void, AddCoins, (int32_t amount));
    KELTO_METHOD(public_static, int32_t, GetCurrency, ());
};
} // namespace Game
