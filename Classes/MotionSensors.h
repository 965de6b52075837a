#pragma once
// The shell's side of the device sensors: the motion manager (accelerometer
// pushed at the player's frequency, gyroscope and device motion pulled once
// per frame while gyroscopeEnabled), game controllers polled once per frame,
// and location and heading updates. Every vector, attitude and heading is
// turned into the current screen orientation (KeltoCurrentOrientation)
// before it reaches the engine.
//
// KeltoStartMotionUpdates, KeltoReadMotionSensors and KeltoPollGameControllers
// are declared with the engine's interface.
//
// Threads: main thread, except the accelerometer handler (motion queue) and
// the controllers' pause handler (any thread).

struct SensorVector
{
    float x, y, z;
};
struct SensorQuaternion
{
    float x, y, z, w;
};

// Whether sensor values follow the screen orientation (always true).
bool KeltoSensorsFollowScreenOrientation();
// The compensations for an orientation (1-4; others leave values as they are).
SensorVector CompensateSensorVector(SensorVector v, int orientation);
SensorQuaternion CompensateSensorQuaternion(SensorQuaternion q, int orientation);
float CompensateHeading(float heading, int orientation);

// Stops gyroscope, device-motion and accelerometer updates; releases the
// manager and its queue (the application controller's end).
void KeltoStopMotionUpdates();
// Motion manager state, for tests: whether one exists, whether the
// accelerometer runs.
bool KeltoHasMotionManager();
bool KeltoIsAccelerometerRunning();

// Looks the game-controller class up once per process (none when the device
// profile has no game controllers) and sends the hardware keyboard's keys to
// the engine.
void KeltoLoadGameControllerFramework();
// Controllers with an index below this have a pause flag.
constexpr int kKeltoPausableControllers = 4;
// The pause handler's work: flips the flag of the controller's current index.
void KeltoGameControllerPausePressed(const void* controller);
void ResetGameControllerPoll();

// A location fix and a compass heading, as the location manager delivers
// them; the delegate turns them into engine state.
struct LocationFix
{
    double timestamp; // seconds since 1970
    double latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy;
};
struct HeadingSample
{
    double magneticHeading, trueHeading; // degrees
    double x, y, z;                      // raw geomagnetic vector
    double timestamp;                    // seconds since 1970
};
struct LocationServiceState
{
    int locationStatus = 0; // 0 stopped, 2 running, 3 failed
    int headingStatus = 0;
    float desiredAccuracy = 1000; // metres
    float distanceFilter = 500;   // metres
};
LocationServiceState& KeltoLocationServiceState();
class LocationServiceDelegate
{
public:
    void DidUpdateToLocation(const LocationFix& fix);
    void DidUpdateHeading(const HeadingSample& heading);
    bool ShouldDisplayHeadingCalibration() { return false; }
    void DidFailWithError();
};

// Tests: manager stopped, controller look-up and pause flags forgotten,
// location state back to its defaults.
void ResetMotionSensors();
