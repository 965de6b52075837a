#pragma once
// DisplayLink: a timer synchronised to a screen's refresh, on the run loop's
// clock. Refreshes happen at whole multiples of the refresh period from the
// clock's origin; the link fires on every interval-th one. A link that was
// paused, or whose callback ran late, fires next at the first refresh still
// ahead: missed refreshes are dropped, never queued.
//
// Threads: main thread only (the thread running the run loop).

#include "Platform/ShellKit/RunLoop.h"

#include <cstdint>
#include <functional>

namespace ShellKit
{
class DisplayLink
{
public:
    // refreshRate in Hz (at least 1).
    explicit DisplayLink(std::function<void(DisplayLink&)> callback, double refreshRate = 60);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // The link starts firing once added (and not paused). Adding again moves
    // it to the other loop.
    void AddToRunLoop(RunLoop& loop);
    // Stops the link for good.
    void Invalidate();

    // Values below 1 become 1.
    void SetFrameInterval(int interval);
    int GetFrameInterval() const { return m_Interval; }
    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused; }

    // The refresh time of the last fire (seconds of the clock); 0 before.
    double GetTimestamp() const { return m_LastTimestamp; }
    // One refresh period, seconds.
    double GetDuration() const { return 1.0 / m_RefreshRate; }
    uint64_t GetFireCount() const { return m_FireCount; }

private:
    void Schedule();
    void Fire();

    std::function<void(DisplayLink&)> m_Callback;
    double m_RefreshRate;
    RunLoop* m_Loop = nullptr;
    RunLoop::TimerId m_Timer = 0;
    int m_Interval = 1;
    bool m_Paused = false;
    bool m_Invalid = false;
    int64_t m_LastRefresh = -1; // index of the refresh of the last fire
    double m_LastTimestamp = 0;
    uint64_t m_FireCount = 0;
};
} // namespace ShellKit
