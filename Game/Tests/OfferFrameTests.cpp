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
    ASSERT_NE(run, FrameRun::BuildFailed) << output;
    ASSERT_NE(run, FrameRun::Unreadable) << output;
    KELTO_SKIP_WITHOUT_GAME_FRAMES(run, output);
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
