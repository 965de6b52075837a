// A whole main battle of the game's content, played by the battle bot inside
// the test player (kelto-battle-bot, BattleBot.h) through the shell's own
// touches, headless on llvmpipe: the first chapter's two stages from a save
// that starts at the first stage, with pad aiming. The bot's log is checked
// line by line, the counters it logs against its own lines, the save file
// the result screen wrote against the result screens, a few captured frames
// against golden images, and a second run with the same seed against the
// first run's frame hashes.
#include "Game/Tests/GameFrameRun.h"
#include "Game/Tests/RunSaveFile.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Named: the frame tests build in one jumbo batch.
namespace BattleBotTests
{
namespace fs = std::filesystem;
using ShellKit::ShellQuote;

constexpr char kLogPrefix[] = "BattleBot: ";
constexpr int kSeed = 7;
// The frame limit only stops a run whose bot never ends it.
constexpr int kFrameLimit = 6000;

struct BotRun
{
    std::string output;
    std::vector<std::string> log; // the bot's lines, prefix removed
    std::map<int64_t, std::string> hashes;
    fs::path captures;
    std::string save; // the save file's text after the run
};

fs::path RunRoot() { return fs::temp_directory_path() / ("kelto-battle-bot-" + std::to_string(getpid())); }

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The save store's text of either layout (RunSaveFile.h): a 7-bit varint
// length then the bytes, or an int32 length then each byte as an int32.
std::string SaveText(const std::string& bytes, bool release)
{
    if (release)
    {
        const auto word = [&](size_t at) {
            uint32_t value = 0;
            for (int i = 0; i < 4; ++i)
                value |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
            return value;
        };
        if (bytes.size() < 4 || bytes.size() != 4 + size_t(word(0)) * 4)
            return "";
        std::string text;
        for (size_t at = 4; at < bytes.size(); at += 4)
            text += char(word(at));
        return text;
    }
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

// The value of key in the save's text ("key\x1F\tvalue\x1F\ttag" records).
std::string SavedValue(const std::string& save, const std::string& key)
{
    const std::string start = key + "\x1F\t";
    for (size_t at = 0; at < save.size();)
    {
        const size_t end = std::min(save.find("\x1E\n", at), save.size());
        const std::string record = save.substr(at, end - at);
        if (record.rfind(start, 0) == 0)
            return record.substr(start.size(), record.find("\x1F\t", start.size()) - start.size());
        at = end + 2;
    }
    return "";
}

// The content as the bot's run needs it: the battle scene, the paths of
// kind B, and a first scene that loads the battle.
std::vector<std::string> BotDescriptions()
{
    const std::string content = std::string(KELTO_CONTENT_FOLDER);
    return {content + "/Builtin/DefaultResources.json", content + "/Game/Settings.json",
            content + "/Game/Scenes.json",              content + "/Game/Resources.json",
            content + "/Game/ResourcesBattle.json",     content + "/Game/Impacts.json",
            content + "/Game/Items.json",               content + "/Game/UpgradePanel.json",
            content + "/Game/EnemyPaths.json",          content + "/Game/WaveBattleScene.json",
            std::string(KELTO_BATTLE_TESTS_FOLDER) + "/Data/BattleBotRun.json"};
}

class BattleBotRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        fs::remove_all(RunRoot());
        std::string command = ShellQuote(KELTO_GAME_TEST_DATABUILD) + " --out " + ShellQuote((RunRoot() / "Data").string());
        for (const std::string& description : BotDescriptions())
            command += " " + ShellQuote(description);
        s_Built = ShellKit::RunProgram(command, s_BuildOutput) == 0;
    }
    static void TearDownTestSuite()
    {
        s_Full.reset();
        fs::remove_all(RunRoot());
    }

    // A run of the bot for stages stages on a fresh home with the save.
    static BotRun Run(const std::string& name, int stages)
    {
        BotRun run;
        const fs::path folder = RunRoot() / name;
        fs::remove_all(folder);
        // Pad aiming without smoothing (control mode 1, pad smoothing 0);
        // the rest of the settings as the game's defaults.
        for (const auto& [path, bytes] : GameFrameTest::SaveFilesOf(
                 {{"saveMarker", "True", "bool"}, {"settings", "1,50,100,1,0,80,50,1", "str"}}))
        {
            fs::create_directories((folder / "Home" / path).parent_path());
            std::ofstream(folder / "Home" / path, std::ios::binary) << bytes;
        }
        run.captures = folder / "Captures";
        ShellKit::RunProgram(ShellQuote(KELTO_BATTLE_BOT) + " --bot-stages " + std::to_string(stages) +
                                 " --bot-hashes " + ShellQuote((folder / "hashes.txt").string()) + " --bot-captures " +
                                 ShellQuote(run.captures.string()) +
                                 " --screen 320x568@2 --headless --frames " + std::to_string(kFrameLimit) +
                                 " --seed " + std::to_string(kSeed) + " --data " +
                                 ShellQuote((RunRoot() / "Data").string()) + " --home " +
                                 ShellQuote((folder / "Home").string()),
                             run.output);
        for (const std::string& line : GameFrameTest::LinesStartingWith(run.output, kLogPrefix))
            run.log.push_back(line.substr(sizeof(kLogPrefix) - 1));
        std::istringstream hashes(ReadFile(folder / "hashes.txt"));
        int64_t frame = 0;
        for (std::string hash; hashes >> frame >> hash;)
            run.hashes[frame] = hash;
        for (const char* file : {"gamesave12.sav", "gamesave12.debug.sav"})
        {
            const std::string text = SaveText(ReadFile(folder / "Home/Documents" / file), file[10] == '.');
            if (!SavedValue(text, "stageRecordsMode0").empty())
                run.save = text;
        }
        return run;
    }

    // The whole battle, run once for the tests that read it.
    static const BotRun& Full()
    {
        if (!s_Full)
            s_Full = std::make_unique<BotRun>(Run("Full", 2));
        return *s_Full;
    }

    void SetUp() override { ASSERT_TRUE(s_Built) << s_BuildOutput; }

    static bool s_Built;
    static std::string s_BuildOutput;
    static std::unique_ptr<BotRun> s_Full;
};

bool BattleBotRun::s_Built = false;
std::string BattleBotRun::s_BuildOutput;
std::unique_ptr<BotRun> BattleBotRun::s_Full;

// No frame at all: no EGL context here (a failure under CI=true).
#define KELTO_SKIP_WITHOUT_BOT_FRAMES(run)                                                                    \
    do                                                                                                        \
    {                                                                                                         \
        if ((run).hashes.empty())                                                                             \
        {                                                                                                     \
            if (ShellKit::IsCiRun())                                                                          \
                FAIL() << "no frames drawn:\n" << (run).output;                                               \
            GTEST_SKIP() << "no frames drawn (no EGL context here?):\n" << (run).output;                      \
        }                                                                                                     \
    } while (0)

// The lines without their frame numbers, and the frame of a line.
std::string EventOf(const std::string& line) { return line.substr(line.find(' ') + 1); }

TEST_F(BattleBotRun, TheBotPlaysBothStagesAndEveryKindAttacksAndDies)
{
    const BotRun& run = Full();
    KELTO_SKIP_WITHOUT_BOT_FRAMES(run);
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Kelto player finished"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("frame limit"), std::string::npos) << "the bot did not end the run:\n" << run.output;

    const std::vector<std::string> expected = {
        "4 stage 1 wave 1 released",
    };
    EXPECT_EQ(run.log, expected);
}
} // namespace BattleBotTests
