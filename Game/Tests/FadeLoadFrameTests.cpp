// A fade load between two of the content's scenes as the test player draws
// it on the phone and on a tablet: the base scene, the loading panel fading
// in to full cover with its tip, then the title scene of the layout (its
// golden image) with the panel gone.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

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

// The scenes' clear colour and the loading panel's backdrop at full cover.
constexpr Rgb kSceneColour = {31, 51, 87};
constexpr Rgb kPanelColour = {231, 151, 30};

// x, y from the top left.
Rgb PixelAt(const ShellKit::FrameImage& frame, int x, int y)
{
    const size_t at = (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
    return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
}
Rgb CornerOf(const ShellKit::FrameImage& frame) { return PixelAt(frame, 20, 20); }
// The middle of the tip picture, above the screen's centre.
Rgb TipOf(const ShellKit::FrameImage& frame) { return PixelAt(frame, frame.width / 2, frame.height * 2 / 5); }

bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2; }

struct Layout
{
    const char* screen;
    int width, height;
    const char* title; // the title scene the layout loads
    const char* golden;
};

const Layout kLayouts[] = {
    {"320x568@2", 1136, 640, "Title", "Title.png"},
    {"768x1024@1", 1024, 768, "Title_Tablet", "TitleTablet.png"},
};
} // namespace

TEST(GameFadeLoadFrames, TheLoadingPanelCoversTheChangeThenTheLayoutsSceneShows)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<int> indices;
    for (int i = 0; i < 40; ++i)
        indices.push_back(i);
    for (const Layout& layout : kLayouts)
    {
        SCOPED_TRACE(layout.screen);
        std::vector<ShellKit::FrameImage> frames;
        std::string output;
        const FrameRun run = RunGameFrames({content + "/Builtin/DefaultResources.json", content + "/Game/Items.json",
                                            content + "/Game/Resources.json", content + "/Game/Scenes.json",
                                            content + "/Game/Settings.json", tests + "/Data/FadeLoadScene.json"},
                                           layout.screen, 60, "", indices, frames, output);
        KELTO_REQUIRE_GAME_FRAMES(run, output);
        EXPECT_NE(output.find(std::string("FadeLoadProbe: in ") + layout.title + " after"), std::string::npos) << output;
        ASSERT_EQ(frames.size(), indices.size());
        EXPECT_EQ(frames[0].width, layout.width);
        EXPECT_EQ(frames[0].height, layout.height);

        // The base scene, a rising cover, full cover, then the new scene.
        ASSERT_TRUE(Near(CornerOf(frames[0]), kSceneColour));
        size_t frame = 1;
        int rising = 0;
        for (int last = -1; frame < frames.size() && !Near(CornerOf(frames[frame]), kPanelColour); ++frame, ++rising)
        {
            const Rgb corner = CornerOf(frames[frame]);
            EXPECT_GT(corner.r, last) << "frame " << frame << ": the cover only rises";
            last = corner.r;
        }
        EXPECT_GE(rising, 3) << "the cover fades in over frames";
        int covered = 0;
        for (; frame < frames.size() && Near(CornerOf(frames[frame]), kPanelColour); ++frame, ++covered)
            EXPECT_FALSE(Near(TipOf(frames[frame]), kPanelColour)) << "frame " << frame << ": the tip picture shows";
        EXPECT_GE(covered, 3) << "the panel covers the screen until the load";
        ASSERT_LT(frame, frames.size()) << "the new scene never showed";
        EXPECT_TRUE(Near(CornerOf(frames[frame]), kSceneColour)) << "frame " << frame;
        EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[frame], tests + "/Golden/" + layout.golden, 2))
            << "frame " << frame;
    }
}
