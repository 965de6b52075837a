// A script's OnGUI of labels, a box, buttons and textures in the engine's
// built-in skin, through the test player on llvmpipe with OpenGL ES 3.0 and
// 2.0: a scripted touch presses and releases the first button, which must
// click exactly once, show its active state while held, and the frames must
// match the committed golden images.
#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Testing/GoldenFrame.h"
#include "Platform/ShellKit/Testing/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using ShellKit::IsCiRun;
using ShellKit::RunProgram;
using ShellKit::ShellQuote;

namespace
{
int CountOf(const std::string& text, const std::string& fragment)
{
    int count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

class GUIShowcaseFrames : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P(GUIShowcaseFrames, ButtonClicksOnceAndFramesMatchTheirGoldens)
{
    const std::string api = GetParam();
    const fs::path folder = fs::temp_directory_path() / ("kelto-gui-showcase-" + api + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::string output;
    ASSERT_EQ(RunProgram(ShellQuote(KELTO_GAME_TEST_DATABUILD) + " --out " + ShellQuote((folder / "Data").string()) +
                             " " + ShellQuote(std::string(KELTO_CONTENT_FOLDER) + "/Builtin/DefaultResources.json") +
                             " " + ShellQuote(std::string(KELTO_CONTENT_FOLDER) + "/Builtin/GameSkin.json") +
                             " " + ShellQuote(tests + "/Data/GUIShowcase.json"),
                         output),
              0)
        << output;

    // An OS before 7 has no OpenGL ES 3.0: the player takes 2.0.
    const std::string device = api == "GLES2" ? " --os-version 6.1" : "";
    const fs::path capture = folder / "Frames";
    RunProgram(ShellQuote(KELTO_GAME_TEST_PLAYER) + device + " --headless --frames 8 --data " +
                   ShellQuote((folder / "Data").string()) + " --home " + ShellQuote((folder / "Home").string()) +
                   " --capture " + ShellQuote(capture.string()) + " --input-script " +
                   ShellQuote(tests + "/Data/GUIShowcase.jsonl"),
               output);
    if (!fs::exists(capture / "frame_000007.png"))
    {
        fs::remove_all(folder);
        if (IsCiRun())
            FAIL() << "no frames written:\n" << output;
        GTEST_SKIP() << "no frames written (no EGL context here?):\n" << output;
    }
    EXPECT_EQ(CountOf(output, "GUIShowcase: clicked 1"), 1) << output;
    EXPECT_EQ(CountOf(output, "GUIShowcase: clicked 2"), 0) << output;
    EXPECT_EQ(CountOf(output, "could not be loaded"), 0) << "the built-in skin loads:\n" << output;
    // frame 2: before the touch; 4: held on the button; 7: released.
    for (const auto& [frame, golden] : {std::pair{"000002", "Normal"}, {"000004", "Pressed"}, {"000007", "Clicked"}})
    {
        ShellKit::FrameImage image;
        std::string readError;
        ASSERT_TRUE(ShellKit::ReadPngFile((capture / ("frame_" + std::string(frame) + ".png")).string(), image, readError))
            << readError;
        EXPECT_TRUE(ShellKit::MatchesGoldenFrame(image, tests + "/Golden/GUIShowcase" + golden + "-" + api + ".png", 2))
            << frame;
    }
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(OpenGLES, GUIShowcaseFrames, ::testing::Values("GLES3", "GLES2"));
