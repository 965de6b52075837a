// The camera scene through the test player on llvmpipe: the enter button
// switches to the orthographic top view, a scripted drag moves the crate to a
// free cell of the 10-unit grid (its translucent ghost following the
// finger), and a tap on the spawn button puts a post under the pointer. The
// probe's log is checked line by line, and three frames against their golden
// images (the start, the drag, the end).
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named: the frame tests build in one jumbo batch.
namespace CameraSceneFrameTests
{
const std::string kContent = KELTO_CONTENT_FOLDER;
const std::string kTests = KELTO_SCENE_CONTROLS_TESTS_FOLDER;

std::vector<std::string> ProbeLines(const std::string& output)
{
    return GameFrameTest::LinesStartingWith(output, "CameraProbe: ");
}

TEST(CameraSceneFrames, ADragPlacesTheCrateOnAFreeCellAndATapSpawnsAPost)
{
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const GameFrameTest::FrameRun run = GameFrameTest::RunGameFrames(
        {kContent + "/Builtin/DefaultResources.json", kContent + "/Builtin/GameSkin.json",
         kTests + "/Data/CameraScene.json"},
        "320x568@1", 80, kTests + "/Data/CameraScene.jsonl", {3, 27, 78}, frames, output);
    ASSERT_NE(run, GameFrameTest::FrameRun::BuildFailed) << output;
    ASSERT_NE(run, GameFrameTest::FrameRun::Unreadable) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;

    const std::vector<std::string> expected = {
        "CameraProbe: orthographic",
        "CameraProbe: picked Crate",
        "CameraProbe: Crate stands at (5.0, 2.5, -5.0)",
        "CameraProbe: spawned at (40.5, 3.0, -16.9)",
    };
    EXPECT_EQ(ProbeLines(output), expected) << output;

    if (run == GameFrameTest::FrameRun::NoFrame)
    {
        if (ShellKit::IsCiRun())
            FAIL() << "no frame written:\n" << output;
        GTEST_SKIP() << "no frame written (no EGL context here?):\n" << output;
    }
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], kTests + "/Golden/CameraSceneStart.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], kTests + "/Golden/CameraSceneDragging.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[2], kTests + "/Golden/CameraSceneEnd.png", 2));
}
} // namespace CameraSceneFrameTests
