// Screens of the game as a phone and a tablet show them: the test data
// builder makes the data folder, the headless test player renders it on
// llvmpipe, and its last frame must match the committed golden image.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrame;

namespace
{
const std::string kContent = KELTO_CONTENT_FOLDER;
const std::string kTests = KELTO_GAME_TESTS_FOLDER;

// The frame of descriptions on screen against the golden image named.
void ExpectGoldenFrame(const std::vector<std::string>& descriptions, const std::string& screen, int width, int height,
                       const std::string& golden)
{
    ShellKit::FrameImage frame;
    std::string output;
    const FrameRun run = RunGameFrame(descriptions, screen, 5, frame, output);
    ASSERT_NE(run, FrameRun::BuildFailed) << output;
    ASSERT_NE(run, FrameRun::Unreadable) << output;
    if (run == FrameRun::NoFrame)
    {
        if (ShellKit::IsCiRun())
            FAIL() << "no frame written:\n" << output;
        GTEST_SKIP() << "no frame written (no EGL context here?):\n" << output;
    }
    EXPECT_EQ(frame.width, width);
    EXPECT_EQ(frame.height, height);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frame, kTests + "/Golden/" + golden, 2));
}
} // namespace

// The title scene on a phone of 1136 x 640 pixels, held in landscape.
TEST(GameTitleFrame, MatchesItsGoldenImage)
{
    ExpectGoldenFrame({kContent + "/Builtin/DefaultResources.json", kContent + "/Game/Settings.json",
                       kContent + "/Game/Scenes.json", kContent + "/Game/Resources.json",
                       kTests + "/Data/StartAtTitle.json"},
                      "320x568@2", 1136, 640, "Title.png");
}

// One toolkit screen (a full-screen backdrop, a corner pinned by screen
// ratio, a letterboxed button and a scaled label) on the phone and on a
// tablet of 1024 x 768, whose reference layout differs.
TEST(GameToolkitFrame, TheScreenMatchesItsGoldenImagesOnPhoneAndTablet)
{
    const std::vector<std::string> screen = {kContent + "/Builtin/DefaultResources.json",
                                             kTests + "/Data/ToolkitScreen.json"};
    ExpectGoldenFrame(screen, "320x568@2", 1136, 640, "ToolkitPhone.png");
    ExpectGoldenFrame(screen, "768x1024@1", 1024, 768, "ToolkitTablet.png");
}
