// The shop's item panel through the test player on llvmpipe, over a
// stand-in shop list with one entry: its texts, stat pips and row labels
// drawn in the GUI pass turned by 10 degrees about the frame's centre, over
// the untilted frame, icon, action button, tabs and arrows. The frame
// matches its golden image, and sample pixels show the group tilted.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using GameFrameTest::FrameRun;
using GameFrameTest::PixelAt;
using GameFrameTest::RunGameFrame;

TEST(GameTiltedPanelFrame, TheTextsAndPipsAreDrawnTurnedAboutTheFramesCentre)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    ShellKit::FrameImage frame;
    std::string output;
    const FrameRun run = RunGameFrame({content + "/Builtin/DefaultResources.json", content + "/Builtin/GameSkin.json",
                                       tests + "/Data/TiltedPanel.json"},
                                      "480x320@1", 6, frame, output);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    ASSERT_EQ(frame.width, 480) << output;
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frame, tests + "/Golden/TiltedPanel.png", 2));
    // Stat row 0's first pip: GUI rect (260, 98, 12, 12), centre (266, 104),
    // turned 10 degrees about the frame's centre (240, 160) lands near
    // (275.3, 113.4), below the row's untilted band (y 98-110).
    const double a = 10 * 3.14159265358979 / 180;
    const double dx = 266 - 240, dy = 104 - 160;
    const int x = int(std::lround(240 + dx * std::cos(a) - dy * std::sin(a)));
    const int y = int(std::lround(160 + dx * std::sin(a) + dy * std::cos(a)));
    const GameFrameTest::Rgb pip = PixelAt(frame, x, y);
    EXPECT_GT(pip.r, 150) << x << ", " << y;
    EXPECT_LT(pip.g, 120) << x << ", " << y;
}
