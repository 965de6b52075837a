/*
 * Touches the managed class of each menu script, and of several battle dialogs, in one fixed
 * sequence. The single function calls the static GetClass of one type after another and ignores
 * the results, so only the calls themselves matter. It takes no input, keeps no state of its own
 * and has no branches. The include list mirrors the calls, because a static member can be called
 * only on a type whose full definition is visible.
 */
#include "Game/Menus/MenusClasses.h"

#include "Game/Battle/Dialogs/ChoicePopup.h"
#include "Game/Battle/Dialogs/DebugObjectToggle.h"
#include "Game/Battle/Dialogs/ItemSuggestCard.h"
#include "Game/Battle/Dialogs/ItemSuggestScreen.h"
#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Menus/Battle/PanelTwinA.h"
#include "Game/Menus/Battle/PanelTwinB.h"
#include "Game/Menus/Battle/NextStagePanelC.h"
#include "Game/Menus/OfferScreen.h"
#include "Game/Menus/BalanceScreen.h"
#include "Game/Battle/Dialogs/TutorialFlow.h"
#include "Game/Menus/BlinkFadeSequence.h"
#include "Game/Menus/BottomBarMenu.h"
#include "Game/Menus/ComponentSelfRemover.h"
#include "Game/Menus/EquipmentPanel.h"
#include "Game/Menus/GuiLine.h"
#include "Game/Menus/ItemScrollMenu.h"
#include "Game/Menus/LevelLoaders.h"
#include "Game/Menus/LevelMenuF.h"
#include "Game/Menus/LevelMenuG.h"
#include "Game/Menus/LevelMenuA.h"
#include "Game/Menus/LevelMenuB.h"
#include "Game/Menus/LevelMenuC.h"
#include "Game/Menus/LevelMenuD.h"
#include "Game/Menus/LevelMenuE.h"
#include "Game/Menus/TextInputPanel.h"
#include "Game/Menus/MenuPanelA.h"
#include "Game/Menus/MenuPanelB.h"
#include "Game/Menus/OnGuiDialog.h"
#include "Game/Menus/OptionsMenu.h"
#include "Game/Menus/QuitMenuScreen.h"
#include "Game/Menus/PlayAreaLimits.h"
#include "Game/Menus/RandomTipPanel.h"
#include "Game/Menus/RowStackLayout.h"
#include "Game/Menus/SceneEntry.h"
#include "Game/Menus/SceneGridMenu.h"
#include "Game/Menus/SceneRowMenu.h"
#include "Game/Menus/SmallMenuScripts.h"
#include "Game/Menus/Shop/AdEventMenu.h"
#include "Game/Menus/Shop/ItemListMenu.h"
#include "Game/Menus/Shop/RotatedGuiElement.h"
#include "Game/Menus/Shop/ShopDetailPanel.h"
#include "Game/Menus/Title/ConditionalObject.h"
#include "Game/Menus/Title/EmptyEventHandler.h"
#include "Game/Menus/Title/EmptyMarker.h"
#include "Game/Menus/Title/InfoTextPanel.h"
#include "Game/Menus/Title/LayoutVisibilitySwitch.h"
#include "Game/Menus/Title/ListRecord.h"
#include "Game/Menus/Title/SceneLink.h"
#include "Game/Menus/Title/TextFormatter.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/Menus/SplashLoader.h"
#include "Game/Menus/ViewModeScreen.h"
#include "Game/Menus/Title/TitleMenu.h"
#include "Game/Menus/TouchButtonPanels.h"

namespace Game
{
// A new menu class needs two edits here: its header among the includes and its own GetClass line
// in this body. A header alone compiles without complaint but makes no call for the class.
// Removing a class means removing both again.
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
    ShopItemButton::GetClass();
    ShopListMenu::GetClass();
    RotatedGuiElement::GetClass();
    ItemListMenu::GetClass();
    ShopDetailPanel::GetClass();
    AdEventMenu::GetClass();
    // This class lives in the nested namespace Game::Menus, so it needs the qualifier that its
    // neighbours do without.
    Menus::SelfRemover::GetClass();
    // MenuPanelB looks up this class with GetComponent to find its owner, and MenuPanelA reads the
    // card picture table from its statics.
    ItemScrollMenu::GetClass();
    EquipmentPanel::GetClass();
    MenuPanelA::GetClass();
    MenuPanelB::GetClass();
    OptionsMenu::GetClass();
    SceneEntry::GetClass();
    SceneGridMenu::GetClass();
    SceneRowMenu::GetClass();
    GuiLine::GetClass();
    OnGuiDialog::GetClass();
    QuitMenuScreen::GetClass();
    // The base class of LevelMenuG stands ahead of it in the list. Keep a base before its derived
    // classes when adding panels, so the sequence stays easy to follow.
    TouchButtonPanel::GetClass();
    TouchButtonPanelC::GetClass();
    TouchButtonPanelA::GetClass();
    TouchButtonPanelB::GetClass();
    LevelMenuF::GetClass();
    PlayAreaLimits::GetClass();
    ViewModeScreen::GetClass();
    BottomBarMenu::GetClass();
    LevelMenuG::GetClass();
    LevelMenuA::GetClass();
    LevelMenuB::GetClass();
    LevelMenuC::GetClass();
    LevelMenuD::GetClass();
    LevelMenuE::GetClass();
    TextInputPanel::GetClass();
    TitleMenu::GetClass();
    LayoutVisibilitySwitch::GetClass();
    SceneLink::GetClass();
    ConditionalObject::GetClass();
    EmptyEventHandler::GetClass();
    InfoTextPanel::GetClass();
    EmptyMarker::GetClass();
    ListRecord::GetClass();
    TextFormatter::GetClass();
    PanelTwinA::GetClass();
    PanelTwinB::GetClass();
    NextStagePanelC::GetClass();
    // Closing this screen calls into TutorialFlow and ItemSuggestScreen, whose lines follow
    // further down; all three have been touched once the function returns.
    OfferScreen::GetClass();
    BalanceScreen::GetClass();
    // Its header also comes from the battle dialogs folder, so it belongs with the group that
    // follows.
    TutorialFlow::GetClass();
    // The dialogs folder has no list of its own yet.
    DebugObjectToggle::GetClass();
    ChoicePopup::GetClass();
    ItemSuggestScreen::GetClass();
    ItemSuggestCard::GetClass();
    OptionsPanel::GetClass();
    // MenuPanelA casts its stored owner to this class when the owner kind is the one for the main
    // mode.
    ResultScreen::GetClass();
}
} // namespace Game
