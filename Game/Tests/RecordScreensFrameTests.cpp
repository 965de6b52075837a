// The record edition's profile and inbox scenes of the game's content in
// the test player: the profile editor opens on its name page, and a name
// typed on the on-screen keyboard shows filtered and cut to seven letters;
// an empty inbox shows no rows, "0 of 0" and no claim button. Frames
// against their golden images.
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
            content + "/Game/Resources.json",           content + "/Game/ScenesRecords.json",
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
    ASSERT_NE(run, FrameRun::BuildFailed) << output;
    ASSERT_NE(run, FrameRun::Unreadable) << output;
    KELTO_SKIP_WITHOUT_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/ProfileNamePage.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], tests + "/Golden/ProfileNameTyped.png", 2));
}

TEST(GameRecordScreensFrame, AnEmptyInboxShowsNoRowsAndNoClaimButton)
{
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const FrameRun run = RunGameFrames(Descriptions("StartAtInbox.json"), "320x568@2", 6, "", {4}, frames, output);
    ASSERT_NE(run, FrameRun::BuildFailed) << output;
    ASSERT_NE(run, FrameRun::Unreadable) << output;
    KELTO_SKIP_WITHOUT_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/InboxEmpty.png", 2));
}
