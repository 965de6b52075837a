// The walk scene through the test player on llvmpipe: a scripted tap walks
// the walker to the tapped ground point with its clips following its speed,
// a spread and a pinch dolly the rig camera, which never passes the wall
// behind it. The probe's log is checked line by line, and three frames
// against their golden images (walking, pinched out, settled).
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Named: the frame tests build in one jumbo batch.
namespace WalkSceneFrameTests
{
const std::string kContent = KELTO_CONTENT_FOLDER;
const std::string kTests = KELTO_SCENE_CONTROLS_TESTS_FOLDER;

std::vector<std::string> ProbeLines(const std::string& output)
{
    return GameFrameTest::LinesStartingWith(output, "WalkProbe: ");
}

TEST(WalkSceneFrames, ATapWalksAndAPinchDolliesUpToTheWall)
{
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const GameFrameTest::FrameRun run = GameFrameTest::RunGameFrames(
        {kContent + "/Builtin/DefaultResources.json", kContent + "/Builtin/GameSkin.json",
         kTests + "/Data/WalkScene.json"},
        "320x568@1", 220, kTests + "/Data/WalkScene.jsonl", {19, 77, 218}, frames, output);
    ASSERT_NE(run, GameFrameTest::FrameRun::BuildFailed) << output;
    ASSERT_NE(run, GameFrameTest::FrameRun::Unreadable) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;

    const std::vector<std::string> expected = {
        "WalkProbe: label Walker : Idle3",
        "WalkProbe: walking from -1.87, 0.96 to 1.99, -0.34",
        "WalkProbe: label Walker : WalkForward",
        "WalkProbe: WalkForward plays at rate 1.00 for speed 4.00",
        "WalkProbe: arrived 0.85 from the target",
        "WalkProbe: WalkForward plays at rate 0.41 for speed 0.88",
        "WalkProbe: label Walker : Idle3",
        // Spread: the request reaches its limit, nothing is in the way.
        "WalkProbe: after the pinch: dolly 5.00 allowed 5.00 applied 5.00, 1.27 in front of the wall",
        // Pinched: the request goes to its lower limit, the wall holds the
        // camera one unit (along its slanted forward axis) in front.
        "WalkProbe: after the pinch: dolly -5.00 allowed 4.58 applied 4.68, 0.98 in front of the wall",
        "WalkProbe: settled: dolly -5.00 allowed 4.58 applied 4.58, 0.90 in front of the wall",
    };
    EXPECT_EQ(ProbeLines(output), expected) << output;
    // The rates are the driver's: 0.25 + 0.75 x speed / 4, at most 1.
    for (const std::string& line : ProbeLines(output))
    {
        float rate = 0, speed = 0;
        if (std::sscanf(line.c_str(), "WalkProbe: WalkForward plays at rate %f for speed %f", &rate, &speed) == 2)
        {
            EXPECT_NEAR(rate, 0.25f + 0.75f * std::fmin(speed / 4, 1), 0.01f) << line;
        }
    }

    if (run == GameFrameTest::FrameRun::NoFrame)
    {
        if (ShellKit::IsCiRun())
            FAIL() << "no frame written:\n" << output;
        GTEST_SKIP() << "no frame written (no EGL context here?):\n" << output;
    }
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], kTests + "/Golden/WalkSceneWalking.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], kTests + "/Golden/WalkSceneDollied.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[2], kTests + "/Golden/WalkSceneSettled.png", 2));
}
} // namespace WalkSceneFrameTests
