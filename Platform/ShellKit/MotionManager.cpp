/*
 * Turns a repeating main-loop timer into accelerometer callbacks: each tick takes the one reading
 * shared by all managers, stamps it with the loop's time and queues it for the handler. Starting
 * again or changing the interval replaces the timer.
 */
#include "Platform/ShellKit/MotionManager.h"

#include "Platform/ShellKit/OperationQueue.h"

#include <algorithm>
#include <mutex>

namespace ShellKit
{
namespace
{
std::mutex s_SensorMutex;
double s_Sensor[3] = {0, 0, -1}; // lying face up
} // namespace

MotionManager::~MotionManager()
{
    // The timer's callback captures this, so it must be cancelled before the members go.
    StopAccelerometerUpdates();
}

void MotionManager::SetAccelerometerUpdateInterval(double seconds)
{
    // 0.001 becomes 0.01, and a zero or negative interval never reaches the timer.
    m_Interval = std::max(0.01, seconds);
    if (m_Timer)
        Restart();
}

void MotionManager::StartAccelerometerUpdates(OperationQueue& queue, std::function<void(const AccelerometerData&)> handler)
{
    m_Queue = &queue;
    m_Handler = std::move(handler);
    Restart();
}

void MotionManager::StopAccelerometerUpdates()
{
    if (m_Timer)
        RunLoop::Main().CancelTimer(m_Timer);
    m_Timer = 0;
}

void MotionManager::Restart()
{
    StopAccelerometerUpdates();
    RunLoop& loop = RunLoop::Main();
    m_Timer = loop.AddTimer(loop.Now() + m_Interval, m_Interval, [this] {
        AccelerometerData data = GetSensorAcceleration();
        data.timestamp = RunLoop::Main().Now();
        // The operation gets its own copies, so one still queued runs unchanged after a stop or a
        // new handler.
        const auto handler = m_Handler;
        if (m_Queue && handler)
            m_Queue->AddOperation([handler, data] { handler(data); });
    });
}

void MotionManager::SetSensorAcceleration(double x, double y, double z)
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    s_Sensor[0] = x;
    s_Sensor[1] = y;
    s_Sensor[2] = z;
}

AccelerometerData MotionManager::GetSensorAcceleration()
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    AccelerometerData data;
    data.x = s_Sensor[0];
    data.y = s_Sensor[1];
    data.z = s_Sensor[2];
    return data;
}
} // namespace ShellKit
