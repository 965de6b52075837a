// The intro movie through the player: a tap on its button plays the
// content's clip (written by the data builder into the raw folder) on the
// player's own movie player; the game is paused while the clip runs and
// resumes at its end.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The seconds logged after "PauseProbe: paused <state> at "; -1 when absent.
double PauseAt(const std::string& output, const std::string& state)
{
    const std::string line = "PauseProbe: paused " + state + " at ";
    const size_t at = output.find(line);
    return at == std::string::npos ? -1 : std::stod(output.substr(at + line.size()));
}
} // namespace

TEST(GameMovieRun, ATapPlaysTheContentsClipWhileTheGamePauses)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const GameFrameTest::FrameRun run = GameFrameTest::RunGameFrames(
        {content + "/Builtin/DefaultResources.json", content + "/Game/Resources.json", tests + "/Data/MovieScene.json"},
        "320x568@2", 300, tests + "/Data/MovieTap.jsonl", {}, frames, output);
    ASSERT_NE(run, GameFrameTest::FrameRun::BuildFailed) << output;
    KELTO_SKIP_WITHOUT_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("cannot play"), std::string::npos) << output;
    const double paused = PauseAt(output, "True"), resumed = PauseAt(output, "False");
    ASSERT_GE(paused, 0.5) << "paused by the tap:\n" << output;
    ASSERT_GT(resumed, paused) << "resumed at the clip's end:\n" << output;
    // The clip lasts two seconds.
    EXPECT_NEAR(resumed - paused, 2.0, 0.25) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
}
