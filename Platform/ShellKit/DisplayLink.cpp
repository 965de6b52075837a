#include "Platform/ShellKit/DisplayLink.h"

#include <algorithm>
#include <cmath>

namespace ShellKit
{
DisplayLink::DisplayLink(std::function<void(DisplayLink&)> callback, double refreshRate)
    : m_Callback(std::move(callback)), m_RefreshRate(std::max(1.0, refreshRate))
{
}

DisplayLink::~DisplayLink()
{
    Invalidate();
}

void DisplayLink::AddToRunLoop(RunLoop& loop)
{
    if (m_Invalid)
        return;
    if (m_Loop && m_Timer)
        m_Loop->CancelTimer(m_Timer);
    m_Timer = 0;
    m_Loop = &loop;
    Schedule();
}

void DisplayLink::Invalidate()
{
    if (m_Loop && m_Timer)
        m_Loop->CancelTimer(m_Timer);
    m_Timer = 0;
    m_Loop = nullptr;
    m_Invalid = true;
}

void DisplayLink::SetFrameInterval(int interval)
{
    m_Interval = std::max(1, interval);
    Schedule();
}

void DisplayLink::SetPaused(bool paused)
{
    if (m_Paused == paused)
        return;
    m_Paused = paused;
    Schedule();
}

void DisplayLink::Schedule()
{
    if (!m_Loop)
        return;
    if (m_Timer)
        m_Loop->CancelTimer(m_Timer);
    m_Timer = 0;
    if (m_Paused || m_Invalid)
        return;
    const double period = 1.0 / m_RefreshRate;
    // The first refresh strictly after now; the small bias keeps a time that
    // sits exactly on a refresh from rounding down to it.
    const int64_t ahead = int64_t(std::floor(m_Loop->Now() / period + 1e-6)) + 1;
    const int64_t next = m_LastRefresh < 0 ? ahead : std::max(ahead, m_LastRefresh + m_Interval);
    m_Timer = m_Loop->AddTimer(double(next) * period, 0, [this, next] {
        m_Timer = 0;
        m_LastRefresh = next;
        m_LastTimestamp = double(next) / m_RefreshRate;
        Fire();
    });
}

void DisplayLink::Fire()
{
    ++m_FireCount;
    if (m_Callback)
        m_Callback(*this);
    // The callback may have paused, re-timed or invalidated the link.
    if (!m_Timer)
        Schedule();
}
} // namespace ShellKit
