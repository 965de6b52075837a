// The second play-through: the record edition (language 4, chosen by the
// home's settings) on the phone against the fake record service on an
// ephemeral port. From a fresh home through the start-up notice to the
// title, which registers the player; the ranking scene, the inbox with its
// rewards confirmed, the profile scene where a bonus code is claimed, and
// the title again. A second run on a fresh home and a fresh service gives
// the same log and the same files.
#include "Game/Tests/Play/PlayRun.h"

#include "Tools/FakeRecordService/FakeRecordService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using PlayRun::Result;

namespace
{
namespace fs = std::filesystem;

const std::string kSecondPlayFolder = KELTO_PLAY_FOLDER;

// Frames from the start (60 a second) to the run's end, a little after the
// last key frame.
constexpr int kSecondRunFrames = 1680;

// One player id to hand out, its record, a ranking of three, two rewards
// waiting (500 coins and the first category's item 2) and one bonus code.
constexpr const char* kScenario = R"({"players": ["p-1"],
    "records": {"p-1": {"icon": 2, "stat1": 4}},
    "ranking": [{"id": "r0", "stat5": 30}, {"id": "p-1", "stat5": 20}, {"id": "r2", "stat5": 10}],
    "rewards": [{"label": "Coins", "kind": 0, "amount": 500}, {"label": "Gun", "kind": 1, "amount": 2}],
    "bonusCodes": ["GIFT"]})";

// The key frames the script captures, in the order it takes them.
const std::vector<std::string> kKeyFrames = {"SecondTitle",        "SecondRanking",   "SecondInbox",
                                             "SecondInboxClaimed", "SecondCodeTyped", "SecondBonus",
                                             "SecondTitleAfter"};

// The play trace (frame numbers left out): the scenes in turn and each reply
// of the record service with what it changed.
const std::vector<std::string> kPlayLines = {
    "Play: scene Title",
    "Play: records: registration answered p-1, player p-1",
    R"(Play: records: own record answered [{"icon":2,"stat1":4}])",
    R"(Play: records: rewards answered [{"amount":500,"kind":0,"label":"Coins"},{"amount":2,"kind":1,"label":"Gun"}], 2 waiting)",
    "Play: records: notice answered no notice",
    "Play: records: flow 0 done",
    R"(Play: records: own record answered [{"icon":2,"stat1":4}])",
    R"(Play: records: ranking answered [{"id":"r0","stat5":30},{"id":"p-1","stat5":20},{"id":"r2","stat5":10}])",
    "Play: records: flow 2 done",
    "Play: scene RecordBoard",
    "Play: scene Title",
    "Play: scene Inbox",
    "Play: records: reward Coins: kind 0, amount 500",
    "Play: records: reward Gun: kind 1, amount 2",
    "Play: records: confirmation answered ok, balance 500",
    "Play: records: flow 3 done",
    "Play: scene Title",
    "Play: scene Profile",
    "Play: records: bonus answered ok, claimed 1, balance 1500",
    "Play: records: flow 1 done",
    "Play: scene Title",
};

// What the service was asked, in order: one registration, one claim of the
// rewards, one bonus code.
const std::vector<std::string> kServiceTargets = {
    "/v1/register",        "/v1/record?id=p-1", "/v1/rewards/list?id=p-1",       "/v1/notice",
    "/v1/record?id=p-1",   "/v1/ranking",       "/v1/rewards/claim?id=p-1&value=", "/v1/bonus?id=p-1&code=GIFT",
};

// Lines of the player's log that are not faults of the game.
const std::vector<std::string> kSecondAllowedFaults = {};

// The home's settings: the record edition, the service's
// address, and the title's configurable second-scene and start buttons
// pointed at the inbox and the profile (the edition's title has no button
// of its own for either: its inbox button is hidden from the start).
std::string SettingsFor(const FakeRecord::FakeRecordService& service)
{
    return R"({"game": {"languageIndex": 4},)"
           R"( "records": {"serviceAddress": ")" +
           service.BaseAddress() + R"("},)"
           R"( "Title": {"secondSceneLanguage4": "Inbox", "startScene": "Profile"}})";
}

PlayRun::Options SecondRun(const std::string& name, const FakeRecord::FakeRecordService& service)
{
    PlayRun::Options options;
    options.name = name;
    options.script = kSecondPlayFolder + "/PlaySecond.jsonl";
    options.frames = kSecondRunFrames;
    options.arguments = "--capture-every 0";
    options.homeFiles = {{"Documents/settings.json", SettingsFor(service)}};
    return options;
}

// The trace's lines without their frame numbers.
std::vector<std::string> TraceTexts(const std::string& log)
{
    static const std::regex frame("^Play: [0-9]+: ");
    std::vector<std::string> lines;
    for (const std::string& line : PlayRun::LinesWith(log, {"Play: "}))
        lines.push_back(std::regex_replace(line, frame, "Play: "));
    return lines;
}

// The log's lines with what a run measures or places masked: times in
// milliseconds, addresses, and the trace's frame numbers (a reply's frame
// follows when the loopback's bytes arrive, which the virtual clock does
// not pace).
std::vector<std::string> SteadyLines(const std::string& log)
{
    static const std::regex measured("[0-9]+(\\.[0-9]+)? ms|0x[0-9a-fA-F]+|^Play: [0-9]+:");
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        lines.push_back(std::regex_replace(line, measured, "#"));
    return lines;
}

// Every file of the run's home but the settings the test wrote (they name
// the service's port): path in the home to its bytes.
std::map<std::string, std::string> HomeFiles(const Result& run)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(run.Home()))
        if (entry.is_regular_file() && entry.path().filename() != "settings.json")
            files[fs::relative(entry.path(), run.Home()).string()] = PlayRun::ReadText(entry.path());
    return files;
}

// The saved state of item i of category c ("index,state,value"), from the
// save's item table (categories split by '-', items by '|').
std::string SavedItem(const std::string& table, size_t category, size_t item)
{
    std::vector<std::string> categories, items;
    std::istringstream byCategory(table);
    for (std::string part; std::getline(byCategory, part, '-');)
        categories.push_back(part);
    if (category >= categories.size())
        return "no category " + std::to_string(category);
    std::istringstream byItem(categories[category]);
    for (std::string part; std::getline(byItem, part, '|');)
        items.push_back(part);
    return item < items.size() ? items[item] : "no item " + std::to_string(item);
}
} // namespace

class PlaySecond : public PlayRun::PlayTest
{
};

TEST_F(PlaySecond, TheRecordEditionRegistersRanksConfirmsRewardsClaimsABonusAndRepeatsItself)
{
    FakeRecord::FakeRecordService service(kScenario);
    const Result run = PlayKept(SecondRun("Second", service));
    KELTO_PLAY_REQUIRE_FRAMES(run);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(PlayRun::SameLines(TraceTexts(run.log), kPlayLines));
    EXPECT_EQ(PlayRun::FaultLines(run.log, kSecondAllowedFaults), std::vector<std::string>());
    EXPECT_NE(run.log.find("Kelto player finished after " + std::to_string(kSecondRunFrames) + " frames (frame limit)"),
              std::string::npos)
        << run.log;
    EXPECT_TRUE(PlayRun::SameLines(service.Targets(), kServiceTargets));
    for (const std::string& name : kKeyFrames)
        EXPECT_TRUE(PlayRun::MatchesKeyFrame(run, name, kSecondPlayFolder + "/Golden/" + name + ".png"));

    // The save: the player's id, the confirmed 500 coins and the bonus's
    // 1000, the granted item owned at its starting value, the bonus claimed
    // and no reward left waiting.
    const std::map<std::string, std::string> saved = PlayRun::SavedValues(run);
    const auto value = [&](const std::string& key) {
        const auto found = saved.find(key);
        return found == saved.end() ? "<missing>" : found->second;
    };
    EXPECT_EQ(value("recordName"), "p-1");
    EXPECT_EQ(value("currency"), "1500");
    EXPECT_EQ(SavedItem(value("itemStates"), 0, 2), "2,1,300");
    EXPECT_EQ(value("recordIntD"), "1") << "bonus claimed";
    EXPECT_EQ(value("recordIntB"), "0") << "rewards waiting";
    EXPECT_EQ(value("firstNoticeSeen"), "True");

    // Again, on a fresh home against a fresh service: the same log, the
    // same requests, the same files.
    FakeRecord::FakeRecordService again(kScenario);
    const Result repeat = PlayKept(SecondRun("SecondAgain", again));
    ASSERT_TRUE(repeat.built);
    EXPECT_TRUE(PlayRun::SameLines(SteadyLines(repeat.log), SteadyLines(run.log)))
        << "the repeated run's log (" << (repeat.folder / "player.log").string() << ") against the first's";
    EXPECT_TRUE(PlayRun::SameLines(again.Targets(), service.Targets()));
    const std::map<std::string, std::string> files = HomeFiles(run), repeated = HomeFiles(repeat);
    ASSERT_FALSE(files.empty());
    for (const auto& [path, bytes] : files)
    {
        const auto found = repeated.find(path);
        ASSERT_NE(found, repeated.end()) << path << " is missing after the repeated run";
        EXPECT_TRUE(found->second == bytes) << path << " differs after the repeated run";
    }
    EXPECT_EQ(repeated.size(), files.size()) << "the repeated run left other files";
}
