// The rewarded video offer through the test player: the video fake,
// configured by the home's services file, is ready 30 frames after the
// offer starts it; the ready mark shows, a scripted tap plays the video,
// the reward panel shows its text, and a tap on the panel raises result 2.
// The frames with the ready mark and with the panel match their goldens.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

namespace
{
// The frame number a probe line names, or -1.
int FrameOf(const std::string& output, const std::string& line)
{
    std::smatch match;
    if (!std::regex_search(output, match, std::regex(line + " in frame ([0-9]+)")))
        return -1;
    return std::stoi(match[1]);
}
} // namespace

TEST(GameOfferFrame, VideoBecomesReadyPlaysOnATapAndItsRewardIsRaisedOnThePanelTap)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    const std::string services =
        R"({"videoAds": {"supported": true, "readyAfterFrames": 30, "showFrames": 12, "results": [2]}})";
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    // Frame 38: the ready mark is up; frame 60: the reward panel.
    const FrameRun run =
        RunGameFrames({content + "/Builtin/DefaultResources.json", tests + "/Data/OfferScreen.json"}, "320x568@2", 80,
                      tests + "/Data/OfferTaps.jsonl", {38, 60}, frames, output, {{"Documents/services.json", services}});
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    const int ready = FrameOf(output, "OfferProbe: ready indicator shown");
    const int asked = FrameOf(output, "OfferProbe: video asked");
    const int panel = FrameOf(output, "OfferProbe: reward panel shown");
    EXPECT_GE(ready, 30) << output;
    EXPECT_GT(asked, ready) << output;
    EXPECT_GT(panel, asked) << output;
    EXPECT_NE(output.find("reward panel shown in frame " + std::to_string(panel) + ": You got 5 coins!"),
              std::string::npos)
        << output;
    // One result, 2, on the panel's tap: the panel is gone by then.
    const std::string result = "OfferProbe: result 2 in frame ";
    const size_t raised = output.find(result);
    ASSERT_NE(raised, std::string::npos) << output;
    EXPECT_GT(std::stoi(output.substr(raised + result.size())), panel);
    EXPECT_NE(output.find(", panel shown False", raised), std::string::npos) << output;
    EXPECT_EQ(output.find("OfferProbe: result", raised + result.size()), std::string::npos) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/OfferReady.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], tests + "/Golden/OfferRewardPanel.png", 2));
}

// The content's offer scene with the whole game content: the balance starts
// at 0 in red with one video left; the watch button shows once the fake's
// video is ready, a tap plays it, the reward panel shows the game's reward
// message, and the tap on the panel adds the reward, 5, to the balance (now
// white) and to the save file, leaving no video to offer.
TEST(GameOfferFrame, TheContentsOfferScenePaysAWatchedVideoIntoTheSaveFile)
{
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    const std::string services =
        R"({"videoAds": {"supported": true, "readyAfterFrames": 30, "showFrames": 12, "results": [2]}})";
    std::vector<std::string> content = GameFrameTest::GameContentDescriptions(KELTO_CONTENT_FOLDER);
    content.push_back(tests + "/Data/OfferSceneRun.json");
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    // Frame 60: the watch button; 110: the reward panel; 150: paid.
    const FrameRun run = RunGameFrames(content, "320x568@2", 160, tests + "/Data/OfferTaps.jsonl", {59, 109, 149},
                                       frames, output, {{"Documents/services.json", services}});
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    const auto line = [&](const std::string& text) { return FrameOf(output, "OfferRunProbe: " + text); };
    EXPECT_EQ(line("balance 0 red, Videos \\(1 left\\)"), 2) << output;
    const int shown = line("video button shown"), playing = line("video playing");
    EXPECT_GE(shown, 30) << output;
    EXPECT_GT(playing, shown) << output;
    // German, the game's first language: its message for a watched video.
    EXPECT_GT(line("reward panel shown: Sieh dir ein kurzes Video an und erhalte 100 Münzen\\."), playing) << output;
    EXPECT_GT(line("video over: balance 5 white, videos left 0, saved currency 5, video button False"), playing)
        << output;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/OfferSceneReady.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], tests + "/Golden/OfferSceneReward.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[2], tests + "/Golden/OfferScenePaid.png", 2));
}

// The content's balance scene: the balance label (0, red) and the back
// button, nothing else, on the phone and the tablet.
TEST(GameOfferFrame, TheContentsBalanceSceneShowsTheBalanceAndBack)
{
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<std::string> content = GameFrameTest::GameContentDescriptions(KELTO_CONTENT_FOLDER);
    content.push_back(tests + "/Data/BalanceSceneRun.json");
    for (const auto& [screen, golden] : {std::pair<const char*, const char*>{"320x568@2", "/Golden/BalanceScene.png"},
                                         {"768x1024@1", "/Golden/BalanceSceneTablet.png"}})
    {
        SCOPED_TRACE(screen);
        ShellKit::FrameImage frame;
        std::string output;
        const FrameRun run = GameFrameTest::RunGameFrame(content, screen, 8, frame, output);
        KELTO_REQUIRE_GAME_FRAMES(run, output);
        EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
        EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frame, tests + golden, 2));
    }
}
