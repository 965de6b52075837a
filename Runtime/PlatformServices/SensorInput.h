#pragma once
// Sensor state: what the shell reads from the accelerometer, the device
// motion, the location and the compass, kept for scripts. Part of the
// platform services (kelto_iphone_services).
//
// The accelerometer is a queue of the current frame's readings: the first
// reading of a new touch frame (TouchInput.h) drops the previous frame's
// queue; at most kMaxAccelerationEvents are kept per frame, later readings
// only update the last acceleration.
//
// Thread: OnAcceleration, ClearAccelerationEvents and the acceleration
// queries may run on any thread (one lock guards the queue); everything
// else belongs to the main thread.

#include "Runtime/PlatformServices/AccelerationEvent.h"

#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kMaxAccelerationEvents = 120;

// One accelerometer reading (g) with its timestamp (seconds, the sensor's
// clock).
void OnAcceleration(float x, float y, float z, double timestamp);
// Empties the queue; the last acceleration becomes (0, 0, 0).
void ClearAccelerationEvents();
size_t GetAccelerationEventCount();
// False when index is not below the count.
bool GetAccelerationEvent(size_t index, AccelerationEvent& out);
Vector3f GetLastAcceleration();

// Device motion, set once per frame by the shell's motion step; the rates in
// radians per second, accelerations in g. Until set: zeros and the identity
// attitude.
struct DeviceMotionState
{
    Vector3f rawRotationRate{0, 0, 0}; // the gyroscope's own rate
    Vector3f gravity{0, 0, 0};
    Vector3f rotationRate{0, 0, 0};    // the device-motion (unbiased) rate
    Vector3f userAcceleration{0, 0, 0};
    Quaternionf attitude{0, 0, 0, 1};
};
void SetRawRotationRate(float x, float y, float z);
void SetRotationRate(float x, float y, float z);
void SetGravity(float x, float y, float z);
void SetUserAcceleration(float x, float y, float z);
void SetAttitude(float x, float y, float z, float w);
const DeviceMotionState& GetDeviceMotion();

// The last location fix and compass heading (zeros until one arrives).
struct LocationReading
{
    float latitude = 0, longitude = 0; // degrees
    float altitude = 0;                // metres
    float horizontalAccuracy = 0, verticalAccuracy = 0;
    double timestamp = 0;              // seconds since 1970
};
struct HeadingReading
{
    float magneticHeading = 0, trueHeading = 0; // degrees
    Vector3f raw{0, 0, 0};                      // geomagnetic vector, microtesla
    double timestamp = 0;                       // seconds since 1970
};
void SetLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                 float verticalAccuracy);
void SetHeading(float magneticHeading, float trueHeading, float x, float y, float z, double timestamp);
const LocationReading& GetLocation();
const HeadingReading& GetHeading();

// Everything back to the start of the process (tests).
void ResetSensorState();
