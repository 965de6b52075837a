#pragma once
// MotionManager: the device's motion sensors. Only an accelerometer exists
// here (no gyroscope, no device motion): while updates run, the main run loop
// takes a sample every update interval and hands it, with its timestamp, to
// the handler on the given operation queue. The reading is a constant
// gravity until input (a script's accelerometer samples) replaces it.
//
// Threads: main thread, except that handlers run on their queue.

#include "Platform/ShellKit/RunLoop.h"

#include <functional>

namespace ShellKit
{
class OperationQueue;

struct AccelerometerData
{
    double x = 0, y = 0, z = 0; // g
    double timestamp = 0;       // seconds of the run loop's clock
};

class MotionManager
{
public:
    MotionManager() = default;
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool IsAccelerometerAvailable() const { return true; }
    bool IsGyroAvailable() const { return false; }
    bool IsDeviceMotionAvailable() const { return false; }

    // Seconds between samples (at least 0.01, the sensor's fastest rate).
    void SetAccelerometerUpdateInterval(double seconds);
    double GetAccelerometerUpdateInterval() const { return m_Interval; }
    // queue is borrowed and must outlive the updates.
    void StartAccelerometerUpdates(OperationQueue& queue, std::function<void(const AccelerometerData&)> handler);
    void StopAccelerometerUpdates();
    bool IsAccelerometerActive() const { return m_Timer != 0; }
    // Gyroscope and device motion are unavailable: these do nothing.
    void StartGyroUpdates() {}
    void StopGyroUpdates() {}
    void StartDeviceMotionUpdates() {}
    void StopDeviceMotionUpdates() {}

    // The reading every manager reports from now on.
    static void SetSensorAcceleration(double x, double y, double z);
    static AccelerometerData GetSensorAcceleration();

private:
    void Restart();

    double m_Interval = 0.1;
    OperationQueue* m_Queue = nullptr;
    std::function<void(const AccelerometerData&)> m_Handler;
    RunLoop::TimerId m_Timer = 0;
};
} // namespace ShellKit
