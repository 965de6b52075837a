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
struct Rgb
{
    int r, g, b;
};

// The panel's backdrop, the loading panel's backdrop at full cover and the
// battle scenes' clear colour.
constexpr Rgb kPanelColour = {70, 30, 90};
constexpr Rgb kLoadingColour = {12, 16, 28};
constexpr Rgb kSceneColour = {31, 51, 87};
// The next-stage and back buttons, and an entry's frame, left of their texts.
constexpr Rgb kNextColour = {60, 150, 70}, kBackColour = {150, 60, 50}, kEntryColour = {60, 90, 140};

// x, y from the top left.
Rgb PixelAt(const ShellKit::FrameImage& frame, int x, int y)
{
    const size_t at = (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
    return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
}
Rgb CornerOf(const ShellKit::FrameImage& frame) { return PixelAt(frame, 20, 20); }
bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3; }

// The first frame from `from` on whose corner shows colour, or frames.size().
size_t FirstWith(const std::vector<ShellKit::FrameImage>& frames, size_t from, Rgb colour)
{
    while (from < frames.size() && !Near(CornerOf(frames[from]), colour))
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
    ASSERT_NE(run, FrameRun::BuildFailed) << output;
    ASSERT_NE(run, FrameRun::Unreadable) << output;
    if (run == FrameRun::NoFrame)
    {
        if (ShellKit::IsCiRun())
            FAIL() << "no frames written:\n" << output;
        GTEST_SKIP() << "no frames written (no EGL context here?):\n" << output;
    }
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
    EXPECT_TRUE(Near(PixelAt(frames[panel], 780, 300), kNextColour));
    EXPECT_TRUE(Near(PixelAt(frames[panel], 780, 480), kBackColour));
    EXPECT_TRUE(Near(PixelAt(frames[panel], 120, 100), kEntryColour));
    const size_t loading = FirstWith(frames, panel, kLoadingColour);
    ASSERT_LT(loading, frames.size()) << "the loading panel never covered the screen";
    const size_t scene = FirstWith(frames, loading, kSceneColour);
    ASSERT_LT(scene, frames.size()) << "the next chapter's scene never showed";
    EXPECT_GE(loading - panel, 30u) << "the panel stays until the tap";
    EXPECT_GE(scene - loading, 3u) << "the loading panel covers the change";
}
