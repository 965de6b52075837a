// The game's start-up scene through the test player on the phone (640 x
// 1136 pixels, 30 frames a second): its
// pictures, the logo on black, the notice, then a scripted tap on accept
// reaches the title scene; a second run with the same save skips the
// notice and reaches the title scene untouched.
#include "Game/Tests/GameFrameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

namespace StartUpFrames
{
struct Rgb
{
    int r, g, b;
};

Rgb PixelAt(const ShellKit::FrameImage& frame, int x, int y)
{
    const size_t at = (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
    return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
}

::testing::AssertionResult Shows(const ShellKit::FrameImage& frame, int x, int y, Rgb expected)
{
    const Rgb seen = PixelAt(frame, x, y);
    if (std::abs(seen.r - expected.r) <= 4 && std::abs(seen.g - expected.g) <= 4 && std::abs(seen.b - expected.b) <= 4)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << seen.r << ", " << seen.g << ", " << seen.b << ") at " << x << ", " << y;
}

const Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kPictureC{50, 70, 200}, kLogo{240, 200, 40}, kAccept{60, 170, 90},
    kTitleBackground{31, 51, 87};
} // namespace StartUpFrames

using namespace StartUpFrames;

TEST(StartUpFrames, TheNoticeIsAcceptedOnceAndTheTitleFollows)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    const std::vector<std::string> descriptions = {
        content + "/Builtin/DefaultResources.json", content + "/Builtin/GameSkin.json", content + "/Game/Items.json",
        content + "/Game/Resources.json",          content + "/Game/Scenes.json",      content + "/Game/ScenesStartUp.json",
        content + "/Game/Settings.json",           tests + "/Data/StartUpRun.json"};
    // Frames at 1 s (the last picture), 3 s (the logo), 4.6 s (the notice)
    // and 5.5 s (after the tap at 5 s).
    const std::vector<int> indices = {30, 90, 138, 165};
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    GameFrameTest::RemoveRunFolder();
    FrameRun run = RunGameFrames(descriptions, "568x320@2", 170, tests + "/Data/StartUpAccept.jsonl", indices, frames,
                                 output, {}, true);
    ASSERT_NE(run, FrameRun::BuildFailed) << output;
    ASSERT_NE(run, FrameRun::Unreadable) << output;
    if (run == FrameRun::NoFrame)
    {
        if (ShellKit::IsCiRun())
            FAIL() << "no frames written:\n" << output;
        GTEST_SKIP() << "no frames written (no EGL context here?):\n" << output;
    }
    ASSERT_EQ(frames.size(), 4u);
    ASSERT_EQ(std::make_pair(frames[0].width, frames[0].height), std::make_pair(640, 1136));
    EXPECT_TRUE(Shows(frames[0], 320, 568, kPictureC)) << "the last picture in the middle";
    EXPECT_TRUE(Shows(frames[0], 10, 10, kWhite)) << "on white";
    EXPECT_TRUE(Shows(frames[1], 320, 568, kLogo)) << "the logo";
    EXPECT_TRUE(Shows(frames[1], 10, 10, kBlack)) << "on black";
    EXPECT_TRUE(Shows(frames[2], 180, 1136 - 105, kAccept)) << "the notice's accept button";
    EXPECT_TRUE(Shows(frames[3], 10, 10, kTitleBackground)) << "the title scene after the tap";

    // The same home again, no tap: the notice accepted before is skipped.
    run = RunGameFrames(descriptions, "568x320@2", 170, "", {138}, frames, output, {}, true);
    ASSERT_EQ(run, FrameRun::Captured) << output;
    EXPECT_TRUE(Shows(frames.at(0), 10, 10, kTitleBackground)) << "the title scene at 4.6 s without a tap";
    GameFrameTest::RemoveRunFolder();
}
