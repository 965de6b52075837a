// The impact row through the test player on llvmpipe: one shot at each of
// five surfaces leaves its effect and mark; then a flying attack object
// plays its swoop backwards over the ground, marking it as it goes, and is
// removed at the clip's end. The probe's log is checked line by line, and
// three frames against their golden images (the marked row, the flight, the
// ground after it).
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named: the frame tests build in one jumbo batch.
namespace ImpactRowFrameTests
{
const std::string kContentFolder = KELTO_CONTENT_FOLDER;
const std::string kHitsTests = KELTO_HITS_TESTS_FOLDER;

TEST(ImpactRowFrames, ShotsMarkTheRowAndAFlyingAttackSwoopsBackwardsMarkingTheGround)
{
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const GameFrameTest::FrameRun run = GameFrameTest::RunGameFrames(
        {kContentFolder + "/Builtin/DefaultResources.json", kHitsTests + "/Data/ImpactRow.json"}, "320x568@1", 120,
        "", {25, 50, 115}, frames, output);
    ASSERT_NE(run, GameFrameTest::FrameRun::BuildFailed) << output;
    ASSERT_NE(run, GameFrameTest::FrameRun::Unreadable) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;

    const std::vector<std::string> expected = {
        "ImpactRowProbe: Wood Panel -> 900 0 0, effect Effect 1(Clone), marks 1",
        "ImpactRowProbe: Metal Panel -> 10000 1 0, effect Effect 2(Clone), marks 2",
        "ImpactRowProbe: Stone Panel -> 10000 0 0, effect Effect 3(Clone), marks 0",
        "ImpactRowProbe: Sand Panel -> 1 0 0, effect Effect 6(Clone), marks 6",
        "ImpactRowProbe: Brick Panel -> 10000 1 0, effect Effect 8(Clone), marks 0",
        "ImpactRowProbe: launched swoop backwards",
        // From the clip's end at x -6 back to its start at x 6.
        "ImpactRowProbe: flyer at x -6.0, y 0.8",
        "ImpactRowProbe: flyer at x -2.3, y 1.2",
        "ImpactRowProbe: flyer at x 1.7, y 2.0",
        "ImpactRowProbe: flyer at x 5.7, y 3.4",
        "ImpactRowProbe: the flyer is gone, 23 marks on the ground",
    };
    EXPECT_EQ(GameFrameTest::LinesStartingWith(output, "ImpactRowProbe: "), expected) << output;

    if (run == GameFrameTest::FrameRun::NoFrame)
    {
        if (ShellKit::IsCiRun())
            FAIL() << "no frame written:\n" << output;
        GTEST_SKIP() << "no frame written (no EGL context here?):\n" << output;
    }
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], kHitsTests + "/Golden/ImpactRowMarked.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], kHitsTests + "/Golden/ImpactRowFlight.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[2], kHitsTests + "/Golden/ImpactRowAfter.png", 2));
}
} // namespace ImpactRowFrameTests
