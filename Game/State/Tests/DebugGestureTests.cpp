// The hidden debug gesture on real touches, and the display toggles.
#include "Game/State/Tests/StateSceneTestFixture.h"

#include "Game/State/GameState.h"

#include <gtest/gtest.h>

#include <vector>

using Game::GameState;
using StateSceneTest::StateSceneTest;
using ToolkitTest::FingerEvent;

namespace
{
// One case of the table. Touch 0 must lie strictly within the margin t of the lower left corner
// and touch 1 strictly within t of the upper right. On the phone that means below 80, and above
// 1136 - 80 = 1056 and 640 - 80 = 560. On the tablet the far limits are 2048 - 153.6 = 1894.4 and
// 1536 - 153.6 = 1382.4, so 1895 and 1383 pass while 1894 fails.
struct Gesture
{
    const char* what;
    int32_t width, height;
    // The order matters, since each of the first two touches has its own corner. The third may be
    // anywhere but has to be there.
    std::vector<FingerEvent> touches; // in touch order, screen pixels from the lower left
    bool development;
    bool held;
};

// The phase that all touches of the table are sent with; the test replaces it when it lifts them.
constexpr int32_t kBegan = 0;
// Phone 1136 x 640: t = 80 (0.1 x 640 is below 80). Tablet 2048 x 1536:
// t = 153.6.
const Gesture kGestures[] = {
    {"three touches in place", 1136, 640, {{0, kBegan, 79, 79}, {1, kBegan, 1057, 561}, {2, kBegan, 500, 300}}, true,
     true},
    {"the same in a release build", 1136, 640, {{0, kBegan, 79, 79}, {1, kBegan, 1057, 561}, {2, kBegan, 500, 300}},
     false, false},
    {"two corner touches without a third", 1136, 640, {{0, kBegan, 10, 10}, {1, kBegan, 1130, 630}}, true, false},
    {"touch 0 and touch 1 swapped", 1136, 640, {{0, kBegan, 1130, 630}, {1, kBegan, 10, 10}, {2, kBegan, 500, 300}},
     true, false},
    {"touch 0's x on the boundary", 1136, 640, {{0, kBegan, 80, 10}, {1, kBegan, 1130, 630}, {2, kBegan, 500, 300}},
     true, false},
    {"touch 0's y on the boundary", 1136, 640, {{0, kBegan, 10, 80}, {1, kBegan, 1130, 630}, {2, kBegan, 500, 300}},
     true, false},
    {"touch 1's x on the boundary", 1136, 640, {{0, kBegan, 10, 10}, {1, kBegan, 1056, 630}, {2, kBegan, 500, 300}},
     true, false},
    {"touch 1's y on the boundary", 1136, 640, {{0, kBegan, 10, 10}, {1, kBegan, 1130, 560}, {2, kBegan, 500, 300}},
     true, false},
    {"tablet: within 153.6 of the corners", 2048, 1536,
     {{0, kBegan, 153, 153}, {1, kBegan, 1895, 1383}, {2, kBegan, 900, 700}}, true, true},
    {"tablet: 154 is outside", 2048, 1536, {{0, kBegan, 154, 10}, {1, kBegan, 2040, 1530}, {2, kBegan, 900, 700}},
     true, false},
    {"tablet: 1894 is outside", 2048, 1536, {{0, kBegan, 10, 10}, {1, kBegan, 1894, 1530}, {2, kBegan, 900, 700}},
     true, false},
};
} // namespace

TEST_F(StateSceneTest, TheDebugGestureNeedsThreeTouchesInTheirCornersInADevelopmentBuild)
{
    for (const Gesture& g : kGestures)
    {
        SCOPED_TRACE(g.what);
        // The margin follows from the screen size, so the size is set before the touches are
        // judged.
        SetScreen(g.width, g.height);
        SetDebugBuild(g.development);
        TouchFrame(g.touches);
        EXPECT_EQ(GameState::IsDebugGestureHeld(), g.held);
        // The same fingers are sent again at the same places in their lifted phase, followed by
        // one more frame, so that no touch is still down when the next case begins.
        std::vector<FingerEvent> lifted = g.touches;
        for (FingerEvent& e : lifted)
            e.phase = 3;
        TouchFrame(lifted);
        NextFrame();
    }
}

TEST_F(StateSceneTest, SetDebugTogglesSetsAllThree)
{
    GameState::StaticFields& s = GameState::Statics();
    // A mixed start tells setting from flipping: flipping each toggle would leave B on after the
    // first call.
    s.debugToggleA = true;
    s.debugToggleB = false;
    s.debugToggleC = true;
    GameState::SetDebugToggles(false);
    EXPECT_FALSE(s.debugToggleA || s.debugToggleB || s.debugToggleC);
    GameState::SetDebugToggles(true);
    EXPECT_TRUE(s.debugToggleA && s.debugToggleB && s.debugToggleC);
    // The fields are static and outlive this test, so the toggles are left off for the tests that
    // follow.
    GameState::SetDebugToggles(false);
}
