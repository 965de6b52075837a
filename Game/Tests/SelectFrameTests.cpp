// The chapter select scene of the game's content in the test player: the
// first visit offers the daily draw over the carousel; a scripted draw and
// a later tap close the panel and give the screen back; a tap on the
// centred card opens its stage grid and one on a stage leaves through the
// fade panel. Frames of the panel, the carousel, the grid and the fade
// against their golden images. A save that opens mode 1's first chapter
// lets a second run switch to mode 1 and leave through the fade panel from
// that chapter's card.
#include "Game/Tests/GameFrameRun.h"
#include "Game/Tests/RunSaveFile.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

namespace
{
// The game's content, started at the select scene.
std::vector<std::string> SelectDescriptions()
{
    const std::string content = KELTO_CONTENT_FOLDER;
    return {content + "/Builtin/DefaultResources.json", content + "/Game/Settings.json",
            content + "/Game/Scenes.json",              content + "/Game/Resources.json",
            content + "/Game/Items.json",               content + "/Game/SelectScreen.json",
            std::string(KELTO_GAME_TESTS_FOLDER) + "/Data/StartAtSelect.json"};
}
} // namespace

TEST(GameSelectFrame, FromTheDailyDrawToTheCarouselTheStageGridAndAStagesFade)
{
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    // Frame 3: the panel over the screen; 70: the carousel alone; 100: the
    // stage grid; 118: the fade after the stage tap.
    const FrameRun run = RunGameFrames(
        SelectDescriptions(),
        "320x568@2", 120, tests + "/Data/SelectDrawTaps.jsonl", {3, 70, 100, 118}, frames, output);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/SelectDrawPanel.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], tests + "/Golden/SelectCarousel.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[2], tests + "/Golden/SelectStageGrid.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[3], tests + "/Golden/SelectStageFade.png", 2));
}

TEST(GameSelectFrame, AModeOneChapterOpenedByTheSaveLeavesThroughTheFadePanel)
{
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    // Rows per mode: mode 0 and mode 1 have their first chapter open.
    const auto save = GameFrameTest::SaveFilesOf(
        {{"saveMarker", "True", "bool"}, {"chapterUnlocksByMode", "1,0,0,0,0,0,0,0|1,0,0,0,0,0,0,0|0,0", "str"}});
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    // Frame 100: mode 1's carousel; 130: the fade after the card tap.
    const FrameRun run = RunGameFrames(
        SelectDescriptions(),
        "320x568@2", 170, tests + "/Data/SelectModeOneTaps.jsonl", {100, 130}, frames, output, save);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    // Mode 1's chapters load the pre-battle scene (a mode-2 card would load
    // its bonus scene, a mode-0 card open the stage grid); this run's data
    // leaves that scene out, so the load is asked and logged as missing.
    EXPECT_NE(output.find("PreBattle"), std::string::npos) << "the chapter's load was asked:\n" << output;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/SelectModeOneCarousel.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], tests + "/Golden/SelectModeOneFade.png", 2));
}
