#pragma once
// A frame of the test player for the game's frame tests: the test data
// builder makes a data folder from descriptions, the headless player runs it
// on llvmpipe for some frames and the last captured frame is read back.

#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Testing/ProgramRun.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace GameFrameTest
{
enum class FrameRun
{
    Captured,
    BuildFailed,
    NoFrame, // no EGL context here, or the player wrote none
    Unreadable,
};

// screen: the player's --screen value ("320x568@2"); output: what the
// builder or the player printed.
inline FrameRun RunGameFrame(const std::vector<std::string>& descriptions, const std::string& screen, int frames,
                             ShellKit::FrameImage& frame, std::string& output)
{
    namespace fs = std::filesystem;
    using ShellKit::ShellQuote;
    const fs::path folder = fs::temp_directory_path() / ("kelto-game-frame-" + std::to_string(getpid()));
    fs::remove_all(folder);
    std::string command = ShellQuote(KELTO_GAME_TEST_DATABUILD) + " --out " + ShellQuote((folder / "Data").string());
    for (const std::string& description : descriptions)
        command += " " + ShellQuote(description);
    if (ShellKit::RunProgram(command, output) != 0)
    {
        fs::remove_all(folder);
        return FrameRun::BuildFailed;
    }
    const fs::path capture = folder / "Frames";
    ShellKit::RunProgram(ShellQuote(KELTO_GAME_TEST_PLAYER) + " --screen " + screen + " --headless --frames " +
                             std::to_string(frames) + " --data " + ShellQuote((folder / "Data").string()) + " --home " +
                             ShellQuote((folder / "Home").string()) + " --capture " + ShellQuote(capture.string()),
                         output);
    fs::path last;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(capture, error))
        last = std::max(last, entry.path());
    FrameRun result = FrameRun::NoFrame;
    std::string readError;
    if (!last.empty())
        result = ShellKit::ReadPngFile(last.string(), frame, readError) ? FrameRun::Captured : FrameRun::Unreadable;
    if (result == FrameRun::Unreadable)
        output += readError;
    fs::remove_all(folder);
    return result;
}
} // namespace GameFrameTest
