// The record edition's profile and inbox scenes of the game's content in
// the test player: the profile editor opens on its name page, and a name
// typed on the on-screen keyboard shows filtered and cut to seven letters;
// emblems changed and saved on leaving are the card's again after a
// restart of the player; an empty inbox shows no rows, "0 of 0" and no
// claim button. Frames against their golden images or each other.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

namespace
{
std::vector<std::string> Descriptions(const std::string& start)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    return {content + "/Builtin/DefaultResources.json", content + "/Builtin/GameSkin.json",
            content + "/Game/Settings.json",            content + "/Game/Scenes.json",
            content + "/Game/Resources.json",           content + "/Game/RecordStatus.json",
            content + "/Game/ScenesRecords.json",
            std::string(KELTO_GAME_TESTS_FOLDER) + "/Data/" + start};
}
} // namespace

TEST(GameRecordScreensFrame, TheProfileNameFieldShowsOnlyTheLettersItTakes)
{
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    // Frame 3: the name page; 22: the typed name in the field.
    const FrameRun run = RunGameFrames(Descriptions("StartAtProfile.json"), "320x568@2", 24,
                                       tests + "/Data/ProfileNameTyping.jsonl", {3, 22}, frames, output);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/ProfileNamePage.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], tests + "/Golden/ProfileNameTyped.png", 2));
}

TEST(GameRecordScreensFrame, EmblemsSavedOnLeavingAreTheCardsAfterARestart)
{
    using GameFrameTest::Near;
    using GameFrameTest::PixelAt;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> before, after;
    std::string output;
    // The runs keep their home; it goes when the test ends, however it ends.
    struct RemoveAtEnd
    {
        ~RemoveAtEnd() { GameFrameTest::RemoveRunFolder(); }
    } removeAtEnd;
    // The first emblem's centre, in pixels from the top left.
    const int x = 380, y = 290;
    // Frames 14: the card as it opens; 40: after two steps of its first
    // picker; the leaving waits a second, then saves and loads the title.
    FrameRun run = RunGameFrames(Descriptions("StartAtProfile.json"), "320x568@2", 150,
                                 tests + "/Data/ProfileEmblemSteps.jsonl", {14, 40}, before, output, {}, true);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    ASSERT_EQ(before.size(), 2u);
    ASSERT_FALSE(Near(PixelAt(before[0], x, y), PixelAt(before[1], x, y))) << "the steps changed no picture";

    // A new run on the same home: the start-up reads the save.
    run = RunGameFrames(Descriptions("StartAtProfile.json"), "320x568@2", 32, tests + "/Data/ProfileEmblemTab.jsonl",
                        {30}, after, output, {}, true);
    ASSERT_EQ(run, FrameRun::Captured) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    const GameFrameTest::Rgb shown = PixelAt(after[0], x, y), saved = PixelAt(before[1], x, y);
    EXPECT_TRUE(Near(shown, saved)) << shown.r << " " << shown.g << " " << shown.b << " is not the saved emblem's "
                                    << saved.r << " " << saved.g << " " << saved.b;
}

TEST(GameRecordScreensFrame, AnEmptyInboxShowsNoRowsAndNoClaimButton)
{
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const FrameRun run = RunGameFrames(Descriptions("StartAtInbox.json"), "320x568@2", 6, "", {4}, frames, output);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/InboxEmpty.png", 2));
}
