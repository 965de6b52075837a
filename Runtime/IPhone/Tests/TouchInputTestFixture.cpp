/*
 * Builds the surroundings that the touch and sensor tests share: an input manager, a screen of
 * fixed size, a clock moved by hand and a service that records input events. A test describes
 * touches by finger number; Touches keeps the list of fingers that are down and passes both to
 * ProcessTouches. NextFrame then latches what has arrived, and FrameTouches reads the result. The
 * recorded events sit in one list for the whole file, cleared at each frame and around each test.
 */
#include "Runtime/IPhone/Tests/TouchInputTestFixture.h"

#include "Runtime/IPhone/EngineInterface_Local.h"
#include "Runtime/IPhone/MouseEmulation.h"
#include "Runtime/IPhone/ScreenManagerIPhone.h"
#include "Runtime/PlatformServices/SensorInput.h"
#include "Runtime/IPhone/Tests/FakeShell.h"
#include "Runtime/IPhone/Tests/IPhoneTestEnvironment.h"

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Memory/Memory.h"

#include <algorithm>
#include <cmath>

namespace IPhoneTest
{
namespace
{
// Outside the fixture because the service entry is a plain function pointer, which cannot carry a
// fixture object.
std::vector<InputEvent> s_QueuedGUIEvents;

void RecordGUIEvent(const InputEvent& event) { s_QueuedGUIEvents.push_back(event); }
} // namespace

::testing::AssertionResult VectorsNear(const Vector2f& got, const Vector2f& want)
{
    // Each component may differ by up to 0.001, since scaled positions are not always exact.
    if (std::abs(got.x - want.x) <= 1e-3f && std::abs(got.y - want.y) <= 1e-3f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y
                                         << ")";
}

void TouchInputTest::SetUp()
{
    StartObjectModelOnce();
    m_ClockScope = std::make_unique<ScopedMonotonicClock>(m_Clock);
    m_Clock.Advance(12.5); // readings away from 0
    m_Input = KELTO_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(m_Input);
    m_Input->ResetToDefaults();
    m_Input->AwakeAfterLoad(kAwakePlain);
    SetManagerInContext(ManagerContext::kInputManager, m_Input);
    ResetShell();
    PlayerServices services;
    services.enqueueInputEvent = &RecordGUIEvent;
    // The scope object keeps the test's services in place until TearDown resets it.
    m_Services = std::make_unique<ScopedPlayerServices>(services);
    SetScreenManager(KELTO_NEW(ScreenManagerIPhone, kMemManager)());
    SetScreenSize(kScreenWidth, kScreenHeight);
    InitTouchInput();
    ResetMouseEmulation();
    ResetSensorState();
    // Cleared last, so that events queued by the setup steps are not counted as the test's own.
    s_QueuedGUIEvents.clear();
}

void TouchInputTest::TearDown()
{
    // The touches are reset first, while the input manager and the services they may reach are
    // still there.
    ResetTouches();
    RemoveViewTouchMode(m_View);
    SetScreenManager(nullptr);
    m_Services.reset();
    s_QueuedGUIEvents.clear();
    DestroySingleObject(m_Input); // leaves its context slot
    m_Input = nullptr;
    m_ClockScope.reset();
}

std::vector<InputEvent>& TouchInputTest::Events() { return s_QueuedGUIEvents; }

PlatformTouch TouchInputTest::Describe(int finger, int32_t phase, float x, float y, double time, int taps)
{
    PlatformTouch touch;
    // A touch is identified by the address of its finger's slot, so the same finger number is the
    // same touch from one call to the next.
    touch.touch = &m_Fingers[finger];
    touch.view = m_View;
    touch.phase = phase;
    touch.timestamp = time;
    touch.tapCount = taps;
    touch.location = Vector2f(x, y);
    // Must be read before m_LastLocation is updated below. A finger that began at (10, 10) and
    // moves to (20, 30) then reports (10, 10) as its previous location, so touches have to be
    // described in the order they happen.
    touch.previousLocation = phase == kTouchBegan ? touch.location : m_LastLocation[finger];
    touch.referenceSize = Vector2f(kViewWidth, kViewHeight);
    m_LastLocation[finger] = touch.location;
    return touch;
}

void TouchInputTest::Touch(int finger, int32_t phase, float x, float y, double time, int taps)
{
    Touches({Describe(finger, phase, x, y, time, taps)});
}

void TouchInputTest::Touches(const std::vector<PlatformTouch>& touches)
{
    // New fingers join the list before the call, so ProcessTouches finds them among those that are
    // down; a finger already listed is not added twice.
    for (const PlatformTouch& touch : touches)
        if (touch.phase == kTouchBegan && std::find(m_Down.begin(), m_Down.end(), touch.touch) == m_Down.end())
            m_Down.push_back(touch.touch);
    ProcessTouches(touches, m_Down, Vector2f(kScreenWidth, kScreenHeight));
    // Fingers that end or are canceled leave only after the call, so their last touch is still
    // processed as that of a listed finger.
    for (const PlatformTouch& touch : touches)
        if (touch.phase == kTouchEnded || touch.phase == kTouchCanceled)
            m_Down.erase(std::remove(m_Down.begin(), m_Down.end(), touch.touch), m_Down.end());
}

void TouchInputTest::NextFrame()
{
    // The old frame is closed and its events dropped before the latch, so Events afterwards starts
    // with what the latch queued.
    m_Input->EndFrame();
    s_QueuedGUIEvents.clear();
    LatchInputFrame();
}

std::vector<TouchRecord> TouchInputTest::FrameTouches() const
{
    std::vector<TouchRecord> touches;
    TouchRecord touch;
    for (int32_t i = 0; GetTouch(i, touch); ++i)
        touches.push_back(touch);
    // Checks that reading until GetTouch refuses gives as many touches as the count says. It is
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(static_cast<int32_t>(touches.size()), GetTouchCount());
    return touches;
}
} // namespace IPhoneTest
