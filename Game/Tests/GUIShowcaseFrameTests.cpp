// A script's OnGUI of labels, a box, buttons and textures in the engine's
// built-in skin, through the test player on llvmpipe with OpenGL ES 3.0 and
// 2.0: a scripted touch presses and releases the first button, which must
// click exactly once, show its active state while held, and the frames must
// match the committed golden images. A text field takes scripted typing
// through the shell's on-screen keyboard. A laid-out window is dragged by a
// scripted touch, and the authorization dialog answers a request.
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

// Builds the data folder of the scene description (with the built-in
// resources and skin) in folder and runs the test player on it headless with
// the input script; the frames go to folder/Frames. False when the data
// cannot be built (output says why).
bool RunScene(const fs::path& folder, const std::string& scene, const std::string& inputScript, int frames,
              const std::string& playerArguments, std::string& output)
{
    fs::remove_all(folder);
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    if (RunProgram(ShellQuote(KELTO_GAME_TEST_DATABUILD) + " --out " + ShellQuote((folder / "Data").string()) + " " +
                       ShellQuote(std::string(KELTO_CONTENT_FOLDER) + "/Builtin/DefaultResources.json") + " " +
                       ShellQuote(std::string(KELTO_CONTENT_FOLDER) + "/Builtin/GameSkin.json") + " " +
                       ShellQuote(tests + "/Data/" + scene),
                   output) != 0)
        return false;
    RunProgram(ShellQuote(KELTO_GAME_TEST_PLAYER) + playerArguments + " --headless --frames " + std::to_string(frames) +
                   " --data " + ShellQuote((folder / "Data").string()) + " --home " +
                   ShellQuote((folder / "Home").string()) + " --capture " + ShellQuote((folder / "Frames").string()) +
                   " --input-script " + ShellQuote(tests + "/Data/" + inputScript),
               output);
    return true;
}
} // namespace

TEST_P(GUIShowcaseFrames, ButtonClicksOnceAndFramesMatchTheirGoldens)
{
    const std::string api = GetParam();
    const fs::path folder = fs::temp_directory_path() / ("kelto-gui-showcase-" + api + "-" + std::to_string(getpid()));
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::string output;
    // An OS before 7 has no OpenGL ES 3.0: the player takes 2.0.
    ASSERT_TRUE(RunScene(folder, "GUIShowcase.json", "GUIShowcase.jsonl", 8, api == "GLES2" ? " --os-version 6.1" : "",
                         output))
        << output;
    const fs::path capture = folder / "Frames";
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
        // The picture's opaque texels (230, 120, 30) drawn alpha-blended,
        // stretched and fitted, show at their own colour, not brighter.
        for (const auto& [x, y] : {std::pair{62, 170}, {47, 190}, {227, 170}})
        {
            const uint8_t* pixel = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            EXPECT_NEAR(pixel[0], 230, 2) << frame << " at " << x << ", " << y;
            EXPECT_NEAR(pixel[1], 120, 2) << frame << " at " << x << ", " << y;
            EXPECT_NEAR(pixel[2], 30, 2) << frame << " at " << x << ", " << y;
        }
    }
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(OpenGLES, GUIShowcaseFrames, ::testing::Values("GLES3", "GLES2"));

// A tap on the field opens the shell's keyboard; what the script types shows
// in the field; Done sets GUI.changed in exactly one pass.
TEST(GUIShowcaseTextField, ScriptedTypingReachesTheField)
{
    const fs::path folder = fs::temp_directory_path() / ("kelto-gui-textfield-" + std::to_string(getpid()));
    std::string output;
    ASSERT_TRUE(RunScene(folder, "GUITextField.json", "GUITextField.jsonl", 24, "", output)) << output;
    if (!fs::exists(folder / "Frames" / "frame_000023.png"))
    {
        fs::remove_all(folder);
        if (IsCiRun())
            FAIL() << "no frames written:\n" << output;
        GTEST_SKIP() << "no frames written (no EGL context here?):\n" << output;
    }
    const size_t shown = output.find("TextFieldProbe: shows Kelto");
    const size_t changed = output.find("TextFieldProbe: changed Kelto");
    EXPECT_NE(shown, std::string::npos) << output;
    EXPECT_NE(changed, std::string::npos) << output;
    EXPECT_LT(shown, changed) << output;
    EXPECT_EQ(CountOf(output, "TextFieldProbe: changed"), 1) << output;
    EXPECT_EQ(CountOf(output, "TextFieldProbe: shows"), 1) << output;
    fs::remove_all(folder);
}

namespace
{
// The frame of a run as an image; false (with why) when it cannot be read.
bool ReadFrame(const fs::path& capture, const char* frame, ShellKit::FrameImage& image, std::string& error)
{
    return ShellKit::ReadPngFile((capture / ("frame_" + std::string(frame) + ".png")).string(), image, error);
}
} // namespace

// A laid-out window of labels, a toolbar, a grid, a toggle and a scroll view
// of twenty rows, dragged from its title by a touch: it moves once, by the
// drag, and stays where the script keeps passing its rectangle.
TEST(GUIWindowFrames, DraggedLaidOutWindowKeepsItsRectangle)
{
    const fs::path folder = fs::temp_directory_path() / ("kelto-gui-window-" + std::to_string(getpid()));
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::string output;
    ASSERT_TRUE(RunScene(folder, "GUIWindow.json", "GUIWindow.jsonl", 12, "", output)) << output;
    const fs::path capture = folder / "Frames";
    if (!fs::exists(capture / "frame_000011.png"))
    {
        fs::remove_all(folder);
        if (IsCiRun())
            FAIL() << "no frames written:\n" << output;
        GTEST_SKIP() << "no frames written (no EGL context here?):\n" << output;
    }
    EXPECT_EQ(CountOf(output, "GUIWindowShowcase: window at"), 2) << output;
    EXPECT_EQ(CountOf(output, "GUIWindowShowcase: window at 120, 160"), 1) << "dragged by (80, 100):\n" << output;
    EXPECT_EQ(CountOf(output, "Exception"), 0) << output;
    // frame 2: before the touch; 11: after the release.
    for (const auto& [frame, golden] : {std::pair{"000002", "AtRest"}, {"000011", "Dragged"}})
    {
        ShellKit::FrameImage image;
        std::string readError;
        ASSERT_TRUE(ReadFrame(capture, frame, image, readError)) << readError;
        EXPECT_TRUE(ShellKit::MatchesGoldenFrame(image, tests + "/Golden/GUIWindow" + golden + ".png", 2)) << frame;
    }
    fs::remove_all(folder);
}

// A pending request shows the dialog alone (the scene's own window is not
// drawn); a tap on "Allow" answers it and the scene's GUI comes back.
TEST(GUIWindowFrames, AuthorizationDialogShowsAloneAndAnswers)
{
    const fs::path folder = fs::temp_directory_path() / ("kelto-gui-authorization-" + std::to_string(getpid()));
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::string output;
    ASSERT_TRUE(RunScene(folder, "GUIAuthorization.json", "GUIAuthorization.jsonl", 10, "", output)) << output;
    const fs::path capture = folder / "Frames";
    if (!fs::exists(capture / "frame_000009.png"))
    {
        fs::remove_all(folder);
        if (IsCiRun())
            FAIL() << "no frames written:\n" << output;
        GTEST_SKIP() << "no frames written (no EGL context here?):\n" << output;
    }
    const size_t asked = output.find("AuthorizationRequester: mode 3");
    const size_t answered = output.find("AuthorizationRequester: mode 0");
    EXPECT_NE(asked, std::string::npos) << output;
    EXPECT_NE(answered, std::string::npos) << output;
    EXPECT_LT(asked, answered) << output;
    EXPECT_EQ(CountOf(output, "Exception"), 0) << output;
    EXPECT_EQ(CountOf(output, "could not be loaded"), 0) << "the dialog's pictures load:\n" << output;
    for (const auto& [frame, golden] : {std::pair{"000003", "GUIAuthorizationDialog"}, {"000009", "GUIWindowAtRest"}})
    {
        ShellKit::FrameImage image;
        std::string readError;
        ASSERT_TRUE(ReadFrame(capture, frame, image, readError)) << readError;
        EXPECT_TRUE(ShellKit::MatchesGoldenFrame(image, tests + "/Golden/" + std::string(golden) + ".png", 2)) << frame;
    }
    fs::remove_all(folder);
}
