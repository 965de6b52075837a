/*
 * Runs the motion manager and passes sensor, location and heading values to the engine, turned
 * into the screen orientation. Accelerometer samples are handled on the motion queue, which takes
 * the orientation from an atomic; the main thread refreshes it at start and in each
 * KeltoReadMotionSensors. Everything else asks for the orientation directly. Stopping takes the
 * manager down first and then drains the queue.
 */
#include "Classes/MotionSensors.h"

#include "Classes/KeltoAppController.h"
#include "Classes/ShellState.h"
#include "Runtime/IPhone/EngineInterface.h"

#include "Platform/ShellKit/MotionManager.h"
#include "Platform/ShellKit/OperationQueue.h"

#include <atomic>
#include <cmath>
#include <memory>

namespace
{
struct MotionState
{
    std::unique_ptr<ShellKit::OperationQueue> queue;
    std::unique_ptr<ShellKit::MotionManager> manager;
    double updateInterval = 0; // gyroscope and device motion
};
// Never destroyed: the process may end from inside a frame, when the run
// loop the manager's timer lives on is already gone.
MotionState& Motion()
{
    static MotionState* state = new MotionState();
    return *state;
}
// Handed out by mutable reference, so callers see the delegate's status changes directly.
LocationServiceState s_Location;
// The orientation as the main thread last saw it, for the accelerometer
// handler on the motion queue (the view state is main-thread only).
std::atomic<int> s_SensorOrientation{0};

// Sine and cosine of 45 degrees, the half angle of a quarter turn about z.
const float kHalfSqrt2 = 0.70710677f;
// Indexed by orientation 2, 3, 4.
const SensorQuaternion kOrientationCorrections[] = {
    {0, 0, 1, 0},
    {0, 0, kHalfSqrt2, -kHalfSqrt2},
    {0, 0, -kHalfSqrt2, -kHalfSqrt2},
};

// Hamilton product a * b; the order of the factors matters.
SensorQuaternion Multiply(const SensorQuaternion& a, const SensorQuaternion& b)
{
    return SensorQuaternion{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Runs on the motion queue, hence the atomic instead of KeltoCurrentOrientation.
SensorVector Compensated(SensorVector v) { return CompensateSensorVector(v, s_SensorOrientation.load()); }
} // namespace

bool KeltoSensorsFollowScreenOrientation() { return true; }

SensorVector CompensateSensorVector(SensorVector v, int orientation)
{
    if (!KeltoSensorsFollowScreenOrientation())
        return v;
    // Turns about z, so z itself stays: orientation 3 makes (1, 2, 3) into (-2, 1, 3).
    switch (orientation)
    {
    case 2: return SensorVector{-v.x, -v.y, v.z};
    case 3: return SensorVector{-v.y, v.x, v.z};
    case 4: return SensorVector{v.y, -v.x, v.z};
    default: return v;
    }
}

SensorQuaternion CompensateSensorQuaternion(SensorQuaternion q, int orientation)
{
    // The range check also keeps the table index below within 0 to 2.
    if (!KeltoSensorsFollowScreenOrientation() || orientation < 2 || orientation > 4)
        return q;
    // The correction is the right factor; swapped, the result differs unless q turns about z
    // alone. The identity attitude at orientation 2 becomes (0, 0, 1, 0).
    return Multiply(q, kOrientationCorrections[orientation - 2]);
}

float CompensateHeading(float heading, int orientation)
{
    if (!KeltoSensorsFollowScreenOrientation())
        return heading;
    const float offset = orientation == 2 ? -180.0f : orientation == 3 ? -270.0f : orientation == 4 ? -90.0f : 0.0f;
    // fmod keeps the sign of its first argument; the added 360 outweighs the largest offset, so
    // headings from 0 up stay in 0 to below 360. Heading 30 at orientation 3: 360 + 30 - 270 =
    // 120.
    return std::fmod(360.0f + heading + offset, 360.0f);
}

void KeltoStartMotionUpdates(void)
{
    // Stored before the accelerometer starts, so the first sample already finds the current
    // orientation.
    s_SensorOrientation.store(KeltoCurrentOrientation());
    if (!Motion().queue)
        Motion().queue = std::make_unique<ShellKit::OperationQueue>();
    const bool existed = Motion().manager != nullptr;
    if (!existed)
        Motion().manager = std::make_unique<ShellKit::MotionManager>();
    ShellKit::MotionManager& manager = *Motion().manager;
    if (gyroscopeEnabled && manager.IsGyroAvailable())
        manager.StartGyroUpdates();
    if (gyroscopeEnabled && manager.IsDeviceMotionAvailable())
        manager.StartDeviceMotionUpdates();
    // A repeated call only repeats the gyroscope and device-motion starts. The accelerometer is
    // set up once per manager, so a new frequency is read only after KeltoStopMotionUpdates.
    if (existed)
        return;
    // A frequency below 1 leaves the accelerometer off and keeps zero out of the division below.
    const int frequency = EngineAccelerometerFrequency();
    if (manager.IsAccelerometerAvailable() && frequency >= 1)
    {
        manager.StartAccelerometerUpdates(*Motion().queue, [](const ShellKit::AccelerometerData& data) {
            const SensorVector v = Compensated(SensorVector{float(data.x), float(data.y), float(data.z)});
            EngineQueueAcceleration(v.x, v.y, v.z, data.timestamp);
        });
        manager.SetAccelerometerUpdateInterval(1.0 / frequency);
    }
}

void KeltoStopMotionUpdates()
{
    if (Motion().manager)
    {
        Motion().manager->StopGyroUpdates();
        Motion().manager->StopDeviceMotionUpdates();
        Motion().manager->StopAccelerometerUpdates();
    }
    // The queue goes after the manager: its pending samples finish first.
    Motion().manager.reset();
    // The handler captures nothing, so samples still pending here use nothing of the released
    // manager; they reach the engine before this returns.
    if (Motion().queue)
        Motion().queue->WaitUntilAllOperationsAreFinished();
    Motion().queue.reset();
}

bool KeltoHasMotionManager() { return Motion().manager != nullptr; }
bool KeltoIsAccelerometerRunning() { return Motion().manager && Motion().manager->IsAccelerometerActive(); }

void KeltoReadMotionSensors(void)
{
    // The kit has no gyroscope and no device motion, so only the defaults
    // can come from it; they are still delivered every frame.
    SensorVector gyroRate{0, 0, 0}, motionRate{0, 0, 0}, userAcceleration{0, 0, 0}, gravity{0, 0, 0};
    SensorQuaternion attitude{0, 0, 0, 1};
    // Read once, so all values of a frame are turned the same way.
    const int orientation = KeltoCurrentOrientation();
    s_SensorOrientation.store(orientation);
    gyroRate = CompensateSensorVector(gyroRate, orientation);
    motionRate = CompensateSensorVector(motionRate, orientation);
    userAcceleration = CompensateSensorVector(userAcceleration, orientation);
    gravity = CompensateSensorVector(gravity, orientation);
    // The zero vectors stay zero under the turn, but the identity attitude becomes the
    // orientation's correction.
    attitude = CompensateSensorQuaternion(attitude, orientation);
    EngineSetGyroRotationRate(gyroRate.x, gyroRate.y, gyroRate.z);
    EngineSetGyroRotationRateUnbiased(motionRate.x, motionRate.y, motionRate.z);
    EngineSetUserAcceleration(userAcceleration.x, userAcceleration.y, userAcceleration.z);
    EngineSetGravity(gravity.x, gravity.y, gravity.z);
    EngineSetAttitude(attitude.x, attitude.y, attitude.z, attitude.w);
}

LocationServiceState& KeltoLocationServiceState() { return s_Location; }

void LocationServiceDelegate::DidUpdateToLocation(const LocationFix& fix)
{
    s_Location.locationStatus = 2;
    EngineSetLocation(fix.timestamp, float(fix.latitude), float(fix.longitude), float(fix.altitude),
                      float(fix.horizontalAccuracy), float(fix.verticalAccuracy));
}

void LocationServiceDelegate::DidUpdateHeading(const HeadingSample& heading)
{
    s_Location.headingStatus = 2;
    const int orientation = KeltoCurrentOrientation();
    // The raw vector and both headings use the same orientation, so they agree with each other.
    const SensorVector raw = CompensateSensorVector(SensorVector{float(heading.x), float(heading.y), float(heading.z)}, orientation);
    EngineSetHeading(CompensateHeading(float(heading.magneticHeading), orientation),
                     CompensateHeading(float(heading.trueHeading), orientation), raw.x, raw.y, raw.z, heading.timestamp);
}

void LocationServiceDelegate::DidFailWithError()
{
    // One delegate serves both services, so an error marks both as failed; the next fix or heading
    // sets its own status back to 2.
    s_Location.locationStatus = 3;
    s_Location.headingStatus = 3;
}

void ResetMotionSensors()
{
    // s_SensorOrientation keeps its last value; the next start stores a fresh one.
    KeltoStopMotionUpdates();
    s_Location = LocationServiceState();
    ResetGameControllerPoll();
}
