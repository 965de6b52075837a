#include "Game/Menus/Battle/PanelTwinB.h"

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
void PanelTwinB::Show(bool) { NotBuilt("PanelTwinB::Show"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::PanelTwinB, "Assembly-CSharp", "Game", "PanelTwinB") {}
