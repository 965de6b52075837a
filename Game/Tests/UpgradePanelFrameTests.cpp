// The upgrade panel of a content battle scene through the test player: at
// the last stage of chapter 1 the panel opens (shown by a probe, as the
// stage screen would), an input script taps its next-stage button, and the
// loading panel fades in over it until chapter 2's scene shows.
#include "Game/Tests/GameFrameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

namespace
{
// The panel's backdrop, the loading panel's backdrop at full cover and the
// battle scenes' clear colour.
constexpr GameFrameTest::Rgb kPanelColour = {70, 30, 90};
constexpr GameFrameTest::Rgb kLoadingColour = {12, 16, 28};
constexpr GameFrameTest::Rgb kSceneColour = {31, 51, 87};
// The next-stage and back buttons, and an entry's frame, left of their texts.
constexpr GameFrameTest::Rgb kNextColour = {60, 150, 70}, kBackColour = {150, 60, 50}, kEntryColour = {60, 90, 140};

// The first frame from `from` on whose corner shows colour, or frames.size().
size_t FirstWith(const std::vector<ShellKit::FrameImage>& frames, size_t from, GameFrameTest::Rgb colour)
{
    while (from < frames.size() && !GameFrameTest::Near(GameFrameTest::CornerOf(frames[from]), colour))
        ++from;
    return from;
}
} // namespace

TEST(GameUpgradePanelFrames, TheNextStageButtonAtAChaptersLastStageFadesToTheNextChapter)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<int> indices;
    for (int i = 0; i < 140; ++i)
        indices.push_back(i);
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const FrameRun run = RunGameFrames(
        {content + "/Builtin/DefaultResources.json", content + "/Game/Items.json", content + "/Game/Resources.json",
         content + "/Game/Scenes.json", content + "/Game/Settings.json", content + "/Game/UpgradePanel.json",
         tests + "/Data/UpgradePanelRun.json"},
        "320x568@2", 150, tests + "/Data/UpgradePanelTap.jsonl", indices, frames, output);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    EXPECT_NE(output.find("UpgradePanelProbe: shown in Chapter1, next stage 2-1"), std::string::npos) << output;
    // The panel's next-stage action, in its order.
    const size_t banner = output.find("PanelStageScreen: banner False");
    const size_t timeScale = output.find("PanelBattleStandIn: time scale restored");
    ASSERT_NE(banner, std::string::npos) << output;
    EXPECT_NE(timeScale, std::string::npos) << output;
    EXPECT_LT(banner, timeScale);
    EXPECT_NE(output.find("UpgradePanelProbe: in Chapter2, chapter 1 stage 0, loading False"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("PanelStageScreen: show"), std::string::npos) << "the stage screen stays hidden";

    // The panel, then the loading panel over it, then the new scene.
    ASSERT_EQ(frames.size(), indices.size());
    const size_t panel = FirstWith(frames, 0, kPanelColour);
    ASSERT_LT(panel, frames.size()) << "the panel never showed";
    EXPECT_TRUE(GameFrameTest::Near(GameFrameTest::PixelAt(frames[panel], 780, 300), kNextColour));
    EXPECT_TRUE(GameFrameTest::Near(GameFrameTest::PixelAt(frames[panel], 780, 480), kBackColour));
    EXPECT_TRUE(GameFrameTest::Near(GameFrameTest::PixelAt(frames[panel], 120, 100), kEntryColour));
    const size_t loading = FirstWith(frames, panel, kLoadingColour);
    ASSERT_LT(loading, frames.size()) << "the loading panel never covered the screen";
    const size_t scene = FirstWith(frames, loading, kSceneColour);
    ASSERT_LT(scene, frames.size()) << "the next chapter's scene never showed";
    EXPECT_GE(loading - panel, 30u) << "the panel stays until the tap";
    EXPECT_GE(scene - loading, 3u) << "the loading panel covers the change";
}
