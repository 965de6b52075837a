#pragma once
// Game.BottomBarMenu: a development menu bar drawn at the bottom centre of
// the screen in every GUI pass. Its left side shows the home page (a
// scrolling row of entry buttons) or the item page (a two-tab toolbar over a
// scrolling row of item buttons); its right side the 2 by 2 command grid
// (actions window, item page, append an entry, remove the selected entry) or
// the item page's back button. Above the grid an actions window may pop up;
// near the top a message window. Both rows scroll by finger.
//
// Sizes are unscaled GUI pixels (origin top left) computed once from the
// screen in the constructor. Each pass also tells GuiInputState whether the
// GUI pointer lies on the bar (the windows not included), so the scene's
// touch controls leave those touches alone. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/List.h"
#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Texture;
}

namespace Game
{
using namespace Aotrun;

class BottomBarMenu : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(BottomBarMenu, KeltoEngine::ScriptBehaviour)

public:
    // Pages (mode).
    static constexpr int32_t ModeHome = 0;
    static constexpr int32_t ModeItems = 1;
    // The home page with the actions window open.
    static constexpr int32_t ModeActions = 2;
    // The panel the latest change was attributed to (hitPanel).
    static constexpr int32_t PanelGrid = 0;
    static constexpr int32_t PanelList = 1;

    // May be null: the area and the actions window's title show no image.
    KELTO_FIELD(public, Ref<KeltoEngine::Texture>, backgroundImage);
    KELTO_FIELD(public, int32_t, mode);
    KELTO_FIELD(public, int32_t, hitPanel);
    KELTO_FIELD(public, int32_t, unitWidth);
    KELTO_FIELD(public, int32_t, unitHeight);
    KELTO_FIELD(public, int32_t, buttonWidth);
    KELTO_FIELD(public, int32_t, closeButtonHeight);
    KELTO_FIELD(public, int32_t, itemButtonHeight);
    KELTO_FIELD(public, int32_t, entryButtonHeight);
    KELTO_FIELD(public, int32_t, messageLabelHeight);
    KELTO_FIELD(public, int32_t, gridCellWidth);
    KELTO_FIELD(public, int32_t, gridCellHeight);
    KELTO_FIELD(public, int32_t, tabWidth);
    KELTO_FIELD(public, int32_t, tabHeight);
    KELTO_FIELD(public, int32_t, areaWidth);
    KELTO_FIELD(public, int32_t, areaHeight);
    KELTO_FIELD(public, int32_t, areaX);
    KELTO_FIELD(public, int32_t, areaY);
    KELTO_FIELD(public, int32_t, leftPanelWidth);
    KELTO_FIELD(public, int32_t, leftPanelHeight);
    KELTO_FIELD(public, int32_t, leftPanelX);
    KELTO_FIELD(public, int32_t, leftPanelY);
    KELTO_FIELD(public, int32_t, rightPanelWidth);
    KELTO_FIELD(public, int32_t, rightPanelHeight);
    KELTO_FIELD(public, int32_t, rightPanelX);
    KELTO_FIELD(public, int32_t, rightPanelY);
    KELTO_FIELD(public, int32_t, actionWindowWidth);
    KELTO_FIELD(public, int32_t, actionWindowHeight);
    KELTO_FIELD(public, int32_t, actionWindowX);
    KELTO_FIELD(public, int32_t, actionWindowY);
    // Screen coordinates.
    KELTO_FIELD(public, KeltoEngine::Rect, areaRect);
    KELTO_FIELD(public, KeltoEngine::Rect, actionWindowRect);
    // Relative to the area.
    KELTO_FIELD(public, KeltoEngine::Rect, leftPanelRect);
    KELTO_FIELD(public, KeltoEngine::Rect, rightPanelRect);
    KELTO_FIELD(public, int32_t, messageWindowWidth);
    KELTO_FIELD(public, int32_t, messageWindowHeight);
    KELTO_FIELD(public, int32_t, messageWindowX);
    KELTO_FIELD(public, int32_t, messageWindowY);
    KELTO_FIELD(public, KeltoEngine::Rect, messageWindowRect);
    KELTO_FIELD(public, bool, showMessageWindow);
    KELTO_FIELD(public, Ref<System::String>, messageText);
    KELTO_FIELD(public, KeltoEngine::Vector2, itemScroll);
    KELTO_FIELD(public, KeltoEngine::Vector2, listScroll);
    KELTO_FIELD(public, Ref<Array<System::String>>, gridLabels);
    KELTO_FIELD(public, Ref<Array<System::String>>, tabLabels);
    // Row 0: the first tab's 4 items; row 1: the second tab's 12.
    KELTO_FIELD(public, Ref<Array<Array<System::String>>>, itemLabels);
    KELTO_FIELD(public, Ref<Array<System::String>>, actionLabels);
    KELTO_FIELD(public, Ref<Array<System::String>>, initialEntries);
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<System::String>>, entries);
    // The command grid's result in the latest pass that drew it (-1: none).
    KELTO_FIELD(public, int32_t, gridChoice);
    KELTO_FIELD(public, int32_t, actionChoice);
    KELTO_FIELD(public, int32_t, tab);
    KELTO_FIELD(public, int32_t, selectedItem);
    // -1 once removals have emptied the list.
    KELTO_FIELD(public, int32_t, selectedEntry);
    KELTO_FIELD(public, bool, showActionWindow);

    // The fixed texts the menu shows and builds its messages from.
    static constexpr const char* kBarStyle = "box";
    static constexpr const char* kEntryMessagePrefix = "You chose ";
    static constexpr const char* kNewEntryPrefix = "Entry ";
    static constexpr const char* kBackLabel = "Back";
    static constexpr const char* kMessageTitle = "Message";
    static constexpr const char* kCloseLabel = "Close";

    void ctor();
    void OnGUI();
    // Shows text in the message window.
    KELTO_METHOD(public, void, ShowMessage, (Ref<System::String> text));
    // The windows' contents (the id is not used).
    KELTO_METHOD(public, void, DrawActionWindow, (int32_t windowId));
    KELTO_METHOD(public, void, DrawMessageWindow, (int32_t windowId));

private:
    void DrawItemPage();
    void DrawHomePage();
    void DrawCommandPanel();
    // What a control change of this pass does: pointer is the GUI pointer in
    // screen terms, shownMode the page the pass began with.
    void HandleChange(KeltoEngine::Vector2 pointer, int32_t shownMode);
    void RunCommand();
};
} // namespace Game
