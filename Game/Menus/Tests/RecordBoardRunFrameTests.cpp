// The record board scene of the game's content through the test player, in
// the language-4 edition: a registered player opens their own row, steps
// the card's icon once and its badge twice and closes it; the emblems are
// sent badge first, and a second run of the player on the same home reads
// them back from save section 11.
#include "Game/Tests/GameFrameRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GameFrameTest::FrameRun;
using GameFrameTest::LinesStartingWith;
using GameFrameTest::RunGameFrames;

TEST(RecordBoardRun, ACardsEmblemChangeIsSentAndReadBackAfterARestart)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string data = std::string(KELTO_GAME_TESTS_FOLDER) + "/../Menus/Tests/Data";
    const std::vector<std::string> descriptions = {
        content + "/Builtin/DefaultResources.json", content + "/Game/Settings.json", content + "/Game/Scenes.json",
        content + "/Game/Resources.json",          content + "/Game/Items.json",    content + "/Game/RecordStatus.json",
        content + "/Game/ScenesRecordBoard.json",
        data + "/RecordBoardRun.json"};
    const std::vector<std::pair<std::string, std::string>> home = {
        {"settings.json", R"({"game": {"languageIndex": 4}})"}};
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    GameFrameTest::RemoveRunFolder();
    FrameRun run = RunGameFrames(descriptions, "320x568@2", 150, data + "/RecordBoardTaps.jsonl", {}, frames, output,
                                 home, true);
    ASSERT_NE(run, FrameRun::BuildFailed) << output;
    ASSERT_NE(run, FrameRun::Unreadable) << output;
    if (run == FrameRun::NoFrame)
        GameFrameTest::RemoveRunFolder();
    KELTO_SKIP_WITHOUT_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    EXPECT_EQ(LinesStartingWith(output, "RecordBoardProbe: "),
              (std::vector<std::string>{"RecordBoardProbe: loaded  0,0,0,0,0,0,0", "RecordBoardProbe: sent 2 1"}))
        << output;

    // The same home, no taps: the start-up reads the stored emblems back.
    run = RunGameFrames(descriptions, "320x568@2", 20, "", {}, frames, output, home, true);
    GameFrameTest::RemoveRunFolder();
    ASSERT_EQ(run, FrameRun::Captured) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    EXPECT_EQ(LinesStartingWith(output, "RecordBoardProbe: "),
              std::vector<std::string>{"RecordBoardProbe: loaded rider 1,2,0,0,0,0,0"})
        << output;
}
