// The player's movie player on the media kit, on a virtual clock: a clip
// ends once, after its length, on the loop's pass after the media player's
// end; a clip that cannot be read ends at once; a stopped player reports
// nothing; a location without a known scheme gets no player.
#include "Runtime/IPhone/MediaMoviePlayer.h"

#include "Platform/ShellKit/RunLoop.h"

#include "Runtime/Core/Time/VirtualClock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
class MediaMoviePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMonotonicClock(&m_Clock);
        ShellKit::RunLoop::Main().Reset();
        ShellKit::RunLoop::Main().SetVirtualClock(&m_Clock);
        m_Folder = std::filesystem::temp_directory_path() / ("kelto-movie-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Folder);
        std::ofstream(m_Folder / "clip") << "kelto-clip 1\nfps 10\nseconds 1.5\n";
        std::ofstream(m_Folder / "bad") << "not a clip\n";
    }
    void TearDown() override
    {
        ShellKit::RunLoop::Main().Reset();
        ShellKit::RunLoop::Main().SetVirtualClock(nullptr);
        SetMonotonicClock(nullptr);
        std::filesystem::remove_all(m_Folder);
    }
    std::unique_ptr<MoviePlayer> Make(const std::string& name)
    {
        return MakeMediaMoviePlayer(GetMovieSource((m_Folder / name).string(), "/unused"));
    }
    // Runs the loop until the player reports its end (or 10 s pass): the
    // virtual time of the report, -1 without one.
    double PlayToEnd(MoviePlayer& player)
    {
        ShellKit::RunLoop& loop = ShellKit::RunLoop::Main();
        const double start = loop.Now();
        double endedAt = -1;
        int reports = 0;
        player.onFinished = [&] {
            ++reports;
            endedAt = loop.Now() - start;
        };
        player.Play();
        loop.RunUntil(start + 10);
        EXPECT_LE(reports, 1) << "the end is reported once";
        return endedAt;
    }

    VirtualClock m_Clock;
    std::filesystem::path m_Folder;
};
} // namespace

TEST_F(MediaMoviePlayerTest, AClipEndsOnceAfterItsLength)
{
    std::unique_ptr<MoviePlayer> player = Make("clip");
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->GetView());
    EXPECT_NEAR(PlayToEnd(*player), 1.5, 0.05);
}

TEST_F(MediaMoviePlayerTest, AClipThatCannotBeReadEndsAtOnce)
{
    for (const char* name : {"bad", "missing"})
    {
        SCOPED_TRACE(name);
        std::unique_ptr<MoviePlayer> player = Make(name);
        ASSERT_TRUE(player);
        const double ended = PlayToEnd(*player);
        EXPECT_GE(ended, 0);
        EXPECT_LT(ended, 0.05);
    }
}

TEST_F(MediaMoviePlayerTest, AStoppedPlayerReportsNothing)
{
    std::unique_ptr<MoviePlayer> player = Make("clip");
    bool reported = false;
    player->onFinished = [&] { reported = true; };
    player->Play();
    ShellKit::RunLoop::Main().RunUntil(ShellKit::RunLoop::Main().Now() + 0.5);
    player->Stop();
    ShellKit::RunLoop::Main().RunUntil(ShellKit::RunLoop::Main().Now() + 5);
    EXPECT_FALSE(reported);
}

TEST_F(MediaMoviePlayerTest, ALocationWithoutAKnownSchemeGetsNoPlayer)
{
    EXPECT_FALSE(MakeMediaMoviePlayer(GetMovieSource("rtsp://example.com/clip", "/unused")));
    EXPECT_TRUE(MakeMediaMoviePlayer(GetMovieSource("https://example.com/clip", "/unused")));
}
