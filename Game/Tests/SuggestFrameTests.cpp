// The item suggestion scene of the game's content in the test player. The
// save leaves one item of each suggested category unowned (main weapon 5 at
// 9000, side weapon 3 at 8000) with 10000 to spend, so both cards show;
// buying the first leaves 1000 and the second's price in red; the player
// leaves by the menu button, which saves nothing itself. A restart then
// suggests only the side weapon, with the balance the purchase left.
#include "Game/Tests/GameFrameRun.h"
#include "Game/Tests/RunSaveFile.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

namespace
{
// Item state rows "index,state,amount" of a category, every item owned but
// the equipped first one and the one left to suggest.
std::string CategoryStates(int items, int equippedAmount, int unowned)
{
    std::string rows;
    for (int item = 0; item < items; ++item)
    {
        const int state = item == 0 ? 2 : item == unowned ? 0 : 1;
        rows += (item ? "|" : "") + std::to_string(item) + "," + std::to_string(state) + "," +
                std::to_string(item == 0 ? equippedAmount : 0);
    }
    return rows;
}
} // namespace

TEST(GameSuggestFrame, BothCardsShowAndAPurchaseLeftByTheMenuSurvivesARestart)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    const std::vector<std::string> descriptions = {
        content + "/Builtin/DefaultResources.json", content + "/Game/Settings.json",
        content + "/Game/Scenes.json",              content + "/Game/Resources.json",
        content + "/Game/Items.json",               content + "/Game/ScenesItemSuggest.json",
        tests + "/Data/StartAtSuggestions.json"};
    const std::string itemStates = CategoryStates(20, 450, 5) + "-" + CategoryStates(6, 999, 3) +
                                   "-0,2,5|1,1,0|2,1,0-0,0,0|1,0,0|2,0,0|3,0,0";
    const auto save = GameFrameTest::SaveFilesOf({{"saveMarker", "True", "bool"},
                                                  {"itemStates", itemStates, "str"},
                                                  {"currency", "10000", "int"}});
    GameFrameTest::RemoveRunFolder();
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    // Frame 30: both cards; 70: after the purchase; 100: the fade to the menu.
    FrameRun run = RunGameFrames(descriptions, "320x568@2", 110, tests + "/Data/SuggestBuyThenMenu.jsonl",
                                 {30, 70, 100}, frames, output, save, true);
    ASSERT_NE(run, FrameRun::BuildFailed) << output;
    ASSERT_NE(run, FrameRun::Unreadable) << output;
    if (run == FrameRun::NoFrame)
        GameFrameTest::RemoveRunFolder();
    KELTO_SKIP_WITHOUT_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    EXPECT_EQ(output.find("nothing to suggest"), std::string::npos) << output;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/SuggestBothCards.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], tests + "/Golden/SuggestAfterPurchase.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[2], tests + "/Golden/SuggestMenuFade.png", 2));

    // The restart, on the home the first run left.
    output.clear();
    run = RunGameFrames(descriptions, "320x568@2", 30, "", {}, frames, output, {}, true);
    GameFrameTest::RemoveRunFolder();
    ASSERT_EQ(run, FrameRun::Captured) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/SuggestAfterRestart.png", 2));
}
