// The video player on the media kit's synthetic clips: loading and
// readiness, the texture that follows the player's clock, and the reported
// failures.
#include "Classes/VideoPlayer.h"

#include "Classes/Tests/ShellTestFixture.h"
#include "Platform/Media/AssetReader.h"
#include "Platform/Media/MediaAsset.h"
#include "Platform/Media/MediaPlayer.h"
#include "Platform/Media/PixelBuffer.h"
#include "Platform/ShellKit/NotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// Counts the callbacks, so a test can tell one notification from a repeated one.
struct RecordingDelegate : VideoPlayerDelegate
{
    int ready = 0, finished = 0;
    void OnPlayerReady() override { ++ready; }
    void OnPlayerDidFinishPlayingVideo() override { ++finished; }
};

// Adds a clip folder and a player with its delegate to the running shell. The player is a member,
// so its destructor unloads once more after TearDown, by then with nothing left to release.
class VideoPlayerTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The process id keeps test programs running side by side out of each other's clips.
        m_Folder = std::filesystem::temp_directory_path() / ("kelto-video-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
        // The game is started before any playback because texture sampling needs the main GL ES
        // context.
        StartGame();
        m_Player.SetDelegate(&m_Delegate);
    }
    void TearDown() override
    {
        // Unloading comes before the base TearDown, while the graphics context and the
        // notification center are still set up.
        m_Player.UnloadPlayer();
        // The flag is process-wide and would otherwise restart stopped players in later tests.
        VideoPlayer::ResetRouteChangeSeen();
        std::filesystem::remove_all(m_Folder);
        ShellTest::TearDown();
    }

    std::string Clip(const std::string& body)
    {
        const std::filesystem::path path = m_Folder / "clip.txt";
        // The temporary stream closes at the end of this statement, so the clip is complete before
        // its URL is returned. A second call overwrites the first clip.
        std::ofstream(path) << body;
        return "file://" + path.string();
    }

    void LoadReady(const std::string& url)
    {
        ASSERT_TRUE(m_Player.LoadVideo(url));
        // Readiness arrives from the loading completion, which runs on the main loop.
        RunPending();
        ASSERT_TRUE(m_Player.ReadyToPlay());
    }

    // Compares whole log entries, so the expected text must include the trailing newline.
    bool Logged(const std::string& line) const
    {
        return std::find(Engine().log.begin(), Engine().log.end(), line) != Engine().log.end();
    }

    // Gives -1 without a reader, which keeps that case apart from a reader that has read nothing.
    int64_t SamplesRead() const { return m_Player.GetReader() ? m_Player.GetReader()->GetSamplesRead() : -1; }

    std::filesystem::path m_Folder;
    RecordingDelegate m_Delegate;
    VideoPlayer m_Player;
};
} // namespace

// At 10 frames a second the frames lie 0.1 s apart. The clock at 0.05 s needs frames 0 and 0.1; at
// 0.15 s it passes 0.1, so one more read reaches 0.2.
TEST_F(VideoPlayerTest, TextureFollowsTheClockOnly)
{
    EXPECT_EQ(m_Player.DurationSeconds(), 0.0f);
    EXPECT_FALSE(m_Player.SetAudioVolume(0.5f)) << "not before ready";
    LoadReady(Clip("kelto-clip 1\nwidth 8\nheight 4\nfps 10\nseconds 1\naudio 2\n"));
    EXPECT_EQ(m_Delegate.ready, 1);
    EXPECT_EQ(m_Player.DurationSeconds(), 1.0f);
    EXPECT_EQ(m_Player.VideoSize().width, 8);
    ASSERT_TRUE(m_Player.PlayToTexture());
    EXPECT_TRUE(m_Player.IsPlaying());

    EXPECT_EQ(m_Player.CurFrameTexture(), 0) << "the clock has not moved";
    EXPECT_EQ(SamplesRead(), 0);
    RunFor(0.05);
    const intptr_t first = m_Player.CurFrameTexture();
    EXPECT_NE(first, 0);
    EXPECT_EQ(SamplesRead(), 2) << "frames 0 and 1: the first after the clock is shown";
    EXPECT_EQ(m_Player.CurFrameTexture(), first) << "same clock, same texture";
    EXPECT_EQ(SamplesRead(), 2) << "and no sample read";

    RunFor(0.1);
    m_Player.CurFrameTexture();
    EXPECT_EQ(SamplesRead(), 3) << "the clock moved one frame";

    m_Player.Pause();
    RunFor(0.3);
    const intptr_t paused = m_Player.CurFrameTexture();
    EXPECT_NE(paused, 0) << "a paused player keeps its last texture";
    EXPECT_EQ(SamplesRead(), 3);
    EXPECT_FALSE(m_Player.IsPlaying());
    // The observer only sets a flag; the restart happens in the next CurFrameTexture call, which
    // finds the rate at zero.
    ShellKit::NotificationCenter::Default().Post(Media::kAudioSessionRouteChangeNotification, nullptr);
    m_Player.CurFrameTexture();
    EXPECT_TRUE(m_Player.IsPlaying()) << "a route change restarts a stopped player";

    EXPECT_TRUE(m_Player.SetAudioVolume(0.5f));
    // The clip stood at about 0.15 s of 1 s, so another second takes it past its end.
    RunFor(1.0);
    EXPECT_EQ(m_Delegate.finished, 1);
    EXPECT_EQ(m_Player.CurFrameTexture(), 0) << "no samples are left after the end";
    EXPECT_EQ(m_Player.CurFrameTexture(), 0);
}

TEST_F(VideoPlayerTest, SeeksLandOnWholeSeconds)
{
    LoadReady(Clip("kelto-clip 1\nfps 10\nseconds 3\n"));
    ASSERT_TRUE(m_Player.PlayToTexture());
    m_Player.Pause();
    // The fraction is cut off, so 1.7 becomes 1 s. The reader still starts at frame 0: eleven
    // frames up to 1.0 s and the one at 1.1 s make twelve.
    m_Player.SeekTo(1.7f);
    m_Player.Resume();
    m_Player.CurFrameTexture();
    EXPECT_EQ(SamplesRead(), 12) << "the clock reads 1 s: frames up to the first after it, at 1.1 s";
    // The frame timestamp returns to 0, so the next call reads one more frame, at 1.2 s. At 0.51 s
    // the clock is still behind that frame and nothing is read.
    m_Player.Rewind();
    RunFor(0.01);
    m_Player.CurFrameTexture();
    EXPECT_EQ(SamplesRead(), 13) << "a backward seek leaves the reader where it is";
    RunFor(0.5);
    m_Player.CurFrameTexture();
    EXPECT_EQ(SamplesRead(), 13) << "until the clock passes the reader's frame again";
}

TEST_F(VideoPlayerTest, FailuresAreReportedAndChangeNothing)
{
    EXPECT_FALSE(m_Player.LoadVideo("clip.mov")) << "no scheme";
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file:///x"));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("https://example.org/x"));

    // A well-formed URL is accepted even when the file is missing; the failure appears once the
    // asset's values are loaded.
    ASSERT_TRUE(m_Player.LoadVideo("file://" + (m_Folder / "missing.txt").string()));
    RunPending();
    EXPECT_FALSE(m_Player.ReadyToPlay());
    EXPECT_TRUE(Logged("[prepareAsset]Error: The requested URL was not found on this server.\n"));
    EXPECT_FALSE(m_Player.PlayToTexture());

    // A stream can become ready and play, but it gets no reader, so there is no texture to return.
    LoadReady("https://example.org/stream");
    ASSERT_TRUE(m_Player.PlayToTexture());
    EXPECT_TRUE(Logged("[prepareReader]Error: non-file url. no video to texture.\n"));
    EXPECT_TRUE(m_Player.IsPlaying()) << "the sound still plays";
    RunFor(0.2);
    EXPECT_EQ(m_Player.CurFrameTexture(), 0);

    // Unloading returns the readiness, duration and size to what a new player reports.
    m_Player.UnloadPlayer();
    EXPECT_FALSE(m_Player.ReadyToPlay());
    EXPECT_EQ(m_Player.DurationSeconds(), 0.0f);
    EXPECT_EQ(m_Player.VideoSize().width, 0);
}
