/*
 * Derives the playback position from the main loop's clock instead of advancing it. The position
 * is a base in seconds plus the time since an anchor multiplied by the rate, so a play, pause,
 * seek or item change stores a new base and anchor and then calls ScheduleEnd. One timer waits for
 * the end, and ReachEnd stops the clock before it posts the notification.
 */
#include "Platform/Media/MediaPlayer.h"

#include "Platform/Media/PlayerItem.h"

#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace Media
{
const char kAudioSessionRouteChangeNotification[] = "AudioSessionRouteChange";

namespace
{
constexpr int32_t kPlayerTimescale = 600;

double Now() { return ShellKit::RunLoop::Main().Now(); }
} // namespace

MediaPlayer::MediaPlayer(std::shared_ptr<PlayerItem> item) : m_Item(std::move(item))
{
    m_AnchorTime = Now();
    if (m_Item)
        m_Item->Prepare();
}

MediaPlayer::~MediaPlayer()
{
    // The timer's callback holds a bare this, so it must not outlive the player.
    if (m_EndTimer)
        ShellKit::RunLoop::Main().CancelTimer(m_EndTimer);
}

void MediaPlayer::ReplaceCurrentItem(std::shared_ptr<PlayerItem> item)
{
    m_Item = std::move(item);
    m_BaseSeconds = 0;
    m_AnchorTime = Now();
    if (m_Item)
        m_Item->Prepare();
    ScheduleEnd();
    if (m_ItemObserver)
        m_ItemObserver();
}

double MediaPlayer::CurrentSeconds() const
{
    if (!m_Item)
        return 0;
    const double duration = m_Item->GetDuration().Seconds();
    // With base 1.5, rate 2 and 0.25 s since the anchor, the position is 2.0.
    const double t = m_BaseSeconds + (Now() - m_AnchorTime) * m_Rate;
    return std::clamp(t, 0.0, std::max(duration, 0.0));
}

MediaTime MediaPlayer::GetCurrentTime() const
{
    // The small addend keeps a product such as 173.9999999999 from being floored to tick 173.
    return MakeMediaTime(static_cast<int64_t>(std::floor(CurrentSeconds() * kPlayerTimescale + 1e-9)), kPlayerTimescale);
}

void MediaPlayer::Rebase()
{
    m_BaseSeconds = CurrentSeconds();
    m_AnchorTime = Now();
}

void MediaPlayer::SetRate(float rate)
{
    // Rebasing must come first, or the time already played would be counted again at the new rate.
    Rebase();
    m_Rate = rate;
    ScheduleEnd();
}

void MediaPlayer::SeekTo(const MediaTime& time)
{
    m_BaseSeconds = std::max(0.0, time.Seconds());
    m_AnchorTime = Now();
    ScheduleEnd();
}

void MediaPlayer::ScheduleEnd()
{
    ShellKit::RunLoop& loop = ShellKit::RunLoop::Main();
    if (m_EndTimer)
        loop.CancelTimer(m_EndTimer);
    m_EndTimer = 0;
    // An item not yet ready schedules its end when it is played after that.
    if (!m_Item || m_Rate <= 0 || m_Item->GetDuration().Seconds() <= 0)
        return;
    const double left = (m_Item->GetDuration().Seconds() - CurrentSeconds()) / m_Rate;
    m_EndTimer = loop.AddTimer(Now() + std::max(0.0, left), 0, [this] {
        // Cleared before the notification, so a timer armed by a handler that plays again is not
        // forgotten.
        m_EndTimer = 0;
        ReachEnd();
    });
}

void MediaPlayer::ReachEnd()
{
    Rebase();
    m_Rate = 0;
    // Keeps the sender alive if a handler replaces the item.
    const std::shared_ptr<PlayerItem> item = m_Item;
    ShellKit::NotificationCenter::Default().Post(kPlayerItemDidPlayToEndTime, item.get());
}
} // namespace Media
