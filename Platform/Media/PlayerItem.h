#pragma once
// PlayerItem: an asset as a player plays it. Its status turns ready (1) or
// failed (2) on the main loop's next pass after a player takes it; the
// status observer hears every change. The played-to-end notification
// (kPlayerItemDidPlayToEndTime, the item as sender) comes from the player.
//
// Threads: main thread only.

#include "Platform/Media/MediaAsset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Media
{
extern const char kPlayerItemDidPlayToEndTime[];

enum class PlayerItemStatus
{
    Unknown = 0,
    ReadyToPlay = 1,
    Failed = 2,
};

class PlayerItem : public std::enable_shared_from_this<PlayerItem>
{
public:
    explicit PlayerItem(std::shared_ptr<MediaAsset> asset) : m_Asset(std::move(asset)) {}

    const std::shared_ptr<MediaAsset>& GetAsset() const { return m_Asset; }
    PlayerItemStatus GetStatus() const { return m_Status; }
    const MediaError& GetError() const { return m_Error; }
    // The asset's duration once ready; invalid before.
    MediaTime GetDuration() const;

    // Unset: nobody hears.
    void SetStatusObserver(std::function<void()> observer) { m_StatusObserver = std::move(observer); }

    // Track ID and volume (0-1) per audio track; empty: full volume.
    void SetAudioMix(std::vector<std::pair<int, float>> volumes) { m_AudioMix = std::move(volumes); }
    const std::vector<std::pair<int, float>>& GetAudioMix() const { return m_AudioMix; }

    // Kit-internal: a player took the item.
    void Prepare();

private:
    std::shared_ptr<MediaAsset> m_Asset;
    PlayerItemStatus m_Status = PlayerItemStatus::Unknown;
    MediaError m_Error;
    bool m_Preparing = false;
    std::function<void()> m_StatusObserver;
    std::vector<std::pair<int, float>> m_AudioMix;
};
} // namespace Media
