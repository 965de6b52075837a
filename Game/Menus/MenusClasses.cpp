#include "Game/Menus/MenusClasses.h"

#include "Game/Battle/Dialogs/ChoicePopup.h"
#include "Game/Battle/Dialogs/DebugObjectToggle.h"
#include "Game/Menus/BlinkFadeSequence.h"
#include "Game/Menus/ComponentSelfRemover.h"
#include "Game/Menus/EquipmentPanel.h"
#include "Game/Menus/ItemScrollMenu.h"
#include "Game/Menus/LevelLoaders.h"
#include "Game/Menus/MenuPanelB.h"
#include "Game/Menus/RandomTipPanel.h"
#include "Game/Menus/RowStackLayout.h"
#include "Game/Menus/ShopItemButton.h"
#include "Game/Menus/SmallMenuScripts.h"
#include "Game/Menus/SplashLoader.h"

namespace Game
{
void RegisterMenusClasses()
{
    TapLevelLoader::GetClass();
    TimedLevelLoader::GetClass();
    RowStackLayout::GetClass();
    TimedNotice::GetClass();
    TitleReturn::GetClass();
    MarkerScriptA::GetClass();
    MarkerScriptB::GetClass();
    MarkerScriptC::GetClass();
    SplashLoader::GetClass();
    BlinkFadeSequence::GetClass();
    RandomTipPanel::GetClass();
    PlaceholderBehaviour::GetClass();
    Menus::SelfRemover::GetClass();
    ItemScrollMenu::GetClass();
    EquipmentPanel::GetClass();
    ShopItemButton::GetClass();
    MenuPanelB::GetClass();
    // The dialogs folder has no list of its own yet.
    DebugObjectToggle::GetClass();
    ChoicePopup::GetClass();
}
} // namespace Game
