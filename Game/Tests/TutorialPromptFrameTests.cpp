// A tutorial end prompt over a small battle scene as the test player draws
// it on the phone: the hint at rest, half faded after a scripted tap and
// gone but for the box's remainder once the fade ends, which tells the
// battle controller (a test-kit stand-in) once that the tutorial is over.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

TEST(GameTutorialPromptFrames, ATapFadesThePromptAndFinishesTheTutorialOnce)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    // At 30 frames a second: frame 20 before the tap at 1 s, frame 37 in the
    // middle of the 0.5 s fade, frame 60 after it.
    const FrameRun run = RunGameFrames({content + "/Builtin/DefaultResources.json", tests + "/Data/TutorialPromptScene.json"},
                                       "320x568@2", 70, tests + "/Data/TutorialPromptTap.jsonl", {20, 37, 60},
                                       frames, output);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    const std::string finished = "TutorialProbe: tutorial finished at ";
    const size_t first = output.find(finished);
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(finished, first + finished.size()), std::string::npos) << "one call per tap:\n" << output;
    const float at = std::stof(output.substr(first + finished.size()));
    EXPECT_NEAR(at, 1.5f, 0.1f) << "the fade lasts 0.5 s from the tap";
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/TutorialPromptAtRest.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], tests + "/Golden/TutorialPromptFading.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[2], tests + "/Golden/TutorialPromptFaded.png", 2));
}
