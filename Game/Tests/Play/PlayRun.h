#pragma once
// The play-through runs: the game's data folder built once per process from
// the content, the real player run headless on llvmpipe with an input
// script on a home of the run's own, and the checks of what it leaves: key
// frames against goldens with a tolerance, the log's lines in order, its
// faults, the home's files. A failed test keeps its run's folder (frames,
// log, home) and prints where it is.

#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Testing/GoldenFrame.h"
#include "Platform/ShellKit/Testing/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace PlayRun
{
namespace fs = std::filesystem;

// The phone the runs play on: 568 x 320 points at scale 2, turned to
// landscape (the game's orientation), 1136 x 640 pixels.
inline const char* const kPhoneScreen = "320x568@2";
// The player's device option for the GLES2 device (an OS before 7).
inline const char* const kGles2Device = "--os-version 6.1";

// The service fakes as a play-through wants them: ads on, a video ready 30
// frames after it is asked for and watched to the end, sign-in accepted.
inline std::string ServicesJson()
{
    return R"({"adBanner": {"bannerError": "", "interstitialError": ""},)"
           R"( "videoAds": {"supported": true, "readyAfterFrames": 30, "showFrames": 12, "results": [2]},)"
           R"( "leaderboard": {"playerId": "G:1", "alias": "Player", "acceptAuthentication": true}})";
}

inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where this process's runs live: one folder each, by name.
inline fs::path PlayRoot() { return fs::temp_directory_path() / ("kelto-play-" + std::to_string(getpid())); }

// The game's data folder (the built-in resources and skin, then every game
// description in name order), built on the first call; empty with the
// builder's output in log when the build failed.
inline fs::path GameData(std::string& log)
{
    // Removed at the process's end, with the root once no kept run is left.
    static struct Built
    {
        fs::path folder;
        ~Built()
        {
            std::error_code error;
            if (!folder.empty())
                fs::remove_all(folder, error);
            fs::remove(PlayRoot(), error);
        }
    } data;
    static fs::path built;
    static std::string buildLog;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        const std::string content = KELTO_CONTENT_FOLDER;
        std::vector<std::string> descriptions = {content + "/Builtin/DefaultResources.json",
                                                 content + "/Builtin/GameSkin.json"};
        std::vector<std::string> game;
        for (const auto& entry : fs::directory_iterator(content + "/Game"))
            if (entry.path().extension() == ".json" && entry.path().filename() != "Manifest.json")
                game.push_back(entry.path().string());
        std::sort(game.begin(), game.end());
        descriptions.insert(descriptions.end(), game.begin(), game.end());
        const fs::path folder = PlayRoot() / "Data";
        fs::remove_all(folder);
        data.folder = folder;
        if (ShellKit::BuildDataFolder(KELTO_PLAY_DATABUILD, folder.string(), descriptions, buildLog))
            built = folder;
    }
    log = buildLog;
    return built;
}

struct Options
{
    std::string name;   // the run's folder under PlayRoot()
    std::string script; // the input script (empty: none)
    int frames = 0;     // the frame limit
    std::string screen = kPhoneScreen;
    std::string arguments;   // more player arguments, as they are ("--os-version 6.1")
    bool keepHome = false;   // play on the home the last run of this name left
    std::string homeFrom;    // else: start from a copy of that run's home (a name)
    // Files written into the home before the run (path in the home, text);
    // a fresh home always gets Documents/services.json.
    std::vector<std::pair<std::string, std::string>> homeFiles;
    // Until the script names its key frames: frames kept by number (from 1)
    // under a name; every other numbered frame is removed after the run.
    std::vector<std::pair<std::string, int>> numberedFrames;
};

struct Result
{
    fs::path folder; // Home/, Frames/, player.log
    int status = -1; // the player's exit status (0 when it exited 0)
    std::string log;
    bool built = false;    // the data folder was built
    bool anyFrame = false; // the player wrote a frame (false: no EGL context here)

    fs::path Home() const { return folder / "Home"; }
    fs::path Frame(const std::string& name) const { return folder / "Frames" / (name + ".png"); }
    std::string HomeFile(const std::string& path) const { return ReadText(Home() / path); }
};

inline Result Play(const Options& options)
{
    Result result;
    result.folder = PlayRoot() / options.name;
    std::string buildLog;
    const fs::path data = GameData(buildLog);
    result.built = !data.empty();
    if (!result.built)
    {
        result.log = buildLog;
        return result;
    }
    const fs::path home = result.Home(), frames = result.folder / "Frames";
    fs::remove_all(frames);
    if (!options.keepHome)
    {
        fs::remove_all(home);
        if (!options.homeFrom.empty())
            fs::copy(PlayRoot() / options.homeFrom / "Home", home, fs::copy_options::recursive);
        else
        {
            fs::create_directories(home / "Documents");
            std::ofstream(home / "Documents" / "services.json") << ServicesJson();
        }
    }
    for (const auto& [path, text] : options.homeFiles)
    {
        fs::create_directories((home / path).parent_path());
        std::ofstream(home / path, std::ios::binary) << text;
    }
    fs::create_directories(frames);
    using ShellKit::ShellQuote;
    // The game's play trace on; only the script's named captures are written.
    std::string command = "KELTO_PLAY_TRACE=1 " + ShellQuote(KELTO_PLAY_PLAYER) +
                          " --headless --seed 1 --capture-every " + (options.numberedFrames.empty() ? "0" : "1") +
                          " --screen " + options.screen +
                          " --frames " + std::to_string(options.frames) + " --data " + ShellQuote(data.string()) +
                          " --home " + ShellQuote(home.string()) + " --capture " + ShellQuote(frames.string());
    if (!options.script.empty())
        command += " --input-script " + ShellQuote(options.script);
    if (!options.arguments.empty())
        command += " " + options.arguments;
    result.status = ShellKit::RunProgram(command, result.log);
    std::ofstream(result.folder / "player.log", std::ios::binary) << result.log;
    std::vector<std::pair<fs::path, fs::path>> renames;
    for (const auto& [name, number] : options.numberedFrames)
    {
        char file[32];
        std::snprintf(file, sizeof file, "frame_%06d.png", number);
        renames.emplace_back(frames / file, result.Frame(name));
    }
    for (const auto& [from, to] : renames)
        if (fs::exists(from))
            fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(frames, error))
    {
        result.anyFrame = true;
        if (!options.numberedFrames.empty() && entry.path().filename().string().rfind("frame_", 0) == 0)
            fs::remove(entry.path());
    }
    return result;
}

// The values of the home's release save file (an int32 length, then each
// byte of the text as an int32 word; entries "key\x1F\ttext\x1F\ttag"
// separated by "\x1E\n"): key to text, empty when there is no file.
inline std::map<std::string, std::string> SavedValues(const Result& run)
{
    std::map<std::string, std::string> values;
    const std::string bytes = ReadText(run.Home() / "Documents" / "gamesave12.sav");
    const auto word = [&](size_t at) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | uint8_t(bytes[at + size_t(i)]);
        return value;
    };
    if (bytes.size() < 4)
        return values;
    const size_t length = word(0);
    if (bytes.size() < 4 + 4 * length)
        return values;
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += char(word(4 + 4 * i) & 0xFF);
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find("\x1E\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = text.substr(start, end - start);
        const size_t key = entry.find("\x1F\t");
        const size_t tag = entry.rfind("\x1F\t");
        if (key != std::string::npos && tag > key)
            values[entry.substr(0, key)] = entry.substr(key + 2, tag - key - 2);
        start = end + 2;
    }
    return values;
}

// A key frame against its golden: each channel within 8 on at least 99.5 %
// of the pixels (the renderer's rounding and llvmpipe's builds differ a
// little; a moved or missing element differs on far more). With
// KELTO_UPDATE_GOLDENS=1 the frame becomes the golden.
inline ::testing::AssertionResult MatchesKeyFrame(const Result& run, const std::string& name, const std::string& golden)
{
    constexpr int kTolerance = 8;
    constexpr double kShare = 0.995;
    ShellKit::FrameImage frame, expected;
    std::string error;
    if (!ShellKit::ReadPngFile(run.Frame(name).string(), frame, error))
        return ::testing::AssertionFailure() << "key frame " << name << " was not taken: " << error;
    if (ShellKit::UpdatingGoldenFrames())
    {
        fs::create_directories(fs::path(golden).parent_path());
        if (!ShellKit::WritePngFile(golden, frame, error))
            return ::testing::AssertionFailure() << golden << ": " << error;
        return ::testing::AssertionSuccess();
    }
    if (!ShellKit::ReadPngFile(golden, expected, error))
        return ::testing::AssertionFailure() << "key frame " << name << ": " << golden << ": " << error
                                             << " (KELTO_UPDATE_GOLDENS=1 makes it; review it)";
    if (frame.width != expected.width || frame.height != expected.height)
        return ::testing::AssertionFailure() << "key frame " << name << " is " << frame.width << "x" << frame.height
                                             << ", its golden " << expected.width << "x" << expected.height;
    size_t off = 0, first = std::string::npos;
    int worst = 0;
    const size_t pixels = size_t(frame.width) * size_t(frame.height);
    for (size_t p = 0; p < pixels; ++p)
    {
        int most = 0;
        for (int c = 0; c < 4; ++c)
            most = std::max(most, std::abs(int(frame.rgba[p * 4 + c]) - int(expected.rgba[p * 4 + c])));
        worst = std::max(worst, most);
        if (most > kTolerance)
        {
            if (first == std::string::npos)
                first = p;
            ++off;
        }
    }
    if (double(pixels - off) >= kShare * double(pixels))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "key frame " << name << " (" << run.Frame(name).string() << ") differs from "
                                         << golden << " on " << off << " of " << pixels
                                         << " pixels by more than " << kTolerance << " (worst " << worst
                                         << "), first at x " << first % size_t(frame.width) << ", y "
                                         << first / size_t(frame.width);
}

// How often part occurs in text.
inline int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A value of SavedValues by key, "(missing)" when the save has none.
inline std::string SavedValue(const std::map<std::string, std::string>& save, const std::string& key)
{
    const auto found = save.find(key);
    return found == save.end() ? "(missing)" : found->second;
}

// The fire button's touches of a script (finger 2's presses), by time.
inline std::vector<double> FireTouchTimes(const std::string& script)
{
    std::vector<double> times;
    std::ifstream in(script);
    const std::regex fire(R"re(^\{"t": ([0-9.]+), "type": "touch", "phase": "began", "finger": 2,)re");
    std::smatch match;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, match, fire))
            times.push_back(std::stod(match[1]));
    return times;
}

// The frame in which a scripted touch at t seconds takes effect: the
// start-up's frame at 0 s, then 60 a second, and the frame after the touch.
inline int FrameAfterTouch(double t) { return int(t * 60 + 0.5) + 2; }

// The lines of the log that begin with one of the prefixes, in order.
inline std::vector<std::string> LinesWith(const std::string& log, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        for (const std::string& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0)
            {
                lines.push_back(line);
                break;
            }
    return lines;
}

// The lines equal to expected, naming the first that differs (its number
// and both texts) or the first missing or extra one.
inline ::testing::AssertionResult SameLines(const std::vector<std::string>& actual,
                                            const std::vector<std::string>& expected)
{
    for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i)
    {
        if (i >= actual.size())
            return ::testing::AssertionFailure() << "line " << i + 1 << " missing, expected: " << expected[i];
        if (i >= expected.size())
            return ::testing::AssertionFailure() << "line " << i + 1 << " not expected: " << actual[i];
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure() << "line " << i + 1 << " differs:\n  log:      " << actual[i]
                                                 << "\n  expected: " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

// The log's lines that show a fault (an error, a warning, an exception, a
// failure) and match none of the allowed patterns.
inline std::vector<std::string> FaultLines(const std::string& log, const std::vector<std::string>& allowed)
{
    static const std::regex fault("(^|[^_])[Ee]rror|[Ww]arning|[Ee]xception|Unable to find|failed|could not|not found");
    std::vector<std::regex> allow;
    for (const std::string& pattern : allowed)
        allow.emplace_back(pattern);
    std::vector<std::string> faults;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, fault) &&
            std::none_of(allow.begin(), allow.end(), [&](const std::regex& a) { return std::regex_search(line, a); }))
            faults.push_back(line);
    return faults;
}

// A play-through test: its runs' folders are removed when it passed and
// kept, named in the output, when it failed.
class PlayTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (const fs::path& folder : m_Folders)
        {
            if (HasFailure())
                std::cout << "the run's frames, log and home are kept in " << folder.string() << "\n";
            else
                fs::remove_all(folder);
        }
    }
    // Runs and remembers the folder; a run that cannot render skips the
    // test (fails it under CI=true).
    Result PlayKept(const Options& options)
    {
        Result run = Play(options);
        if (std::find(m_Folders.begin(), m_Folders.end(), run.folder) == m_Folders.end())
            m_Folders.push_back(run.folder);
        return run;
    }

private:
    std::vector<fs::path> m_Folders;
};

// After a Play: fails on a build failure, skips (fails under CI=true) when
// the player could make no frame.
#define KELTO_PLAY_REQUIRE_FRAMES(run)                                                                  \
    do                                                                                                 \
    {                                                                                                  \
        ASSERT_TRUE((run).built) << "the data folder was not built:\n" << (run).log;                  \
        if (!(run).anyFrame)                                                                           \
        {                                                                                              \
            if (ShellKit::IsCiRun())                                                                   \
                FAIL() << "no frames written:\n" << (run).log;                                        \
            GTEST_SKIP() << "no frames written (no EGL context here?):\n" << (run).log;               \
        }                                                                                              \
    } while (0)
} // namespace PlayRun
