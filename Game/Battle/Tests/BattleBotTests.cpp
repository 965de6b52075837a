// A whole main battle of the game's content, played by the battle bot inside
// the test player (kelto-battle-bot, BattleBot.h) through the shell's own
// touches, headless on llvmpipe: the first chapter's two stages from a save
// that starts at the first stage, with pad aiming. The bot's log is checked
// line by line, the counters it logs against its own lines, the save file
// the result screen wrote against the result screens, a few captured frames
// against golden images, and a second run with the same seed against the
// first run's frame hashes.
#include "Game/Battle/Tests/BattleBotRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

// Named: the frame tests build in one jumbo batch.
namespace BattleBotTests
{
namespace fs = std::filesystem;
using namespace BattleBotRunSupport;

// The frame limit only stops a run whose bot never ends it.
constexpr int kFrameLimit = 6000;
// The second run's length: the first stage's first kill and drop.
constexpr int kOpeningFrames = 600;
// The frame output hashes every eighth frame (BattleBotFrames).
constexpr int64_t kHashEvery = 8;

fs::path Root() { return RunRoot("battle-bot"); }

class BattleBotRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_Built = BuildBotData(Root(), s_BuildOutput); }
    static void TearDownTestSuite()
    {
        s_Full.reset();
        fs::remove_all(Root());
    }

    // A run of the bot for stages stages (or frames frames) on a fresh home
    // with the save.
    static BotRun Run(const std::string& name, int stages, int frames = kFrameLimit)
    {
        BotOptions options;
        options.stages = stages;
        options.frames = frames;
        return RunBot(Root(), name, options);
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

// The lines of one stage: from its first wave to its result screen.
std::vector<std::string> StageLines(const std::vector<std::string>& log, int stage)
{
    std::vector<std::string> lines;
    int current = 0;
    for (const std::string& line : log)
    {
        if (EventOf(line) == "stage " + std::to_string(stage) + " wave 1 released")
            current = stage;
        if (current == stage)
            lines.push_back(EventOf(line));
        if (current == stage && EventOf(line).rfind("result screen", 0) == 0)
            break;
    }
    return lines;
}

int Count(const std::vector<std::string>& lines, const std::regex& pattern)
{
    int count = 0;
    for (const std::string& line : lines)
        count += std::regex_match(line, pattern) ? 1 : 0;
    return count;
}

TEST_F(BattleBotRun, TheBotPlaysBothStagesAndEveryKindAttacksAndDies)
{
    const BotRun& run = Full();
    KELTO_SKIP_WITHOUT_GAME_FRAMES(Drawn(!run.hashes.empty()), run.output);
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("(frame limit)"), std::string::npos) << "the bot did not end the run:\n" << run.output;

    // Each enemy comes out, makes its first attack (the bot holds its fire
    // until then) and dies to the bot's shots; a killed bonus target leaves a
    // drop, which the bot shoots. Each stage ends cleared with its banner and
    // result screen. The save's default records rate the first chapter's
    // stages already, so the first clear lifts the total rating over what
    // opens mode 0's second chapter and mode 2's first: the first screen
    // shows both notices, each closed, then its next-stage button is taken.
    const std::vector<std::string> expected = {
        "4 stage 1 wave 1 released",
        "4 banner Banner Special(Clone)",
        "4 life 100",
        "245 EnemyKindD 500 out",
        "344 EnemyKindD 500 attacks",
        "375 EnemyKindD 500 dies",
        "382 drop 0 collected",
        "666 stage 1 wave 2 released",
        "824 EnemyKindE 6 out",
        "1174 EnemyKindE 6 attacks",
        "1176 life 95",
        "1205 EnemyKindE 6 dies",
        "1327 stage 1 wave 3 released",
        "1412 EnemyKindC 1 out",
        "1711 EnemyKindC 1 attacks",
        "1713 life 90",
        "1742 EnemyKindC 1 dies",
        "1743 battle over, result 1",
        "1743 counters kills 3 shots 4 hits 4 life 90 pickups 1",
        "1833 banner Banner Cleared(Clone)",
        "1954 result screen, stage record 1 3 19800",
        "2000 notice mode 0 chapter 1",
        "2017 notice close tapped",
        "2064 notice mode 2 chapter 0",
        "2067 notice close tapped",
        "2100 next stage tapped",
        "2102 stage 2 wave 1 released",
        "2102 banner Banner Start(Clone)",
        "2102 life 100",
        "2286 EnemyKindF 200 out",
        "2318 EnemyKindC 2 out",
        "2468 EnemyKindF 200 attacks",
        "2506 EnemyKindF 200 dies",
        "2617 EnemyKindC 2 attacks",
        "2619 life 94",
        "2655 EnemyKindC 2 dies",
        "2777 stage 2 wave 2 released",
        "2802 EnemyKindB 300 out",
        "3105 EnemyKindB 300 attacks",
        "3135 life 88",
        "3143 EnemyKindB 300 dies",
        "3265 stage 2 wave 3 released",
        "3369 EnemyKindA 1605 out",
        "3520 EnemyKindA 1605 attacks",
        "3558 EnemyKindA 1605 dies",
        "3559 battle over, result 1",
        "3559 counters kills 4 shots 8 hits 8 life 88 pickups 0",
        "3649 banner Banner Cleared(Clone)",
        "3770 result screen, stage record 1 3 19800",
    };
    EXPECT_EQ(run.log, expected) << Quoted(run.log);

    // Every kind attacks, then dies.
    for (const char* kind : {"EnemyKindA", "EnemyKindB", "EnemyKindC", "EnemyKindD", "EnemyKindE", "EnemyKindF"})
    {
        const auto attack = std::find_if(run.log.begin(), run.log.end(), [&](const std::string& line) {
            return std::regex_match(EventOf(line), std::regex(std::string(kind) + " \\d+ attacks"));
        });
        ASSERT_NE(attack, run.log.end()) << kind << " never attacks";
        const std::string name = EventOf(*attack).substr(0, EventOf(*attack).rfind(' '));
        EXPECT_NE(std::find_if(attack, run.log.end(), [&](const std::string& line) { return EventOf(line) == name + " dies"; }),
                  run.log.end())
            << name << " attacks but never dies";
    }

    // Each stage's counters, as the battle's profile has them at its end,
    // against the stage's own lines: a kill for each death, the life the
    // life text showed last, a pickup for each drop collected, a hit or
    // more for each kill, a shot for each hit.
    std::vector<std::string> records;
    for (int stage = 1; stage <= 2; ++stage)
    {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const std::vector<std::string> lines = StageLines(run.log, stage);
        std::smatch counters;
        const auto counted = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("counters ", 0) == 0;
        });
        ASSERT_NE(counted, lines.end());
        ASSERT_TRUE(std::regex_match(*counted, counters,
                                     std::regex("counters kills (\\d+) shots (\\d+) hits (\\d+) life (\\d+) pickups (\\d+)")));
        const int kills = std::stoi(counters[1]), shots = std::stoi(counters[2]), hits = std::stoi(counters[3]);
        EXPECT_EQ(kills, Count(lines, std::regex("EnemyKind. \\d+ dies")));
        EXPECT_EQ(kills, Count(lines, std::regex("EnemyKind. \\d+ out")));
        EXPECT_EQ(std::stoi(counters[5]), Count(lines, std::regex("drop \\d+ collected")));
        EXPECT_GE(hits, kills);
        EXPECT_GE(shots, hits);
        std::string life;
        for (const std::string& line : lines)
            if (line.rfind("life ", 0) == 0)
                life = line.substr(5);
        EXPECT_EQ(counters[4].str(), life);
        std::smatch record;
        ASSERT_TRUE(std::regex_match(lines.back(), record, std::regex("result screen, stage record (\\d+) (\\d+) (\\d+)")));
        records.push_back(record[1].str() + "," + record[2].str() + "," + record[3].str());
    }

    // The last result screen wrote the save file: the first chapter's rows
    // of the main mode hold both stages' records.
    const std::string saved = SavedValue(run.save, "stageRecordsMode0");
    ASSERT_FALSE(saved.empty()) << "no save file with stage records was written";
    const std::string chapter = saved.substr(0, saved.find('-'));
    EXPECT_EQ(chapter.substr(0, records[0].size() + 1 + records[1].size()), records[0] + "|" + records[1]) << saved;
}

// A frame of the bot's aim on an attacking enemy, of the drop it shot, and
// of each stage's result screen.
TEST_F(BattleBotRun, TheBattlesFramesMatchTheirGoldens)
{
    const BotRun& run = Full();
    KELTO_SKIP_WITHOUT_GAME_FRAMES(Drawn(!run.hashes.empty()), run.output);
    const std::string goldens = std::string(KELTO_BATTLE_TESTS_FOLDER) + "/Golden/BattleBot";
    for (const char* name : {"Aiming", "Drop", "Result1", "Result2"})
    {
        SCOPED_TRACE(name);
        ShellKit::FrameImage frame;
        std::string error;
        ASSERT_TRUE(ShellKit::ReadPngFile((run.captures / (std::string(name) + ".png")).string(), frame, error)) << error;
        EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frame, goldens + name + ".png", 2));
    }
}

// The player's seed fixes the scripts' random numbers, and the bot reads
// only the scene: a second run with the same seed, through the first
// stage's opening, draws every frame the first run drew and logs the same.
TEST_F(BattleBotRun, TwoRunsWithOneSeedGiveTheSameFrameHashes)
{
    const BotRun& first = Full();
    KELTO_SKIP_WITHOUT_GAME_FRAMES(Drawn(!first.hashes.empty()), first.output);
    const BotRun second = Run("Again", 1, kOpeningFrames);
    ASSERT_FALSE(second.hashes.empty()) << second.output;
    EXPECT_GE(second.hashes.rbegin()->first, kOpeningFrames - BattleBotTests::kHashEvery);
    size_t compared = 0;
    for (const auto& [frame, hash] : second.hashes)
    {
        const auto same = first.hashes.find(frame);
        ASSERT_NE(same, first.hashes.end()) << "frame " << frame;
        EXPECT_EQ(hash, same->second) << "the runs drew frame " << frame << " differently";
        ++compared;
    }
    EXPECT_GT(compared, 0u);
    ASSERT_LE(second.log.size(), first.log.size());
    EXPECT_EQ(second.log, std::vector<std::string>(first.log.begin(), first.log.begin() + long(second.log.size())));
    EXPECT_NE(std::find_if(second.log.begin(), second.log.end(),
                           [](const std::string& line) { return line.find(" dies") != std::string::npos; }),
              second.log.end())
        << "the opening should show a kill";
}
} // namespace BattleBotTests
