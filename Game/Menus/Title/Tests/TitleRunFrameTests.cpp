// The title scene through the test player on the phone, by scripted taps:
// the link prompt and the link menu open and close with the highlight back
// on their buttons,
// the offer scene opens and its back button returns (the title at once), the prompt opens by
// itself on that second visit, and the start button fades into the select
// scene.
#include "Game/Tests/GameFrameRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

namespace
{
struct ProbeLine
{
    std::string what;
    double at;
};

std::vector<ProbeLine> ProbeLines(const std::string& output)
{
    std::vector<ProbeLine> lines;
    const std::regex line("TitleRunProbe: (.*) at ([0-9.]+)");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        lines.push_back({(*it)[1], std::stod((*it)[2])});
    return lines;
}
} // namespace

TEST(TitleRunFrames, TapsOpenThePanelsAndTheOfferSceneThenStartTheGame)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    const std::string title = std::string(KELTO_GAME_TESTS_FOLDER) + "/../Menus/Title/Tests/Data";
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const FrameRun run = RunGameFrames(
        {content + "/Builtin/DefaultResources.json", content + "/Game/Settings.json", content + "/Game/Scenes.json",
         content + "/Game/Resources.json", content + "/Game/Items.json", content + "/Game/SelectScreen.json",
         content + "/Game/WalletScenes.json", title + "/TitleRun.json"},
        "320x568@2", 500, title + "/TitleTaps.jsonl", {}, frames, output);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;

    std::vector<std::string> events;
    double startTapAnswered = -1, selectAt = -1;
    for (const ProbeLine& line : ProbeLines(output))
    {
        if (line.what == "scene Base")
            continue;
        events.push_back(line.what);
        if (line.what == "loading" && line.at > 6.4)
            startTapAnswered = line.at;
        if (line.what == "scene ChapterSelect")
            selectAt = line.at;
    }
    const std::vector<std::string> expected = {
        "scene Title",
        // Button 8: the prompt over the menu, the shared grid now the
        // prompt's own (its language link highlighted).
        "prompt shown", "panel open, highlight 0,1",
        // "Later": the prompt goes, the grid comes back on button 8.
        "prompt gone", "panel closed, highlight 1,2",
        // The link menu: its own grid on its first entry, then back on the
        // link menu button.
        "panel open, highlight 0,0", "panel closed, highlight 1,3",
        // The offer scene at once, and back at once: the title loads without
        // the fade.
        "scene Offer", "scene Title",
        // The second visit: the prompt opens by itself, "later" closes it
        // and the start button is highlighted (none was remembered).
        "prompt shown", "panel open, highlight 0,1", "prompt gone", "panel closed, highlight 1,5",
        // Start: the fade, then the select scene.
        "loading", "scene ChapterSelect"};
    EXPECT_EQ(events, expected) << output;
    ASSERT_GT(startTapAnswered, 0) << output;
    EXPECT_GE(selectAt - startTapAnswered, 0.5) << "the select scene after the half-second fade";
}
