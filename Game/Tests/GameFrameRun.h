#pragma once
// A frame of the test player for the game's frame tests: the test data
// builder makes a data folder from descriptions, the headless player runs it
// on llvmpipe for some frames and the last captured frame is read back.

#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Testing/ProgramRun.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

// A run that wrote no frame at all (no EGL context here) skips the test, and
// fails it under CI=true.
#define KELTO_SKIP_WITHOUT_GAME_FRAMES(run, output)                                                    \
    do                                                                                                \
    {                                                                                                 \
        if ((run) == GameFrameTest::FrameRun::NoFrame)                                                \
        {                                                                                             \
            if (ShellKit::IsCiRun())                                                                  \
                FAIL() << "no frames written:\n" << (output);                                        \
            GTEST_SKIP() << "no frames written (no EGL context here?):\n" << (output);               \
        }                                                                                             \
    } while (0)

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
// builder or the player printed. With an input script the run plays it; the
// frames kept are the indices asked for (the last frame when none are).
// homeFiles (path in the home, content) are written into the player's home
// (--home) first. With keepHome the home of an earlier run stays (its saves
// with it) and is kept after this one, until RemoveRunFolder.
inline std::filesystem::path RunFolder()
{
    return std::filesystem::temp_directory_path() / ("kelto-game-frame-" + std::to_string(getpid()));
}

inline void RemoveRunFolder() { std::filesystem::remove_all(RunFolder()); }

inline FrameRun RunGameFrames(const std::vector<std::string>& descriptions, const std::string& screen, int frames,
                              const std::string& inputScript, const std::vector<int>& indices,
                              std::vector<ShellKit::FrameImage>& images, std::string& output,
                              const std::vector<std::pair<std::string, std::string>>& homeFiles = {},
                              bool keepHome = false)
{
    namespace fs = std::filesystem;
    using ShellKit::ShellQuote;
    const fs::path folder = RunFolder();
    const auto clear = [&] {
        if (!keepHome)
            fs::remove_all(folder);
        fs::remove_all(folder / "Data");
        fs::remove_all(folder / "Frames");
    };
    clear();
    std::string command = ShellQuote(KELTO_GAME_TEST_DATABUILD) + " --out " + ShellQuote((folder / "Data").string());
    for (const std::string& description : descriptions)
        command += " " + ShellQuote(description);
    if (ShellKit::RunProgram(command, output) != 0)
    {
        clear();
        return FrameRun::BuildFailed;
    }
    for (const auto& [name, content] : homeFiles)
    {
        fs::create_directories((folder / "Home" / name).parent_path());
        std::ofstream(folder / "Home" / name) << content;
    }
    const fs::path capture = folder / "Frames";
    ShellKit::RunProgram(ShellQuote(KELTO_GAME_TEST_PLAYER) + " --screen " + screen + " --headless --frames " +
                             std::to_string(frames) + " --data " + ShellQuote((folder / "Data").string()) + " --home " +
                             ShellQuote((folder / "Home").string()) + " --capture " + ShellQuote(capture.string()) +
                             (inputScript.empty() ? "" : " --input-script " + ShellQuote(inputScript)),
                         output);
    std::vector<fs::path> paths;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(capture, error))
        paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<fs::path> kept;
    if (indices.empty() && !paths.empty())
        kept.push_back(paths.back());
    for (int index : indices)
        if (index >= 0 && size_t(index) < paths.size())
            kept.push_back(paths[size_t(index)]);
    FrameRun result = kept.empty() || kept.size() < indices.size() ? FrameRun::NoFrame : FrameRun::Captured;
    images.assign(kept.size(), ShellKit::FrameImage());
    for (size_t i = 0; i < kept.size() && result == FrameRun::Captured; ++i)
    {
        std::string readError;
        if (!ShellKit::ReadPngFile(kept[i].string(), images[i], readError))
        {
            result = FrameRun::Unreadable;
            output += readError;
        }
    }
    clear();
    return result;
}

// A pixel's colour, read from a frame by x, y from the top left.
struct Rgb
{
    int r, g, b;
};
inline Rgb PixelAt(const ShellKit::FrameImage& frame, int x, int y)
{
    const size_t at = (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
    return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
}
inline Rgb CornerOf(const ShellKit::FrameImage& frame) { return PixelAt(frame, 20, 20); }
// Each channel within 2 (the renderer's rounding).
inline bool Near(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// The lines of a run's output that begin with prefix (a probe's "Name: "),
// in order.
inline std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

// The built-in resources and skin, then every game description in the
// builder's (name) order: the whole content, as the game's data folder has it.
inline std::vector<std::string> GameContentDescriptions(const std::string& contentFolder)
{
    std::vector<std::string> game;
    for (const auto& entry : std::filesystem::directory_iterator(contentFolder + "/Game"))
        if (entry.path().extension() == ".json" && entry.path().filename() != "Manifest.json")
            game.push_back(entry.path().string());
    std::sort(game.begin(), game.end());
    game.insert(game.begin(), {contentFolder + "/Builtin/DefaultResources.json", contentFolder + "/Builtin/GameSkin.json"});
    return game;
}

// The last frame of a run without input.
inline FrameRun RunGameFrame(const std::vector<std::string>& descriptions, const std::string& screen, int frames,
                             ShellKit::FrameImage& frame, std::string& output)
{
    std::vector<ShellKit::FrameImage> images;
    const FrameRun result = RunGameFrames(descriptions, screen, frames, "", {}, images, output);
    if (result == FrameRun::Captured)
        frame = images.front();
    return result;
}
} // namespace GameFrameTest
