// The bottom bar menu's GUI passes through the engine's GUI manager: its
// layout from the screen size, the commands and their attribution, the
// windows, the item page and the pointer-over-GUI flag.
#include "Game/Menus/BottomBarMenu.h"

#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"
#include "Game/Toolkit/GuiInputState.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/Managers/InputEvent.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace BottomBarMenuTests
{
using namespace Aotrun;
using Game::BottomBarMenu;
using KeltoEngine::Rect;

std::string ShowRect(Rect r)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%g, %g, %g, %g)", r.get_x(), r.get_y(), r.get_width(), r.get_height());
    return text;
}

class BottomBarTest : public SceneBehavioursTest::SceneBehavioursTest
{
protected:
    void SetUp() override
    {
        SceneBehavioursTest::SetUp();
        Game::GuiInputState::Statics().pointerOverGuiRect = false;
    }
    void TearDown() override
    {
        Game::GuiInputState::Statics().pointerOverGuiRect = false;
        SceneBehavioursTest::TearDown();
    }
    Ref<BottomBarMenu> NewMenu(int32_t width, int32_t height)
    {
        SetScreen(width, height);
        return New<KeltoEngine::GameObject>("Menu"_s)->AddComponent<BottomBarMenu>();
    }
    // One GUI event at a point of the GUI (origin top left).
    static void Send(int32_t type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        GetIMGUIManager()->DispatchEvent(event, type != kGUIRepaint);
    }
    static void Click(float x, float y, float upX, float upY)
    {
        Send(kGUIMouseDown, x, y);
        Send(kGUIMouseUp, upX, upY);
        Send(kGUIRepaint, upX, upY);
    }
    static void Click(float x, float y) { Click(x, y, x, y); }
};

// The bar's cells on a 1024 x 768 screen (area at (128, 600)): the entry
// buttons from x 128 in steps of 80, the command grid's cells 64 square from
// (760, 600), the actions window's cells 64 high below its 2-pixel top.
constexpr float kEntryY = 648;
float EntryX(int32_t i) { return 168 + 80.0f * float(i); }
constexpr float kCommandX[] = {792, 856, 792, 856};
constexpr float kCommandY[] = {632, 632, 696, 696};
float ActionY(int32_t i) { return 378 + 64.0f * float(i); }
// The message window's close button (the window grows to 176 high).
constexpr float kCloseX = 512, kCloseY = 232;

std::vector<std::string> Texts(const Ref<System::Collections::Generic::List<System::String>>& list)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list->Count(); ++i)
        texts.push_back(list->get_Item(i)->ToUtf8());
    return texts;
}

// Integer halves truncate toward zero; the panels are relative to the area.
TEST_F(BottomBarTest, TheLayoutComesFromTheScreenAtConstruction)
{
    struct Case
    {
        int32_t width, height;
        std::string area, actions, message;
    };
    const Case cases[] = {
        {1024, 768, "(128, 600, 768, 160)", "(760, 344, 64, 256)", "(416, 80, 192, 128)"},
        {960, 640, "(96, 472, 768, 160)", "(728, 216, 64, 256)", "(384, 80, 192, 128)"},
        {767, 640, "(0, 472, 768, 160)", "(632, 216, 64, 256)", "(287, 80, 192, 128)"},
        {766, 640, "(-1, 472, 768, 160)", "(631, 216, 64, 256)", "(287, 80, 192, 128)"},
        {700, 640, "(-34, 472, 768, 160)", "(598, 216, 64, 256)", "(254, 80, 192, 128)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        Ref<BottomBarMenu> menu = NewMenu(c.width, c.height);
        EXPECT_EQ(ShowRect(menu->areaRect), c.area);
        EXPECT_EQ(ShowRect(menu->actionWindowRect), c.actions);
        EXPECT_EQ(ShowRect(menu->messageWindowRect), c.message);
        EXPECT_EQ(ShowRect(menu->leftPanelRect), "(0, 0, 632, 136)");
        EXPECT_EQ(ShowRect(menu->rightPanelRect), "(632, 0, 136, 136)");
        // A later change of the screen moves nothing.
        SetScreen(1136, 640);
        Send(kGUIRepaint, 0, 0);
        EXPECT_EQ(ShowRect(menu->areaRect), c.area);
        KeltoEngine::Object::DestroyImmediate(menu->get_gameObject());
    }
}

TEST_F(BottomBarTest, TheCommandsAppendAndRemoveEntries)
{
    Ref<BottomBarMenu> menu = NewMenu(1024, 768);
    const std::vector<std::string> initial = Texts(menu->entries);
    ASSERT_EQ(initial.size(), 4u);
    Click(kCommandX[2], kCommandY[2]);
    EXPECT_EQ(menu->entries->get_Item(4)->ToUtf8(), "Entry 5");
    // The last entry selected: removing it selects the new last.
    Click(EntryX(4), kEntryY);
    EXPECT_EQ(menu->selectedEntry, 4);
    Click(kCommandX[3], kCommandY[3]);
    EXPECT_EQ(Texts(menu->entries), initial);
    EXPECT_EQ(menu->selectedEntry, 3);
    // A middle entry: removed, the selection stays on its index.
    Click(EntryX(1), kEntryY);
    Click(kCommandX[3], kCommandY[3]);
    EXPECT_EQ(Texts(menu->entries), (std::vector<std::string>{initial[0], initial[2], initial[3]}));
    EXPECT_EQ(menu->selectedEntry, 1);
    for (int i = 0; i < 3; ++i)
        Click(kCommandX[3], kCommandY[3]);
    EXPECT_TRUE(Texts(menu->entries).empty());
    EXPECT_EQ(menu->selectedEntry, -1) << "removing the only entry";
    Click(kCommandX[3], kCommandY[3]);
    EXPECT_TRUE(Texts(menu->entries).empty()) << "an empty list changes nothing";
    Click(kCommandX[2], kCommandY[2]);
    EXPECT_EQ(Texts(menu->entries), std::vector<std::string>{"Entry 1"});
    EXPECT_EQ(menu->selectedEntry, 0);
}

// A grid press released in the area's lower 24 pixels (below both panels)
// keeps the previous change's attribution: the command runs only when that
// was the command panel.
TEST_F(BottomBarTest, AChangeBelowBothPanelsKeepsThePreviousAttribution)
{
    Ref<BottomBarMenu> menu = NewMenu(1024, 768);
    constexpr float kBelowPanels = 600 + 150;
    Click(EntryX(0), kEntryY);
    EXPECT_EQ(menu->hitPanel, BottomBarMenu::PanelList);
    Click(kCommandX[2], kCommandY[2], kCommandX[2], kBelowPanels);
    EXPECT_EQ(menu->entries->Count(), 4) << "attributed to the list: nothing appended";
    Click(kCommandX[2], kCommandY[2]);
    EXPECT_EQ(menu->hitPanel, BottomBarMenu::PanelGrid);
    EXPECT_EQ(menu->entries->Count(), 5);
    Click(kCommandX[2], kCommandY[2], kCommandX[2], kBelowPanels);
    EXPECT_EQ(menu->entries->Count(), 6) << "attributed to the grid as before";
}

TEST_F(BottomBarTest, TheActionsWindowAndTheMessageWindow)
{
    Ref<BottomBarMenu> menu = NewMenu(1024, 768);
    struct Case
    {
        int32_t action;
        const char* message; // null: the message window stays closed
    };
    const Case cases[] = {{0, "Hello from the bottom bar"},
                          {1, "A menu bar drawn in the GUI pass"},
                          {2, "Tap a command on the right"},
                          {3, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.action);
        Click(kCommandX[0], kCommandY[0]);
        EXPECT_EQ(menu->mode, BottomBarMenu::ModeActions);
        EXPECT_TRUE(menu->showActionWindow);
        // While it is open commands 1 to 3 do nothing.
        Click(kCommandX[1], kCommandY[1]);
        Click(kCommandX[2], kCommandY[2]);
        EXPECT_EQ(menu->mode, BottomBarMenu::ModeActions);
        EXPECT_EQ(menu->entries->Count(), 4);
        Click(792, ActionY(c.action));
        EXPECT_EQ(menu->mode, BottomBarMenu::ModeHome);
        EXPECT_FALSE(menu->showActionWindow);
        EXPECT_EQ(menu->showMessageWindow, c.message != nullptr);
        if (c.message)
        {
            EXPECT_EQ(menu->messageText->ToUtf8(), c.message);
            Click(kCloseX, kCloseY);
            EXPECT_FALSE(menu->showMessageWindow);
        }
    }
    // Command 0 closes the actions window again.
    Click(kCommandX[0], kCommandY[0]);
    Click(kCommandX[0], kCommandY[0]);
    EXPECT_EQ(menu->mode, BottomBarMenu::ModeHome);
    EXPECT_FALSE(menu->showActionWindow);
    // An entry opens the message window with its text; closing it leaves the
    // mode.
    Click(EntryX(2), kEntryY);
    EXPECT_TRUE(menu->showMessageWindow);
    EXPECT_EQ(menu->messageText->ToUtf8(), std::string(BottomBarMenu::kEntryMessagePrefix) + "Gamma");
    Click(kCloseX, kCloseY);
    EXPECT_FALSE(menu->showMessageWindow);
    EXPECT_EQ(menu->mode, BottomBarMenu::ModeHome);
}

// The item page keeps its tab and its row's scroll across a visit home; a
// finger dragged over the row scrolls it.
TEST_F(BottomBarTest, TheItemPageKeepsItsTabAndScroll)
{
    Ref<BottomBarMenu> menu = NewMenu(1024, 768);
    Click(kCommandX[1], kCommandY[1]);
    ASSERT_EQ(menu->mode, BottomBarMenu::ModeItems);
    Click(128 + 96, 600 + 16); // the second tab
    EXPECT_EQ(menu->tab, 1);
    Send(kGUIRepaint, 400, 690);
    // Touch 0 moves 30 pixels left over the row (612 high in GUI terms).
    TouchFrame({{0, 0, 400, 768 - 690}});
    TouchFrame({{0, 1, 370, 768 - 690}});
    Send(kGUIRepaint, 400, 690);
    EXPECT_EQ(menu->itemScroll.x, 30);
    TouchFrame({{0, 3, 370, 768 - 690}});
    NextFrame();

    Click(kCommandX[0], 600 + 32); // the back button
    EXPECT_EQ(menu->mode, BottomBarMenu::ModeHome);
    Click(kCommandX[1], kCommandY[1]);
    EXPECT_EQ(menu->mode, BottomBarMenu::ModeItems);
    EXPECT_EQ(menu->tab, 1);
    Send(kGUIRepaint, 400, 690);
    EXPECT_EQ(menu->itemScroll.x, 30);
    EXPECT_FALSE(Log().Contains("Exception")) << "the tab switch asked the layout for no more buttons than it had";
}

// The flag follows the GUI pointer over the bar's area; the windows are not
// part of it.
TEST_F(BottomBarTest, ThePointerOverGuiFlagCoversTheAreaOnly)
{
    Ref<BottomBarMenu> menu = NewMenu(1024, 768);
    Click(kCommandX[0], kCommandY[0]); // the actions window
    menu->ShowMessage("x"_s);
    struct Case
    {
        const char* what;
        float x, y;
        bool over;
    };
    const Case cases[] = {
        {"on the list", 300, 650, true},      {"on the grid", 800, 700, true},
        {"below the panels", 300, 755, true}, {"the area's top left", 128, 600, true},
        {"left of it", 127, 650, false},      {"above it", 300, 599, false},
        {"on the actions window", 792, 400, false}, {"on the message window", 512, 120, false},
        {"off everything", 20, 20, false},
    };
    for (const Case& c : cases)
    {
        Send(kGUIRepaint, c.x, c.y);
        EXPECT_EQ(Game::GuiInputState::IsPointerOverGuiRect(), c.over) << c.what;
    }
}
} // namespace BottomBarMenuTests
