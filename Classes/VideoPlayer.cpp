/*
 * Brings a video from a URL to a picture in stages. LoadVideo starts an asynchronous load,
 * PrepareAsset builds the item and player, and two separate events, item status and current item,
 * must both arrive before Play is accepted. Playback then goes to a view, or to a reader that
 * CurFrameTexture pulls forward until its frame lies after the player's clock. Observers capture
 * this object, so the cleanup methods detach them before letting go of the player and item.
 */
#include "Classes/VideoPlayer.h"

#include "Classes/ShellConsole.h"
#include "Classes/ShellState.h"

#include "Platform/Media/AssetReader.h"
#include "Platform/Media/MediaAsset.h"
#include "Platform/Media/MediaPlayer.h"
#include "Platform/Media/PixelBuffer.h"
#include "Platform/Media/PlayerItem.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/RunLoop.h"

#include <cmath>
#include <cstdio>

namespace
{
// Shared by all players and kept set after the first route change; ResetRouteChangeSeen alone
// clears it.
bool s_RouteChangeSeen = false;

// Text beyond 1023 characters is cut. A format with one %s simply ignores the second argument.
void PrintFormatted(const char* format, const char* a, const char* b = nullptr)
{
    char line[1024];
    std::snprintf(line, sizeof(line), format, a, b);
    KeltoPrintLine(line);
}

// The same value the time members have in a new player.
Media::MediaTime Zero() { return Media::MediaTime(); }
} // namespace

VideoPlayer::~VideoPlayer() { UnloadPlayer(); }

bool VideoPlayer::CanPlayToTexture(const std::string& url) { return url.rfind("file://", 0) == 0; }

bool VideoPlayer::RouteChangeSeen() { return s_RouteChangeSeen; }
void VideoPlayer::ResetRouteChangeSeen() { s_RouteChangeSeen = false; }
void VideoPlayer::AudioRouteChanged() { s_RouteChangeSeen = true; }

void VideoPlayer::ReportError(const Media::MediaError& error, const char* category)
{
    PrintFormatted("[%s]Error: %s\n", category, error.description.c_str());
    PrintFormatted("%s\n", error.failureReason.c_str());
}

void VideoPlayer::ReportErrorWithString(const char* text, const char* category)
{
    PrintFormatted("[%s]Error: %s\n", category, text);
}

// True means that loading has begun, not that it will succeed; later failures are printed, and
// success is told through the delegate.
bool VideoPlayer::LoadVideo(const std::string& url)
{
    const std::shared_ptr<Media::MediaAsset> asset = Media::MediaAsset::FromURL(url);
    if (!asset)
        return false;
    const std::vector<std::string> keys{"tracks", "playable"};
    // The player may be gone when the completion comes back.
    asset->LoadValuesAsynchronously(keys, [this, asset, keys, alive = std::weak_ptr<int>(m_Alive)] {
        if (!alive.expired())
            PrepareAsset(asset, keys);
    });
    return true;
}

// Makes a loaded asset the current item. The checks come before any member is touched, so a failed
// load leaves an earlier video in place.
void VideoPlayer::PrepareAsset(const std::shared_ptr<Media::MediaAsset>& asset, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
    {
        Media::MediaError error;
        if (asset->StatusOfValue(key, &error) == Media::KeyStatus::Failed)
        {
            ReportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->IsPlayable())
    {
        ReportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    ShellKit::NotificationCenter& center = ShellKit::NotificationCenter::Default();
    if (m_PlayerItem)
    {
        // The old item's observers go before the new item is stored, because the end-of-play
        // registration is found by the old item's address.
        m_PlayerItem->SetStatusObserver(nullptr);
        center.RemoveObserver(this, Media::kPlayerItemDidPlayToEndTime, m_PlayerItem.get());
        m_PlayerItem.reset();
    }
    m_PlayerItem = std::make_shared<Media::PlayerItem>(asset);
    m_PlayerItem->SetStatusObserver([this] { ItemStatusChanged(); });
    // The observer reports changes from now on; this call picks up a status the item already has.
    ItemStatusChanged(); // initial
    center.AddObserver(this, Media::kPlayerItemDidPlayToEndTime, m_PlayerItem.get(),
                       [this](const ShellKit::Notification&) { PlayerItemDidReachEnd(); });
    // The player is made once and given new items later, so the route observer is also registered
    // once until CleanupPlayer.
    if (!m_Player)
    {
        m_Player = std::make_shared<Media::MediaPlayer>(m_PlayerItem);
        m_Player->SetCurrentItemObserver([this] { CurrentItemChanged(); });
        CurrentItemChanged(); // initial
        m_Player->allowsExternalPlayback = false;
        if (osVersion6Plus)
        {
            center.AddObserver(this, Media::kAudioSessionRouteChangeNotification, nullptr,
                               [](const ShellKit::Notification&) { AudioRouteChanged(); });
            m_RouteObserved = true;
        }
    }
    // A player just made already holds this item and is only sent to the start; one kept from an
    // earlier load has its item replaced.
    if (m_Player->GetCurrentItem() != m_PlayerItem)
        m_Player->ReplaceCurrentItem(m_PlayerItem);
    else
        m_Player->SeekTo(Media::ZeroMediaTime());
}

void VideoPlayer::ItemStatusChanged()
{
    if (!m_PlayerItem)
        return;
    switch (m_PlayerItem->GetStatus())
    {
    case Media::PlayerItemStatus::Failed: ReportError(m_PlayerItem->GetError(), "prepareAsset"); break;
    case Media::PlayerItemStatus::ReadyToPlay:
    {
        const Media::MediaAsset& asset = *m_PlayerItem->GetAsset();
        // Without a video track the size keeps its former value.
        if (asset.HasVideoTrack())
            m_VideoSize = ShellKit::Size{double(asset.GetClip().width), double(asset.GetClip().height)};
        m_Duration = m_PlayerItem->GetDuration();
        m_AssetReady = true;
        // Each handler sets its own flag and passes the other's, so whichever comes second
        // completes the pair. If the item is ready first, this passes false and CurrentItemChanged
        // later passes true.
        ReachReadiness(m_ItemReady);
        break;
    }
    case Media::PlayerItemStatus::Unknown: break;
    }
}

void VideoPlayer::CurrentItemChanged()
{
    if (!m_Player || !m_Player->GetCurrentItem())
        return;
    m_ItemReady = true;
    ReachReadiness(m_AssetReady);
}

void VideoPlayer::ReachReadiness(bool pairComplete)
{
    if (!pairComplete)
        return;
    m_PlayerReady = true;
    if (m_Delegate)
        m_Delegate->OnPlayerReady();
}

// A null view selects play-to-texture. The player starts even if PrepareReader could not make a
// reader, so a stream still has sound.
bool VideoPlayer::Play(VideoPlayerView* view)
{
    if (!m_PlayerReady)
        return false;
    if (view)
        view->SetPlayer(m_Player);
    else
        PrepareReader();
    // Zero timestamps make the next CurFrameTexture with a moved clock read from the first frame.
    m_LastFrameTimestamp = m_CurFrameTimestamp = Zero();
    m_Player->Play();
    return true;
}

// Builds a fresh reader over the whole clip, for which m_Duration must already be known from
// ItemStatusChanged.
void VideoPlayer::PrepareReader()
{
    if (!m_PlayerReady)
        return;
    // The old reader goes first, so an early return below leaves none and CurFrameTexture answers
    // 0.
    CleanupAssetReader();
    const std::shared_ptr<Media::MediaAsset>& asset = m_PlayerItem->GetAsset();
    if (!asset->IsFileURL())
    {
        ReportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return;
    }
    Media::MediaError error;
    m_Reader = Media::AssetReader::Create(asset, &error);
    if (!m_Reader)
    {
        // The platform goes on with a reader it could not make; nothing is
        // left to read from here.
        ReportError(error, "prepareReader");
        return;
    }
    m_Reader->SetTimeRange(Media::ZeroMediaTime(), m_Duration);
    if (m_Reader->CanAddOutput())
    {
        m_Reader->AddOutput();
        m_VideoOut = true;
        if (m_Reader->StartReading())
        {
            // Playing again would otherwise initialize over the cache and texture of the previous
            // run.
            CleanupCVTextureCache();
            CMVideoSampling_Initialize(&m_VideoSampling);
        }
        else
            ReportError(Media::MediaError{m_Reader->GetError(), m_Reader->GetError()}, "prepareReader");
    }
    else
        ReportErrorWithString("canAddOutput returned false", "prepareReader");
}

// Returns the last texture unless the clock has moved past the frame it shows. Meant to be called
// once per rendered frame, as decoding happens inside this call.
intptr_t VideoPlayer::CurFrameTexture()
{
    if (!m_Reader)
        return 0;
    intptr_t result = CMVideoSampling_LastSampledTexture(&m_VideoSampling);
    const Media::MediaTime now = m_Player ? m_Player->GetCurrentTime() : Media::MediaTime();
    // A route change can leave the player stopped. While the flag is set, any rate of zero is put
    // back to 1, including one from Pause.
    if (s_RouteChangeSeen && m_Player && m_Player->GetRate() == 0)
        m_Player->SetRate(1.0f);
    const auto reading = [this] { return m_Reader->GetStatus() == Media::ReaderStatus::Reading; };
    if (now != m_CurTime && reading())
    {
        m_CurTime = now;
        // Reads on until a frame lies after the clock. With 10 frames a second, the clock at 0.25
        // s and the last frame at 0.1 s, it reads 0.2 and 0.3; only 0.3 becomes a texture.
        while (reading() && m_CurFrameTimestamp <= m_CurTime)
        {
            // Released before the next copy, so two decoded frames are not held at once.
            m_SampleBuffer.reset();
            m_SampleBuffer = m_Reader->CopyNextSampleBuffer();
            if (!m_SampleBuffer)
            {
                // The samples have run out. The texture in result is released here, so it must not
                // be returned.
                CleanupCVTextureCache();
                return 0;
            }
            m_CurFrameTimestamp = m_SampleBuffer->presentationTime;
        }
        // After a seek the last timestamp is the target, so a frame at or before it is not shown
        // if reading stops early.
        if (m_LastFrameTimestamp < m_CurFrameTimestamp)
        {
            m_LastFrameTimestamp = m_CurFrameTimestamp;
            size_t width = 0, height = 0;
            result = CMVideoSampling_SampleBuffer(&m_VideoSampling, m_SampleBuffer.get(), &width, &height);
            m_VideoSize = ShellKit::Size{double(width), double(height)};
        }
    }
    return result;
}

// m_PlayerReady is set only after CurrentItemChanged has seen a player, and UnloadPlayer clears
// both, so the rate is read without a null check.
bool VideoPlayer::IsPlaying() const { return m_PlayerReady && m_Player->GetRate() != 0; }

void VideoPlayer::Pause()
{
    if (m_PlayerReady && m_Player->GetRate() != 0)
        m_Player->Pause();
}

void VideoPlayer::Resume()
{
    if (m_PlayerReady && m_Player->GetRate() == 0)
        m_Player->Play();
}

void VideoPlayer::Rewind() { SeekToTimestamp(Media::ZeroMediaTime()); }

void VideoPlayer::SeekTo(float seconds) { SeekToTimestamp(Media::MakeMediaTime(static_cast<int64_t>(seconds), 1)); }

// Moves the player but not the reader. After a forward seek CurFrameTexture reads through the
// frames in between; after a backward one the reader goes on from where it was.
void VideoPlayer::SeekToTimestamp(const Media::MediaTime& time)
{
    if (m_Player)
        m_Player->SeekTo(time);
    m_LastFrameTimestamp = m_CurFrameTimestamp = time;
}

// Replaces the whole mix with one volume for every audio track. Two audio tracks give entries for
// tracks 2 and 3.
bool VideoPlayer::SetAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    std::vector<std::pair<int, float>> mix;
    for (int track = 0; track < m_PlayerItem->GetAsset()->GetAudioTrackCount(); ++track)
        mix.emplace_back(track + 2, volume); // track 1 is the video
    m_PlayerItem->SetAudioMix(std::move(mix));
    return true;
}

float VideoPlayer::DurationSeconds() const
{
    // A duration without the valid flag, as before loading, counts as 0.
    return (m_Duration.flags & Media::kMediaTimeValid) ? static_cast<float>(m_Duration.Seconds()) : 0.0f;
}

void VideoPlayer::PlayerItemDidReachEnd()
{
    if (m_Delegate)
        m_Delegate->OnPlayerDidFinishPlayingVideo();
}

// Also reached from the destructor of a player that never played, so uninitializing has to accept
// a sampling that was not initialized.
void VideoPlayer::CleanupCVTextureCache()
{
    m_SampleBuffer.reset();
    CMVideoSampling_Uninitialize(&m_VideoSampling);
}

void VideoPlayer::CleanupAssetReader()
{
    // Reading is cancelled before this reference to the reader is dropped.
    if (m_Reader)
        m_Reader->CancelReading();
    m_Reader.reset();
    m_VideoOut = false;
}

void VideoPlayer::CleanupPlayer()
{
    ShellKit::NotificationCenter& center = ShellKit::NotificationCenter::Default();
    if (m_Player)
    {
        if (m_RouteObserved)
            center.RemoveObserver(this, Media::kAudioSessionRouteChangeNotification);
        m_RouteObserved = false;
        // The current item and m_PlayerItem are held separately, so the status observer is cleared
        // through both.
        if (m_Player->GetCurrentItem())
            m_Player->GetCurrentItem()->SetStatusObserver(nullptr);
        m_Player->SetCurrentItemObserver(nullptr);
        // A VideoPlayerView may share this player and keep it alive, so it is paused before being
        // released here.
        m_Player->Pause();
        m_Player.reset();
    }
    if (m_PlayerItem)
    {
        m_PlayerItem->SetStatusObserver(nullptr);
        center.RemoveObserver(this, Media::kPlayerItemDidPlayToEndTime);
        m_PlayerItem.reset();
    }
}

// Returns to the state before loading and may be called repeatedly. The delegate stays set, so the
// object can load another video.
void VideoPlayer::UnloadPlayer()
{
    CleanupCVTextureCache();
    CleanupAssetReader();
    CleanupPlayer();
    m_VideoSize = ShellKit::Size{0, 0};
    m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = Zero();
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}
