// A camera fade over the title scene through the headless test player on
// llvmpipe: the screen fade overlay fades in from alpha 0 to 1, and every
// frame must be the title blended toward black by the overlay's coverage.
// The GUI texture shader doubles the colour's alpha (0.5 is the texture's
// own), so the overlay covers min(1, 2 alpha) of each pixel.
#include "Game/Tests/GameFrameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

namespace
{
// At the 60 frames a second the game state paces the player at.
constexpr int kFadeFrames = 48;

// The largest difference of a colour channel between frame and base
// darkened by coverage.
int LargestFadeError(const ShellKit::FrameImage& frame, const ShellKit::FrameImage& base, float coverage)
{
    int largest = 0;
    for (size_t i = 0; i < frame.rgba.size(); ++i)
    {
        if (i % 4 == 3)
            continue;
        const float expected = float(base.rgba[i]) * (1.0f - coverage);
        largest = std::max(largest, int(std::lround(std::fabs(float(frame.rgba[i]) - expected))));
    }
    return largest;
}

int BrightFadePixels(const ShellKit::FrameImage& frame)
{
    int bright = 0;
    for (size_t i = 0; i + 3 < frame.rgba.size(); i += 4)
        bright += frame.rgba[i] + frame.rgba[i + 1] + frame.rgba[i + 2] > 60;
    return bright;
}
} // namespace

TEST(GameCameraFadeFrames, TheTitleFadesToBlackAsTheOverlayAlphaRises)
{
    std::vector<int> indices;
    for (int index = 0; index < kFadeFrames - 1; ++index)
        indices.push_back(index);
    std::vector<ShellKit::FrameImage> images;
    std::string output;
    const std::string content = KELTO_CONTENT_FOLDER;
    const FrameRun run = RunGameFrames({content + "/Builtin/DefaultResources.json", content + "/Game/Settings.json",
                                        content + "/Game/Scenes.json", content + "/Game/Resources.json",
                                        std::string(KELTO_GAME_TESTS_FOLDER) + "/Data/TitleCameraFade.json"},
                                       "160x240@1", kFadeFrames, "", indices, images, output);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    // Capture n (images[n - 1]) shows frame n + 1 of Time.frameCount.
    std::map<int, float> alphaOf;
    const std::regex line("CameraFadeProbe: frame ([0-9]+) alpha ([0-9.]+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        alphaOf[std::stoi((*it)[1])] = std::stof((*it)[2]);
    ASSERT_GE(alphaOf.size(), 10u) << output;
    ASSERT_EQ(alphaOf.begin()->second, 0.0f) << "the overlay is made transparent";
    ASSERT_EQ(alphaOf.rbegin()->second, 1.0f) << "the fade ends at 1";

    const int baseFrame = alphaOf.begin()->first;
    ASSERT_GE(baseFrame, 2);
    const ShellKit::FrameImage& base = images[size_t(baseFrame - 2)];
    EXPECT_GT(BrightFadePixels(base), int(base.rgba.size() / 4 / 10)) << "the title shows under the clear overlay";
    bool half = false;
    bool full = false;
    for (const auto& [frame, alpha] : alphaOf)
    {
        if (size_t(frame - 1) > images.size())
            break;
        // The vertex colour is 8 bits.
        const float coverage = std::min(1.0f, 2.0f * std::round(alpha * 255.0f) / 255.0f);
        half |= coverage > 0.35f && coverage < 0.65f;
        full |= coverage == 1.0f;
        EXPECT_LE(LargestFadeError(images[size_t(frame - 2)], base, coverage), 3)
            << "frame " << frame << " at alpha " << alpha;
    }
    EXPECT_TRUE(half) << "a frame half way";
    EXPECT_TRUE(full) << "a frame fully covered";
    EXPECT_EQ(BrightFadePixels(images.back()), 0) << "black at the end";
}
