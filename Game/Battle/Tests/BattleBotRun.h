#pragma once
// A run of the battle bot program (kelto-battle-bot, BattleBot.h) for the
// bot's test programs: a data folder built from the main battle's content,
// a fresh home holding only the bot's settings save (or a copy of a
// committed home), the program run headless on llvmpipe, and what it left:
// the bot's log lines, the frame hashes, the captures and the save file's
// text.

#include "Game/Battle/Tests/MainBattleContent.h"
#include "Game/Tests/GameFrameRun.h"
#include "Game/Tests/RunSaveFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace BattleBotRunSupport
{
namespace fs = std::filesystem;
using ShellKit::ShellQuote;

constexpr char kLogPrefix[] = "BattleBot: ";
constexpr int kSeed = 7;
// Where the game's save store keeps its file in the home, by layout.
constexpr char kReleaseSave[] = "Documents/gamesave12.sav";
constexpr char kDevelopmentSave[] = "Documents/gamesave12.debug.sav";

struct BotRun
{
    std::string output;
    std::vector<std::string> log; // the bot's lines, prefix removed
    std::map<int64_t, std::string> hashes;
    fs::path captures;
    fs::path home;
    std::string save; // the save file's text after the run
    bool releaseLayout = false; // the layout the save was written in
};

// program names the test program, so programs running side by side never
// share a folder.
inline fs::path RunRoot(const std::string& program)
{
    return fs::temp_directory_path() / ("kelto-" + program + "-" + std::to_string(getpid()));
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The save store's text of either layout (RunSaveFile.h): a 7-bit varint
// length then the bytes, or an int32 length then each byte as an int32.
inline std::string SaveText(const std::string& bytes, bool release)
{
    if (release)
        return GameFrameTest::ReleaseSaveText(bytes);
    uint32_t length = 0;
    size_t at = 0;
    for (int shift = 0; at < bytes.size() && shift < 35; shift += 7)
    {
        const uint8_t byte = uint8_t(bytes[at++]);
        length |= uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return bytes.size() == at + length ? bytes.substr(at) : "";
    }
    return "";
}

// The save's records ("key\x1F\tvalue\x1F\ttag", separated by "\x1E\n").
inline std::vector<std::string> SavedRecords(const std::string& save)
{
    std::vector<std::string> records;
    for (size_t at = 0; at < save.size();)
    {
        const size_t end = std::min(save.find("\x1E\n", at), save.size());
        records.push_back(save.substr(at, end - at));
        at = end + 2;
    }
    return records;
}

// The value of key in the save's text.
inline std::string SavedValue(const std::string& save, const std::string& key)
{
    const std::string start = key + "\x1F\t";
    for (const std::string& record : SavedRecords(save))
        if (record.rfind(start, 0) == 0)
            return record.substr(start.size(), record.find("\x1F\t", start.size()) - start.size());
    return "";
}

// Builds the data folder root/Data; false with the builder's output.
inline bool BuildBotData(const fs::path& root, std::string& output)
{
    fs::remove_all(root);
    std::string command = ShellQuote(KELTO_GAME_TEST_DATABUILD) + " --out " + ShellQuote((root / "Data").string());
    for (const std::string& description : MainBattleContent::Descriptions("BattleBotRun.json"))
        command += " " + ShellQuote(description);
    return ShellKit::RunProgram(command, output) == 0;
}

struct BotOptions
{
    int stages = 1;
    int frames = 6000; // the frame limit: it only stops a run whose bot never ends it
    bool hashes = true;
    int firstStage = 1;
    fs::path homeFrom; // a home to copy (empty: a fresh one with the bot's settings)
    std::string extra; // more of the bot's options
};

// A run of the bot on a fresh home with the bot's settings save, or on a
// copy of a home.
inline BotRun RunBot(const fs::path& root, const std::string& name, const BotOptions& options)
{
    BotRun run;
    const fs::path folder = root / name;
    fs::remove_all(folder);
    run.home = folder / "Home";
    fs::create_directories(folder);
    if (!options.homeFrom.empty())
        fs::copy(options.homeFrom, run.home, fs::copy_options::recursive);
    else
        // Pad aiming without smoothing (control mode 1, pad smoothing 0);
        // the rest of the settings as the game's defaults.
        for (const auto& [path, bytes] : GameFrameTest::SaveFilesOf(
                 {{"saveMarker", "True", "bool"}, {"settings", "1,50,100,1,0,80,50,1", "str"}}))
        {
            fs::create_directories((run.home / path).parent_path());
            std::ofstream(run.home / path, std::ios::binary) << bytes;
        }
    std::map<bool, std::string> before; // each layout's file as the home has it, by release
    for (const bool release : {true, false})
        before[release] = ReadFile(run.home / (release ? kReleaseSave : kDevelopmentSave));
    run.captures = folder / "Captures";
    std::string command = ShellQuote(KELTO_BATTLE_BOT) + " --bot-stages " + std::to_string(options.stages) +
                          " --bot-first-stage " + std::to_string(options.firstStage) + " --bot-captures " +
                          ShellQuote(run.captures.string()) + " " + options.extra;
    if (options.hashes)
        command += " --bot-hashes " + ShellQuote((folder / "hashes.txt").string());
    command += " --screen 320x568@2 --headless --frames " + std::to_string(options.frames) + " --seed " +
               std::to_string(kSeed) + " --data " + ShellQuote((root / "Data").string()) + " --home " +
               ShellQuote(run.home.string());
    ShellKit::RunProgram(command, run.output);
    for (const std::string& line : GameFrameTest::LinesStartingWith(run.output, kLogPrefix))
        run.log.push_back(line.substr(sizeof(kLogPrefix) - 1));
    std::istringstream hashes(ReadFile(folder / "hashes.txt"));
    int64_t frame = 0;
    for (std::string hash; hashes >> frame >> hash;)
        run.hashes[frame] = hash;
    // The layout the player's build kind writes (RunSaveFile.h): the file
    // the run changed (the other is left as the home had it).
    for (const bool release : {true, false})
    {
        const std::string bytes = ReadFile(run.home / (release ? kReleaseSave : kDevelopmentSave));
        const std::string text = SaveText(bytes, release);
        if (bytes != before[release] && !SavedValue(text, "stageRecordsMode0").empty())
        {
            run.save = text;
            run.releaseLayout = release;
        }
    }
    return run;
}

// For KELTO_SKIP_WITHOUT_GAME_FRAMES: a run that drew nothing had no EGL
// context.
inline GameFrameTest::FrameRun Drawn(bool drewFrames)
{
    return drewFrames ? GameFrameTest::FrameRun::Captured : GameFrameTest::FrameRun::NoFrame;
}

// A line's event, without its frame number.
inline std::string EventOf(const std::string& line) { return line.substr(line.find(' ') + 1); }

// The log as the lines of a C++ list, to read (or paste) in a failure.
inline std::string Quoted(const std::vector<std::string>& log)
{
    std::string text;
    for (const std::string& line : log)
        text += "        \"" + line + "\",\n";
    return text;
}
} // namespace BattleBotRunSupport
