#pragma once
// AssetReader: decodes the video track of a file asset into BGRA sample
// buffers, in presentation order, within a time range. One track output is
// added before reading starts.
//
// Threads: main thread only.

#include "Platform/Media/MediaTime.h"
#include "Platform/Media/PixelBuffer.h"

#include <memory>
#include <string>

namespace Media
{
class MediaAsset;
struct MediaError;

enum class ReaderStatus
{
    Unknown = 0,
    Reading = 1,
    Completed = 2,
    Failed = 3,
    Cancelled = 4,
};

class AssetReader
{
public:
    // Null with error set when the asset has no readable video track or is
    // not a file.
    static std::shared_ptr<AssetReader> Create(const std::shared_ptr<MediaAsset>& asset, MediaError* error);

    void SetTimeRange(const MediaTime& start, const MediaTime& duration);
    // The video track output (BGRA); only one, and only before reading.
    bool CanAddOutput() const { return !m_HasOutput && m_Status == ReaderStatus::Unknown; }
    void AddOutput() { m_HasOutput = true; }
    // False (status Failed, error set) without an output.
    bool StartReading();
    void CancelReading();
    ReaderStatus GetStatus() const { return m_Status; }
    const std::string& GetError() const { return m_Error; }

    // The next frame of the range; null at its end (status Completed) or
    // when not reading.
    std::unique_ptr<SampleBuffer> CopyNextSampleBuffer();
    // Frames handed out so far.
    int64_t GetSamplesRead() const { return m_SamplesRead; }

    explicit AssetReader(std::shared_ptr<MediaAsset> asset);

private:
    std::shared_ptr<MediaAsset> m_Asset;
    ReaderStatus m_Status = ReaderStatus::Unknown;
    bool m_HasOutput = false;
    std::string m_Error;
    int64_t m_NextFrame = 0;
    int64_t m_EndFrame = 0;
    int64_t m_SamplesRead = 0;
};
} // namespace Media
