// The mouse made from touches: button keys by finger count, the pointer at
// the touches' average, and the GUI's move, drag, down and up events.
#include "Runtime/IPhone/MouseEmulation.h"

#include "Runtime/IPhone/Tests/TouchInputTestFixture.h"

#include "Runtime/Managers/InputManager.h"

#include <gtest/gtest.h>

#include <vector>

using IPhoneTest::TouchInputTest;
using IPhoneTest::VectorsNear;

namespace
{
struct MouseEventRow
{
    int32_t type; // 0 down, 1 up, 2 move, 3 drag
    int32_t button;
    float x, y;   // GUI position, top-left origin
    float dx, dy;
    int32_t clicks;
    float pressure;
};

constexpr float kNowhere = kMouseUpNowherePosition;
const MouseEventRow kUpNowhere = {1, 0, kNowhere, kNowhere, 0, 0, 0, 0.0f};

class MouseEmulationTest : public TouchInputTest
{
protected:
    void ExpectEvents(const std::vector<MouseEventRow>& expected)
    {
        ASSERT_EQ(Events().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(i);
            const InputEvent& got = Events()[i];
            const MouseEventRow& want = expected[i];
            EXPECT_EQ(got.type, want.type);
            EXPECT_EQ(got.button, want.button);
            EXPECT_NEAR(got.mousePosition[0], want.x, 1e-3f);
            EXPECT_NEAR(got.mousePosition[1], want.y, 1e-3f);
            EXPECT_NEAR(got.delta[0], want.dx, 1e-3f);
            EXPECT_NEAR(got.delta[1], want.dy, 1e-3f);
            EXPECT_EQ(got.clickCount, want.clicks);
            EXPECT_EQ(got.pressure, want.pressure);
        }
    }

    // Keys 323-325 (mouse buttons 0-2): held, went down, went up this frame.
    std::vector<bool> ButtonKeys(const KeyBitSet& keys) const
    {
        return {keys.Test(323), keys.Test(324), keys.Test(325)};
    }
    std::vector<bool> Held() const { return ButtonKeys(m_Input->GetKeysHeld()); }
    std::vector<bool> Pressed() const { return ButtonKeys(m_Input->GetKeysDown()); }
    std::vector<bool> Released() const { return ButtonKeys(m_Input->GetKeysUp()); }

    // Screen pixels: (2x, 960 - 2y); GUI positions flip y back.
    static constexpr float kScreenTop = kScreenHeight;
};

using Keys = std::vector<bool>;
} // namespace

TEST_F(MouseEmulationTest, OneFingerPressesDragsAndReleasesButtonZero)
{
    // The first touch moves the mouse from (0, 0): its first delta is the
    // touch position itself. The down carries the finger's tap count.
    Touch(0, kTouchBegan, 100, 200, 1.0, 2);
    NextFrame();
    EXPECT_EQ(Held(), (Keys{true, false, false}));
    EXPECT_EQ(Pressed(), (Keys{true, false, false}));
    EXPECT_TRUE(VectorsNear(m_Input->GetMousePosition(), Vector2f(200, 560)));
    EXPECT_TRUE(VectorsNear(m_Input->GetMouseMotion(), Vector2f(200, 560)));
    ExpectEvents({{2, 0, 200, 400, 200, 560, 2, 1.0f}, {0, 0, 200, 400, 200, 560, 2, 1.0f}});

    Touch(0, kTouchMoved, 110, 200, 1.25, 2);
    NextFrame();
    EXPECT_EQ(Pressed(), (Keys{false, false, false}));
    ExpectEvents({{3, 0, 220, 400, 20, 0, 2, 1.0f}});

    // A finger that holds still moves nothing and sends nothing.
    NextFrame();
    EXPECT_EQ(Held(), (Keys{true, false, false}));
    ExpectEvents({});

    Touch(0, kTouchEnded, 110, 200, 1.5, 2);
    NextFrame();
    EXPECT_EQ(Held(), (Keys{false, false, false}));
    EXPECT_EQ(Released(), (Keys{true, false, false}));
    ExpectEvents({{1, 0, 220, 400, 0, 0, 1, 1.0f}, kUpNowhere});

    NextFrame();
    ExpectEvents({});
    EXPECT_TRUE(VectorsNear(m_Input->GetMousePosition(), Vector2f(220, 560)))
        << "the pointer stays where the finger left";
    EXPECT_TRUE(VectorsNear(m_Input->GetMouseMotion(), Vector2f(0, 0)));
}

TEST_F(MouseEmulationTest, MoreFingersHoldMoreButtonsButOnlyTwoSendEvents)
{
    Touches({Describe(0, kTouchBegan, 100, 100, 1.0), Describe(1, kTouchBegan, 200, 300, 1.0)});
    NextFrame();
    EXPECT_EQ(Held(), (Keys{true, true, false}));
    EXPECT_TRUE(VectorsNear(m_Input->GetMousePosition(), Vector2f(300, 560))) << "the midpoint";
    ExpectEvents({{2, 0, 300, 400, 300, 560, 1, 1.0f}, {0, 0, 300, 400, 300, 560, 1, 1.0f},
                  {0, 1, 300, 400, 300, 560, 1, 1.0f}});

    // With button 1 held in both frames the motion is a drag of button 1.
    Touches({Describe(0, kTouchMoved, 110, 100, 1.25), Describe(1, kTouchMoved, 210, 300, 1.25)});
    NextFrame();
    ExpectEvents({{3, 1, 320, 400, 20, 0, 1, 1.0f}});

    // A third finger holds button 2: key only, no event of its own.
    Touch(2, kTouchBegan, 340, 100, 1.5);
    NextFrame();
    EXPECT_EQ(Held(), (Keys{true, true, true}));
    EXPECT_TRUE(VectorsNear(m_Input->GetMousePosition(), Vector2f(440, 626.6666667f)));
    ExpectEvents({{3, 1, 440, 333.3333333f, 120, 66.6666667f, 1, 1.0f}});

    // Two fingers lift: buttons 1 and 2 go up; only button 1 sends its ups.
    Touches({Describe(1, kTouchEnded, 210, 300, 1.75), Describe(2, kTouchEnded, 340, 100, 1.75)});
    NextFrame();
    EXPECT_EQ(Held(), (Keys{true, false, false}));
    EXPECT_EQ(Released(), (Keys{false, true, true}));
    ExpectEvents({{1, 1, 440, 333.3333333f, 0, 0, 1, 1.0f}, kUpNowhere});
}

TEST_F(MouseEmulationTest, WithTouchesNotDrivingTheMouseOnlyTheKeysStayUntouched)
{
    m_Input->SetTouchesDriveMouse(false);
    Touch(0, kTouchBegan, 100, 200, 1.0);
    NextFrame();
    EXPECT_EQ(Held(), (Keys{false, false, false}));
    EXPECT_TRUE(VectorsNear(m_Input->GetMousePosition(), Vector2f(200, 560)));
    ExpectEvents({{2, 0, 200, 400, 200, 560, 1, 1.0f}, {0, 0, 200, 400, 200, 560, 1, 1.0f}});
    Touch(0, kTouchEnded, 100, 200, 1.25);
    NextFrame();
    EXPECT_EQ(Released(), (Keys{false, false, false}));
    ExpectEvents({{1, 0, 200, 400, 0, 0, 1, 1.0f}, kUpNowhere});
}
