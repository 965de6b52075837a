// The prop yard through the test player on llvmpipe: a hit sets off the
// first barrel, whose blast knocks its neighbours off one after another;
// each leaves a scorch mark on the wall, and the barrels come back three
// seconds later. The probe's log is checked line by line, and three frames
// against their golden images (the blasts, the empty yard, the return).
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named: the frame tests build in one jumbo batch.
namespace PropYardFrameTests
{
const std::string kContent = KELTO_CONTENT_FOLDER;
const std::string kTests = KELTO_HITS_TESTS_FOLDER;

TEST(PropYardFrames, ABlastKnocksThePropsOffInAChainLeavesMarksAndTheyComeBack)
{
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const GameFrameTest::FrameRun run = GameFrameTest::RunGameFrames(
        {kContent + "/Builtin/DefaultResources.json", kTests + "/Data/PropYard.json"}, "320x568@1", 300, "",
        {20, 70, 298}, frames, output);
    ASSERT_NE(run, GameFrameTest::FrameRun::BuildFailed) << output;
    ASSERT_NE(run, GameFrameTest::FrameRun::Unreadable) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;

    const std::vector<std::string> expected = {
        "PropYardProbe: Barrel 1 hidden",
        "PropYardProbe: mark at x -4.5, local z 0.61",
        "PropYardProbe: Barrel 2 hidden",
        "PropYardProbe: mark at x -1.5, local z 0.62",
        "PropYardProbe: Barrel 3 hidden",
        "PropYardProbe: mark at x 1.5, local z 0.63",
        "PropYardProbe: Barrel 4 hidden",
        "PropYardProbe: mark at x 4.5, local z 0.64",
        "PropYardProbe: Barrel 1 back",
        "PropYardProbe: Barrel 2 back",
        "PropYardProbe: Barrel 3 back",
        "PropYardProbe: Barrel 4 back",
    };
    EXPECT_EQ(GameFrameTest::LinesStartingWith(output, "PropYardProbe: "), expected) << output;

    if (run == GameFrameTest::FrameRun::NoFrame)
    {
        if (ShellKit::IsCiRun())
            FAIL() << "no frame written:\n" << output;
        GTEST_SKIP() << "no frame written (no EGL context here?):\n" << output;
    }
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], kTests + "/Golden/PropYardBlasts.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], kTests + "/Golden/PropYardEmpty.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[2], kTests + "/Golden/PropYardBack.png", 2));
}
} // namespace PropYardFrameTests
