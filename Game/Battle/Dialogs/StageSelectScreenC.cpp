#include "Game/Battle/Dialogs/StageSelectScreenC.h"

#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Core/NotBuilt.h"
#include "Game/Menus/Battle/NextStagePanelC.h"
#include "Game/Menus/MenuPanelA.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: each raises, naming itself.
void StageSelectScreenC::Show(bool) { NotBuilt("StageSelectScreenC::Show"); }
void StageSelectScreenC::SetBanner(bool) { NotBuilt("StageSelectScreenC::SetBanner"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::StageSelectScreenC, "Assembly-CSharp", "Game", "StageSelectScreenC") {}
