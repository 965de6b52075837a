#pragma once
// Game.SidePanelB: mode B's loadout panel, opened from its result screen:
// the equipped weapons as upgrade entries (the second weapon slot is never
// listed), the currency balance, the next stage's label, a back button and
// a next-stage button. Hidden (its whole tree inactive) until the result
// screen shows it; each Show(true) fills it afresh. No key navigation.
// Main thread only.

#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class BattleControllerModeB;
class PlayerController;
class PlayerProfile;
class StageSelectScreenB;

class SidePanelB : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SidePanelB, KeltoEngine::ScriptBehaviour)

public:
    // The three weapon entries, each carrying a ShopItemButton.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, slotObjects);
    // The entries in use, filled by Show.
    KELTO_FIELD(public, Ref<Array<ShopItemButton>>, slotEntries);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, backButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, nextButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, nextStageLabel);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, balanceText);
    KELTO_FIELD(public, Ref<TouchButton>, backButton);
    KELTO_FIELD(public, Ref<TouchButton>, nextButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, battleObject);
    KELTO_FIELD(public, Ref<BattleControllerModeB>, battleController);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, resultScreenObject);
    KELTO_FIELD(public, Ref<StageSelectScreenB>, resultScreen);
    KELTO_FIELD(public, Ref<PlayerProfile>, profile);
    // Plays the panel's sounds; null when the scene has no player.
    KELTO_FIELD(public, Ref<PlayerController>, playerController);

    void ctor();
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    // Silent without a player controller.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t soundIndex));
    KELTO_METHOD(public_virtual, void, Show, (bool visible));
    // Back to the result screen.
    KELTO_METHOD(public_virtual, void, Close, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // GameState::AddCurrency (which stores the profile section), then the
    // balance text; 0 refreshes the text.
    KELTO_METHOD(public_virtual, void, AddCurrency, (int32_t amount));

private:
    void GoToNextStage();
};
} // namespace Game
