#pragma once
// A frame of the test player for the game's frame tests: the test data
// builder makes a data folder from descriptions, the headless player runs it
// on llvmpipe for some frames and the last captured frame is read back.

#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Testing/ProgramRun.h"

#include <algorithm>
#include <cstdio>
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

// The usual guard of a frame run: its data built and its frames readable,
// else the test stops; without frames, as above.
#define KELTO_REQUIRE_GAME_FRAMES(run, output)                                                         \
    do                                                                                                \
    {                                                                                                 \
        ASSERT_NE((run), GameFrameTest::FrameRun::BuildFailed) << (output);                          \
        ASSERT_NE((run), GameFrameTest::FrameRun::Unreadable) << (output);                           \
        KELTO_SKIP_WITHOUT_GAME_FRAMES(run, output);                                                  \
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
// with it) and is kept after this one, until RemoveRunFolder. playerArguments
// are added to the player's command line as they are ("--seed 7").
inline std::filesystem::path RunFolder()
{
    return std::filesystem::temp_directory_path() / ("kelto-game-frame-" + std::to_string(getpid()));
}

inline void RemoveRunFolder() { std::filesystem::remove_all(RunFolder()); }

// The data folder of descriptions, built on the first run that names them
// and kept for the process's later runs (a second run of a test, a test
// sharing its content): a build of the whole content is most of a short
// run. Beside the run folder, which a test may remove; removed at the
// process's end. Empty, with the builder's output, when the build failed.
inline std::filesystem::path BuiltDataFolder(const std::vector<std::string>& descriptions, std::string& output)
{
    namespace fs = std::filesystem;
    static struct Built
    {
        fs::path root = fs::temp_directory_path() / ("kelto-game-frame-data-" + std::to_string(getpid()));
        std::vector<std::pair<std::vector<std::string>, fs::path>> folders;
        ~Built()
        {
            std::error_code error;
            fs::remove_all(root, error);
        }
    } built;
    for (const auto& [named, folder] : built.folders)
        if (named == descriptions && fs::exists(folder / "mainData"))
            return folder;
    const fs::path folder = built.root / std::to_string(built.folders.size());
    fs::remove_all(folder);
    std::string command = ShellKit::ShellQuote(KELTO_GAME_TEST_DATABUILD) + " --out " + ShellKit::ShellQuote(folder.string());
    for (const std::string& description : descriptions)
        command += " " + ShellKit::ShellQuote(description);
    if (ShellKit::RunProgram(command, output) != 0)
    {
        fs::remove_all(folder);
        return {};
    }
    built.folders.emplace_back(descriptions, folder);
    return folder;
}

// The numbered frames a run writes: frame_000001.png is its first presented
// frame, and frames skipped by --capture-every keep their numbers.
inline std::filesystem::path NumberedFrame(const std::filesystem::path& capture, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", number);
    return capture / name;
}

// Only the frames a run keeps are read back and written (--capture-frames):
// every frame's read-back and PNG file took a third to more than half of a
// run. With indices, their frames (index i is frame i + 1); without, the
// last frame of a run that reaches its frame limit (frames - 1 are
// presented).
inline std::string CaptureFrames(const std::vector<int>& indices, int frames)
{
    std::vector<int> numbers;
    for (int index : indices)
        if (index >= 0)
            numbers.push_back(index + 1);
    if (indices.empty())
        numbers.push_back(std::max(frames - 1, 1));
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::string list;
    for (int number : numbers)
        list += (list.empty() ? "" : ",") + std::to_string(number);
    return list.empty() ? std::string() : " --capture-every 0 --capture-frames " + list;
}

inline FrameRun RunGameFrames(const std::vector<std::string>& descriptions, const std::string& screen, int frames,
                              const std::string& inputScript, const std::vector<int>& indices,
                              std::vector<ShellKit::FrameImage>& images, std::string& output,
                              const std::vector<std::pair<std::string, std::string>>& homeFiles = {},
                              bool keepHome = false, const std::string& playerArguments = "")
{
    namespace fs = std::filesystem;
    using ShellKit::ShellQuote;
    const fs::path folder = RunFolder();
    const auto clear = [&] {
        if (!keepHome)
            fs::remove_all(folder);
        fs::remove_all(folder / "Data");
        fs::remove_all(folder / "Frames");
        fs::remove_all(folder / "HomeBefore");
    };
    clear();
    const fs::path data = BuiltDataFolder(descriptions, output);
    if (data.empty())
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
    // every: the numbered frames' option; empty: all of them.
    const auto run = [&](const std::string& every) {
        ShellKit::RunProgram(ShellQuote(KELTO_GAME_TEST_PLAYER) + " --screen " + screen + " --headless --frames " +
                                 std::to_string(frames) + " --data " + ShellQuote(data.string()) + " --home " +
                                 ShellQuote((folder / "Home").string()) + " --capture " + ShellQuote(capture.string()) +
                                 every + (inputScript.empty() ? "" : " --input-script " + ShellQuote(inputScript)) +
                                 (playerArguments.empty() ? "" : " " + playerArguments),
                             output);
    };
    std::vector<fs::path> kept;
    if (indices.empty())
    {
        // A run that ends before its frame limit is played again from the
        // same home with every frame, whose last one is kept.
        if (fs::exists(folder / "Home"))
            fs::copy(folder / "Home", folder / "HomeBefore", fs::copy_options::recursive);
        run(CaptureFrames(indices, frames));
        if (fs::exists(NumberedFrame(capture, std::max(frames - 1, 1))))
            kept.push_back(NumberedFrame(capture, std::max(frames - 1, 1)));
        else
        {
            fs::remove_all(capture);
            fs::remove_all(folder / "Home");
            if (fs::exists(folder / "HomeBefore"))
                fs::rename(folder / "HomeBefore", folder / "Home");
            run("");
            std::vector<fs::path> paths;
            std::error_code error;
            for (const fs::directory_entry& entry : fs::directory_iterator(capture, error))
                paths.push_back(entry.path());
            std::sort(paths.begin(), paths.end());
            if (!paths.empty())
                kept.push_back(paths.back());
        }
    }
    else
        run(CaptureFrames(indices, frames));
    for (int index : indices)
        if (index >= 0 && fs::exists(NumberedFrame(capture, index + 1)))
            kept.push_back(NumberedFrame(capture, index + 1));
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
