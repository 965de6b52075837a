#include "Game/Menus/Shop/AdEventMenu.h"

#include "Game/Core/NotBuilt.h"
#include "Game/Effects/Audio/SoundLibrary.h"
#include "Game/Menus/Shop/ItemListMenu.h"
#include "Game/Menus/Shop/ShopDetailPanel.h"
#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/SceneUtilities/Ads/VideoAdOffer.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Audio/AudioSource.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: each raises, naming itself.
void AdEventMenu::PlaySound(int32_t) { NotBuilt("AdEventMenu::PlaySound"); }
void AdEventMenu::SetListBusy() { NotBuilt("AdEventMenu::SetListBusy"); }
void AdEventMenu::ClearListBusy() { NotBuilt("AdEventMenu::ClearListBusy"); }
void AdEventMenu::HighlightBuyArea() { NotBuilt("AdEventMenu::HighlightBuyArea"); }
void AdEventMenu::HighlightListArea() { NotBuilt("AdEventMenu::HighlightListArea"); }
void AdEventMenu::HighlightTab(int32_t) { NotBuilt("AdEventMenu::HighlightTab"); }
void AdEventMenu::HighlightListAreaOnce() { NotBuilt("AdEventMenu::HighlightListAreaOnce"); }
void AdEventMenu::StepSelectedRow(bool) { NotBuilt("AdEventMenu::StepSelectedRow"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::AdEventMenu, "Assembly-CSharp", "Game", "AdEventMenu") {}
