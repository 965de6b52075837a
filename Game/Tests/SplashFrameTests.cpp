// The splash scene as the test player draws it on the phone: its three
// pictures in turn, the next scene, then the fade panel's cover rising over
// frames to full cover and the scene after it with the panel gone.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

namespace SplashFrames
{
struct Rgb
{
    int r, g, b;
};

bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3; }

// The corner of a frame as a letter: the pictures A, B, C, the scenes' clear
// colour S, the panel's full cover P, anything else R (the cover rising).
char Classify(const ShellKit::FrameImage& frame)
{
    const size_t at = (size_t(20) * size_t(frame.width) + 20) * 4;
    const Rgb corner = {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
    const std::pair<char, Rgb> known[] = {
        {'A', {200, 30, 30}}, {'B', {30, 200, 30}}, {'C', {30, 30, 200}}, {'S', {31, 51, 87}}, {'P', {231, 151, 30}}};
    for (const auto& [letter, colour] : known)
        if (Near(corner, colour))
            return letter;
    return 'R';
}
} // namespace SplashFrames

using SplashFrames::Classify;

TEST(GameSplashFrames, ThePicturesPlayThenTheFadePanelCoversTheNextChange)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<int> indices;
    // Every other frame of the 60 a second the game state paces the player at.
    for (int i = 0; i < 140; i += 2)
        indices.push_back(i);
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const FrameRun run = RunGameFrames({content + "/Builtin/DefaultResources.json", content + "/Game/Items.json",
                                        content + "/Game/Resources.json", content + "/Game/Scenes.json",
                                        content + "/Game/Settings.json", tests + "/Data/SplashScene.json"},
                                       "320x568@2", 200, "", indices, frames, output);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    ASSERT_FALSE(frames.empty());
    std::string sequence, all;
    int rising = 0;
    for (const ShellKit::FrameImage& frame : frames)
    {
        const char letter = Classify(frame);
        all += letter;
        rising += letter == 'R';
        if (sequence.empty() || sequence.back() != letter)
            sequence += letter;
    }
    // The next scene asks for the change on arrival, so its first frame
    // already shows the cover rising.
    EXPECT_EQ(sequence, "ABCRPS") << all;
    EXPECT_GE(rising, 3) << "the cover rises over frames: " << all;
}
