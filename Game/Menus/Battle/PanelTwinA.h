#pragma once
// Game.PanelTwinA: the pause panel of battle mode 2 (resume, the options
// panel in owner mode 2, retire). Declared here with its fields and the
// operation the options panel calls ahead of its own work; each operation
// not built yet raises NotImplementedException naming it (see
// Game/Core/NotBuilt.h). Main thread only.
//
// References to classes that have not landed yet are typed as the engine
// class they derive from (noted beside them).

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

class GridNavigator;
class KeyInputController;
class OptionsPanel;
class PlayerController;

class PanelTwinA : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PanelTwinA, KeltoEngine::ScriptBehaviour)

public:
    // [0] resume, [1] options panel, [2] retire.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, controllerObject);
    // The BattleControllerModeB.
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, controller);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, hudObject);
    KELTO_FIELD(public, Ref<OptionsPanel>, hud);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, banner);
    KELTO_FIELD(public, Ref<PlayerController>, player);

    // The panel's object tree on or off, its banner with it.
    KELTO_METHOD(public_virtual, void, Show, (bool visible));
};
} // namespace Game
