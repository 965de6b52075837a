// Sensor values turned into the screen orientation, the motion manager's
// start and per-frame read, game controllers into joystick axes and keys,
// and location updates.
#include "Classes/MotionSensors.h"

#include "Classes/ShellState.h"
#include "Classes/Tests/ShellTestFixture.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/GameController.h"
#include "Platform/ShellKit/MotionManager.h"
#include "Platform/ShellKit/SdlInput.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Controllers and the simulated acceleration are set through static calls and belong to no
// fixture, so the tear-down disconnects the controllers and sets the acceleration back to 0 0 -1
// before the next test runs.
class MotionSensorTest : public ShellTest
{
protected:
    void TearDown() override
    {
        ShellKit::GameController::DisconnectAll();
        ShellKit::MotionManager::SetSensorAcceleration(0, 0, -1);
        ShellTest::TearDown();
    }

    // Matches a whole log line anywhere in the log. An older entry counts too, so a test that
    // looks for the same line again has to clear the log first.
    static bool Logged(const std::string& line)
    {
        const auto& log = Engine().sensorLog;
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};
} // namespace

TEST(SensorCompensation, VectorsQuaternionsAndHeadingsFollowTheOrientation)
{
    struct VectorCase
    {
        int orientation;
        SensorVector expected;
    };
    // Orientation 2 negates x and y, 3 gives (-y, x) and 4 gives (y, -x), while z stays as it is.
    // Values outside 1 to 4, here 0 and 5, leave the vector as portrait does.
    const VectorCase vectors[] = {
        {1, {1, 2, 3}}, {2, {-1, -2, 3}}, {3, {-2, 1, 3}}, {4, {2, -1, 3}}, {0, {1, 2, 3}}, {5, {1, 2, 3}},
    };
    for (const VectorCase& c : vectors)
    {
        const SensorVector v = CompensateSensorVector(SensorVector{1, 2, 3}, c.orientation);
        EXPECT_EQ(v.x, c.expected.x) << c.orientation;
        EXPECT_EQ(v.y, c.expected.y) << c.orientation;
        EXPECT_EQ(v.z, c.expected.z) << c.orientation;
    }
    const SensorVector right = CompensateSensorVector(SensorVector{1, 0, 0}, 4);
    EXPECT_EQ(right.x, 0.0f);
    EXPECT_EQ(right.y, -1.0f);

    // The identity attitude becomes the correction itself (q on the left).
    const float h = 0.70710677f;
    struct QuaternionCase
    {
        int orientation;
        SensorQuaternion expected;
    };
    // Components are x, y, z, w, and h is the sine and cosine of 45 degrees, so 3 and 4 are
    // quarter turns about z in opposite directions. A quaternion and its negative are the same
    // rotation, but the comparison fixes the signs as well.
    const QuaternionCase quaternions[] = {
        {1, {0, 0, 0, 1}}, {2, {0, 0, 1, 0}}, {3, {0, 0, h, -h}}, {4, {0, 0, -h, -h}},
    };
    for (const QuaternionCase& c : quaternions)
    {
        const SensorQuaternion q = CompensateSensorQuaternion(SensorQuaternion{0, 0, 0, 1}, c.orientation);
        EXPECT_FLOAT_EQ(q.z, c.expected.z) << c.orientation;
        EXPECT_FLOAT_EQ(q.w, c.expected.w) << c.orientation;
    }
    // Order matters: (x-axis quarter turn) x (upside-down correction).
    const SensorQuaternion turned = CompensateSensorQuaternion(SensorQuaternion{h, 0, 0, h}, 2);
    // With the attitude on the left, y is -(h x 1) = -h and z is h x 1 = h. The product taken the
    // other way round would give y = +h, so this is the component that shows the order.
    EXPECT_FLOAT_EQ(turned.x, 0);
    EXPECT_FLOAT_EQ(turned.y, -h);
    EXPECT_FLOAT_EQ(turned.z, h);
    EXPECT_FLOAT_EQ(turned.w, 0);

    struct HeadingCase
    {
        float heading;
        int orientation;
        float expected;
    };
    // Orientation 2 adds 180 and 3 adds 90. Orientation 4 turns 350 into 260, which is 90 less, or
    // 270 more wrapped at 360.
    const HeadingCase headings[] = {{350, 4, 260}, {10, 2, 190}, {10, 3, 100}, {10, 1, 10}, {0, 1, 0}};
    for (const HeadingCase& c : headings)
        EXPECT_FLOAT_EQ(CompensateHeading(c.heading, c.orientation), c.expected) << c.heading << " in " << c.orientation;
}

TEST_F(MotionSensorTest, EveryFrameDeliversTheDefaultsWithoutGyroscope)
{
    StartGame();
    // The whole log is compared below, order included, so whatever the start of the game logged
    // has to go first. The default attitude is the identity 0 0 0 1, not four zeros.
    Engine().sensorLog.clear();
    KeltoReadMotionSensors();
    EXPECT_EQ(Engine().sensorLog,
              (std::vector<std::string>{"EngineSetGyroRotationRate 0 0 0", "EngineSetGyroRotationRateUnbiased 0 0 0",
                                        "EngineSetUserAcceleration 0 0 0", "EngineSetGravity 0 0 0",
                                        "EngineSetAttitude 0 0 0 1"}));
}

TEST_F(MotionSensorTest, AccelerometerRunsAtThePlayersFrequencyOnlyWhenSet)
{
    StartGame();
    // A frequency of 0 still creates the motion manager; only the accelerometer is left off.
    // Stopping then removes the manager itself.
    Engine().accelerometerFrequency = 0;
    KeltoStartMotionUpdates();
    EXPECT_TRUE(KeltoHasMotionManager());
    EXPECT_FALSE(KeltoIsAccelerometerRunning()) << "a frequency of 0 starts no accelerometer";
    KeltoStopMotionUpdates();
    EXPECT_FALSE(KeltoHasMotionManager());

    Engine().accelerometerFrequency = 10;
    ShellKit::MotionManager::SetSensorAcceleration(0.5, -0.25, -1);
    KeltoStartMotionUpdates();
    ASSERT_TRUE(KeltoIsAccelerometerRunning());
    // At 10 samples a second the virtual clock passes 0.1, 0.2 and 0.3, which gives three samples;
    // the spare 0.05 keeps the end away from a sample time.
    RunFor(0.35);
    // The samples reach the engine from the motion queue's thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The wait uses real time because the delivering thread is not driven by the virtual clock. It
    // ends as soon as three samples are in, and the 30 seconds only bound a failing run.
    while (QueuedAccelerations().size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::vector<std::string> queued = QueuedAccelerations();
    ASSERT_EQ(queued.size(), 3u) << "one sample per tenth of a second";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the rest of the line after the z value is not compared.
    EXPECT_EQ(queued[0].rfind("EngineQueueAcceleration 0.5 -0.25 -1 ", 0), 0u) << queued[0] << " (portrait: unchanged)";
    KeltoStopMotionUpdates();
}

TEST_F(MotionSensorTest, ControllersReportAxesAndButtonsOfTheirProfile)
{
    ShellKit::DeviceProfile profile = ShellKit::GetDeviceProfile();
    profile.hasGameControllers = false;
    ShellKit::SetDeviceProfile(profile);
    auto standard = std::make_shared<ShellKit::GameController>(false);
    ShellKit::GameController::Connect(standard);
    KeltoLoadGameControllerFramework();
    KeltoPollGameControllers();
    EXPECT_TRUE(Engine().sensorLog.empty()) << "without the framework nothing is reported";

    // The framework is loaded again after the reset, now with a profile that has controllers. The
    // controller connected earlier is still the one being polled.
    ResetMotionSensors();
    profile.hasGameControllers = true;
    ShellKit::SetDeviceProfile(profile);
    KeltoLoadGameControllerFramework();
    ShellKit::GamepadState state;
    state.dpadX = 1;
    state.right = true;
    state.a = true;
    state.leftTrigger = true; // no triggers on the standard profile
    standard->SetState(state);
    KeltoPollGameControllers();
    // A line reads "axis", joystick number, axis number, value. The pad pushed right gives 1 on
    // axis 0; the vertical value is negated on its way out, so a resting 0 is logged as -0 on axis
    // 1.
    EXPECT_TRUE(Logged("axis 1 0 1"));
    EXPECT_TRUE(Logged("axis 1 1 -0"));
    EXPECT_FALSE(Logged("axis 1 2 0")) << "no second stick";
    // Every button checked in both forms is reported twice, once for its numbered joystick and
    // once for the joystick without a number. Here that is button 5, the pad's right direction.
    EXPECT_TRUE(Logged("key joystick 1 button 5 1"));
    EXPECT_TRUE(Logged("key joystick button 5 1"));
    EXPECT_TRUE(Logged("key joystick 1 button 14 1"));
    EXPECT_TRUE(Logged("key joystick 1 button 4 0"));
    // The state has the left trigger down, yet no press of button 10 may come out for the standard
    // profile.
    EXPECT_FALSE(Logged("key joystick 1 button 10 1"));
    EXPECT_TRUE(Logged("key joystick 1 button 0 0"));
    ASSERT_TRUE(standard->pauseHandler) << "the poll installs the pause handler";

    // Pause: one press shows for one poll; two presses between polls cancel.
    standard->PressPause();
    // The poll above already logged button 0 as up, so the log is cleared before each poll to tie
    // the check to that poll alone.
    Engine().sensorLog.clear();
    KeltoPollGameControllers();
    EXPECT_TRUE(Logged("key joystick 1 button 0 1"));
    Engine().sensorLog.clear();
    KeltoPollGameControllers();
    EXPECT_TRUE(Logged("key joystick 1 button 0 0"));
    // The second press undoes the first before any poll has seen it, so the poll reports the
    // button as up, just as if nothing had been pressed.
    standard->PressPause();
    standard->PressPause();
    Engine().sensorLog.clear();
    KeltoPollGameControllers();
    EXPECT_TRUE(Logged("key joystick 1 button 0 0"));

    // A fifth controller's pause is never reported.
    std::vector<std::shared_ptr<ShellKit::GameController>> more;
    for (int i = 0; i < 4; ++i)
    {
        more.push_back(std::make_shared<ShellKit::GameController>(true));
        ShellKit::GameController::Connect(more.back());
    }
    // The four new controllers and the standard one make five. This poll comes before the press
    // because polling is what installs the pause handlers.
    KeltoPollGameControllers();
    more.back()->PressPause();
    Engine().sensorLog.clear();
    KeltoPollGameControllers();
    EXPECT_TRUE(Logged("key joystick 5 button 0 0"));
}

TEST_F(MotionSensorTest, SdlVirtualControllerReachesTheEngine)
{
    // No display needed: SDL's dummy video driver carries the events.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    std::string error;
    ASSERT_TRUE(ShellKit::StartSdlInput(error)) << error;
    KeltoLoadGameControllerFramework();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Declaring as many axes and buttons as SDL's controller enums have lets the enum values below
    // be used directly as indices on the virtual joystick.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Kelto shell pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    // Attaching the device only tells SDL about it; pumping the events is what turns it into a
    // connected controller.
    ShellKit::PumpSdlInput(*m_Application, 1.0);
    ASSERT_EQ(ShellKit::GameController::Controllers().size(), 1u);
    KeltoPollGameControllers(); // installs the pause handler

    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, -32767); // pushed up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_Y, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
    // The values set above reach the controller through this pump, and the engine only through the
    // poll after it, so both are needed in this order. Full deflection, 32767 in SDL's range,
    // arrives as 1.
    ShellKit::PumpSdlInput(*m_Application, 1.0);
    KeltoPollGameControllers();
    EXPECT_TRUE(Logged("axis 1 0 1"));
    EXPECT_TRUE(Logged("axis 1 3 -1")) << "up is negative";
    EXPECT_TRUE(Logged("key joystick 1 button 12 1"));
    EXPECT_TRUE(Logged("key joystick button 12 1"));
    EXPECT_TRUE(Logged("key joystick 1 button 11 1")) << "right trigger";
    // The start button goes through the pause handler, so this depends on the earlier poll that
    // installed it.
    EXPECT_TRUE(Logged("key joystick 1 button 0 1")) << "the start button pauses";

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    // The removal is also seen only when events are pumped; until then the controller would still
    // be listed.
    ShellKit::PumpSdlInput(*m_Application, 1.0);
    EXPECT_TRUE(ShellKit::GameController::Controllers().empty());
}

TEST_F(MotionSensorTest, LocationAndHeadingReachTheEngineCompensated)
{
    // The game is not started here: the delegate is called directly, and the service state is read
    // through the shell's own accessor.
    LocationServiceDelegate delegate;
    EXPECT_EQ(KeltoLocationServiceState().desiredAccuracy, 1000.0f);
    EXPECT_EQ(KeltoLocationServiceState().distanceFilter, 500.0f);
    delegate.DidUpdateToLocation(LocationFix{1000, 48.5, 9.25, 300, 5, 10});
    EXPECT_EQ(KeltoLocationServiceState().locationStatus, 2);
    EXPECT_TRUE(Logged("EngineSetLocation 1000 48.5 9.25 300 5 10"));
    delegate.DidUpdateHeading(HeadingSample{90, 92, 1, 2, 3, 1001}); // no orientation yet: unchanged
    EXPECT_TRUE(Logged("EngineSetHeading 90 92 1 2 3 1001"));
    EXPECT_FALSE(delegate.ShouldDisplayHeadingCalibration());
    delegate.DidFailWithError();
    EXPECT_EQ(KeltoLocationServiceState().locationStatus, 3);
    // One failure marks both services as failed with status 3, the location that had just been at
    // 2 included.
    EXPECT_EQ(KeltoLocationServiceState().headingStatus, 3);
}
