// The title scene as the game shows it on a phone: the test data builder
// makes the game's data folder (started at the title scene), the headless
// test player renders it on llvmpipe, and its last frame must match the
// committed golden image.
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

TEST(GameTitleFrame, MatchesItsGoldenImage)
{
    const fs::path folder = fs::temp_directory_path() / ("kelto-game-title-" + std::to_string(getpid()));
    fs::remove_all(folder);
    std::string command = ShellQuote(KELTO_GAME_TEST_DATABUILD) + " --out " + ShellQuote((folder / "Data").string()) + " " +
                          ShellQuote(std::string(KELTO_CONTENT_FOLDER) + "/Builtin/DefaultResources.json");
    for (const char* description : {"Settings.json", "Scenes.json", "Resources.json"})
        command += " " + ShellQuote(std::string(KELTO_CONTENT_FOLDER) + "/Game/" + description);
    command += " " + ShellQuote(std::string(KELTO_GAME_TESTS_FOLDER) + "/Data/StartAtTitle.json");
    std::string output;
    ASSERT_EQ(RunProgram(command, output), 0) << output;

    // A phone of 1136 x 640 pixels, held in landscape.
    const fs::path capture = folder / "Frames";
    RunProgram(ShellQuote(KELTO_GAME_TEST_PLAYER) + " --screen 320x568@2 --headless --frames 5 --data " +
                   ShellQuote((folder / "Data").string()) + " --home " + ShellQuote((folder / "Home").string()) + " --capture " +
                   ShellQuote(capture.string()),
               output);
    fs::path last;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(capture, error))
        last = std::max(last, entry.path());
    if (last.empty())
    {
        fs::remove_all(folder);
        if (IsCiRun())
            FAIL() << "no frame written:\n" << output;
        GTEST_SKIP() << "no frame written (no EGL context here?):\n" << output;
    }
    ShellKit::FrameImage frame;
    std::string readError;
    ASSERT_TRUE(ShellKit::ReadPngFile(last.string(), frame, readError)) << readError;
    fs::remove_all(folder);
    EXPECT_EQ(frame.width, 1136);
    EXPECT_EQ(frame.height, 640);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frame, std::string(KELTO_GAME_TESTS_FOLDER) + "/Golden/Title.png", 2));
}
