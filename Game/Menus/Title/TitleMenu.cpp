#include "Game/Menus/Title/TitleMenu.h"

#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/Core/NotBuilt.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Effects/Services/GameCenterManager.h"
#include "Game/Effects/Services/LinkButtons.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: each raises, naming itself.
void TitleMenu::PlaySound(int32_t) { NotBuilt("TitleMenu::PlaySound"); }
void TitleMenu::SetPanelOpen(bool) { NotBuilt("TitleMenu::SetPanelOpen"); }
void TitleMenu::NotifyPanelResult(int32_t) { NotBuilt("TitleMenu::NotifyPanelResult"); }
void TitleMenu::AuthenticatePlayer() { NotBuilt("TitleMenu::AuthenticatePlayer"); }
void TitleMenu::ShowLeaderboard() { NotBuilt("TitleMenu::ShowLeaderboard"); }
void TitleMenu::ShowAchievements() { NotBuilt("TitleMenu::ShowAchievements"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::TitleMenu, "Assembly-CSharp", "Game", "TitleMenu") {}
