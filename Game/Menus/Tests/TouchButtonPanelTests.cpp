// The title scene's touch-button pop-up panels over a recording title menu:
// opening, the buttons' actions, the outside touch that closes a panel and
// the held button that keeps it from starting.
#include "Game/Menus/Tests/DeveloperMenusTestFixture.h"
#include "Game/Menus/Title/TitleMenu.h"
#include "Game/Menus/TouchButtonPanels.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PanelTestClasses
{
using namespace Aotrun;

// The log that RecordingTitleMenu writes and the tests compare whole, so an extra call or a
// changed order fails. It outlives each test, so SetUp clears it and Open overwrites it.
std::vector<std::string> s_Calls;

// What the panels ask of their owner, in order.
class RecordingTitleMenu : public Game::TitleMenu
{
    KELTO_MANAGED_CLASS(RecordingTitleMenu, Game::TitleMenu)

public:
    // The overrides only log and never call the base: no sound is played and no service is asked.
    void PlaySound(int32_t index) override { s_Calls.push_back("sound " + std::to_string(index)); }
    void SetPanelOpen(bool open) override { s_Calls.push_back(open ? "panel open" : "panel closed"); }
    void AuthenticatePlayer() override { s_Calls.push_back("authenticate"); }
    void ShowLeaderboard() override { s_Calls.push_back("leaderboard"); }
    void ShowAchievements() override { s_Calls.push_back("achievements"); }
};
} // namespace PanelTestClasses

KELTO_REGISTER_CLASS(PanelTestClasses::RecordingTitleMenu, "Assembly-CSharp", "PanelTestClasses", "RecordingTitleMenu") {}

using namespace DeveloperMenusTest;
using Calls = std::vector<std::string>;
using KeltoEngine::Rect;
using PanelTestClasses::s_Calls;

namespace
{
const Rect kPanel(100, 100, 400, 300);
// Close and achievements inside the panel; the leaderboard button sticks
// out of its top edge.
const Rect kButtonRects[] = {{120, 120, 80, 40}, {220, 380, 80, 60}, {320, 120, 80, 40}};
// kInside lies in the body but over none of the three buttons, so a touch starting there tests the
// body alone.
const KeltoEngine::Vector2 kOutside(50, 50), kInside(300, 300);

// For the leaderboard button this gives (220 + 40, 380 + 30) = (260, 410), 10 above the body's top
// edge at y 400: a press on its centre is also a press outside the panel.
KeltoEngine::Vector2 CentreOf(Rect r) { return {r.get_x() + r.get_width() / 2, r.get_y() + r.get_height() / 2}; }

class TouchButtonPanelTest : public DeveloperMenusTest::DeveloperMenusTest
{
protected:
    void SetUp() override
    {
        DeveloperMenusTest::DeveloperMenusTest::SetUp();
        s_Calls.clear();
        m_Owner = New<KeltoEngine::GameObject>("Title Menu"_s);
        m_Owner->AddComponent<PanelTestClasses::RecordingTitleMenu>();
    }
    // The panel on an inactive object, shown as the title menu shows it.
    template<class Panel>
    Ref<Panel> Open(int32_t buttonCount)
    {
        m_Object = New<KeltoEngine::GameObject>("Panel"_s);
        // Inactive before the component is added, so the panel does not wake until its textures
        // and owner are set.
        m_Object->SetActive(false);
        Ref<Panel> panel = m_Object->AddComponent<Panel>();
        panel->panelTexture = MakeTexture("Panel Body", kPanel);
        // Slots are filled by index without allocating the array, so the panel must bring at least
        // buttonCount of them; kButtonRects limits the count to 3.
        for (int32_t i = 0; i < buttonCount; ++i)
            panel->buttonTextures[i] = MakeTexture("Button", kButtonRects[i]);
        // Must come before the panel is shown: the assignment drops the previous case's calls, and
        // done later it would also erase the "authenticate" that showing panels A and C logs.
        s_Calls = {"sound 0", "panel open"}; // the title menu's side
        panel->SetOwner(m_Owner);
        panel->SetVisible(true);
        // One frame without a touch lets the panel start, which is when it reads its rectangle.
        Step();
        return panel;
    }
    // Reads m_Object at each call, so it steps the panel opened last.
    void Step() { Frame(kFrame, {m_Object}); }
    // One finger from a point to another: down, moved there, up.
    void Touch(KeltoEngine::Vector2 from, KeltoEngine::Vector2 to)
    {
        // Each entry is finger id, phase, x, y, with phases 0 began, 1 moved and 3 ended. The
        // panel is stepped after each one so that it sees every phase.
        TouchFrame({{1, 0, from.x, from.y}});
        Step();
        TouchFrame({{1, 1, to.x, to.y}});
        Step();
        TouchFrame({{1, 3, to.x, to.y}});
        Step();
        // A last frame with no new touch, after which the panel must be idle again.
        NextFrame();
        Step();
    }

    // One owner serves every case of a test, while m_Object is replaced by each Open.
    Ref<KeltoEngine::GameObject> m_Owner;
    Ref<KeltoEngine::GameObject> m_Object;
};
} // namespace

TEST_F(TouchButtonPanelTest, PanelCActsOnItsButtonsAndClosesOnAnOutsideRelease)
{
    const struct
    {
        const char* what;
        KeltoEngine::Vector2 from, to;
        Calls after; // after the opening's calls
        bool open;
    } cases[] = {
        {"close button", CentreOf(kButtonRects[0]), CentreOf(kButtonRects[0]), {"sound 1", "panel closed"}, false},
        // The leaderboard button lies outside the body: held, it ends the
        // frame before the outside test could follow the touch.
        {"leaderboard: the panel stays", CentreOf(kButtonRects[1]), CentreOf(kButtonRects[1]), {"sound 0", "leaderboard"}, true},
        {"achievements: the panel stays", CentreOf(kButtonRects[2]), CentreOf(kButtonRects[2]), {"sound 0", "achievements"}, true},
        {"outside, released over a button: closes, the button does not act", kOutside, CentreOf(kButtonRects[2]),
         {"sound 1", "panel closed"}, false},
        {"inside, released outside: nothing", kInside, kOutside, {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<Game::TouchButtonPanelC> panel = Open<Game::TouchButtonPanelC>(3);
        Calls expected = {"sound 0", "panel open", "authenticate"};
        EXPECT_EQ(s_Calls, expected) << "showing asks for authentication";
        Touch(c.from, c.to);
        // The case's calls go after the opening's three, so an empty list means the touch must add
        // nothing.
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(s_Calls, expected);
        EXPECT_EQ(m_Object->get_activeSelf(), c.open);
        EXPECT_FALSE(panel->outsideTouch);
        EXPECT_EQ(panel->outsideFingerId, -1) << "idle again after the touch";
        // Destroyed at once rather than at the end of the frame, so no earlier panel is left when
        // the next case opens its own.
        KeltoEngine::Object::DestroyImmediate(m_Object);
    }
}

TEST_F(TouchButtonPanelTest, PanelAIsPanelC)
{
    // Both touches go to the same panel: the leaderboard press must leave it open for the outside
    // touch to close.
    Ref<Game::TouchButtonPanelA> panel = Open<Game::TouchButtonPanelA>(3);
    Touch(CentreOf(kButtonRects[1]), CentreOf(kButtonRects[1]));
    Touch(kOutside, kOutside);
    EXPECT_EQ(s_Calls, (Calls{"sound 0", "panel open", "authenticate", "sound 0", "leaderboard", "sound 1", "panel closed"}));
    EXPECT_FALSE(m_Object->get_activeSelf());
}

TEST_F(TouchButtonPanelTest, PanelBClosesWithTheCloseSoundAndNeverTouchesTheService)
{
    const struct
    {
        const char* what;
        KeltoEngine::Vector2 from, to;
        bool closes;
    } cases[] = {
        {"its close button", CentreOf(kButtonRects[0]), CentreOf(kButtonRects[0]), true},
        {"an outside release", kOutside, kOutside, true},
        {"inside, released outside", kInside, kOutside, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only slot 0, the close button, is filled. The expected logs hold no "authenticate",
        // unlike those of panels A and C.
        Ref<Game::TouchButtonPanelB> panel = Open<Game::TouchButtonPanelB>(1);
        Rect expectedRect = kPanel;
        EXPECT_EQ(panel->panelRect.ToString()->ToUtf8(), expectedRect.ToString()->ToUtf8()) << "read at start";
        Touch(c.from, c.to);
        const Calls closed = {"sound 0", "panel open", "sound 1", "panel closed"}, open = {"sound 0", "panel open"};
        EXPECT_EQ(s_Calls, c.closes ? closed : open);
        EXPECT_EQ(m_Object->get_activeSelf(), !c.closes);
        KeltoEngine::Object::DestroyImmediate(m_Object);
    }
}
