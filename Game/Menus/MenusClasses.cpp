#include "Game/Menus/MenusClasses.h"

#include "Game/Battle/Dialogs/ChoicePopup.h"
#include "Game/Battle/Dialogs/DebugObjectToggle.h"
#include "Game/Menus/BlinkFadeSequence.h"
#include "Game/Menus/BottomBarMenu.h"
#include "Game/Menus/ComponentSelfRemover.h"
#include "Game/Menus/LevelLoaders.h"
#include "Game/Menus/PlayAreaLimits.h"
#include "Game/Menus/RandomTipPanel.h"
#include "Game/Menus/RowStackLayout.h"
#include "Game/Menus/SmallMenuScripts.h"
#include "Game/Menus/SplashLoader.h"
#include "Game/Menus/ViewModeScreen.h"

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
    PlayAreaLimits::GetClass();
    ViewModeScreen::GetClass();
    BottomBarMenu::GetClass();
    // The dialogs folder has no list of its own yet.
    DebugObjectToggle::GetClass();
    ChoicePopup::GetClass();
}
} // namespace Game
