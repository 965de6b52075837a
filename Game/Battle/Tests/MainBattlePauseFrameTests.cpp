// The main battle scene of the game's content through the test player on
// llvmpipe: its pause button opens the pause panel, resume closes it and
// lets the battle run on, the button opens it again and give up ends the
// battle lost; the result screen follows, its quit button leads to the
// select screen and that screen's back button to the title. Frames of the
// panel, the battle resumed, the result screen and the title match their
// goldens. An emptied life opens the continue offer; left unused it
// loses the battle.
#include "Game/Battle/Tests/ModeBattleProbeLines.h"
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named: the frame tests build in one jumbo batch.
namespace MainBattlePauseFrameTests
{
using GameFrameTest::FrameRun;
using ModeBattleProbeLines::FrameOf;
using ModeBattleProbeLines::FramesOf;

TEST(MainBattlePauseFrames, PauseResumePauseAndGiveUpLeadThroughTheResultScreenToTheTitle)
{
    const std::string tests = KELTO_BATTLE_TESTS_FOLDER;
    std::vector<std::string> content = GameFrameTest::GameContentDescriptions(KELTO_CONTENT_FOLDER);
    content.push_back(tests + "/Data/MainBattlePause.json");
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    // Frames: the panel, the battle resumed, the result screen, the title.
    const FrameRun run = GameFrameTest::RunGameFrames(content, "320x568@2", 780, tests + "/Data/MainBattlePause.jsonl",
                                                      {199, 229, 449, 769}, frames, output, {}, false, "--seed 1");
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    ASSERT_EQ(FrameOf(output, "in Chapter1"), 2) << output;

    // The pause button (3 s), resume (3.5 s), the button again (4 s), give
    // up (4.5 s): the panel and the pause follow each tap in its frame.
    const std::vector<int> panel = FramesOf(output, "pause panel "), paused = FramesOf(output, "paused ");
    ASSERT_EQ(panel.size(), 4u) << output;
    EXPECT_EQ(FramesOf(output, "pause panel True"), (std::vector<int>{panel[0], panel[2]})) << output;
    // (The probe logs no pause change once the battle is over.)
    EXPECT_EQ(paused, std::vector<int>(panel.begin(), panel.begin() + 3)) << output;
    for (size_t i = 0; i < panel.size(); ++i)
    {
        EXPECT_GE(panel[i], 182 + 30 * int(i)) << i;
        EXPECT_LE(panel[i], 186 + 30 * int(i)) << i;
    }
    // Give up ends the battle lost in its frame, and the result screen
    // follows by the controller's result delay (2 real seconds) once the
    // lost banner has gone.
    EXPECT_EQ(FramesOf(output, "battle over, result 0, gave up True"), std::vector<int>{panel[3]}) << output;
    const int result = FrameOf(output, "result screen shown");
    EXPECT_GE(result - panel[3], 120) << output;
    EXPECT_LT(result, 449) << output;
    // Quit (8 s) fades to the select screen; its back button (11 s), once
    // its first visit's daily draw is closed, to the title.
    const int select = FrameOf(output, "left for ChapterSelect");
    EXPECT_GT(select, 482) << output;
    const int title = FrameOf(output, "then in Title");
    EXPECT_GT(title, 662) << output;
    EXPECT_GT(title, select) << output;

    const std::vector<std::string> goldens = {tests + "/Golden/MainBattlePause.png",
                                              tests + "/Golden/MainBattleResumed.png",
                                              tests + "/Golden/MainBattleGaveUp.png",
                                              tests + "/Golden/MainBattleTitle.png"};
    ModeBattleProbeLines::ExpectFramesMatchGoldens(frames, goldens);
}

// The life emptied with the continue affordable: the chapter scene's offer
// opens over the paused battle, and once its five real seconds pass unused
// the battle ends lost.
TEST(MainBattlePauseFrames, AnEmptiedLifeOpensTheContinueOfferAndItsExpiryLosesTheBattle)
{
    const std::string tests = KELTO_BATTLE_TESTS_FOLDER;
    std::vector<std::string> content = GameFrameTest::GameContentDescriptions(KELTO_CONTENT_FOLDER);
    content.push_back(tests + "/Data/MainBattleLoss.json");
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const FrameRun run =
        GameFrameTest::RunGameFrames(content, "320x568@2", 560, "", {230}, frames, output, {}, false, "--seed 1");
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    const int hit = FrameOf(output, "lethal damage");
    ASSERT_EQ(hit, 200) << output;
    EXPECT_EQ(FramesOf(output, "continue offer True"), std::vector<int>{hit}) << output;
    EXPECT_EQ(FrameOf(output, "paused True"), hit) << output;
    const int closed = FrameOf(output, "continue offer False");
    EXPECT_GE(closed, hit + 300) << output;
    EXPECT_LE(closed, hit + 310) << output;
    EXPECT_EQ(FramesOf(output, "battle over, result 0, gave up False"), std::vector<int>{closed}) << output;

    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/MainBattleContinueOffer.png", 2));
}
} // namespace MainBattlePauseFrameTests
