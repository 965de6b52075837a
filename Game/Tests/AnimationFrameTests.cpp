// Legacy animation through the test player on llvmpipe: a script plays a
// cube's walk, cross-fades to its attack (a lunge and a quarter turn) and
// queues its idle (breathing in height). The clips' events reach the script
// in order, each in the first frame at or past its time; three frames
// (walking, mid-attack, idle) against their golden images.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named: the frame tests build in one jumbo batch.
namespace AnimationFrameTests
{
const std::string kContent = KELTO_CONTENT_FOLDER;
const std::string kTests = KELTO_GAME_TESTS_FOLDER;

std::vector<std::string> ProbeLines(const std::string& output)
{
    return GameFrameTest::LinesStartingWith(output, "FighterProbe: ");
}

TEST(AnimationFrames, AScriptedFighterWalksAttacksAndIdlesWithItsEventsInOrder)
{
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const GameFrameTest::FrameRun run =
        GameFrameTest::RunGameFrames({kContent + "/Builtin/DefaultResources.json", kTests + "/Data/FighterScene.json"},
                                     "320x240@1", 60, "", {10, 30, 54}, frames, output);
    ASSERT_NE(run, GameFrameTest::FrameRun::BuildFailed) << output;
    ASSERT_NE(run, GameFrameTest::FrameRun::Unreadable) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    // At 30 frames a second: the walk's step at 0.25 s, the strike half a
    // second into the attack (cross-faded at 0.5 s), and the breath of the
    // idle clone that started a fade length before the attack's end.
    const std::vector<std::string> expected = {"FighterProbe: 0.270 Footstep walk", "FighterProbe: 1.003 Strike attack",
                                               "FighterProbe: 1.803 Breathe idle - Queued Clone"};
    EXPECT_EQ(ProbeLines(output), expected) << output;

    if (run == GameFrameTest::FrameRun::NoFrame)
    {
        if (ShellKit::IsCiRun())
            FAIL() << "no frame written:\n" << output;
        GTEST_SKIP() << "no frame written (no EGL context here?):\n" << output;
    }
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], kTests + "/Golden/FighterWalking.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], kTests + "/Golden/FighterAttacking.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[2], kTests + "/Golden/FighterIdling.png", 2));
}
} // namespace AnimationFrameTests
