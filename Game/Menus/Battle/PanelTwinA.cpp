#include "Game/Menus/Battle/PanelTwinA.h"

#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Core/NotBuilt.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: raises, naming itself.
void PanelTwinA::Show(bool) { NotBuilt("PanelTwinA::Show"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::PanelTwinA, "Assembly-CSharp", "Game", "PanelTwinA") {}
