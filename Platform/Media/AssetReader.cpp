/*
 * Hands out the frames of a clip one at a time, as a cursor moving from m_NextFrame up to
 * m_EndFrame. The pictures are synthetic, drawn from the frame number; the asset supplies only
 * size, rate and length. An output must be added before StartReading, and CopyNextSampleBuffer
 * yields frames only while the status is Reading.
 */
#include "Platform/Media/AssetReader.h"

#include "Platform/Media/MediaAsset.h"

#include <algorithm>
#include <cmath>

namespace Media
{
AssetReader::AssetReader(std::shared_ptr<MediaAsset> asset) : m_Asset(std::move(asset))
{
    // The duration's value is a frame count, because MediaAsset::GetDuration uses the frame rate
    // as its timescale.
    m_EndFrame = m_Asset->GetDuration().value;
}

std::shared_ptr<AssetReader> AssetReader::Create(const std::shared_ptr<MediaAsset>& asset, MediaError* error)
{
    if (!asset || !asset->IsFileURL() || !asset->HasVideoTrack())
    {
        if (error)
            *error = MediaError{"Cannot Open", "The asset has no video track that can be read"};
        return nullptr;
    }
    return std::make_shared<AssetReader>(asset);
}

void AssetReader::SetTimeRange(const MediaTime& start, const MediaTime& duration)
{
    const int fps = m_Asset->GetClip().framesPerSecond;
    const int64_t total = m_Asset->GetDuration().value;
    // Picks the first frame at or after a time: 0.05 s at 30 fps is 1.5, so frame 2. The small
    // subtraction keeps a rounding error just above a whole number from skipping a frame.
    const auto frameAt = [fps](const MediaTime& t) { return static_cast<int64_t>(std::ceil(t.Seconds() * fps - 1e-9)); };
    m_NextFrame = std::clamp<int64_t>(frameAt(start), 0, total);
    // The end is exclusive and kept between the start and the clip's end, so an overlong duration
    // is cut and a negative one gives an empty range.
    m_EndFrame = std::clamp<int64_t>(m_NextFrame + frameAt(duration), m_NextFrame, total);
}

bool AssetReader::StartReading()
{
    // A reader starts once: a repeated call while reading returns true, and a finished, failed or
    // cancelled reader cannot be restarted.
    if (m_Status != ReaderStatus::Unknown)
        return m_Status == ReaderStatus::Reading;
    if (!m_HasOutput)
    {
        m_Status = ReaderStatus::Failed;
        m_Error = "The reader has no output";
        return false;
    }
    m_Status = ReaderStatus::Reading;
    return true;
}

void AssetReader::CancelReading()
{
    if (m_Status == ReaderStatus::Reading || m_Status == ReaderStatus::Unknown)
        m_Status = ReaderStatus::Cancelled;
}

std::unique_ptr<SampleBuffer> AssetReader::CopyNextSampleBuffer()
{
    if (m_Status != ReaderStatus::Reading)
        return nullptr;
    // Completed is set by the call after the last frame, not by the one that returns it.
    if (m_NextFrame >= m_EndFrame)
    {
        m_Status = ReaderStatus::Completed;
        return nullptr;
    }
    const ClipDescription& clip = m_Asset->GetClip();
    auto sample = std::make_unique<SampleBuffer>();
    sample->image = PixelBuffer::Create(clip.width, clip.height);
    if (sample->image)
        FillSyntheticFrame(*sample->image, m_NextFrame);
    // Counted from the start of the clip, not of the range: frame 45 at 30 fps is 1.5 s.
    sample->presentationTime = MakeMediaTime(m_NextFrame, clip.framesPerSecond);
    ++m_NextFrame;
    ++m_SamplesRead;
    return sample;
}
} // namespace Media
