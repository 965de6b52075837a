#include "Game/Battle/Dialogs/ResultScreen.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/LinkPrompt.h"
#include "Game/Battle/PausePanel.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Core/NotBuilt.h"
#include "Game/State/GameGlobals.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: each raises, naming itself.
void ResultScreen::PlaySound(int32_t) { NotBuilt("ResultScreen::PlaySound"); }
void ResultScreen::Show(bool) { NotBuilt("ResultScreen::Show"); }
void ResultScreen::ShowScreen(bool, bool) { NotBuilt("ResultScreen::ShowScreen"); }
void ResultScreen::SetBannerVisible(Ref<System::Object>) { NotBuilt("ResultScreen::SetBannerVisible"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ResultScreen, "Assembly-CSharp", "Game", "ResultScreen") {}
