// The two scene list screens on the GUI pass: the grid's rows and cells,
// the row's loading hand-over, the touch that opens a hidden list, the quit
// keys of platform 11 and the wait routine.
#include "Game/Menus/SceneEntry.h"
#include "Game/Menus/SceneGridMenu.h"
#include "Game/Menus/SceneRowMenu.h"
#include "Game/Menus/Tests/DeveloperMenusTestFixture.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include <gtest/gtest.h>

using namespace DeveloperMenusTest;
using Game::SceneEntry;
using Game::SceneGridMenu;
using Game::SceneRowMenu;
using KeltoEngine::Rect;

namespace
{
constexpr int32_t kWidth = 1136, kHeight = 640;
// The opening button's screen rectangle (pixels, origin lower left).
const Rect kButtonInset(20, 20, 100, 50);

Ref<Array<SceneEntry>> Entries(int32_t count)
{
    Ref<Array<SceneEntry>> entries = Array<SceneEntry>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<SceneEntry> entry = New<SceneEntry>();
        // Caption and scene name differ, so a test can tell the text on a button from the name
        // that is loaded: button "Scene 2" loads "Level2".
        entry->label = "Scene "_s + i;
        entry->sceneName = "Level"_s + i;
        (*entries)[i] = entry.Get();
    }
    return entries;
}

Ref<Array<KeltoEngine::Texture>> Images(int32_t count, int32_t width, int32_t height)
{
    Ref<Array<KeltoEngine::Texture>> images = Array<KeltoEngine::Texture>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*images)[i] = New<KeltoEngine::Texture2D>(width, height).Get();
    return images;
}

class SceneListMenuTest : public DeveloperMenusTest::DeveloperMenusTest
{
protected:
    void SetUp() override
    {
        DeveloperMenusTest::DeveloperMenusTest::SetUp();
        // Set after the base set-up and before a menu exists; the expected positions below are
        // worked out from this size.
        SetScreen(kWidth, kHeight);
    }
    // Puts the menu on the opening button's own object and fills its fields before any frame runs,
    // so its start finds them set. No frame is run here: a caller that needs a started menu steps
    // one itself. m_Button and m_Object follow the latest menu, so a test that makes several
    // destroys the old one first.
    template<class Menu>
    Ref<Menu> MakeMenu(int32_t entries)
    {
        m_Button = MakeTexture("Scene List", kButtonInset);
        m_Object = m_Button->get_gameObject();
        Ref<Menu> menu = m_Object->AddComponent<Menu>();
        menu->entries = Entries(entries);
        menu->loadingImage = New<KeltoEngine::Texture2D>(4, 4);
        return menu;
    }
    // A negative image count means one image per entry. Unlike MakeMenu, this runs the first
    // frame, so the returned grid has started.
    Ref<SceneGridMenu> MakeGrid(int32_t entries, int32_t images = -1, int32_t width = 64, int32_t height = 64)
    {
        Ref<SceneGridMenu> grid = MakeMenu<SceneGridMenu>(entries);
        grid->images = Images(images < 0 ? entries : images, width, height);
        Frame(kFrame, {m_Object});
        return grid;
    }
    void Step() { Frame(kFrame, {m_Object}); }

    Ref<KeltoEngine::GUITexture> m_Button;
    Ref<KeltoEngine::GameObject> m_Object;
};
} // namespace

TEST_F(SceneListMenuTest, TheGridCentresItsRowsOfCells)
{
    // The grid is 645 pixels wide, p is the whole number of cells that fit and r is entries / p +
    // 1. Eight entries of 160 give p = 4 and r = 3, hence a height of 3 * 70 = 210 and a top of
    // (640 - 210) / 2 = 215, though only two rows hold buttons.
    const struct
    {
        const char* what;
        int32_t entries;
        bool imageOnly;
        int32_t imageWidth, imageHeight;
        std::vector<size_t> rows; // buttons per drawn row
        float cellWidth, cellHeight, top;
    } cases[] = {
        // p = 4, r = 3: the third row is empty but still counts.
        {"eight labelled entries", 8, false, 64, 64, {4, 4}, 160, 70, (kHeight - 210) / 2},
        {"five labelled entries", 5, false, 64, 64, {4, 1}, 160, 70, (kHeight - 140) / 2},
        // p = 3 (645 / 200), r = 2.
        {"four images of 200 x 100", 4, true, 200, 100, {3, 1}, 200, 100, (kHeight - 200) / 2},
        // p = 0: one empty row, no buttons.
        {"a cell wider than the grid", 2, true, 700, 50, {}, 700, 50, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<SceneGridMenu> grid = MakeGrid(c.entries, c.entries, c.imageWidth, c.imageHeight);
        grid->imageOnly = c.imageOnly;
        // Empties the record, so that the next take holds the buttons of this one repaint.
        TakeButtons();
        Repaint();
        const std::vector<DrawnControl> buttons = TakeButtons();
        size_t total = 0;
        for (size_t k = 0; k < c.rows.size(); ++k)
        {
            for (size_t i = 0; i < c.rows[k]; ++i)
            {
                // Stops the test before the index runs past the buttons that were drawn.
                ASSERT_LT(total, buttons.size());
                const DrawnControl& b = buttons[total++];
                EXPECT_EQ(b.width, c.cellWidth) << "row " << k;
                // A button leaves 5 pixels of its cell free: 65 of 70 for the labelled cells.
                EXPECT_EQ(b.height, c.cellHeight - 5) << "row " << k;
                EXPECT_EQ(b.screen.y, c.top + c.cellHeight * float(k)) << "row " << k;
                if (i == 0)
                {
                    // Whole-number division comes before the conversion: (1136 - 645) / 2 is 245,
                    // not 245.5.
                    EXPECT_EQ(b.screen.x, float((kWidth - 645) / 2)) << "row " << k;
                }
                // total has already moved past this button, so total - 1 is the entry's index,
                // counted on across the rows.
                EXPECT_EQ(b.caption, c.imageOnly ? "" : "Scene " + std::to_string(total - 1));
            }
        }
        // Catches buttons drawn beyond the expected rows; for the cell that is too wide, it is the
        // check that none are drawn.
        EXPECT_EQ(buttons.size(), total);
        // Without this the old grid would draw into the next case's repaint as well.
        KeltoEngine::Object::DestroyImmediate(m_Object);
    }
}

TEST_F(SceneListMenuTest, TheGridSetsTheSkinAndLoadsTheChosenSceneInPlace)
{
    for (const bool above : {true, false})
    {
        SCOPED_TRACE(above);
        Ref<SceneGridMenu> grid = MakeGrid(3);
        grid->imageAbove = above;
        // Set after the first frame, so the skin has to take the font over during the GUI pass and
        // not at the start.
        grid->font = Wrap<KeltoEngine::Font>(NewLayoutTestFont());
        EXPECT_FALSE(m_Button->get_enabled()) << "Start disables the opening button";
        Repaint();
        Ref<KeltoEngine::GUISkin> skin = KeltoEngine::GUIUtility::GetDefaultSkin();
        EXPECT_EQ(skin->get_font(), grid->font);
        EXPECT_EQ(skin->get_button()->get_imagePosition(),
                  above ? KeltoEngine::ImagePosition::ImageAbove : KeltoEngine::ImagePosition::ImageLeft);
        ASSERT_TRUE(Click("Scene 2"));
        EXPECT_EQ(grid->selectedIndex, 2);
        ASSERT_FALSE(Loads().empty());
        EXPECT_EQ(Loads().back().name, "Level2");
        // The load replaces the scene, so the grid need not take itself away; the row menu, tested
        // further down, adds its scene instead.
        EXPECT_FALSE(Loads().back().additive);
        TakeButtons();
        Repaint();
        EXPECT_EQ(TakeButtons().size(), 3u) << "the grid stays until the scene changes";
        KeltoEngine::Object::DestroyImmediate(m_Object);
    }
}

TEST_F(SceneListMenuTest, OnlyATouchBeginningOnTheButtonOpensAHiddenList)
{
    // The button covers x 20 to 120 and y 20 to 70, so 60,40 lies on it and 400,300 well off it.
    const KeltoEngine::Vector2 inside(60, 40), outside(400, 300);
    const struct
    {
        const char* what;
        // Each event is finger, phase, x and y. As the case names show, phase 0 is a beginning, 1
        // a move and 3 an end.
        std::vector<::ToolkitTest::FingerEvent> touches; // before the frame
        bool opens;
    } cases[] = {
        {"began on the button", {{1, 0, inside.x, inside.y}}, true},
        {"began elsewhere", {{1, 0, outside.x, outside.y}}, false},
        {"moved onto the button", {{1, 1, inside.x, inside.y}}, false},
        {"ended on the button", {{1, 3, inside.x, inside.y}}, false},
        {"a second touch began on it", {{1, 0, outside.x, outside.y}, {2, 0, inside.x, inside.y}}, true},
    };
    for (const bool grid : {true, false})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(grid ? "grid: " : "row: ") + c.what);
            Ref<KeltoEngine::ScriptBehaviour> menu;
            // Points at the flag inside the component, so one check serves both menus. The
            // reference in menu outlives the inner blocks and keeps the component reachable while
            // the pointer is used.
            bool* shown = nullptr;
            if (grid)
            {
                Ref<SceneGridMenu> g = MakeGrid(2);
                // The grid needs hiding by hand before the touch; the row is hidden from its
                // start.
                g->menuShown = false;
                g->loadingShown = true;
                shown = &g->menuShown;
                menu = g;
            }
            else
            {
                Ref<SceneRowMenu> r = MakeMenu<SceneRowMenu>(2);
                // MakeMenu runs no frame, so the row gets its first one here, before any touch
                // arrives.
                Step();
                shown = &r->menuShown;
                menu = r;
            }
            Log().Clear();
            // The first finger gets a frame of its own, so that in the tested frame the second
            // finger joins a touch already under way.
            if (c.touches.size() > 1)
            {
                // The first finger was down a frame before.
                TouchFrame({{1, 0, outside.x, outside.y}});
                Step();
            }
            TouchFrame(c.touches);
            Step();
            EXPECT_EQ(*shown, c.opens);
            if (c.opens)
            {
                EXPECT_FALSE(m_Button->get_enabled());
                // The grid alone writes this line; for the row, the flag and the disabled button
                // are the evidence.
                EXPECT_EQ(Log().Count("Scene list opened by touch"), grid ? 1 : 0);
            }
            // Lifts both fingers and lets a frame see it, so no touch carries over into the next
            // case.
            TouchFrame({{1, 3, outside.x, outside.y}, {2, 3, inside.x, inside.y}});
            Step();
            KeltoEngine::Object::DestroyImmediate(m_Object);
        }
    }
}

TEST_F(SceneListMenuTest, EscapeOrMenuQuitsOnlyOnPlatformEleven)
{
    const struct
    {
        int32_t platform;
        const char* key;
        int32_t quits;
    } cases[] = {{11, "escape", 1}, {11, "menu", 1}, {8, "escape", 0}, {8, "menu", 0}, {11, "space", 0}};
    for (const bool grid : {true, false})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(grid ? "grid, " : "row, ") + std::to_string(c.platform) + " " + c.key);
            SetPlatform(c.platform);
            // MakeGrid has run a frame by now, while the row gets its first frame with the key
            // already down.
            if (grid)
                MakeGrid(1);
            else
                MakeMenu<SceneRowMenu>(1);
            // The quit count runs on over the cases, so each case compares it with its own
            // starting value.
            const int32_t before = Quits();
            Log().Clear();
            // The key is held for one frame and released in the next. The expected count of 1 also
            // shows that the release doesn't quit again.
            Key(c.key, true);
            Step();
            Key(c.key, false);
            Step();
            EXPECT_EQ(Quits() - before, c.quits);
            EXPECT_EQ(Log().Count("Scene list quits on key"), grid ? c.quits : 0);
            KeltoEngine::Object::DestroyImmediate(m_Object);
        }
    }
    // The last case leaves platform 11 set; later tests are not to run with it.
    SetPlatform(8);
}

TEST_F(SceneListMenuTest, ARowChoiceRemovesItsObjectsAddsTheSceneAndShowsLoadingForOneSecond)
{
    Ref<SceneRowMenu> row = MakeMenu<SceneRowMenu>(3);
    Ref<KeltoEngine::GameObject> first = New<KeltoEngine::GameObject>("Backdrop"_s);
    Ref<KeltoEngine::GameObject> second = New<KeltoEngine::GameObject>("Title"_s);
    // The list holds components, here the transforms, but the checks below expect their whole game
    // objects to be gone.
    row->objectsToRemove = Array<KeltoEngine::Component>::New(2);
    (*row->objectsToRemove)[0] = first->get_transform().Get();
    (*row->objectsToRemove)[1] = second->get_transform().Get();
    Step();
    // The row starts hidden, so it takes a touch on the opening button before there is anything to
    // choose from.
    TouchFrame({{1, 0, 60, 40}});
    Step();
    ASSERT_TRUE(row->menuShown);
    TakeButtons();
    Repaint();
    const std::vector<DrawnControl> buttons = TakeButtons();
    ASSERT_EQ(buttons.size(), 3u);
    // The first button starts at (1136 - 540) / 2 = 298 across and (640 - 60) / 2 = 290 down.
    EXPECT_EQ(buttons[0].screen.x, (kWidth - 540) / 2.0f);
    EXPECT_EQ(buttons[0].screen.y, (kHeight - 60) / 2.0f);
    for (const DrawnControl& b : buttons)
        EXPECT_GE(b.height, 60) << b.caption;

    // Clears earlier draws, so the check after the click covers the choice alone: the loading
    // image has to wait for the next pass.
    TakeTextureDraws();
    ASSERT_TRUE(Click("Scene 1"));
    EXPECT_EQ(row->selectedIndex, 1);
    EXPECT_FALSE(row->menuShown);
    EXPECT_TRUE(row->loadingShown);
    ASSERT_EQ(Loads().size(), 1u);
    EXPECT_EQ(Loads()[0].name, "Level1");
    // Added to the running scene, so the menu's object lives on and can show the loading image
    // until its second is over.
    EXPECT_TRUE(Loads()[0].additive);
    EXPECT_TRUE(TakeTextureDraws().empty()) << "nothing drawn before the choice";
    Step();
    EXPECT_FALSE(first) << "listed objects go before the scene is added";
    EXPECT_FALSE(second);

    // The loading image covers the screen from the next pass until the
    // object goes, one second after the choice.
    float elapsed = kFrame;
    // The reference turns false once the engine object is destroyed, which ends the loop. Up to
    // then the row's own fields may still be read.
    while (m_Object)
    {
        TakeButtons();
        Repaint();
        EXPECT_TRUE(TakeButtons().empty()) << "the row is hidden";
        const std::vector<TextureDraw> draws = TakeTextureDraws();
        ASSERT_EQ(draws.size(), 1u) << "at " << elapsed << " s";
        EXPECT_EQ(draws[0].textureID, row->loadingImage->GetInstanceID());
        EXPECT_EQ(std::vector<float>({draws[0].x, draws[0].y, draws[0].width, draws[0].height}),
                  std::vector<float>({0, 0, float(kWidth), float(kHeight)}));
        Step();
        elapsed += kFrame;
        // Ends the loop with a failure if the object is never removed, where it would otherwise
        // run for ever.
        ASSERT_LT(elapsed, 1.5f) << "still there";
    }
    // The object can go only on a frame boundary, so two frames of leeway are allowed.
    EXPECT_NEAR(elapsed, 1.0f, 2 * kFrame);
}

TEST_F(SceneListMenuTest, WaitWhileRunsOnlyWhileItsValueHolds)
{
    // The value is judged by what it holds, not just by being there: a boxed false ends the wait
    // just as null does, a boxed true keeps it going.
    const struct
    {
        const char* what;
        Ref<System::Object> value;
        bool waits;
    } ends[] = {
        {"null", nullptr, false},      {"false", BoxValue(false), false}, {"an empty text", System::String::Empty(), false},
        {"true", BoxValue(true), true}, {"a text", "x"_s, true},
    };
    for (const auto& c : ends)
    {
        SCOPED_TRACE(c.what);
        Ref<SceneRowMenu> row = MakeMenu<SceneRowMenu>(1);
        Step();
        row->StartCoroutine(row->WaitWhile(c.value));
        for (int step = 0; step < 3; ++step)
        {
            // The routine tests its value again after a fixed update, so a plain frame would leave
            // it waiting whatever the value is. Three rounds give it ample time to end.
            FixedStep();
            Step();
        }
        EXPECT_EQ(CoroutinesOf(row), c.waits ? 1 : 0);
        KeltoEngine::Object::DestroyImmediate(m_Object);
    }
    Ref<SceneRowMenu> row = MakeMenu<SceneRowMenu>(1);
    Step();
    Ref<KeltoEngine::GameObject> target = New<KeltoEngine::GameObject>("Target"_s);
    row->StartCoroutine(row->WaitWhile(target));
    for (int frame = 0; frame < 5; ++frame)
    {
        FixedStep();
        Step();
        ASSERT_EQ(CoroutinesOf(row), 1) << "an engine object holds while it exists";
    }
    // The reference is still held after this; what ends the wait is that the engine object behind
    // it no longer exists.
    KeltoEngine::Object::Destroy(target);
    Step();
    EXPECT_EQ(CoroutinesOf(row), 1) << "tested again only after the next fixed update";
    int steps = 0;
    // Limited to ten rounds, so a routine that never ends fails the count below and doesn't hang
    // the run.
    while (CoroutinesOf(row) > 0 && steps < 10)
    {
        FixedStep();
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 1);
}
