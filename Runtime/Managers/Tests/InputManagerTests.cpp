// The input manager: default axes, key axes (ramps, gravity, snap), joystick
// dead zones, mouse axes, virtual buttons, key transitions and the frame steps
// the player loop calls.
#include "Runtime/Managers/InputManager.h"

#include "Runtime/Managers/KeyNames.h"
#include "Runtime/Managers/Tests/PlayerManagersTestFixture.h"

#include <algorithm>
#include <string>

namespace
{
// Drives the input manager by hand, so each test controls both the frame delta and the moment a
// frame ends. StepInput does not call EndFrame: press and release flags last until the test calls
// it itself.
class InputManagerTest : public PlayerManagersTest
{
protected:
    // One frame of dt seconds: the time manager's frame clock moves (the axes
    // read its delta), then the axes step. Frame times stay exact multiples.
    void StepInput(float dt)
    {
        m_Time->SetFrameTime(m_Time->GetFrameClock().time + static_cast<double>(dt));
        // The exact match protects the expected values in the tests, which are products of dt and
        // a sensitivity. A failed ASSERT leaves only this helper, so ProcessFrame is skipped while
        // the calling test carries on.
        ASSERT_EQ(m_Time->GetDeltaTime(), dt);
        m_Input->ProcessFrame();
    }
    // Button queries see the change at once, while axis values follow at the next step.
    void Press(const char* key) { m_Input->ReportKey(StringToKeyCode(key), true); }
    void Release(const char* key) { m_Input->ReportKey(StringToKeyCode(key), false); }
    // Gives the live axis, so tests can preset its value or switch off snap. The index is not
    // checked here.
    InputAxis& Axis(size_t index) { return m_Input->GetAxes()[index]; }
};

// Default rows: the key axes "Horizontal" (0) and the joystick "Horizontal" (9).
constexpr size_t kKeyHorizontal = 0;
// Both rows share one name and GetAxis merges them, so a test that means just one of them has to
// use its index.
constexpr size_t kJoystickHorizontal = 9;
} // namespace

TEST_F(InputManagerTest, DefaultAxesResolveTheirKeyNames)
{
    struct Row
    {
        const char* name;
        int32_t type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
    };
    const Row kRows[] = {
        {"Horizontal", 0, "right", "left", "d", "a"},
        {"Vertical", 0, "up", "down", "w", "s"},
        {"Fire1", 0, "left ctrl", "", "mouse 0", ""},
        {"Fire2", 0, "left alt", "", "mouse 1", ""},
        {"Fire3", 0, "left cmd", "", "mouse 2", ""},
        {"Jump", 0, "space", "", "", ""},
        {"Mouse X", 1, "", "", "", ""},
        {"Mouse Y", 1, "", "", "", ""},
        {"Mouse ScrollWheel", 1, "", "", "", ""},
        {"Horizontal", 2, "", "", "", ""},
        {"Vertical", 2, "", "", "", ""},
        {"Fire1", 0, "joystick button 0", "", "", ""},
        {"Fire2", 0, "joystick button 1", "", "", ""},
        {"Fire3", 0, "joystick button 2", "", "", ""},
        {"Jump", 0, "joystick button 3", "", "", ""},
        {"Submit", 0, "return", "", "joystick button 0", ""},
        {"Submit", 0, "enter", "", "space", ""},
        {"Cancel", 0, "escape", "", "joystick button 1", ""},
    };
    // Stops the test on a wrong count, since the loop below indexes the live axes by row number.
    ASSERT_EQ(m_Input->GetAxes().size(), std::size(kRows));
    for (size_t i = 0; i < std::size(kRows); ++i)
    {
        SCOPED_TRACE(i);
        const InputAxis& axis = Axis(i);
        EXPECT_EQ(axis.m_Name, kRows[i].name);
        EXPECT_EQ(axis.type, kRows[i].type);
        // Codes are compared through their names, so an unassigned button has to read back as an
        // empty name.
        EXPECT_STREQ(KeyCodeToKeyName(axis.positiveButton), kRows[i].positive);
        EXPECT_STREQ(KeyCodeToKeyName(axis.negativeButton), kRows[i].negative);
        EXPECT_STREQ(KeyCodeToKeyName(axis.altPositiveButton), kRows[i].altPositive);
        EXPECT_STREQ(KeyCodeToKeyName(axis.altNegativeButton), kRows[i].altNegative);
    }
    // Pins two numeric codes, 275 for "right" and 323 for "mouse 0", because the name checks alone
    // would not notice a renumbered key table.
    EXPECT_EQ(Axis(0).positiveButton, 275);
    EXPECT_EQ(Axis(2).altPositiveButton, 323);
    // Row 10 is the joystick "Vertical", whose inversion the joystick test further down depends
    // on.
    EXPECT_TRUE(Axis(10).invert);
    EXPECT_EQ(Axis(10).dead, 0.19f);
}

TEST_F(InputManagerTest, KeyAxisRampsUpBySensitivityAndFallsBackByGravity)
{
    // "Horizontal": sensitivity 3, gravity 3; frames of 0.02 s move it by 0.06.
    Press("right");
    for (int frame = 1; frame <= 20; ++frame)
    {
        SCOPED_TRACE(frame);
        StepInput(0.02f);
        const float expected = std::min(0.06f * static_cast<float>(frame), 1.0f);
        // Sixteen frames give 16 * 0.06 = 0.96 and the seventeenth would give 1.02, so from there
        // on the clamp makes the value exactly 1.
        if (frame >= 17)
            EXPECT_EQ(m_Input->GetAxis("Horizontal"), 1.0f);
        else
            EXPECT_NEAR(m_Input->GetAxis("Horizontal"), expected, 1e-6f);
        // The raw reading skips the ramp and is 1 from the first frame.
        EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), 1.0f);
        // Drops the press flag but leaves the key held, so the ramp goes on in the next frame.
        m_Input->EndFrame();
    }
    Release("right");
    for (int frame = 1; frame <= 17; ++frame)
    {
        SCOPED_TRACE(frame);
        StepInput(0.02f);
        // After 16 frames 0.04 is left, less than one step of 0.06, so gravity has to stop at 0
        // instead of reaching -0.02.
        if (frame == 17)
            EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f); // exactly 0, never past it
        else
            EXPECT_NEAR(m_Input->GetAxis("Horizontal"), 1.0f - 0.06f * static_cast<float>(frame), 1e-6f);
        EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), 0.0f);
        m_Input->EndFrame();
    }
}

TEST_F(InputManagerTest, OppositeKeySnapsToZeroFirstAndBothKeysHoldTheValue)
{
    // Presets a value to the right, so the first step to the left only snaps to 0 and the second
    // one starts the ramp at -0.06.
    Axis(kKeyHorizontal).value = 0.5f;
    Press("left");
    StepInput(0.02f);
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), -1.0f);
    StepInput(0.02f);
    EXPECT_NEAR(m_Input->GetAxis("Horizontal"), -0.06f, 1e-7f);

    // Both directions: the value stays, the raw reading is 0. The alternate
    // key counts as the direction.
    Press("d");
    StepInput(0.02f);
    EXPECT_NEAR(m_Input->GetAxis("Horizontal"), -0.06f, 1e-7f);
    EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), 0.0f);

    // Without snap the value first climbs back through 0, with gravity's help.
    m_Input->EndFrame();
    // The EndFrame before this clears the press flags; a key pressed and released within one frame
    // still reads as pressed.
    Release("left");
    m_Input->EndFrame(); // the release lasts one frame
    Axis(kKeyHorizontal).snap = false;
    Axis(kKeyHorizontal).value = -0.5f;
    StepInput(0.02f);
    // Sensitivity and gravity each add 3 * 0.02 = 0.06, which gives -0.38 after one step.
    EXPECT_NEAR(m_Input->GetAxis("Horizontal"), -0.5f + 0.06f + 0.06f, 1e-6f);
}

TEST_F(InputManagerTest, ButtonAxisReachesOneWithinAMillisecond)
{
    // "Fire1": sensitivity and gravity 1000.
    Press("left ctrl");
    // One step covers the whole range: 1000 * 0.001 = 1.
    StepInput(0.001f);
    EXPECT_EQ(m_Input->GetAxis("Fire1"), 1.0f);
    m_Input->EndFrame();
    Release("left ctrl");
    StepInput(0.001f);
    EXPECT_EQ(m_Input->GetAxis("Fire1"), 0.0f);
}

TEST_F(InputManagerTest, JoystickAxisHasADeadZoneAndIsClamped)
{
    // Joystick "Horizontal": dead zone 0.19, sensitivity 1; the reading of
    // joystick 1 reaches it through the combined row 0.
    struct Case
    {
        float reading;
        float expected;
    };
    // Past the dead zone the remaining travel is stretched to the full range: (0.595 - 0.19) / (1
    // - 0.19) = 0.5. A reading of exactly 0.19 still gives 0, and 1.5 would give about 1.62 before
    // the clamp.
    const Case kCases[] = {
        {0.1f, 0.0f}, {0.19f, 0.0f}, {-0.19f, 0.0f}, {0.595f, 0.5f}, {-0.595f, -0.5f},
        {1.0f, 1.0f}, {1.5f, 1.0f},  {-1.5f, -1.0f},
    };
    for (const Case& row : kCases)
    {
        SCOPED_TRACE(row.reading);
        m_Input->SetJoystickAxis(1, 0, row.reading);
        StepInput(0.02f);
        // No key is pressed, so the key axis of the same name stays at 0 and the joystick's value
        // decides.
        EXPECT_NEAR(m_Input->GetAxis("Horizontal"), row.expected, 1e-6f);
        // rawValue keeps the untouched reading, even 1.5, whereas GetAxisRaw answers the processed
        // value for a joystick axis.
        EXPECT_EQ(Axis(kJoystickHorizontal).rawValue, row.reading);
        EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), m_Input->GetAxis("Horizontal"));
    }

    // Joystick "Vertical" is inverted, frame after frame.
    m_Input->SetJoystickAxis(1, 0, 0.0f);
    m_Input->SetJoystickAxis(1, 1, 1.0f);
    // The second frame repeats the same reading: an inversion applied again to a stored result
    // would flip the sign back to +1.
    for (int frame = 0; frame < 2; ++frame)
    {
        StepInput(0.02f);
        EXPECT_EQ(m_Input->GetAxis("Vertical"), -1.0f);
        EXPECT_EQ(m_Input->GetAxisRaw("Vertical"), -1.0f);
    }
}

TEST_F(InputManagerTest, JoysticksCombineByLargestMagnitudeAndIgnoreBadIndices)
{
    m_Input->SetJoystickAxis(2, 3, -0.7f);
    m_Input->SetJoystickAxis(5, 3, 0.7f); // a tie: the lower joystick wins
    m_Input->SetJoystickAxis(1, 0, -0.1f);
    m_Input->SetJoystickAxis(4, 0, 0.2f);
    m_Input->SetJoystickAxis(0, 7, 0.9f); // row 0 is recomputed
    // Rebuilds row 0 from the other joysticks: axis 3 takes -0.7 from joystick 2, axis 0 takes 0.2
    // over -0.1, and the 0.9 written to row 0 is lost because no joystick reports axis 7.
    m_Input->ProcessFrame();
    EXPECT_EQ(m_Input->GetJoystickAxis(0, 3), -0.7f);
    EXPECT_EQ(m_Input->GetJoystickAxis(0, 0), 0.2f);
    EXPECT_EQ(m_Input->GetJoystickAxis(0, 7), 0.0f);

    // Each pair has one index out of range, too high or negative; the write is dropped and the
    // read gives 0.
    const int32_t kBad[][2] = {{12, 0}, {-1, 0}, {1, 20}, {1, -1}};
    for (const auto& slot : kBad)
    {
        m_Input->SetJoystickAxis(slot[0], slot[1], 0.5f);
        EXPECT_EQ(m_Input->GetJoystickAxis(slot[0], slot[1]), 0.0f);
    }
}

TEST_F(InputManagerTest, MouseAxesScaleTheMovementWithoutClamping)
{
    struct Case
    {
        Vector2f motion;
        Vector2f scroll;
        const char* axis;
        float expected;
    };
    // The scale is 0.1 whatever the frame time, so a movement of 30 gives 3, beyond the limit of 1
    // that holds for joystick axes. The wheel axis reads the second scroll component: 4 gives 0.4,
    // and the 5 is ignored.
    const Case kCases[] = {
        {{10.0f, 0.0f}, {0.0f, 0.0f}, "Mouse X", 1.0f},
        {{30.0f, 0.0f}, {0.0f, 0.0f}, "Mouse X", 3.0f},
        {{0.0f, -20.0f}, {0.0f, 0.0f}, "Mouse Y", -2.0f},
        {{0.0f, 0.0f}, {5.0f, 4.0f}, "Mouse ScrollWheel", 0.4f},
    };
    for (const Case& row : kCases)
    {
        SCOPED_TRACE(row.axis);
        m_Input->SetMouseMotion(row.motion);
        m_Input->SetMouseScrollDelta(row.scroll);
        StepInput(0.02f);
        EXPECT_FLOAT_EQ(m_Input->GetAxis(row.axis), row.expected);
        EXPECT_FLOAT_EQ(m_Input->GetAxisRaw(row.axis), row.expected);
        m_Input->EndFrame();
    }
}

TEST_F(InputManagerTest, AxesOfOneNameReportTheLargestMagnitudeAndNamesAreExact)
{
    // Values are set directly with no step afterwards, because a step would recompute them from
    // the keys and joysticks.
    Axis(kKeyHorizontal).value = 0.3f;
    Axis(kJoystickHorizontal).value = -0.5f;
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), -0.5f);
    Axis(kKeyHorizontal).value = 0.5f; // a tie: the first axis wins
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.5f);
    // Case and trailing spaces count in a name, and an unknown name reads as 0 instead of failing.
    EXPECT_EQ(m_Input->GetAxis("horizontal"), 0.0f);
    EXPECT_EQ(m_Input->GetAxis("Horizontal "), 0.0f);
    EXPECT_EQ(m_Input->GetAxis("Nowhere"), 0.0f);
    Press("space");
    EXPECT_TRUE(m_Input->GetButton("Jump"));
    EXPECT_FALSE(m_Input->GetButton("jump"));
}

TEST_F(InputManagerTest, KeyTransitionsLastOneFrame)
{
    // Down and up within one frame: all three queries see it this frame.
    Press("space");
    Release("space");
    // The press flag keeps this true although the key is no longer held; otherwise a tap shorter
    // than a frame would be missed.
    EXPECT_TRUE(m_Input->GetButton("Jump"));
    EXPECT_TRUE(m_Input->GetButtonDown("Jump"));
    EXPECT_TRUE(m_Input->GetButtonUp("Jump"));
    EXPECT_TRUE(m_Input->GetAnyKey());
    m_Input->EndFrame();
    EXPECT_FALSE(m_Input->GetButton("Jump"));
    EXPECT_FALSE(m_Input->GetButtonDown("Jump"));
    EXPECT_FALSE(m_Input->GetButtonUp("Jump"));
    EXPECT_FALSE(m_Input->GetAnyKey());

    // A repeated "down" while held is no new press.
    Press("a");
    m_Input->EndFrame();
    Press("a");
    EXPECT_TRUE(m_Input->GetButton("Horizontal"));
    EXPECT_FALSE(m_Input->GetButtonDown("Horizontal"));
    // An "up" of a key that is not held is no release.
    Release("w");
    EXPECT_FALSE(m_Input->GetButtonUp("Vertical"));

    // Codes without a key change nothing: unassigned buttons never read as pressed.
    const int32_t kNoKeys[] = {0, -1, 570, 100000};
    for (int32_t code : kNoKeys)
        m_Input->ReportKey(code, true);
    // "a" is still held but its press flag was cleared at the frame end, so a flag found here
    // could only come from the codes above.
    EXPECT_FALSE(m_Input->GetKeysDown().Any());
    EXPECT_FALSE(m_Input->GetButton("Mouse X"));
}

TEST_F(InputManagerTest, NonKeyAxesTakePartInButtonButNotInDownOrUp)
{
    // Gives a mouse axis (type 1) a button its default row lacks. GetButton looks at the buttons
    // of such an axis, while the down and up queries pass over it even when the key's own flag is
    // set.
    Axis(6).positiveButton = StringToKeyCode("m"); // "Mouse X"
    Press("m");
    EXPECT_TRUE(m_Input->GetButton("Mouse X"));
    EXPECT_FALSE(m_Input->GetButtonDown("Mouse X"));
    m_Input->EndFrame();
    Release("m");
    EXPECT_FALSE(m_Input->GetButton("Mouse X"));
    EXPECT_FALSE(m_Input->GetButtonUp("Mouse X"));
}

TEST_F(InputManagerTest, FrameEndKeepsHeldStateAndClearingKeepsPositionAndText)
{
    Press("right");
    m_Input->SetJoystickAxis(3, 2, 0.75f);
    m_Input->SetMousePosition(Vector2f(120.0f, 48.0f));
    m_Input->SetMouseMotion(Vector2f(3.0f, 4.0f));
    m_Input->GetInputString() = "typed";
    m_Input->GetCompositionString() = "compo";
    StepInput(0.02f);
    // Ends what belongs to a single frame (press flags, mouse motion, typed text) and keeps what
    // lasts: held keys, axis values, joystick readings and the mouse position.
    m_Input->EndFrame();
    EXPECT_TRUE(m_Input->GetKeysHeld().Test(StringToKeyCode("right")));
    EXPECT_FALSE(m_Input->GetKeysDown().Any());
    EXPECT_NE(m_Input->GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(3, 2), 0.75f);
    EXPECT_EQ(m_Input->GetMouseMotion(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(120.0f, 48.0f));
    EXPECT_EQ(m_Input->GetInputString(), "");

    m_Input->CheckConsistency(); // clears the input state
    // Clearing goes further than a frame end: held keys, axis values and joystick readings go too.
    EXPECT_FALSE(m_Input->GetAnyKey());
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(3, 2), 0.0f);
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(120.0f, 48.0f));
    EXPECT_EQ(m_Input->GetCompositionString(), "compo");

    // Shrinks the list first to show that the reset rebuilds all 18 rows. Unlike clearing, the
    // reset also empties the composition text.
    m_Input->GetAxes().resize(2);
    m_Input->ResetToDefaults();
    EXPECT_EQ(m_Input->GetAxes().size(), 18u);
    EXPECT_EQ(m_Input->GetCompositionString(), "");
}

TEST_F(InputManagerTest, ClearRequestMadeDuringTheFrameClearsInputAtItsEnd)
{
    struct Case
    {
        bool standingAtRead; // the request was set before the frame read input
        bool setDuringFrame;
        bool cleared;
    };
    // Only a request raised between ReadFrameInput and FinishFrameInput clears the input. In the
    // last row it already stood at the read, so setting it again is no change and the input is
    // kept.
    const Case kCases[] = {
        {false, false, false},
        {false, true, true},
        {true, false, false},
        {true, true, false},
    };
    for (const Case& row : kCases)
    {
        SCOPED_TRACE(testing::Message() << row.standingAtRead << row.setDuringFrame);
        m_Input->SetClearInputRequest(row.standingAtRead);
        Press("right");
        m_Time->SetFrameTime(m_Time->GetFrameClock().time + 0.02f);
        // With true the axes step: 3 * 0.02 = 0.06, so there is a value for the frame end to clear
        // or keep.
        m_Input->ReadFrameInput(true);
        EXPECT_NE(m_Input->GetAxis("Horizontal"), 0.0f);
        if (row.setDuringFrame)
            m_Input->SetClearInputRequest(true);
        m_Input->FinishFrameInput();
        EXPECT_EQ(!m_Input->GetKeysHeld().Test(StringToKeyCode("right")), row.cleared);
        // The axis value has to go together with the held key, or the axis would still report
        // movement after a clear.
        EXPECT_EQ(m_Input->GetAxis("Horizontal") == 0.0f, row.cleared);
        // Rows that keep their input leave "right" held and its axis above 0, so the next row
        // needs this clean start.
        m_Input->ClearInputState();
    }

    // While the world is not playing the axes do not step.
    Press("right");
    m_Time->SetFrameTime(m_Time->GetFrameClock().time + 0.02f);
    m_Input->SetClearInputRequest(false);
    // "right" is held, yet with false the axis stays at the 0 left by the last ClearInputState.
    m_Input->ReadFrameInput(false);
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f);
}
