/*
 * Draws the bar with immediate-mode controls, so what is shown is rebuilt from the fields on each
 * GUI pass. OnGUI reads the pointer, draws the page that mode selects and the command panel, then
 * the open windows, and only after that lets HandleChange act on a grid command. HandleChange
 * compares the pointer with the two panel rectangles to tell list changes from grid changes, and
 * sends the latter to RunCommand. mode and showActionWindow change together: ModeActions is set as
 * the window opens and ModeHome as it closes.
 */
#include "Game/Menus/BottomBarMenu.h"

#include "Game/Toolkit/GuiInputState.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Rendering/Texture.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::EventType;
using KeltoEngine::GUI;
using KeltoEngine::GUILayout;
using KeltoEngine::GUILayoutHints;
using KeltoEngine::GUILayoutUtility;
using KeltoEngine::GUIStyle;
using KeltoEngine::Rect;
using KeltoEngine::Screen;
using KeltoEngine::Vector2;
using KeltoEngine::WindowFunction;
using TextList = System::Collections::Generic::List<System::String>;

namespace
{
// A fixed width and height.
GUILayout::Hints BarSize(int32_t width, int32_t height)
{
    GUILayout::Hints hints = GUILayoutHints::New(2);
    hints[0] = GUILayout::Width(float(width));
    hints[1] = GUILayout::Height(float(height));
    return hints;
}

GUILayout::Hints BarHeight(int32_t height)
{
    GUILayout::Hints hints = GUILayoutHints::New(1);
    hints[0] = GUILayout::Height(float(height));
    return hints;
}

Ref<GUIStyle> BarStyle() { return GUIStyle::FromName(System::String::New(BottomBarMenu::kBarStyle)); }

// Marks the window's event used. The layout and repaint events are left
// alone: a used layout event leaves the window's controls without
// rectangles, so nothing in it could ever be pressed.
void UseWindowEvent()
{
    Ref<KeltoEngine::Event> current = KeltoEngine::Event::get_current();
    const int32_t type = current->get_type();
    if (type != int32_t(EventType::Layout) && type != int32_t(EventType::Repaint))
        current->Use();
}

// The check sits inside, so callers build their strings even when nothing is logged.
void BarLog(Ref<System::String> text)
{
    if (Debug::get_isDebugBuild())
        Debug::Log(text);
}
} // namespace

void BottomBarMenu::ctor()
{
    mode = ModeHome;
    hitPanel = PanelGrid;
    unitWidth = 8;
    unitHeight = 8;
    buttonWidth = unitWidth * 10;
    closeButtonHeight = unitHeight * 6;
    itemButtonHeight = unitHeight * 10;
    entryButtonHeight = unitHeight * 12;
    messageLabelHeight = unitHeight * 16;
    gridCellWidth = unitWidth * 8;
    gridCellHeight = unitHeight * 8;
    tabWidth = unitWidth * 8;
    tabHeight = unitHeight * 4;
    // With 8 pixel units the area is 768 by 160. On a 1024 by 768 screen it starts at x = (1024 -
    // 768) / 2 = 128 and y = 768 - 160 - 8 = 600, one unit above the bottom edge.
    areaWidth = unitWidth * 96;
    areaHeight = unitHeight * 20;
    areaX = (Screen::get_width() - areaWidth) / 2;
    areaY = Screen::get_height() - areaHeight - unitHeight;
    // The panel widths of 79 and 17 units add up to the area's 96, so a change to one needs the
    // opposite change to the other.
    leftPanelWidth = unitWidth * 79;
    leftPanelHeight = unitHeight * 17;
    leftPanelX = areaX;
    leftPanelY = areaY;
    rightPanelWidth = unitWidth * 17;
    rightPanelHeight = unitHeight * 17;
    rightPanelX = areaX + leftPanelWidth;
    rightPanelY = areaY;
    actionWindowWidth = gridCellWidth;
    actionWindowHeight = gridCellHeight * 4;
    actionWindowX = rightPanelX;
    // The window's bottom edge meets the top of the right panel: 600 - 256 = 344 on a 768 pixel
    // high screen.
    actionWindowY = rightPanelY - actionWindowHeight;
    areaRect = Rect(float(areaX), float(areaY), float(areaWidth), float(areaHeight));
    actionWindowRect =
        Rect(float(actionWindowX), float(actionWindowY), float(actionWindowWidth), float(actionWindowHeight));
    // Taking off the area's origin leaves (0, 0, 632, 136) for the left panel and (632, 0, 136,
    // 136) for the right one. HandleChange shifts the pointer in the same way before testing
    // against them.
    leftPanelRect = Rect(float(leftPanelX - areaX), float(leftPanelY - areaY), float(leftPanelWidth),
                         float(leftPanelHeight));
    rightPanelRect = Rect(float(rightPanelX - areaX), float(rightPanelY - areaY), float(rightPanelWidth),
                          float(rightPanelHeight));
    messageWindowWidth = unitWidth * 24;
    messageWindowHeight = unitHeight * 16;
    messageWindowX = (Screen::get_width() - messageWindowWidth) / 2;
    messageWindowY = 80;
    messageWindowRect =
        Rect(float(messageWindowX), float(messageWindowY), float(messageWindowWidth), float(messageWindowHeight));
    messageText = "Tap an entry or a command"_s;
    // The order is fixed by the code: RunCommand switches on these indices, as DrawActionWindow
    // does on those of actionLabels.
    gridLabels = Array<System::String>::New({"Actions"_s, "Items"_s, "Add"_s, "Remove"_s});
    tabLabels = Array<System::String>::New({"Tools"_s, "Parts"_s});
    itemLabels = Array<Array<System::String>>::New(
        {Array<System::String>::New({"Hammer"_s, "Saw"_s, "Drill"_s, "Brush"_s}),
         Array<System::String>::New({"Part 1"_s, "Part 2"_s, "Part 3"_s, "Part 4"_s, "Part 5"_s, "Part 6"_s,
                                     "Part 7"_s, "Part 8"_s, "Part 9"_s, "Part 10"_s, "Part 11"_s, "Part 12"_s})});
    actionLabels = Array<System::String>::New({"Greet"_s, "About"_s, "Help"_s, "Close"_s});
    initialEntries = Array<System::String>::New({"Alpha"_s, "Beta"_s, "Gamma"_s, "Delta"_s});
    // The entries are copied into a list of their own, so adding and removing leave initialEntries
    // as it was.
    entries = New<TextList>();
    for (int32_t i = 0; i < initialEntries->get_Length(); ++i)
        entries->Add(initialEntries[i]);
}

void BottomBarMenu::OnGUI()
{
    // In screen terms: once a control has used the event the area's clip
    // stays in place, and the event's pointer reads relative to it.
    const Vector2 pointer = KeltoEngine::Event::get_current()->get_mousePosition();
    // The page this pass shows: the back button's press must not also run
    // the command that opened the item page (the grid's last result).
    const int32_t shownMode = mode;
    GUILayout::BeginArea(areaRect, backgroundImage);
    GUILayout::BeginHorizontal(BarStyle(), BarSize(areaWidth, areaHeight));
    if (mode == ModeItems)
        DrawItemPage();
    else
        DrawHomePage();
    DrawCommandPanel();
    GUILayout::EndHorizontal();
    GUILayout::EndArea();
    // The rectangle that Window returns is kept and handed back in on the next pass.
    if (showActionWindow)
        actionWindowRect = GUILayout::Window(0, actionWindowRect, WindowFunction::From<&BottomBarMenu::DrawActionWindow>(this),
                                             backgroundImage, BarSize(actionWindowWidth, actionWindowHeight));
    if (showMessageWindow)
        messageWindowRect = GUILayout::Window(0, messageWindowRect,
                                              WindowFunction::From<&BottomBarMenu::DrawMessageWindow>(this),
                                              System::String::New(kMessageTitle), nullptr);
    // Runs after the area is closed, so a command that adds or removes an entry cannot alter the
    // row while it is being drawn.
    if (GUI::get_changed())
        HandleChange(pointer, shownMode);
    GuiInputState::TestPointerOverRects(Array<Rect>::New({areaRect}));
}

void BottomBarMenu::DrawItemPage()
{
    GUILayout::BeginVertical(BarStyle(), BarSize(leftPanelWidth, leftPanelHeight));
    // The row shows the tab this event was laid out with: a tab picked in
    // this event shows from the next one on, so no event asks the layout for
    // more buttons than it recorded.
    const int32_t shownTab = tab;
    tab = GUILayout::Toolbar(tab, tabLabels, BarSize(tabWidth * tabLabels->get_Length(), tabHeight));
    itemScroll = GUILayout::BeginScrollView(itemScroll, BarSize(leftPanelWidth, 112));
    GUILayout::BeginHorizontal(BarStyle(), nullptr);
    // selectedItem is an index within the shown tab only: 2 is Drill on the first tab and Part 3
    // on the second.
    Ref<Array<System::String>> labels = itemLabels[shownTab];
    for (int32_t i = 0; i < labels->get_Length(); ++i)
        if (GUILayout::Button(labels[i], BarSize(buttonWidth, itemButtonHeight)))
            selectedItem = i;
    GUILayout::EndHorizontal();
    GUILayout::EndScrollView();
    const Rect r = GUILayoutUtility::LastReservedRect();
    // The drag is subtracted because a larger offset moves the content left: a delta of -12 on an
    // offset of 40 gives 52.
    itemScroll = itemScroll - GuiUtil::GetTouchDragDelta(r, float(leftPanelWidth), r.get_width());
    GUILayout::EndVertical();
}

void BottomBarMenu::DrawHomePage()
{
    listScroll = GUILayout::BeginScrollView(listScroll, BarSize(leftPanelWidth, leftPanelHeight));
    GUILayout::BeginHorizontal(BarStyle(), nullptr);
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        if (GUILayout::Button(entries->get_Item(i), BarSize(buttonWidth, entryButtonHeight)))
        {
            // This is also the entry that the remove command will take out.
            selectedEntry = i;
            ShowMessage(System::String::New(kEntryMessagePrefix) + entries->get_Item(selectedEntry));
        }
    }
    GUILayout::EndHorizontal();
    GUILayout::EndScrollView();
    // Asked for directly after EndScrollView, while the scroll view is the latest thing laid out.
    const Rect r = GUILayoutUtility::LastReservedRect();
    listScroll = listScroll - GuiUtil::GetTouchDragDelta(r, float(leftPanelWidth), r.get_width());
}

void BottomBarMenu::DrawCommandPanel()
{
    if (mode == ModeHome || mode == ModeActions)
    {
        // Passing -1 leaves no cell selected, so the result is -1 unless a cell is pressed in this
        // pass. Passing the previous choice would keep it alive and let a later change run that
        // command again. Cells count along the rows, so with two columns index 2 is the first cell
        // of the second row.
        gridChoice = GUILayout::SelectionGrid(-1, gridLabels, 2, BarSize(gridCellWidth * 2, gridCellHeight * 2));
    }
    else if (mode == ModeItems)
    {
        if (GUILayout::Button(System::String::New(kBackLabel), BarSize(gridCellWidth, gridCellHeight)))
            mode = ModeHome;
    }
}

void BottomBarMenu::HandleChange(Vector2 pointer, int32_t shownMode)
{
    BarLog("Bottom bar: change at "_s + pointer);
    if (shownMode == ModeHome)
    {
        // With the area at (128, 600), a pointer at (800, 650) becomes (672, 50). That is past the
        // left panel's width of 632, so the change belongs to the command grid.
        const Vector2 p = pointer - Vector2(float(areaX), float(areaY));
        if (leftPanelRect.Contains(p))
        {
            hitPanel = PanelList;
            BarLog("Bottom bar: list panel"_s);
        }
        else if (rightPanelRect.Contains(p))
        {
            hitPanel = PanelGrid;
            BarLog("Bottom bar: command panel"_s);
        }
        // A pointer outside both panels leaves hitPanel at its previous value. If that is
        // PanelGrid, RunCommand still runs, but a gridChoice of -1 matches no case there.
        if (hitPanel == PanelGrid)
            RunCommand();
        else if (hitPanel == PanelList)
            BarLog("Bottom bar: list scroll "_s + listScroll);
    }
    else if (shownMode == ModeItems)
    {
        // tab already holds a tab picked in this pass, while the row drawn above it was still that
        // of the earlier tab.
        BarLog("Bottom bar: tab "_s + tabLabels[tab]);
        BarLog("Bottom bar: list scroll "_s + itemScroll);
    }
    else if (shownMode == ModeActions)
    {
        // The command that opened the actions window also closes it; the other three do nothing
        // until it is closed.
        if (gridChoice == 0)
        {
            showActionWindow = false;
            mode = ModeHome;
            BarLog("Bottom bar: actions closed"_s);
        }
        else
        {
            BarLog("Bottom bar: command "_s + gridChoice + " ignored while the actions are open"_s);
        }
    }
}

void BottomBarMenu::RunCommand()
{
    switch (gridChoice)
    {
    case 0:
        BarLog("Bottom bar: open the actions"_s);
        showActionWindow = true;
        mode = ModeActions;
        break;
    case 1:
        BarLog("Bottom bar: open the items"_s);
        mode = ModeItems;
        break;
    case 2:
        BarLog("Bottom bar: add an entry"_s);
        // The number is the count before adding plus one, so a fifth entry is named "Entry 5".
        // After a removal the same name can come up again; entries are told apart by index, not by
        // text.
        entries->Add(System::String::New(kNewEntryPrefix) + (entries->Count() + 1));
        // An emptied list leaves -1 here, and the entry just added is then at index 0.
        if (selectedEntry < 0)
            selectedEntry = 0;
        break;
    case 3:
        BarLog("Bottom bar: remove the selected entry"_s);
        // The index stays put, so it then names the entry that followed. Only when the last one
        // goes does it step back: removing index 3 of 4 leaves a count of 3 and selects 2, and
        // removing the sole entry gives -1.
        if (entries->Count() > 0)
        {
            BarLog("Bottom bar: removing "_s + entries->get_Item(selectedEntry));
            entries->RemoveAt(selectedEntry);
            if (selectedEntry == entries->Count())
                selectedEntry = selectedEntry - 1;
        }
        break;
    default:
        break;
    }
}

void BottomBarMenu::ShowMessage(Ref<System::String> text)
{
    // A message that is still open has its text replaced, as there is only one window and no
    // queue.
    messageText = text;
    showMessageWindow = true;
}

void BottomBarMenu::DrawActionWindow(int32_t)
{
    // As in the command grid, -1 makes a choice last for a single pass.
    actionChoice = GUILayout::SelectionGrid(-1, actionLabels, 1, BarSize(actionWindowWidth, actionWindowHeight));
    switch (actionChoice)
    {
    case 0:
        ShowMessage("Hello from the bottom bar"_s);
        break;
    case 1:
        ShowMessage("A menu bar drawn in the GUI pass"_s);
        break;
    case 2:
        ShowMessage("Tap a command on the right"_s);
        break;
    case 3:
        BarLog("Bottom bar: action 3"_s);
        break;
    default:
        break;
    }
    // Every choice closes the window, including the fourth, which has no other effect than a log
    // line. Resetting mode as well gives the command grid its normal use back.
    if (actionChoice != -1)
    {
        mode = ModeHome;
        showActionWindow = false;
    }
    UseWindowEvent();
}

void BottomBarMenu::DrawMessageWindow(int32_t)
{
    GUILayout::Label(messageText, BarHeight(messageLabelHeight));
    if (GUILayout::Button(System::String::New(kCloseLabel), BarHeight(closeButtonHeight)))
        showMessageWindow = false;
    // Logged on both sides of UseWindowEvent, so the log shows whether the event was used up.
    BarLog("Bottom bar: message window event "_s + KeltoEngine::Event::get_current()->get_type());
    UseWindowEvent();
    BarLog("Bottom bar: message window event now "_s + KeltoEngine::Event::get_current()->get_type());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::BottomBarMenu, "Assembly-CSharp", "Game", "BottomBarMenu") {}
