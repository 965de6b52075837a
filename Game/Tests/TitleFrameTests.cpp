// The title scene as the game shows it on a phone: the test data builder
// makes the game's data folder (started at the title scene), the headless
// test player renders it on llvmpipe, and its last frame must match the
// committed golden image.
#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

std::string Quote(const std::string& text) { return "'" + text + "'"; }

int RunCommand(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::array<char, 4096> buffer;
    size_t read;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), read);
    return pclose(pipe);
}

bool IsCiEnvironment()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}
} // namespace

TEST(GameTitleFrame, MatchesItsGoldenImage)
{
    const fs::path folder = fs::temp_directory_path() / ("kelto-game-title-" + std::to_string(getpid()));
    fs::remove_all(folder);
    std::string command = Quote(KELTO_GAME_TEST_DATABUILD) + " --out " + Quote((folder / "Data").string()) + " " +
                          Quote(std::string(KELTO_CONTENT_FOLDER) + "/Builtin/DefaultResources.json");
    for (const char* description : {"Settings.json", "Scenes.json", "Resources.json"})
        command += " " + Quote(std::string(KELTO_CONTENT_FOLDER) + "/Game/" + description);
    command += " " + Quote(std::string(KELTO_GAME_TESTS_FOLDER) + "/Data/StartAtTitle.json");
    std::string output;
    ASSERT_EQ(RunCommand(command, output), 0) << output;

    // A phone of 1136 x 640 pixels, held in landscape.
    const fs::path capture = folder / "Frames";
    RunCommand(Quote(KELTO_GAME_TEST_PLAYER) + " --screen 320x568@2 --headless --frames 5 --data " +
                   Quote((folder / "Data").string()) + " --home " + Quote((folder / "Home").string()) + " --capture " +
                   Quote(capture.string()),
               output);
    fs::path last;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(capture, error))
        last = std::max(last, entry.path());
    if (last.empty())
    {
        fs::remove_all(folder);
        if (IsCiEnvironment())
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
