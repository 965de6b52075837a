// The content's mode-B and mode-C battle scenes through the test player on
// llvmpipe, with the whole game content. The targets stand (B) or fly (C)
// untouched, so the misses fill the quota: the first wave waits for the
// opening banner, the result screen follows the battle's end by the result
// delay; mode B's shows no score, mode C's announces a chapter through the
// notice panel and comes back once the notice is closed, and the scene is
// left (mode C's gravity given back). Shots knock mode B's crates off their
// shelf, each crate down scores, and the stage earns its stars. In
// mode B the pause key opens the pause panel and its retire button ends the
// stage not cleared. Frames of the battle and its panels match their goldens.
// The chapter scenes hold mode B's battle too: picked on the select screen's
// mode-1 tab, the first chapter plays it through pause, resume and retire.
#include "Game/Battle/Tests/ModeBattleProbeLines.h"
#include "Game/Tests/GameFrameRun.h"
#include "Game/Tests/RunSaveFile.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

namespace
{
using ModeBattleProbeLines::FrameOf;
using ModeBattleProbeLines::FramesOf;

// Three real seconds at the game's 60 frames a second, give or take the
// frame the controller looks in.
void ExpectResultDelay(int end, int result)
{
    EXPECT_GE(result - end, 178);
    EXPECT_LE(result - end, 184);
}

std::vector<std::string> Goldens(const std::string& folder, const char* mode, const std::vector<const char*>& names)
{
    std::vector<std::string> paths;
    for (const char* name : names)
        paths.push_back(folder + "/Golden/Mode" + mode + name + ".png");
    return paths;
}
} // namespace

TEST(ModeBattleFrames, EachModeRunsUntouchedToItsQuotaOfMissesAndIsLeft)
{
    const std::string tests = KELTO_BATTLE_TESTS_FOLDER;
    const struct
    {
        const char* mode;
        const char* description;
        const char* arrival;
        int owner; // 0: the run earns no star, so no chapter is announced
        const char* end;
        const char* result;
        std::vector<int> frames; // a wave in play, the result screen (, the notice)
        std::vector<const char*> goldens;
    } modes[] = {
        // Mode B's crates stand on their shelf until their time is up: the
        // first wave's twelve are missed together, and nothing scores.
        {"B", "/Data/ModeBattleRunB.json", "in BattleB, gravity -9.81", 0, "battle over, kills 12 of 10",
         "result screen shown: 0, 0", {300, 800}, {"Wave", "Result"}},
        {"C", "/Data/ModeBattleRunC.json", "in ChapterB1, gravity -3", 3, "battle over, kills 10 of 10",
         "result screen shown", {300, 735, 780}, {"Wave", "Result", "Notice"}},
    };
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.mode);
        std::vector<ShellKit::FrameImage> frames;
        std::string output;
        std::vector<std::string> content = GameFrameTest::GameContentDescriptions(KELTO_CONTENT_FOLDER);
        content.push_back(tests + m.description);
        std::vector<int> indices;
        for (int frame : m.frames)
            indices.push_back(frame - 1);
        const FrameRun run =
            RunGameFrames(content, "320x568@2", 950, tests + "/Data/ModeBattleNoticeTap.jsonl", indices, frames, output);
        KELTO_REQUIRE_GAME_FRAMES(run, output);
        EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
        EXPECT_EQ(FrameOf(output, m.arrival), 2) << output;
        const int first = FrameOf(output, "wave 1 started");
        EXPECT_GE(first, 120) << "the opening banner goes first\n" << output;
        const int end = FrameOf(output, m.end);
        ASSERT_GT(end, first) << output;
        const int result = FrameOf(output, m.result);
        ExpectResultDelay(end, result);
        if (m.owner == 0)
        {
            // No miss before the crates' eight seconds on the shelf, nothing
            // knocked down, so no star and no notice; the probe leaves 90
            // frames after the screen came.
            EXPECT_GE(FrameOf(output, "kills "), first + 8 * 60) << output;
            EXPECT_EQ(FramesOf(output, "knocked down").size(), 0u) << output;
            EXPECT_EQ(FramesOf(output, "notice shown").size(), 0u) << output;
            EXPECT_EQ(FrameOf(output, "left for Title, gravity -9.81"), result + 90) << output;
        }
        else
        {
            EXPECT_GT(FrameOf(output, "wave 2 started"), first) << output;
            const int notice = FrameOf(output, "notice shown for owner " + std::to_string(m.owner));
            EXPECT_GT(notice, result) << output;
            // The close tap at 14 s brings the screen back; then it is left.
            const int back = FrameOf(output, "result screen back");
            EXPECT_GE(back, 840) << output;
            EXPECT_GT(FrameOf(output, "left for Title, gravity -9.81"), back) << output;
        }

        const std::vector<std::string> goldens = Goldens(tests, m.mode, m.goldens);
        ModeBattleProbeLines::ExpectFramesMatchGoldens(frames, goldens);
    }
}

TEST(ModeBattleFrames, ShotsKnockModeBsCratesOffTheirShelfAndOnlyTheKnockDownsScore)
{
    const std::string tests = KELTO_BATTLE_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    std::vector<std::string> content = GameFrameTest::GameContentDescriptions(KELTO_CONTENT_FOLDER);
    content.push_back(tests + "/Data/ModeBattleRunB.json");
    // The play trace names what each shot met and each crate knocked down.
    setenv("KELTO_PLAY_TRACE", "1", 1);
    // Frames: the first crate knocked off, the result screen.
    const FrameRun run =
        RunGameFrames(content, "320x568@2", 950, tests + "/Data/ModeBattleShotsB.jsonl", {239, 809}, frames, output);
    unsetenv("KELTO_PLAY_TRACE");
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    const int first = FrameOf(output, "wave 1 started");
    ASSERT_GT(first, 0) << output;

    // Each fire touch's shot, in order: what it met; then the knock-downs.
    std::vector<std::pair<int, std::string>> shots, downs;
    const std::regex shot("Play: ([0-9]+): shot at [0-9]+, [0-9]+ hit ([^\n]*)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), shot); it != std::sregex_iterator(); ++it)
        shots.emplace_back(std::stoi((*it)[1]), (*it)[2]);
    const std::regex down("Play: ([0-9]+): knock-down ([^,]*), [0-9]+ down");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), down); it != std::sregex_iterator(); ++it)
        downs.emplace_back(std::stoi((*it)[1]), (*it)[2]);
    const std::vector<std::string> met = {"Crate Top/Crate Top", "nothing", "Crate Top/Crate Top", "Crate Top/Crate Top"};
    ASSERT_EQ(shots.size(), met.size()) << output;
    for (size_t i = 0; i < met.size(); ++i)
        EXPECT_EQ(shots[i].second, met[i]) << "shot " << i << " in frame " << shots[i].first;
    // The first crate comes down after the first shot, the second after the
    // third; the missed shot knocks nothing down.
    ASSERT_EQ(downs.size(), 2u) << output;
    EXPECT_GT(downs[0].first, shots[0].first);
    EXPECT_LT(downs[0].first, shots[2].first + 60);
    EXPECT_GT(downs[1].first, shots[2].first);
    EXPECT_EQ(FramesOf(output, "knocked down").size(), 2u) << output;
    // The other ten are missed only when their time on the shelf is up, and
    // end the battle; the two knock-downs earn the stage its stars, so the
    // result screen announces the next chapter.
    EXPECT_GE(FrameOf(output, "kills "), first + 8 * 60) << output;
    const int end = FrameOf(output, "battle over, kills 10 of 10");
    ASSERT_GT(end, downs[1].first) << output;
    const int result = FrameOf(output, "result screen shown: 2, 950");
    ExpectResultDelay(end, result);
    EXPECT_NE(output.find("result kills 2, accuracy 75%, rounds 0, total 950, stars 3"), std::string::npos) << output;
    EXPECT_GT(FrameOf(output, "notice shown for owner 2"), result) << output;

    const std::vector<std::string> goldens = Goldens(tests, "B", {"ShotKnockDown", "ShotResult"});
    ModeBattleProbeLines::ExpectFramesMatchGoldens(frames, goldens);
}

TEST(ModeBattleFrames, ThePauseKeyOpensModeBsPauseAndRetireEndsTheStageNotCleared)
{
    const std::string tests = KELTO_BATTLE_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    std::vector<std::string> content = GameFrameTest::GameContentDescriptions(KELTO_CONTENT_FOLDER);
    content.push_back(tests + "/Data/ModeBattleRetireB.json");
    // The key at 3 s, the retire tap at 4 s; the panel at frame 200, the
    // result screen at 470.
    const FrameRun run =
        RunGameFrames(content, "320x568@2", 480, tests + "/Data/ModeBattleRetire.jsonl", {199, 469}, frames, output);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    const int key = FrameOf(output, "paused True");
    EXPECT_GE(key, 180) << output;
    EXPECT_LE(key, 186) << output;
    EXPECT_EQ(FrameOf(output, "pause panel True"), key) << output;
    // Retire resumes through the pause switch, which closes the panel, and
    // ends the stage at once with no quota reached.
    const int retire = FrameOf(output, "pause panel False");
    EXPECT_GE(retire, 240) << output;
    EXPECT_EQ(FrameOf(output, "battle over, kills 0 of 10"), retire) << output;
    ExpectResultDelay(retire, FrameOf(output, "result screen shown: 0, 0"));

    const std::vector<std::string> goldens = Goldens(tests, "B", {"Pause", "Retired"});
    ModeBattleProbeLines::ExpectFramesMatchGoldens(frames, goldens);
}

TEST(ModeBattleFrames, TheSelectScreensModeOneTabLeadsIntoTheChaptersModeBBattle)
{
    const std::string tests = KELTO_BATTLE_TESTS_FOLDER;
    // Mode 0's and mode 1's first chapters open, as after the first clear.
    const auto save = GameFrameTest::SaveFilesOf(
        {{"saveMarker", "True", "bool"}, {"chapterUnlocksByMode", "1,0,0,0,0,0,0,0|1,0,0,0,0,0,0,0|0,0", "str"}});
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    std::vector<std::string> content = GameFrameTest::GameContentDescriptions(KELTO_CONTENT_FOLDER);
    content.push_back(tests + "/Data/ModeBattleFromSelect.json");
    // Frames: a wave in play, the pause panel, the result screen. The seed
    // fixes the daily draw's prize, which the result screen's task mark
    // shows.
    const FrameRun run = RunGameFrames(content, "320x568@2", 840, tests + "/Data/ModeBattleFromSelect.jsonl",
                                       {439, 469, 759}, frames, output, save, false, "--seed 1");
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    // The chapter scene is the mode-1 scene of the stage flow, reached
    // through the pre-battle shop; its mode-B battle runs, the main one not.
    const int arrival = FrameOf(output, "in Chapter1, gravity -9.81");
    ASSERT_GT(arrival, 0) << output;
    const int wave = FrameOf(output, "wave 1 started");
    EXPECT_GE(wave - arrival, 118) << "the opening banner goes first\n" << output;
    // The towers stand on their shelf untouched: nothing is knocked down
    // and nothing missed while the battle runs.
    const int pause = FrameOf(output, "pause panel True");
    EXPECT_GT(pause, wave) << output;
    // The pause button (7.5 s), resume (8 s), the button again (8.5 s),
    // retire (9 s): the panel and the pause follow each tap.
    const std::vector<int> panel = FramesOf(output, "pause panel "), paused = FramesOf(output, "paused ");
    ASSERT_EQ(panel.size(), 4u) << output;
    // (The probe logs no pause change once the battle is over.)
    EXPECT_EQ(paused, std::vector<int>(panel.begin(), panel.begin() + 3)) << output;
    for (size_t i = 0; i < panel.size(); ++i)
    {
        EXPECT_GE(panel[i], 450 + 30 * int(i)) << i;
        EXPECT_LE(panel[i], 456 + 30 * int(i)) << i;
    }
    EXPECT_EQ(FramesOf(output, "pause panel True").size(), 2u) << output;
    // Retire ends the stage at once short of the quota, and the result
    // screen follows by the result delay; its back button (12.8 s) leaves
    // for the select screen.
    const std::vector<int> over = FramesOf(output, "battle over, kills ");
    ASSERT_EQ(over.size(), 1u) << output;
    EXPECT_EQ(over[0], panel[3]) << output;
    EXPECT_EQ(FramesOf(output, "battle over, kills 0 of 10").size(), 1u) << output;
    const int missed = FrameOf(output, "kills ");
    EXPECT_TRUE(missed == -1 || missed > over[0]) << output;
    EXPECT_EQ(FramesOf(output, "knocked down").size(), 0u) << output;
    const int result = FrameOf(output, "result screen shown");
    ExpectResultDelay(over[0], result);
    EXPECT_GT(FrameOf(output, "left for ChapterSelect"), 768) << output;

    const std::vector<std::string> goldens = Goldens(tests, "B", {"ChapterWave", "ChapterPause", "ChapterResult"});
    ModeBattleProbeLines::ExpectFramesMatchGoldens(frames, goldens);
}
