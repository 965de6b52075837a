#pragma once
// MediaPlayer: plays one item on the main run loop's clock. Its current time
// runs at the rate from the moment of the last play, pause or seek and stops
// at the item's end, where the played-to-end notification is posted once and
// the rate drops to 0. Audio is not rendered (there is no sound output of
// video here); the audio mix is kept on the item.
//
// Threads: main thread only.

#include "Platform/Media/MediaTime.h"

#include <functional>
#include <memory>

namespace Media
{
class PlayerItem;

// Posted (no sender) when the audio route changes, such as headphones
// plugged in.
extern const char kAudioSessionRouteChangeNotification[];

class MediaPlayer
{
public:
    explicit MediaPlayer(std::shared_ptr<PlayerItem> item);
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    const std::shared_ptr<PlayerItem>& GetCurrentItem() const { return m_Item; }
    void ReplaceCurrentItem(std::shared_ptr<PlayerItem> item);
    // Unset: nobody hears.
    void SetCurrentItemObserver(std::function<void()> observer) { m_ItemObserver = std::move(observer); }

    float GetRate() const { return m_Rate; }
    void SetRate(float rate);
    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    // Timescale 600; zero before the item is ready.
    MediaTime GetCurrentTime() const;
    void SeekTo(const MediaTime& time);

    bool allowsExternalPlayback = true;

private:
    double CurrentSeconds() const;
    void Rebase();
    void ScheduleEnd();
    void ReachEnd();

    std::shared_ptr<PlayerItem> m_Item;
    std::function<void()> m_ItemObserver;
    float m_Rate = 0;
    double m_BaseSeconds = 0;
    double m_AnchorTime = 0;
    uint64_t m_EndTimer = 0;
};
} // namespace Media
