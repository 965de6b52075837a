// The media kit on its own: media times, clip descriptions, the reader's
// range and the capture session's presets and frame pace.
#include "Platform/Media/AssetReader.h"
#include "Platform/Media/CaptureDevice.h"
#include "Platform/Media/CaptureSession.h"
#include "Platform/Media/MediaAsset.h"
#include "Platform/Media/MediaTime.h"
#include "Platform/Media/PixelBuffer.h"

#include "Platform/ShellKit/RunLoop.h"
#include "Runtime/Core/Time/MonotonicClock.h"
#include "Runtime/Core/Time/VirtualClock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

TEST(MediaTime, ComparesRationallyAndTreatsInvalidAsZero)
{
    using Media::MakeMediaTime;
    // The cross products are 1 * 600 and 200 * 3, so two different timescales compare equal
    // without rounding.
    EXPECT_EQ(MakeMediaTime(1, 3), MakeMediaTime(200, 600));
    EXPECT_LT(MakeMediaTime(1, 3), MakeMediaTime(201, 600));
    // A default time has no valid flag and is read as 0/1, which places it above minus one second.
    EXPECT_LT(MakeMediaTime(-1, 1), Media::MediaTime());
    EXPECT_EQ(Media::MediaTime(), Media::ZeroMediaTime());
    // The valid flag alone is not enough: IsValid also wants a positive timescale, which keeps
    // Seconds from dividing by zero.
    EXPECT_EQ((Media::MediaTime{5, 0, Media::kMediaTimeValid, 0}.Seconds()), 0.0) << "no timescale";
    EXPECT_EQ(MakeMediaTime(INT64_MAX, 1).Seconds() > 0, true);
    EXPECT_LT(MakeMediaTime(INT64_MAX - 1, 1), MakeMediaTime(INT64_MAX, 1)) << "no overflow in the cross product";
}

TEST(PixelBuffer, RowsArePaddedAndSizesBounded)
{
    const auto buffer = Media::PixelBuffer::Create(5, 2);
    ASSERT_TRUE(buffer);
    // Five pixels take 20 bytes, and the next multiple of 16 is 32.
    EXPECT_EQ(buffer->GetBytesPerRow(), 32u);
    EXPECT_EQ(buffer->GetBaseAddress(), nullptr) << "only while locked";
    buffer->LockReadOnly();
    EXPECT_NE(buffer->GetBaseAddress(), nullptr);
    buffer->Unlock();
    EXPECT_FALSE(Media::PixelBuffer::Create(0, 2));
    // One more than the largest side allowed.
    EXPECT_FALSE(Media::PixelBuffer::Create(16385, 2));
}

TEST(AssetReader, ReadsTheFramesOfItsRangeInOrder)
{
    // The process id keeps test processes running at the same time from sharing a file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("kelto-clip-" + std::to_string(::getpid()));
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the asset reads it.
    std::ofstream(path) << "kelto-clip 1\nwidth 2\nheight 2\nfps 4\nseconds 2\n";
    ShellKit::RunLoop::Main().Reset();
    const auto asset = Media::MediaAsset::FromURL("file://" + path.string());
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->StatusOfValue("tracks", nullptr), Media::KeyStatus::Unknown) << "not loaded yet";
    bool completed = false;
    asset->LoadValuesAsynchronously({"tracks"}, [&] { completed = true; });
    EXPECT_FALSE(completed) << "the completion comes from the main queue";
    ShellKit::RunLoop::Main().RunOnce(0);
    EXPECT_TRUE(completed);
    // Two seconds at 4 frames per second are 8 frames, hence 8/4.
    EXPECT_EQ(asset->GetDuration(), Media::MakeMediaTime(8, 4));

    const auto reader = Media::AssetReader::Create(asset, nullptr);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->StartReading()) << "no output";
    const auto second = Media::AssetReader::Create(asset, nullptr);
    // At 4 frames per second the start of 1/2 s is frame 2, and 3/4 s holds three frames. Frame 5
    // begins at 1.25 s, exactly the end of the range, and is left out.
    second->SetTimeRange(Media::MakeMediaTime(1, 2), Media::MakeMediaTime(3, 4));
    ASSERT_TRUE(second->CanAddOutput());
    second->AddOutput();
    ASSERT_TRUE(second->StartReading());
    std::vector<int64_t> frames;
    // A null sample ends the loop; the status is checked after that.
    while (auto sample = second->CopyNextSampleBuffer())
        frames.push_back(sample->presentationTime.value);
    EXPECT_EQ(frames, (std::vector<int64_t>{2, 3, 4}));
    EXPECT_EQ(second->GetStatus(), Media::ReaderStatus::Completed);
    EXPECT_FALSE(Media::AssetReader::Create(Media::MediaAsset::FromURL("https://example.org/v"), nullptr)) << "files only";
    std::filesystem::remove(path);
}

TEST(CaptureSession, DeliversPresetFramesAtTheDevicesPace)
{
    // Declared outside the inner block so that it outlives the session. The loop and the monotonic
    // clock hold its address until they are reset at the end.
    VirtualClock clock;
    SetMonotonicClock(&clock);
    ShellKit::RunLoop& loop = ShellKit::RunLoop::Main();
    loop.Reset();
    loop.SetVirtualClock(&clock);
    {
        Media::CaptureDevice::ResetVideoDevices();
        const auto front = Media::CaptureDevice::VideoDevices().at(1);
        Media::CaptureSession session;
        session.AddInput(front);
        EXPECT_TRUE(session.CanSetSessionPreset(Media::kCaptureSessionPreset1280x720));
        EXPECT_FALSE(session.CanSetSessionPreset(Media::kCaptureSessionPreset1920x1080)) << "the front camera's largest is 720p";
        EXPECT_FALSE(session.CanSetSessionPreset("Preset4K"));
        session.SetSessionPreset(Media::kCaptureSessionPreset352x288);
        auto output = std::make_shared<Media::CaptureVideoDataOutput>();
        int frames = 0;
        // Captures the local counter by reference, so it may run only while this block is alive.
        output->delegate = [&](const Media::SampleBuffer& sample) {
            ++frames;
            EXPECT_EQ(sample.image->GetWidth(), 352u);
        };
        session.AddOutput(output);
        // A shortest frame duration of 1/10 s limits the camera to 10 frames per second.
        front->activeMinFrameDuration = Media::MakeMediaTime(1, 10);
        session.StartRunning();
        // Virtual time of 0.55 s covers five steps of 0.1 s. The extra half step keeps rounding at
        // a frame boundary from deciding the count.
        loop.RunUntil(loop.Now() + 0.55);
        EXPECT_EQ(frames, 5);
        session.StopRunning();
        loop.RunUntil(loop.Now() + 0.5);
        EXPECT_EQ(frames, 5);
    }
    Media::CaptureDevice::ResetVideoDevices();
    loop.Reset();
    // Both clock pointers must be dropped before the local clock goes out of scope.
    loop.SetVirtualClock(nullptr);
    SetMonotonicClock(nullptr);
}

TEST(ClipDescription, BadDescriptionsAreRefused)
{
    // Besides plain range errors, the list has a wrong version, a fraction for a whole number, an
    // unknown key and a key without a value. The nan entry matters because it compares false with
    // both limits, so a check that only rejects values below or above them would let it pass.
    const char* bad[] = {"", "kelto-clip 2\n", "kelto-clip 1\nwidth 0\n", "kelto-clip 1\nwidth 1.5\n",
                         "kelto-clip 1\nfps 1000\n", "kelto-clip 1\nseconds -1\n", "kelto-clip 1\ncolour 3\n",
                         "kelto-clip 1\nwidth\n", "kelto-clip 1\nseconds nan\n"};
    for (const char* text : bad)
    {
        Media::ClipDescription clip;
        std::string error;
        EXPECT_FALSE(Media::ParseClipDescription(text, clip, error)) << text;
        EXPECT_FALSE(error.empty());
    }
    Media::ClipDescription clip;
    std::string error;
    // Zero audio tracks is the lowest value allowed and must not be confused with a missing line,
    // which leaves the default of 1.
    ASSERT_TRUE(Media::ParseClipDescription("kelto-clip 1\nwidth 4\nheight 2\nfps 24\nseconds 0.5\naudio 0\n", clip, error));
    EXPECT_EQ(clip.width, 4);
    EXPECT_EQ(clip.framesPerSecond, 24);
    EXPECT_EQ(clip.audioTracks, 0);
}
