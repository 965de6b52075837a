#pragma once
// Game.PanelTwinB: the pause panel of the third game mode's battle scenes
// (BattleControllerModeC). Its three buttons, in order, resume the battle,
// open the options panel over it (owner mode 3) and retire (the stage ends not
// cleared); with a key navigator they stand in column 0, rows 0-2, and the
// confirm key runs the highlighted one. A banner ad follows the panel's
// visibility. Sounds go through the player: 0 moves and choices, 1 retire.
// Shared with PanelTwinA (PauseTwinPanel_Local.h). Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GameObject;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class BattleControllerModeC;
class GridNavigator;
class KeyInputController;
class OptionsPanel;
class PlayerController;

class PanelTwinB : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PanelTwinB, KeltoEngine::ScriptBehaviour)

public:
    // [0] resume, [1] options panel, [2] retire.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, controllerObject);
    KELTO_FIELD(public, Ref<BattleControllerModeC>, controller);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, hudObject);
    KELTO_FIELD(public, Ref<OptionsPanel>, hud);
    // Null when key input or key navigation is switched off.
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    // Null, a live banner, or a destroyed one (which compares equal to null).
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, banner);
    // Null when no player object holds one.
    KELTO_FIELD(public, Ref<PlayerController>, player);

    // The options panel's owner mode.
    static constexpr int32_t kOwnerMode = 3;

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    // PlayerController::AddWeaponSound; nothing without a player.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    // The panel's object tree on or off, its banner with it; showing with a
    // navigator registers the buttons again (row 0 selected) and paints
    // their faces with the palette's normal tint.
    KELTO_METHOD(public_virtual, void, Show, (bool visible));
    // With no banner held, one is asked for (null with ads off) whatever
    // show says; else a hide destroys it.
    KELTO_METHOD(public_virtual, void, SetBanner, (bool show));
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, Retire, ());
    KELTO_METHOD(public_virtual, void, OpenHudPanel, ());
    KELTO_METHOD(public_virtual, void, Resume, ());
};
} // namespace Game
