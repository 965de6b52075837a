#pragma once
// Touch tests on a fresh platform layer: a 640 x 960 pixel screen, touches on
// a 320 x 480 point view (so screen pixels are view points times two, with y
// flipped), the input manager in its context slot, the GUI events the mouse
// emulation queues recorded, a virtual clock and a fake shell.

#include "Runtime/PlatformServices/TouchInput.h"

#include "Runtime/Managers/InputEvent.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Core/Time/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace IPhoneTest
{
// Equal within float rounding of the pixel conversions (1/1000 pixel).
::testing::AssertionResult VectorsNear(const Vector2f& got, const Vector2f& want);

class TouchInputTest : public ::testing::Test
{
protected:
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 960;
    static constexpr float kViewWidth = 320;
    static constexpr float kViewHeight = 480;
    static constexpr int kFingerCount = 140;

    void SetUp() override;
    void TearDown() override;

    // One platform event for a finger (an identity of its own) on the view,
    // moving from its last location; allTouches lists every finger down, this
    // one included. An ended or cancelled finger is lifted after the event.
    void Touch(int finger, int32_t phase, float x, float y, double time, int taps = 1);
    // The same for several fingers in one event.
    void Touches(const std::vector<PlatformTouch>& touches);
    PlatformTouch Describe(int finger, int32_t phase, float x, float y, double time, int taps = 1);
    // Ends the previous frame as the player loop does (the input manager's
    // per-frame state, the recorded GUI events), then runs the input step's
    // latch, mouse emulation and controller poll.
    void NextFrame();
    std::vector<TouchRecord> FrameTouches() const;

    // Screen pixels of a view point.
    static Vector2f Screen(float x, float y) { return Vector2f(2 * x, kScreenHeight - 2 * y); }

    const void* m_View = &m_ViewTag;
    std::vector<InputEvent>& Events();

    VirtualClock m_Clock;
    InputManager* m_Input = nullptr;

private:
    int m_ViewTag = 0;
    int m_Fingers[kFingerCount] = {};
    Vector2f m_LastLocation[kFingerCount] = {};
    std::vector<const void*> m_Down;
    std::unique_ptr<ScopedPlayerServices> m_Services;
    std::unique_ptr<ScopedMonotonicClock> m_ClockScope;
};
} // namespace IPhoneTest
