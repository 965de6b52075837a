// A hit mark through the test player on llvmpipe with OpenGL ES 3.0 and
// 2.0: a turned decal box laid across the edge of a rotated, non-uniformly
// scaled block, against its golden frame.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>

// Named: the frame tests build in one jumbo batch.
namespace DecalFrameTests
{
const std::string kContent = KELTO_CONTENT_FOLDER;
const std::string kTests = KELTO_DECALS_TESTS_FOLDER;

class DecalFrames : public ::testing::TestWithParam<const char*>
{
};

TEST_P(DecalFrames, TheMarkLiesOnTheBlock)
{
    const std::string api = GetParam();
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    // An OS before 7 has no OpenGL ES 3.0: the player takes 2.0.
    const std::string screen = api == "GLES2" ? "240x240@1 --os-version 6.1" : "240x240@1";
    const GameFrameTest::FrameRun run = GameFrameTest::RunGameFrames(
        {kContent + "/Builtin/DefaultResources.json", kTests + "/Data/DecalScene.json"}, screen, 4, "", {}, frames,
        output);
    ASSERT_NE(run, GameFrameTest::FrameRun::BuildFailed) << output;
    ASSERT_NE(run, GameFrameTest::FrameRun::Unreadable) << output;
    EXPECT_NE(output.find("DecalProbe: "), std::string::npos) << output;
    EXPECT_NE(output.find("vertices, all in the box True"), std::string::npos) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    if (run == GameFrameTest::FrameRun::NoFrame)
    {
        if (ShellKit::IsCiRun())
            FAIL() << "no frame written:\n" << output;
        GTEST_SKIP() << "no frame written (no EGL context here?):\n" << output;
    }
    // Both APIs draw the one golden frame.
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], kTests + "/Golden/DecalOnBlock.png", 2));
}

INSTANTIATE_TEST_SUITE_P(OpenGLES, DecalFrames, ::testing::Values("GLES3", "GLES2"));
} // namespace DecalFrameTests
