#pragma once
// VideoPlayer: plays one video into a view (VideoPlayerView) or into a
// texture. In play-to-texture mode a reader decodes the video track to BGRA
// frames in step with the player's clock; curFrameTexture, asked once per
// rendered frame, turns the first frame after the clock into a texture
// (CMVideoSampling). A delegate hears when the video is ready and when it
// played to its end. Failures are printed ("[category]Error: text") and leave
// the object as it was.
//
// Threads: main thread only.

#include "Classes/VideoSampling.h"

#include "Platform/Media/MediaTime.h"
#include "Platform/ShellKit/Geometry.h"
#include "Platform/ShellKit/View.h"

#include <memory>
#include <string>
#include <vector>

namespace Media
{
class AssetReader;
class MediaAsset;
class MediaPlayer;
class PlayerItem;
struct MediaError;
} // namespace Media

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void OnPlayerReady() = 0;
    virtual void OnPlayerDidFinishPlayingVideo() = 0;
};

// A view showing a player's picture.
class VideoPlayerView : public ShellKit::View
{
public:
    using View::View;
    ~VideoPlayerView() override { m_Player.reset(); }
    const std::shared_ptr<Media::MediaPlayer>& GetPlayer() const { return m_Player; }
    void SetPlayer(std::shared_ptr<Media::MediaPlayer> player) { m_Player = std::move(player); }

private:
    std::shared_ptr<Media::MediaPlayer> m_Player;
};

class VideoPlayer
{
public:
    VideoPlayer() = default;
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    static bool CanPlayToTexture(const std::string& url);

    // False when no asset can be made of the URL; else loading starts.
    bool LoadVideo(const std::string& url);
    bool PlayToView(VideoPlayerView* view) { return Play(view); }
    bool PlayToTexture() { return Play(nullptr); }
    // The texture of the frame to show now; 0 when none.
    intptr_t CurFrameTexture();
    bool IsPlaying() const;
    void Pause();
    void Resume();
    void Rewind();
    // Whole seconds: the time is made at timescale 1.
    void SeekTo(float seconds);
    void SeekToTimestamp(const Media::MediaTime& time);
    bool SetAudioVolume(float volume);
    bool ReadyToPlay() const { return m_PlayerReady; }
    ShellKit::Size VideoSize() const { return m_VideoSize; }
    Media::MediaTime Duration() const { return m_Duration; }
    float DurationSeconds() const;
    void UnloadPlayer();

    VideoPlayerDelegate* GetDelegate() const { return m_Delegate; }
    void SetDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; } // not owned

    // Handlers and steps, callable on their own.
    void PlayerItemDidReachEnd();
    static void AudioRouteChanged();
    void PrepareAsset(const std::shared_ptr<Media::MediaAsset>& asset, const std::vector<std::string>& keys);
    void PrepareReader();
    void CleanupCVTextureCache();
    void CleanupAssetReader();
    void CleanupPlayer();
    static void ReportError(const Media::MediaError& error, const char* category);
    static void ReportErrorWithString(const char* text, const char* category);

    // For tests: the reader in use (null outside play-to-texture) and the
    // process-wide route-change flag.
    const Media::AssetReader* GetReader() const { return m_Reader.get(); }
    static bool RouteChangeSeen();
    static void ResetRouteChangeSeen();

private:
    bool Play(VideoPlayerView* view);
    void ItemStatusChanged();
    void CurrentItemChanged();
    void ReachReadiness(bool pairComplete);

    VideoPlayerDelegate* m_Delegate = nullptr;
    std::shared_ptr<Media::PlayerItem> m_PlayerItem;
    std::shared_ptr<Media::MediaPlayer> m_Player;
    std::shared_ptr<Media::AssetReader> m_Reader;
    bool m_VideoOut = false;
    std::unique_ptr<Media::SampleBuffer> m_SampleBuffer;
    CMVideoSampling m_VideoSampling;
    Media::MediaTime m_Duration, m_CurTime, m_CurFrameTimestamp, m_LastFrameTimestamp;
    ShellKit::Size m_VideoSize;
    bool m_PlayerReady = false, m_AssetReady = false, m_ItemReady = false;
    bool m_RouteObserved = false;
    // Expires with the player, so late loading completions do nothing.
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
};
