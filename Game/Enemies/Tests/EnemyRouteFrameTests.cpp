// Enemies through the test player on llvmpipe: two enemies made from
// inactive templates walk their spawn-point routes on character
// controllers, one on the ten-clip layout round a square, one on the
// sixteen-clip layout out and back along a line; their clips follow the
// speed and the side they face, and the first picks the marker of its group
// that stays in view. The probes' log is checked line by line, and three
// frames against their golden images.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// Named: the frame tests build in one jumbo batch.
namespace EnemyRouteFrameTests
{
const std::string kContent = KELTO_CONTENT_FOLDER;
const std::string kTests = KELTO_ENEMIES_TESTS_FOLDER;

std::vector<std::string> ProbeLines(const std::string& output, const std::string& enemy)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    const std::string prefix = "EnemyRouteProbe: " + enemy + " ";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

TEST(EnemyRouteFrames, EnemiesWalkTheirRoutesWithClipsFollowingTheirFacingSide)
{
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const GameFrameTest::FrameRun run = GameFrameTest::RunGameFrames(
        {kContent + "/Builtin/DefaultResources.json", kTests + "/Data/EnemyRouteScene.json"}, "320x240@1", 200, "",
        {25, 80, 150}, frames, output);
    ASSERT_NE(run, GameFrameTest::FrameRun::BuildFailed) << output;
    ASSERT_NE(run, GameFrameTest::FrameRun::Unreadable) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;

    // Round the square: the entry point first, the marker whose offset
    // point stays in view, then each side's clip as the yaw crosses 0 and
    // 180 on the turns; arriving stands, and the move resumes once the
    // enemy faces its next point enough for its speed.
    const std::vector<std::string> routeA = {
        "starts at point 0",
        "picks marker Marker Near",
        "plays A move 1 side 1 at yaw 18",
        "reaches point 1",
        "plays A stand 1 side 1 at yaw 93",
        "plays A move 1 side 1 at yaw 64",
        "reaches point 2",
        "plays A stand 1 side 1 at yaw 1",
        "plays A move 0 side 0 at yaw 332",
        "reaches point 3",
        "plays A stand 0 side 0 at yaw 271",
        "plays A move 0 side 0 at yaw 242",
        "reaches point 0",
        "plays A stand 0 side 0 at yaw 182",
        "plays A move 1 side 1 at yaw 152",
    };
    EXPECT_EQ(ProbeLines(output, "Route A"), routeA) << output;
    // Out and back: with the next point straight behind, the enemy turns
    // on the spot standing, its stand clip switching side at yaw 180.
    const std::vector<std::string> routeB = {
        "starts at point 0",
        "plays B move 1 side 1 at yaw 18",
        "reaches point 1",
        "plays B stand 1 side 1 at yaw 95",
        "plays B stand 0 side 0 at yaw 191",
        "plays B move 0 side 0 at yaw 217",
        "reaches point 0",
        "plays B stand 0 side 0 at yaw 276",
        "plays B stand 1 side 1 at yaw 11",
        "plays B move 1 side 1 at yaw 37",
        "reaches point 1",
        "plays B stand 1 side 1 at yaw 95",
        "plays B stand 0 side 0 at yaw 191",
        "plays B move 0 side 0 at yaw 217",
        "reaches point 0",
        "plays B stand 0 side 0 at yaw 275",
    };
    EXPECT_EQ(ProbeLines(output, "Route B"), routeB) << output;

    if (run == GameFrameTest::FrameRun::NoFrame)
    {
        if (ShellKit::IsCiRun())
            FAIL() << "no frame written:\n" << output;
        GTEST_SKIP() << "no frame written (no EGL context here?):\n" << output;
    }
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], kTests + "/Golden/EnemyRouteStart.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], kTests + "/Golden/EnemyRouteTurning.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[2], kTests + "/Golden/EnemyRouteBack.png", 2));
}
} // namespace EnemyRouteFrameTests
