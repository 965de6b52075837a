// The sensor readings between the shell and scripts; the acceleration queue
// is filled on the motion sensors' thread.
#include "Runtime/PlatformServices/SensorInput.h"

#include "Runtime/PlatformServices/TouchInput.h"

#include "Runtime/Core/Threads/Mutex.h"

namespace
{
struct AccelerationState
{
    Mutex mutex;
    AccelerationEvent events[kMaxAccelerationEvents];
    size_t count = 0;
    Vector3f lastAcceleration{0, 0, 0};
    // A value not above zero means no reading has come yet, so the next one gets a delta of 0.
    double lastTime = -1.0;
    uint32_t lastFrame = 0;
};

AccelerationState s_Acceleration;
DeviceMotionState s_DeviceMotion;
LocationReading s_Location;
HeadingReading s_Heading;

// The caller holds the mutex. lastTime and lastFrame stay as they are, so the first reading after
// a clear still measures its delta from the reading before the clear.
void ClearAccelerationEventsLocked()
{
    s_Acceleration.count = 0;
    s_Acceleration.lastAcceleration = Vector3f(0, 0, 0);
}
} // namespace

void OnAcceleration(float x, float y, float z, double timestamp)
{
    // Read before the lock is taken, so the touch code is not called with the queue locked.
    const uint32_t touchFrame = GetTouchFrame();
    Mutex_AutoLock lock(s_Acceleration.mutex);
    // The old frame's readings are dropped only here, when a reading arrives in another frame;
    // until then the queries still answer them unless they are cleared.
    if (s_Acceleration.lastFrame != touchFrame)
        ClearAccelerationEventsLocked();
    if (s_Acceleration.count < kMaxAccelerationEvents)
    {
        // With a first reading at 10.00 and a second at 10.02 seconds, the events carry 0 and
        // about 0.02.
        const double delta = s_Acceleration.lastTime > 0 ? timestamp - s_Acceleration.lastTime : 0.0;
        s_Acceleration.events[s_Acceleration.count++] = AccelerationEvent{x, y, z, static_cast<float>(delta)};
    }
    // Outside the limit check, so reading 121 of a frame is not queued but still counts as the
    // last one, and the next delta starts from it. Must follow the clear above, which zeroes the
    // vector.
    s_Acceleration.lastAcceleration = Vector3f(x, y, z);
    s_Acceleration.lastTime = timestamp;
    s_Acceleration.lastFrame = touchFrame;
}

void ClearAccelerationEvents()
{
    Mutex_AutoLock lock(s_Acceleration.mutex);
    ClearAccelerationEventsLocked();
}

size_t GetAccelerationEventCount()
{
    Mutex_AutoLock lock(s_Acceleration.mutex);
    return s_Acceleration.count;
}

bool GetAccelerationEvent(size_t index, AccelerationEvent& out)
{
    // Check and copy share one lock, because another thread may empty the queue after the caller
    // asked for the count. On false, out is left untouched.
    Mutex_AutoLock lock(s_Acceleration.mutex);
    if (index >= s_Acceleration.count)
        return false;
    out = s_Acceleration.events[index];
    return true;
}

Vector3f GetLastAcceleration()
{
    Mutex_AutoLock lock(s_Acceleration.mutex);
    return s_Acceleration.lastAcceleration;
}

void SetRawRotationRate(float x, float y, float z) { s_DeviceMotion.rawRotationRate = Vector3f(x, y, z); }
void SetRotationRate(float x, float y, float z) { s_DeviceMotion.rotationRate = Vector3f(x, y, z); }
void SetGravity(float x, float y, float z) { s_DeviceMotion.gravity = Vector3f(x, y, z); }
void SetUserAcceleration(float x, float y, float z) { s_DeviceMotion.userAcceleration = Vector3f(x, y, z); }
void SetAttitude(float x, float y, float z, float w) { s_DeviceMotion.attitude = Quaternionf(x, y, z, w); }
// Hands out the live state, not a copy: a reference that is kept shows later Set calls.
const DeviceMotionState& GetDeviceMotion() { return s_DeviceMotion; }

void SetLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                 float verticalAccuracy)
{
    s_Location = LocationReading{latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy, timestamp};
}

void SetHeading(float magneticHeading, float trueHeading, float x, float y, float z, double timestamp)
{
    s_Heading = HeadingReading{magneticHeading, trueHeading, Vector3f(x, y, z), timestamp};
}

const LocationReading& GetLocation() { return s_Location; }
const HeadingReading& GetHeading() { return s_Heading; }

void ResetSensorState()
{
    {
        // The scope ends the lock before the main-thread state below is reset.
        Mutex_AutoLock lock(s_Acceleration.mutex);
        ClearAccelerationEventsLocked();
        s_Acceleration.lastTime = -1.0;
        s_Acceleration.lastFrame = 0;
    }
    s_DeviceMotion = DeviceMotionState();
    s_Location = LocationReading();
    s_Heading = HeadingReading();
}
