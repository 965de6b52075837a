// The paged picture panel: page turns with wrap-around and their label,
// flicks on the picture against the per-frame threshold, and the confirm
// key on the navigator's two cells.
#include "Game/Menus/LevelMenuF.h"
#include "Game/Menus/Tests/DeveloperMenusTestFixture.h"

#include "Game/State/GameState.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DeveloperMenusTest;
using Game::GameState;
using Game::LevelMenuF;
using KeltoEngine::Rect;

namespace
{
// Builds a panel with a given number of pages, feeds it touches and keys frame by frame, and reads
// the outcome from the page label, the page texture and the levels asked for. MakePanel wires the
// panel while its object is inactive and runs its first frame; Step then advances that one object.
// Screen scale, platform and navigator are shared statics that tests change before MakePanel, and
// the fixture puts them back. The picture spans x 100 to 500 and the buttons begin at 600, so a
// touch between them hits neither.
const Rect kPicture(100, 100, 400, 300);
const Rect kButtons[] = {{600, 100, 80, 40}, {600, 200, 80, 40}, {600, 300, 80, 40}}; // exit, next, previous

class PagedPicturePanelTest : public DeveloperMenusTest::DeveloperMenusTest
{
protected:
    void SetUp() override
    {
        DeveloperMenusTest::DeveloperMenusTest::SetUp();
        Game::ScreenScale::cctor();
        GameState::StaticFields& s = GameState::Statics();
        m_NavigatorEnabled = s.navigatorEnabled;
        // Held for the length of the test, because the confirm key test puts its own navigator
        // into the statics.
        m_Navigator = Handle<Game::GridNavigator>(s.navigator.Get());
    }
    void TearDown() override
    {
        // Undoes what the tests change, so that a later test does not inherit scale 2, the editor
        // keys or a navigator made here.
        GameState::StaticFields& s = GameState::Statics();
        s.navigatorEnabled = m_NavigatorEnabled;
        s.navigator = m_Navigator.Get();
        Game::ScreenScale::cctor();
        SetPlatform(8);
        DeveloperMenusTest::DeveloperMenusTest::TearDown();
    }
    Ref<LevelMenuF> MakePanel(int32_t pageCount)
    {
        m_Object = New<KeltoEngine::GameObject>("Pictures"_s);
        // Kept inactive while the parts are assigned, so that the panel starts up with its
        // textures, label and pages in place.
        m_Object->SetActive(false);
        Ref<LevelMenuF> panel = m_Object->AddComponent<LevelMenuF>();
        panel->pageTexture = MakeTexture("Picture", kPicture);
        panel->pageLabel = MakeText("Page");
        panel->pages = Array<KeltoEngine::Texture>::New(pageCount);
        for (int32_t i = 0; i < pageCount; ++i)
            panel->pages[i] = New<KeltoEngine::Texture2D>(2, 2);
        // Filled in place: the panel brings this array itself, whereas the pages array is created
        // above.
        for (int32_t i = 0; i < 3; ++i)
            panel->buttonTextures[i] = MakeTexture("Button", kButtons[i]);
        m_Object->SetActive(true);
        Step();
        return panel;
    }
    void Step() { Frame(kFrame, {m_Object}); }
    void Tap(Rect on) { TapCentre(on, [this] { Step(); }); }
    static std::string Label(const Ref<LevelMenuF>& panel) { return panel->pageLabel->get_text()->ToUtf8(); }

    Ref<KeltoEngine::GameObject> m_Object;
    bool m_NavigatorEnabled = false;
    Handle<Game::GridNavigator> m_Navigator;
};
} // namespace

TEST_F(PagedPicturePanelTest, ButtonsTurnPagesWithWrapAround)
{
    // The taps index kButtons, and a label shows the page index plus one. With a single page both
    // directions wrap onto that page. With five, previous leads from 1 to 5, and next leads from 5
    // back to 1 and on to 2.
    const struct
    {
        int32_t pages;
        std::vector<int> taps; // 1 next, 2 previous
        std::vector<std::string> labels;
    } cases[] = {
        {1, {1, 2}, {"1 / 1", "1 / 1"}},
        {5, {2, 1, 1}, {"5 / 5", "1 / 5", "2 / 5"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pages);
        Ref<LevelMenuF> panel = MakePanel(c.pages);
        EXPECT_EQ(Label(panel), "1 / " + std::to_string(c.pages));
        EXPECT_TRUE(panel->pageTexture->get_texture() == panel->pages[0]);
        for (size_t i = 0; i < c.taps.size(); ++i)
        {
            Tap(kButtons[c.taps[i]]);
            EXPECT_EQ(Label(panel), c.labels[i]) << "tap " << i;
            EXPECT_TRUE(panel->pageTexture->get_texture() == panel->pages[panel->pageIndex]);
        }
        KeltoEngine::Object::DestroyImmediate(m_Object);
    }
}

TEST_F(PagedPicturePanelTest, OnlyAFastMoveOfATouchBegunOnThePictureTurnsOnePage)
{
    // The movement within one frame counts, not the sum. The slow drag covers 100 pixels in steps
    // of 20, each under the threshold of 24, and turns nothing, while a single step of 30 does. At
    // scale 2 a step of 47 stays under 48 and one of 49 passes it. The touch begun at 560 moves
    // onto the picture, but where it began decides.
    const struct
    {
        const char* what;
        float scale;
        float startX;       // where the touch begins (y 200)
        std::vector<float> steps; // x movement per frame after it began
        std::string label;
    } cases[] = {
        {"a slow drag", 1, 300, {20, 20, 20, 20, 20, -20, -20}, "1 / 5"},
        {"a fast flick left: once, though it goes on", 1, 300, {-30, -30, -30, -30}, "2 / 5"},
        {"a fast flick right: the previous page", 1, 300, {30}, "5 / 5"},
        {"begun outside the picture", 1, 560, {-60, -60, -60}, "1 / 5"},
        {"at scale 2 the threshold is 48", 2, 300, {-40, -47, -20}, "1 / 5"},
        {"at scale 2 a faster move turns", 2, 300, {-40, -49}, "2 / 5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set before the panel is made, which takes its threshold from the scale as it starts: 24
        // at scale 1, 48 at scale 2.
        Game::ScreenScale::Statics().scaleX = c.scale;
        Ref<LevelMenuF> panel = MakePanel(5);
        EXPECT_EQ(panel->swipeThreshold, 24 * c.scale);
        float x = c.startX;
        TouchFrame({{1, 0, x, 200}});
        Step();
        for (float dx : c.steps)
        {
            x += dx;
            TouchFrame({{1, 1, x, 200}});
            Step();
        }
        TouchFrame({{1, 3, x, 200}});
        Step();
        // One more frame after the touch has ended, by which the panel must have let go of the
        // finger.
        NextFrame();
        Step();
        EXPECT_EQ(Label(panel), c.label);
        EXPECT_EQ(panel->swipeFingerId, -1);
        KeltoEngine::Object::DestroyImmediate(m_Object);
    }
}

TEST_F(PagedPicturePanelTest, TheConfirmKeyExitsOnlyFromTheExitButtonsCell)
{
    SetPlatform(0); // the editor keys
    GameState::StaticFields& s = GameState::Statics();
    // The panel picks up the navigator as it starts, so both statics have to be set before
    // MakePanel.
    s.navigator = New<Game::GridNavigator>();
    s.navigatorEnabled = true;
    Ref<LevelMenuF> panel = MakePanel(3);
    ASSERT_TRUE(panel->navigator);
    EXPECT_EQ(std::make_pair(panel->navigator->GetColumn(), panel->navigator->GetRow()), std::make_pair(0, 0));
    // One frame with the key down and one with it up, so that the next press counts as a new one.
    auto press = [&](const char* key) {
        Key(key, true);
        Step();
        Key(key, false);
        Step();
    };
    press("x");
    EXPECT_TRUE(LoadsAsked().empty()) << "the next button's cell: nothing";
    press("left");
    EXPECT_EQ(Label(panel), "2 / 3") << "left in column 0 brings the next picture";
    press("right");
    EXPECT_EQ(Label(panel), "1 / 3");
    // A finger held on a button moves the selection to that button's cell.
    const struct
    {
        // The cells as column and row: exit is (1, 0), next is (0, 0) and previous is (0, 1).
        int button;
        int column, row;
    } holds[] = {{0, 1, 0}, {1, 0, 0}, {2, 0, 1}};
    for (const auto& h : holds)
    {
        const Rect on = kButtons[h.button];
        TouchFrame({{1, 0, on.get_x() + 5, on.get_y() + 5}});
        Step();
        EXPECT_EQ(std::make_pair(panel->navigator->GetColumn(), panel->navigator->GetRow()), std::make_pair(h.column, h.row))
            << "holding button " << h.button;
        // The point (50, 50) lies outside the picture and the three buttons, so the release lands
        // on nothing.
        TouchFrame({{1, 1, 50, 50}}); // slides off: no tap
        Step();
        TouchFrame({{1, 3, 50, 50}});
        Step();
        NextFrame();
        Step();
    }
    EXPECT_EQ(Label(panel), "1 / 3") << "no button acted";
    // The last hold left the selection on the previous button's cell, so it is put back to the
    // start for the key presses.
    panel->navigator->Select(0, 0);
    press("down");
    EXPECT_EQ(panel->navigator->GetColumn(), 1) << "onto the exit button";
    press("x");
    ASSERT_EQ(LoadsAsked().size(), 1u);
    EXPECT_EQ(LoadsAsked()[0], "Title");
}
