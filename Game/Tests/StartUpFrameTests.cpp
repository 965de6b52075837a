// The game's first scene through the test player on the phone (640 x 1136
// pixels): it opens the analytics session and adds the start-up scene, whose
// pictures, logo on black and notice follow; a scripted tap on accept
// reaches the title scene. A second run with the same save skips the notice
// and reaches the title scene untouched; each run opens one session.
#include "Game/Tests/GameFrameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

namespace StartUpFrames
{
struct Rgb
{
    int r, g, b;
};

Rgb PixelAt(const ShellKit::FrameImage& frame, int x, int y)
{
    const size_t at = (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
    return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
}

bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.b - b.b) <= 4; }

// A frame as a letter: P a picture on white, L the logo on black, N the
// notice (its accept button), T the title scene, ? anything between.
char Classify(const ShellKit::FrameImage& frame)
{
    const Rgb corner = PixelAt(frame, 10, 10), middle = PixelAt(frame, 320, 568), accept = PixelAt(frame, 180, 1136 - 105);
    const Rgb pictures[] = {{200, 40, 40}, {40, 160, 60}, {50, 70, 200}};
    if (Near(corner, {255, 255, 255}))
        for (const Rgb& picture : pictures)
            if (Near(middle, picture))
                return 'P';
    if (Near(corner, {0, 0, 0}) && Near(middle, {240, 200, 40}))
        return 'L';
    if (Near(accept, {60, 170, 90}))
        return 'N';
    if (Near(corner, {31, 51, 87}))
        return 'T';
    return '?';
}

// How many lines of the run's analytics log hold text.
int AnalyticsLines(const std::string& text)
{
    std::ifstream file(GameFrameTest::RunFolder() / "Home" / "Documents" / "analytics.jsonl");
    std::stringstream log;
    log << file.rdbuf();
    const std::string lines = log.str();
    int count = 0;
    for (size_t at = lines.find(text); at != std::string::npos; at = lines.find(text, at + 1))
        ++count;
    return count;
}

// The letters of the frames, each run of one letter once, '?' left out.
std::string Sequence(const std::vector<ShellKit::FrameImage>& frames)
{
    std::string sequence;
    for (const ShellKit::FrameImage& frame : frames)
    {
        const char letter = Classify(frame);
        if (letter != '?' && (sequence.empty() || sequence.back() != letter))
            sequence += letter;
    }
    return sequence;
}
} // namespace StartUpFrames


TEST(StartUpFrames, TheNoticeIsAcceptedOnceAndTheTitleFollows)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    const std::vector<std::string> descriptions = {
        content + "/Builtin/DefaultResources.json", content + "/Builtin/GameSkin.json", content + "/Game/Items.json",
        content + "/Game/Resources.json",          content + "/Game/Scenes.json",      content + "/Game/ScenesStartUp.json",
        content + "/Game/Settings.json"};
    // Every tenth frame of at least 6 s (the player paces 30 or 60 frames a
    // second): the tap comes at 5 s, after the notice opened (4.2 s).
    std::vector<int> indices;
    for (int i = 0; i < 360; i += 10)
        indices.push_back(i);
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    GameFrameTest::RemoveRunFolder();
    FrameRun run = RunGameFrames(descriptions, "568x320@2", 362, tests + "/Data/StartUpAccept.jsonl", indices, frames,
                                 output, {}, true);
    ASSERT_NE(run, FrameRun::BuildFailed) << output;
    ASSERT_NE(run, FrameRun::Unreadable) << output;
    if (run == FrameRun::NoFrame)
    {
        GameFrameTest::RemoveRunFolder();
        if (ShellKit::IsCiRun())
            FAIL() << "no frames written:\n" << output;
        GTEST_SKIP() << "no frames written (no EGL context here?):\n" << output;
    }
    ASSERT_EQ(std::make_pair(frames.at(0).width, frames.at(0).height), std::make_pair(640, 1136));
    EXPECT_EQ(StartUpFrames::Sequence(frames), "PLNT") << output;
    EXPECT_EQ(StartUpFrames::AnalyticsLines("\"startSession\""), 1);
    EXPECT_EQ(StartUpFrames::AnalyticsLines("\"logEvent\""), 1);

    // The same home again, no tap: the notice accepted before is skipped.
    run = RunGameFrames(descriptions, "568x320@2", 362, "", indices, frames, output, {}, true);
    ASSERT_EQ(run, FrameRun::Captured) << output;
    EXPECT_EQ(StartUpFrames::Sequence(frames), "PLT") << output;
    EXPECT_EQ(StartUpFrames::AnalyticsLines("\"startSession\""), 2);
    GameFrameTest::RemoveRunFolder();
}
