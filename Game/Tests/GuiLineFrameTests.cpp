// Lines drawn with GuiLine in a script's GUI pass, through the test player
// on llvmpipe: the frame matches its golden image, and sample pixels show
// each line's colour on its band and the background just beside it.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

TEST(GuiLineFrames, LinesLandOnTheirBandsInTheirColours)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const FrameRun run = RunGameFrames({content + "/Builtin/DefaultResources.json", tests + "/Data/GuiLines.json"},
                                       "320x160@1", 4, "", {}, frames, output);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    const ShellKit::FrameImage& frame = frames.at(0);
    ASSERT_EQ(frame.width, 320) << output;
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frame, tests + "/Golden/GuiLines.png", 2));
    // GUI coordinates: y down from the top, as the frame's rows.
    const struct
    {
        int x, y;
        int r, g, b;
    } samples[] = {
        {80, 20, 255, 0, 0},   {80, 26, 26, 26, 26},   // angle 0: the band, then below it
        {80, 38, 0, 255, 0},   {80, 42, 26, 26, 26},   // angle 180: turned over A, the band lies above y = 41.5
        {170, 80, 0, 0, 255},  {174, 80, 26, 26, 26},  // angle -90: from x = 168.5 to 172.5
        {80, 90, 255, 255, 0}, {80, 96, 26, 26, 26},   // the rect's diagonal through (80, 90)
        {80, 140, 0, 255, 255},                        // the content colour, 1 pixel
        {80, 100, 26, 26, 26},                         // no line of no length
    };
    for (const auto& s : samples)
    {
        const uint8_t* pixel = &frame.rgba[(size_t(s.y) * frame.width + s.x) * 4];
        EXPECT_NEAR(pixel[0], s.r, 3) << s.x << ", " << s.y;
        EXPECT_NEAR(pixel[1], s.g, 3) << s.x << ", " << s.y;
        EXPECT_NEAR(pixel[2], s.b, 3) << s.x << ", " << s.y;
    }
}
