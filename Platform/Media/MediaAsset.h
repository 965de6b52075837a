#pragma once
// MediaAsset: a video made from its URL. A file URL ("file:///path") names a
// clip description file of lines "key value" after the first line
// "kelto-clip 1": width, height (pixels, 1-4096), fps (1-240), seconds (more
// than 0, at most 3600), audio (tracks, 0-8). An http or https URL stands for
// a remote stream of the default clip. Frames are FillSyntheticFrame's.
//
// Loading is asynchronous: the completion of LoadValuesAsynchronously runs on
// the main queue after the call returns.
//
// Threads: main thread only.

#include "Platform/Media/MediaTime.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Media
{
struct MediaError
{
    std::string description;
    std::string failureReason;
};

struct ClipDescription
{
    int width = 64, height = 48;
    int framesPerSecond = 30;
    double seconds = 2;
    int audioTracks = 1;
};

enum class KeyStatus
{
    Unknown = 0,
    Loading = 1,
    Loaded = 2,
    Failed = 3,
};

class MediaAsset
{
public:
    // Null when the URL has no scheme this kit knows (file, http, https).
    static std::shared_ptr<MediaAsset> FromURL(const std::string& url);

    const std::string& GetURL() const { return m_URL; }
    bool IsFileURL() const { return m_IsFile; }
    // Loads the keys ("tracks", "playable") and then calls completion from
    // the main queue.
    void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    // Unknown before loading; an unknown key fails with an error.
    KeyStatus StatusOfValue(const std::string& key, MediaError* error) const;
    bool IsPlayable() const { return m_Loaded && m_Readable; }

    bool HasVideoTrack() const { return m_Loaded && m_Readable; }
    const ClipDescription& GetClip() const { return m_Clip; }
    int GetAudioTrackCount() const { return HasVideoTrack() ? m_Clip.audioTracks : 0; }
    // Duration with the clip's frame rate as timescale.
    MediaTime GetDuration() const;

    MediaAsset(std::string url, bool isFile, std::string path);

private:
    void Load();

    std::string m_URL;
    bool m_IsFile;
    std::string m_Path;
    bool m_Loaded = false;
    bool m_Readable = false;
    MediaError m_Error;
    ClipDescription m_Clip;
};

// Parses a clip description; false with error set for a bad one.
bool ParseClipDescription(const std::string& text, ClipDescription& clip, std::string& error);
} // namespace Media
