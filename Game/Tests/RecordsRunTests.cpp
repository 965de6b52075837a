// The record system through the whole test player, headless, in the record
// edition against the fake record service on loopback: the title registers
// the player and shows the gift badge, the ranking and the inbox scenes load
// with what the service listed, a bonus code is paid once, the confirmed
// rewards are granted, and a second run on the same home finds the balance,
// the item and the record state saved (sections 4, 5 and 11).
#include "Game/Tests/PlayerRunText.h"
#include "Tools/FakeRecordService/FakeRecordService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using GameRunTest::Quote;
using GameRunTest::Split;

constexpr const char* kScenario = R"({"players": ["p-1"],
    "records": {"p-1": {"icon": 2, "stat1": 4}},
    "ranking": [{"id": "r0", "stat5": 30}, {"id": "p-1", "stat5": 20}, {"id": "r2", "stat5": 10}],
    "rewards": [{"label": "Coins", "kind": 0, "amount": 500}, {"label": "Gun", "kind": 1, "amount": 2}],
    "bonusCodes": ["GIFT"]})";

// The probe's lines, in order.
std::vector<std::string> ProbeLines(const std::string& output)
{
    std::vector<std::string> lines;
    for (const std::string& line : Split(output, '\n'))
        if (line.rfind("RecordsProbe: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

class RecordsRunTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder = fs::temp_directory_path() / ("kelto-records-run-" + std::to_string(getpid()));
        fs::remove_all(s_Folder);
        fs::create_directories(s_Folder);
        s_Built = GameRunTest::BuildData(s_Folder, KELTO_GAME_TEST_DATABUILD, KELTO_GAME_CONTENT, KELTO_RECORDS_SCENE);
    }
    static void TearDownTestSuite()
    {
        if (!s_Failed)
            fs::remove_all(s_Folder);
    }
    void SetUp() override { ASSERT_TRUE(s_Built) << "see " << (s_Folder / "build.log"); }
    void TearDown() override { s_Failed = s_Failed || HasFailure(); }

    // A run of the player on the home name, pointed at the service; its output.
    static std::string Run(const std::string& name, const FakeRecord::FakeRecordService& service, int run)
    {
        const fs::path home = s_Folder / name;
        fs::create_directories(home / "Documents");
        std::ofstream(home / "Documents" / "settings.json")
            << R"({"records": {"serviceAddress": ")" << service.BaseAddress() << R"("}})";
        const fs::path log = s_Folder / (name + std::to_string(run) + ".log");
        std::string output;
        EXPECT_EQ(GameRunTest::RunHeadless(s_Folder, KELTO_GAME_TEST_PLAYER, home, 6000, log, output), 0) << log;
        return output;
    }

    static fs::path s_Folder;
    static bool s_Built;
    static bool s_Failed;
};
fs::path RecordsRunTest::s_Folder;
bool RecordsRunTest::s_Built = false;
bool RecordsRunTest::s_Failed = false;
} // namespace

TEST_F(RecordsRunTest, TheTitleRegistersTheScenesLoadTheirRecordsAndTheGrantsAreSaved)
{
    FakeRecord::FakeRecordService service(kScenario);
    const std::string output = Run("first", service, 1);
    EXPECT_EQ(ProbeLines(output), (std::vector<std::string>{
                                      "RecordsProbe: registered p-1 waiting 2 badge True",
                                      "RecordsProbe: in RecordBoard, ranking r0:30 p-1:20 r2:10",
                                      "RecordsProbe: in Inbox, rewards 2: 0/500 1/2",
                                      "RecordsProbe: bonus GIFT: message 4, balance 1000, claimed 1",
                                      "RecordsProbe: bonus GIFT: message 3, balance 1000, claimed 1",
                                      "RecordsProbe: inbox cleared",
                                      "RecordsProbe: confirmed: balance 1500, item 1/300, waiting 0",
                                  }))
        << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;

    const std::string again = Run("first", service, 2);
    EXPECT_EQ(ProbeLines(again), (std::vector<std::string>{"RecordsProbe: restored p-1 bonus 1: balance 1500, item 1/300, waiting 0"})) << again;
    const std::vector<std::string> targets = service.Targets();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/v1/register"), 1) << "registered once";
}
