// The player's shots at a target range through the test player on
// llvmpipe: the fire taps of the HUD run, now with rays that reach the
// range, real impact effects with marks, and a recording battle controller.
// The shots push the range's loose bodies, leave impacts and marks on what
// they hit, and each shot reaches the controller as a notice; frames while
// firing and after it match their goldens.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

namespace
{
struct BodyReport
{
    float x = 0, y = 0, z = 0;
    int marks = -1;
};

// The recorder's report line of the named body.
BodyReport ReportOf(const std::string& output, const std::string& name)
{
    BodyReport report;
    for (const std::string& line : GameFrameTest::LinesStartingWith(output, "RangeBattleRecorder: " + name + " at"))
        std::sscanf(line.c_str() + line.find('('), "(%f, %f, %f), %d marks", &report.x, &report.y, &report.z,
                    &report.marks);
    return report;
}
} // namespace

TEST(PlayerRangeFrames, ShotsPushBodiesLeaveImpactsAndMarksAndReachTheBattleController)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    const std::string player = KELTO_PLAYER_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const FrameRun run = RunGameFrames({content + "/Builtin/DefaultResources.json", content + "/Game/Items.json",
                                        player + "/Data/PlayerRange.json"},
                                       "320x568@2", 152, player + "/Data/PlayerRangeFire.jsonl", {60, 150}, frames, output);
    ASSERT_NE(run, FrameRun::BuildFailed) << output;
    ASSERT_NE(run, FrameRun::Unreadable) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;

    // Fifteen rounds, each shot noticed once with its result: the range's
    // surfaces are no counted hits.
    EXPECT_EQ(GameFrameTest::LinesStartingWith(output, "RangeBattleRecorder: fired").size(), 15u) << output;
    EXPECT_EQ(GameFrameTest::LinesStartingWith(output, "RangeBattleRecorder: result miss").size(), 15u) << output;
    EXPECT_TRUE(GameFrameTest::LinesStartingWith(output, "RangeBattleRecorder: result hit").empty()) << output;

    // Every shot meets the middle target, a loose body: it is pushed back
    // down the range, carrying each shot's mark; nothing else is touched.
    // The impacts fill their list.
    const BodyReport middle = ReportOf(output, "Target B");
    EXPECT_GT(middle.z, 15.0f) << output;
    EXPECT_NEAR(middle.y, 1.0f, 0.05f) << output;
    EXPECT_EQ(middle.marks, 15) << output;
    for (const char* untouched : {"Target A", "Target C", "Back Wall"})
        EXPECT_EQ(ReportOf(output, untouched).marks, 0) << untouched << "\n" << output;
    EXPECT_EQ(ReportOf(output, "Target C").z, 12.0f) << output;
    EXPECT_EQ(GameFrameTest::LinesStartingWith(output, "RangeBattleRecorder: impacts 12").size(), 1u) << output;

    KELTO_SKIP_WITHOUT_GAME_FRAMES(run, output);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/PlayerRangeShooting.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], tests + "/Golden/PlayerRangeAfter.png", 2));
}
