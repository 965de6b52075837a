// KeltoEngine.Input as scripts call it: keys, mouse buttons, axes and the
// touch-driven pointer from the input manager, and the frame's touches from
// the platform's touch snapshot.
#include "ScriptingApi/Input/Input.h"

#include "ScriptingApi/Tests/ApiServicesScope.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ManagedException.h"

#include "Runtime/PlatformServices/TouchInput.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

using namespace Aotrun;
using ApiTest::RaisedBy;
using KeltoEngine::Input;
using KeltoEngine::Touch;
using KeltoEngine::TouchPhase;

namespace
{

// Runs Input against a real input manager and touch snapshot. A test reports keys or calls Event,
// then NextFrame to make the touches visible, and reads the result through the script-facing
// calls. Touch input is set up and shut down around each test, so no finger survives into the next
// one.
class InputApiTest : public ::testing::Test
{
protected:
    void SetUp() override { InitTouchInput(); }
    void TearDown() override { ShutdownTouchInput(); }

    // One platform event for fingers (identities of their own) at view
    // points of a 320 x 480 view on a 640 x 960 screen; allTouches lists the
    // fingers still down after it.
    void Event(const std::vector<int>& fingers, int32_t phase, float x, float y,
               const std::vector<int>& stillDown)
    {
        std::vector<PlatformTouch> touches;
        for (int finger : fingers)
        {
            PlatformTouch touch;
            touch.touch = &m_Fingers[finger];
            touch.view = &m_View;
            touch.phase = phase;
            touch.timestamp = m_Time;
            touch.tapCount = 1;
            // Fingers are spread 10 points apart so that their positions differ: with x = 100,
            // finger 0 is at 100 and finger 1 at 110.
            touch.location = Vector2f(x + 10 * finger, y);
            // A new touch has no earlier place, so it starts from its own location. For other
            // phases m_Last must be read here, before the next line overwrites it.
            touch.previousLocation = phase == kTouchBegan ? touch.location : m_Last[finger];
            m_Last[finger] = touch.location;
            touch.referenceSize = Vector2f(320, 480);
            touches.push_back(touch);
        }
        // The same addresses as in touch.touch, since a finger is recognised by its pointer.
        std::vector<const void*> all;
        for (int finger : stillDown)
            all.push_back(&m_Fingers[finger]);
        ProcessTouches(touches, all, Vector2f(640, 960));
    }
    void NextFrame()
    {
        // Ends the old input frame before the touches reported since the last latch become the
        // current ones. The clock moves on so that later events carry later timestamps.
        m_Scope.Input().EndFrame();
        LatchTouches();
        m_Time += 0.02;
    }
    static std::vector<int32_t> Phases()
    {
        std::vector<int32_t> phases;
        // Goes through get_touches rather than GetTouch, so the array version is tested along with
        // the phases and their order.
        Ref<Array<Touch>> touches = Input::get_touches();
        for (const Touch& touch : *touches)
            phases.push_back(static_cast<int32_t>(touch.get_phase()));
        return phases;
    }

    // Declared first, so it is built before the other members and destroyed after them; TearDown
    // also runs while it is still alive.
    ApiTest::ApiServicesScope m_Scope;
    // Only the addresses matter, as finger identities; the values are never read. m_View serves
    // the same way as the one view shared by the touches.
    int m_Fingers[4] = {};
    Vector2f m_Last[4];
    int m_View = 0;
    double m_Time = 1.0;
};
} // namespace

TEST_F(InputApiTest, KeyCodesOutsideTheTableRaiseAndNoKeyIsNeverPressed)
{
    InputManager& input = m_Scope.Input();
    input.ReportKey(32, true); // "space" held
    input.ReportKey(97, true); // "a" pressed and released within the frame
    input.ReportKey(97, false);

    struct Case
    {
        int32_t key;
        bool held;
        bool down;
        bool up;
    };
    // Keys 0 and 569 are the two ends of the valid range. Key 32 was only pressed, so it has no
    // up; key 97 went down and up within the frame and reports all three at once.
    const Case cases[] = {{0, false, false, false}, {32, true, true, false}, {97, true, true, true},
                          {569, false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Input::GetKey(c.key), c.held);
        EXPECT_EQ(Input::GetKeyDown(c.key), c.down);
        EXPECT_EQ(Input::GetKeyUp(c.key), c.up);
    }
    // One step outside either end, then the extremes of the type.
    for (int32_t key : {-1, 570, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(RaisedBy([&] { Input::GetKey(key); }), ApiTest::KeltoExceptionText("Invalid KeyCode enum."));
        EXPECT_EQ(RaisedBy([&] { Input::GetKeyDown(key); }), ApiTest::KeltoExceptionText("Invalid KeyCode enum."));
        EXPECT_EQ(RaisedBy([&] { Input::GetKeyUp(key); }), ApiTest::KeltoExceptionText("Invalid KeyCode enum."));
    }
    // Key 32 is still held here. After EndFrame it stays pressed because no release was reported,
    // while key 97 drops out.
    EXPECT_TRUE(Input::get_anyKey());
    input.EndFrame();
    EXPECT_FALSE(Input::GetKey(97));
    EXPECT_TRUE(Input::GetKey(32));
}

TEST_F(InputApiTest, KeysByNameUseTheKeyTableAndUnknownNamesRaiseWithTheName)
{
    m_Scope.Input().ReportKey(32, true);
    EXPECT_TRUE(Input::GetKey("space"_s));
    EXPECT_TRUE(Input::GetKeyDown("space"_s));
    EXPECT_FALSE(Input::GetKey("backspace"_s)); // known, not pressed
    EXPECT_FALSE(Input::GetKeyDown("joystick 1 button 0"_s));
    // The lookup is case-sensitive: "space" is known, "Space" is not, and the message repeats the
    // name as given.
    EXPECT_EQ(RaisedBy([] { Input::GetKey("Space"_s); }),
              ApiTest::KeltoExceptionText("Input Key named: Space is unknown"));
    // The name must reach the message as plain text; used as a format string, its % signs would be
    // interpreted.
    EXPECT_EQ(RaisedBy([] { Input::GetKeyDown("%s%n"_s); }),
              ApiTest::KeltoExceptionText("Input Key named: %s%n is unknown"));
    // A null name reads as empty, hence the two spaces in a row.
    EXPECT_EQ(RaisedBy([] { Input::GetKey(nullptr); }), ApiTest::KeltoExceptionText("Input Key named:  is unknown"));
}

// Mouse button b is key 323 + b; buttons whose key lies outside the table
// read as not pressed instead of reading past it.
TEST_F(InputApiTest, MouseButtonsReadTheirKeysAndButtonsWithoutAKeyAreNotPressed)
{
    InputManager& input = m_Scope.Input();
    // These are the keys of buttons 0, 2 and 246, so the loop below compares both pressed and
    // unpressed buttons.
    input.ReportKey(323, true);
    input.ReportKey(325, true);
    input.ReportKey(569, true);
    for (int32_t button = 0; button <= 6; ++button)
    {
        SCOPED_TRACE(button);
        EXPECT_EQ(Input::GetMouseButton(button), Input::GetKey(323 + button));
        EXPECT_EQ(Input::GetMouseButtonDown(button), Input::GetKeyDown(323 + button));
        EXPECT_EQ(Input::GetMouseButtonUp(button), Input::GetKeyUp(323 + button));
    }
    // Fixed expectations beside the comparison above, which would also pass if both sides always
    // read false.
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButton(246)); // key 569, the last of the table
    // 247 gives key 570, one past the table, and -324 gives -1, one before it. -1 and -323 give
    // 322 and 0, which lie inside the table but were not pressed. INT_MAX + 323 does not fit in 32
    // bits.
    for (int32_t button : {247, 1000, -1, -323, -324, INT_MAX, INT_MIN})
    {
        SCOPED_TRACE(button);
        // An empty text means that nothing was raised: a bad button is a quiet false, unlike a bad
        // key code.
        EXPECT_EQ(RaisedBy([&] {
                      EXPECT_FALSE(Input::GetMouseButton(button));
                      EXPECT_FALSE(Input::GetMouseButtonDown(button));
                      EXPECT_FALSE(Input::GetMouseButtonUp(button));
                  }),
                  "");
    }
}

TEST_F(InputApiTest, AxesPointerAndTextComeFromTheInputManager)
{
    InputManager& input = m_Scope.Input();
    // Unknown and null names read 0 or false here without raising, in contrast to key names.
    EXPECT_EQ(Input::GetAxis("No such axis"_s), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw(nullptr), 0.0f);
    EXPECT_FALSE(Input::GetButton("No such axis"_s));
    EXPECT_FALSE(Input::GetButtonDown("Fire1"_s));
    input.ReportKey(323, true); // "mouse 0", Fire1's alternative button
    EXPECT_TRUE(Input::GetButton("Fire1"_s));
    EXPECT_TRUE(Input::GetButtonDown("Fire1"_s));
    EXPECT_FALSE(Input::GetButtonUp("Fire1"_s));
    // The button is still held after the reset, so code that calls it to swallow a press gets no
    // such effect on this platform.
    Input::ResetInputAxes();
    EXPECT_TRUE(Input::GetButton("Fire1"_s));

    // The values are exact in binary, so plain equality is enough. The negative y shows that a
    // position off the screen is passed on unclamped, and z is filled with 0 because the manager
    // keeps two components.
    input.SetMousePosition(Vector2f(12.5f, -3.0f));
    input.SetMouseScrollDelta(Vector2f(0.25f, 4.0f));
    const KeltoEngine::Vector3 position = Input::get_mousePosition();
    const KeltoEngine::Vector3 scroll = Input::get_mouseScrollDelta();
    EXPECT_EQ(position.x, 12.5f);
    EXPECT_EQ(position.y, -3.0f);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_EQ(scroll.x, 0.25f);
    EXPECT_EQ(scroll.y, 4.0f);
    EXPECT_EQ(scroll.z, 0.0f);
    EXPECT_TRUE(Input::get_touchSupported());
    EXPECT_FALSE(Input::get_mousePresent());

    // The manager holds UTF-8: C3 A9 is the two-byte form of one accented letter. Comparing
    // managed strings checks that the bytes are decoded on the way out.
    input.GetInputString() = "h\xC3\xA9";
    input.GetCompositionString() = "ka";
    EXPECT_EQ(Input::get_inputString(), "h\xC3\xA9"_s);
    EXPECT_EQ(Input::get_compositionString(), "ka"_s);
    Input::set_imeCompositionMode(KeltoEngine::IMECompositionMode::On);
    EXPECT_EQ(input.GetImeCompositionMode(), 1);
    Input::set_compositionCursorPos(KeltoEngine::Vector2(7, 9));
    EXPECT_EQ(input.GetCompositionCursorPos().x, 7.0f);
    EXPECT_EQ(input.GetCompositionCursorPos().y, 9.0f);
}

TEST_F(InputApiTest, TouchesOfTheFrameInFingerOrderEndedOnesForOneMoreFrame)
{
    // A frame without events gives an empty array, and even index 0 is out of bounds.
    NextFrame();
    EXPECT_EQ(Input::get_touchCount(), 0);
    EXPECT_EQ(Input::get_touches()->Length(), 0);
    EXPECT_EQ(RaisedBy([] { Input::GetTouch(0); }), ApiTest::KeltoExceptionText("Index out of bounds."));

    Event({0, 1}, kTouchBegan, 100, 40, {0, 1});
    NextFrame();
    ASSERT_EQ(Input::get_touchCount(), 2);
    EXPECT_EQ(Phases(), (std::vector<int32_t>{0, 0}));
    const Touch first = Input::GetTouch(0);
    EXPECT_EQ(first.get_fingerId(), 0);
    // The 320 x 480 view on a 640 x 960 screen doubles each coordinate: x = 100 becomes 200, and y
    // = 40 becomes 80 from the top, which is 880 from the bottom.
    EXPECT_EQ(first.get_position().x, 200.0f); // view points times two, y from the bottom
    EXPECT_EQ(first.get_position().y, 960.0f - 80.0f);
    EXPECT_EQ(Input::GetTouch(1).get_fingerId(), 1);
    EXPECT_EQ(RaisedBy([] { Input::GetTouch(2); }), ApiTest::KeltoExceptionText("Index out of bounds."));
    EXPECT_EQ(RaisedBy([] { Input::GetTouch(-1); }), ApiTest::KeltoExceptionText("Index out of bounds."));

    // Only finger 1 is in the event, but finger 0 is listed as still down, so it stays in the
    // frame as stationary.
    Event({1}, kTouchMoved, 120, 50, {0, 1});
    NextFrame();
    EXPECT_EQ(Phases(), (std::vector<int32_t>{static_cast<int32_t>(TouchPhase::Stationary),
                                              static_cast<int32_t>(TouchPhase::Moved)}));
    // Finger 1 went from 100 + 10 to 120 + 10 points; the 20 points are 40 pixels.
    EXPECT_EQ(Input::GetTouch(1).get_deltaPosition().x, 2 * (130.0f - 110.0f));

    // Both fingers lift and none remains down. They are still reported for one frame with phase 3,
    // so a script can see the end, and are gone in the next.
    Event({0, 1}, kTouchEnded, 120, 50, {});
    NextFrame();
    EXPECT_EQ(Phases(), (std::vector<int32_t>{3, 3}));
    NextFrame();
    EXPECT_EQ(Input::get_touchCount(), 0);
}

// Uses no fixture, as it looks names up without calling them.
TEST(InputApiRegistration, EveryInputCallIsRegisteredUnderItsManagedName)
{
    // Holds each signature that Input.cpp resolves; a new internal call there needs its line here,
    // or a missing registration shows up only when a script makes the call.
    const char* const kSignatures[] = {
        "KeltoEngine.Input::GetKeyInt(System.Int32)",
        "KeltoEngine.Input::GetKeyString(System.String)",
        "KeltoEngine.Input::GetKeyUpInt(System.Int32)",
        "KeltoEngine.Input::GetKeyDownInt(System.Int32)",
        "KeltoEngine.Input::GetKeyDownString(System.String)",
        "KeltoEngine.Input::GetAxis(System.String)",
        "KeltoEngine.Input::GetAxisRaw(System.String)",
        "KeltoEngine.Input::GetButton(System.String)",
        "KeltoEngine.Input::GetButtonDown(System.String)",
        "KeltoEngine.Input::GetButtonUp(System.String)",
        "KeltoEngine.Input::GetMouseButton(System.Int32)",
        "KeltoEngine.Input::GetMouseButtonDown(System.Int32)",
        "KeltoEngine.Input::GetMouseButtonUp(System.Int32)",
        "KeltoEngine.Input::ResetInputAxes()",
        "KeltoEngine.Input::INTERNAL_get_mousePosition(KeltoEngine.Vector3&)",
        "KeltoEngine.Input::INTERNAL_get_mouseScrollDelta(KeltoEngine.Vector3&)",
        "KeltoEngine.Input::get_anyKey()",
        "KeltoEngine.Input::get_inputString()",
        "KeltoEngine.Input::GetTouch(System.Int32)",
        "KeltoEngine.Input::get_touchCount()",
        "KeltoEngine.Input::set_imeCompositionMode(KeltoEngine.IMECompositionMode)",
        "KeltoEngine.Input::get_compositionString()",
        "KeltoEngine.Input::INTERNAL_set_compositionCursorPos(KeltoEngine.Vector2&)",
    };
    for (const char* signature : kSignatures)
    {
        // Cuts the text before the parenthesis, giving for example KeltoEngine.Input::GetAxis. The
        // call must resolve by this short name as well as by the full signature. Each entry needs
        // a '(', since strchr would otherwise return null and the length would be meaningless.
        const std::string name(signature, std::strchr(signature, '(') - signature);
        EXPECT_NE(aotrun_resolve_internal_call(name.c_str()), nullptr) << name;
        EXPECT_NE(aotrun_resolve_internal_call(signature), nullptr) << signature;
    }
}
