// The toolkit's text-and-button panels in the game's base scene as the
// phone shows them: a caption panel and a context panel of ten values made
// by a test-kit probe, two scripted taps reporting their slots, and the
// frames before and during the second tap against their golden images.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

TEST(GamePanelFrame, TapsReportTheirSlotsAndFramesMatchTheirGoldens)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    // The game state paces the player at 60 frames a second. Frame 4: both
    // panels at rest; frame 18: the context panel's middle button held
    // (lighter).
    const FrameRun run = RunGameFrames({content + "/Builtin/DefaultResources.json", content + "/Game/Settings.json",
                                        content + "/Game/Scenes.json", content + "/Game/Resources.json",
                                        tests + "/Data/PanelScene.json"},
                                       "320x568@2", 28, tests + "/Data/PanelTaps.jsonl", {4, 18}, frames, output);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    const std::string contextTap = "PanelProbe: context panel tapped slot 1";
    const size_t caption = output.find("PanelProbe: caption panel tapped slot 0");
    const size_t context = output.find(contextTap);
    EXPECT_NE(caption, std::string::npos) << output;
    EXPECT_NE(context, std::string::npos) << output;
    EXPECT_LT(caption, context);
    EXPECT_EQ(output.find("tapped slot", context + contextTap.size()), std::string::npos) << "one report per tap:\n" << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/PanelsAtRest.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], tests + "/Golden/PanelsHeld.png", 2));
}
