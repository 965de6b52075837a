// The second mode's play-through: the default edition on the phone, from
// the home play reaches with mode 0's first chapter cleared (which opens
// mode 1's first chapter), through the start-up notice, the title, the
// select menu's daily draw and its mode-1 tab, the chapter's pre-battle
// shop and its mode-1 battle: shots that knock crates off the towers on the
// shelf and one that misses, the pause panel, resume, the panel again and
// retire; the result screen, its loadout panel and back, the select menu
// and the title, to the run's frame limit. It checks the key frames, the play trace frame by
// frame, the log's faults and the save the run leaves.
#include "Game/Tests/Play/PlayRun.h"
#include "Game/Tests/RunSaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using PlayRun::Result;

namespace
{
const std::string kModeOneFolder = KELTO_PLAY_FOLDER;
const std::string kModeOneScript = kModeOneFolder + "/PlaySecondMode.jsonl";

// 34 s at 60 frames a second: the title is back from 32.7 s.
constexpr int kModeOneRunFrames = 2040;

// The script's captures, in its order.
const std::vector<std::string> kModeOneKeyFrames = {"SecondModeTab", "SecondModeBattle", "SecondModePause",
                                                    "SecondModeResult", "SecondModeLoadout"};

// The home the battle bot's chapter run keeps once it has cleared mode 0's
// first chapter (Homes/ChapterZeroCleared), with the game's default
// settings: the bot's own (pad aiming) are not progress, and the script
// aims by touch. Empty without the fixture.
std::vector<GameFrameTest::SavedValue> ClearedChapterSave()
{
    std::vector<GameFrameTest::SavedValue> values = GameFrameTest::SavedValuesOf(
        PlayRun::ReadText(kModeOneFolder + "/Homes/ChapterZeroCleared/Documents/gamesave12.sav"));
    std::erase_if(values, [](const GameFrameTest::SavedValue& value) { return value.key == "settings"; });
    return values;
}

std::string HomeValue(const std::vector<GameFrameTest::SavedValue>& home, const std::string& key)
{
    for (const GameFrameTest::SavedValue& value : home)
        if (value.key == key)
            return value.text;
    return "";
}

// The comma-separated numbers of values, each plus the one of added at its
// place (none: 0).
std::string AddedNumbers(const std::string& values, const std::vector<int64_t>& added)
{
    std::string sum;
    size_t at = 0;
    for (size_t i = 0; at <= values.size(); ++i)
    {
        const size_t end = std::min(values.find(',', at), values.size());
        const int64_t value = std::stoll(values.substr(at, end - at)) + (i < added.size() ? added[i] : 0);
        sum += (sum.empty() ? "" : ",") + std::to_string(value);
        at = end + 1;
    }
    return sum;
}

// The play trace of the whole run, frame by frame: the scenes in turn to
// the chapter's mode-1 battle. Its first wave puts a tower of three crates
// on the shelf from each spawner; the first shot knocks the left tower's top
// crate off, the kicked second meets nothing, the third knocks the second
// tower's top crate off and the fourth meets it in flight. Each crate
// knocked off lands on the floor below: a knock-down. The pause panel,
// resume, the panel again and retire: the stage ends not cleared, with its
// results (two knock-downs, three hits of four shots, no star, no next
// stage, their coins paid, no best score). The crates left standing are
// missed when their time on the shelf is up, while the result screen waits
// its delay. Its back button leads to the select menu and the menu's back
// button to the title.
const std::vector<std::string> kModeOneTrace = {
    "Play: 309: scene Title",
    "Play: 459: scene ChapterSelect",
    "Play: 699: scene PreBattle",
    "Play: 819: scene Chapter1",
    "Play: 1115: shot at 373, 403 hit Crate Top/Crate Top",
    "Play: 1139: shot at 473, 503 hit nothing",
    "Play: 1189: knock-down Crate Top, 1 down",
    "Play: 1199: shot at 504, 406 hit Crate Top/Crate Top",
    "Play: 1223: shot at 504, 406 hit Crate Top/Crate Top",
    "Play: 1279: knock-down Crate Top, 2 down",
    "Play: 1298: pause panel shown",
    "Play: 1346: pause panel hidden",
    "Play: 1376: pause panel shown",
    "Play: 1406: retired",
    "Play: 1406: pause panel hidden",
    "Play: 1406: result kills 2, accuracy 75%, rounds 0, total 950, stars 0, next stage none, coins 10, best 0",
    "Play: 1498: miss Crate Low, 1 of 10",
    "Play: 1498: miss Crate Mid, 2 of 10",
    "Play: 1498: miss Crate Top, 3 of 10",
    "Play: 1498: miss Crate Low, 4 of 10",
    "Play: 1498: miss Crate Mid, 5 of 10",
    "Play: 1498: miss Crate Top, 6 of 10",
    "Play: 1498: miss Crate Low, 7 of 10",
    "Play: 1498: miss Crate Mid, 8 of 10",
    "Play: 1498: miss Crate Low, 9 of 10",
    "Play: 1498: miss Crate Mid, 10 of 10",
    "Play: 1587: result screen shown",
    "Play: 1809: scene ChapterSelect",
    "Play: 1959: scene Title",
};

// What each fire touch's shot meets, and whether it is the shot that
// knocks a standing crate off (the next knock-down in the trace follows it
// within the crate's fall).
const struct
{
    const char* met;
    bool knocksDown;
} kModeOneShots[] = {
    {"Crate Top/Crate Top", true},
    {"nothing", false},
    {"Crate Top/Crate Top", true},
    {"Crate Top/Crate Top", false}, // the same crate, already on its way down
};
// The longest a knocked crate takes from the shot to the floor: 1.5 s.
constexpr int kFallFrames = 90;
} // namespace

class PlaySecondMode : public PlayRun::PlayTest
{
};

TEST_F(PlaySecondMode, PlaysModeOnesFirstChapterFromTheSelectMenusTabThroughPauseAndRetireToTheTitle)
{
    PlayRun::Options options;
    options.name = "SecondMode";
    options.script = kModeOneScript;
    options.frames = kModeOneRunFrames;
    const std::vector<GameFrameTest::SavedValue> home = ClearedChapterSave();
    ASSERT_FALSE(home.empty()) << "no save in the home fixture ChapterZeroCleared";
    options.homeFiles = GameFrameTest::SaveFilesOf(home);
    const Result run = PlayKept(options);
    KELTO_PLAY_REQUIRE_FRAMES(run);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("Kelto player finished after " + std::to_string(kModeOneRunFrames) + " frames (frame limit)"),
              std::string::npos)
        << run.log;
    EXPECT_EQ(PlayRun::FaultLines(run.log, {}), std::vector<std::string>());

    // The scenes, shots, knock-downs, pauses and the result, frame by frame:
    // a drifting script names its first line off.
    EXPECT_TRUE(PlayRun::SameLines(PlayRun::LinesWith(run.log, {"Play: "}), kModeOneTrace));
    // Each fire touch fires one shot in the frame after it, which meets
    // what the table says; a shot that knocks a crate down is followed,
    // before any later shot's knock-down, by the next knock-down line, and
    // the missed shot knocks nothing down.
    const std::vector<double> fires = PlayRun::FireTouchTimes(kModeOneScript);
    ASSERT_EQ(fires.size(), std::size(kModeOneShots));
    std::vector<int> downs;
    for (const std::string& line : PlayRun::LinesWith(run.log, {"Play: "}))
        if (line.find(": knock-down ") != std::string::npos)
            downs.push_back(std::stoi(line.substr(6)));
    size_t nextDown = 0;
    for (size_t i = 0; i < fires.size(); ++i)
    {
        const int frame = PlayRun::FrameAfterTouch(fires[i]);
        const std::string shot = "Play: " + std::to_string(frame) + ": shot at ";
        const size_t at = run.log.find(shot);
        ASSERT_NE(at, std::string::npos) << "the fire touch at " << fires[i] << " s fired no shot";
        EXPECT_EQ(PlayRun::Occurrences(run.log, shot), 1) << fires[i];
        const std::string line = run.log.substr(at, run.log.find('\n', at) - at);
        EXPECT_NE(line.find(std::string(" hit ") + kModeOneShots[i].met), std::string::npos)
            << "the fire touch at " << fires[i] << " s: " << line;
        if (!kModeOneShots[i].knocksDown)
            continue;
        ASSERT_LT(nextDown, downs.size()) << "the fire touch at " << fires[i] << " s knocked nothing down";
        EXPECT_GT(downs[nextDown], frame) << fires[i];
        EXPECT_LE(downs[nextDown], frame + kFallFrames) << "the fire touch at " << fires[i] << " s";
        ++nextDown;
    }
    EXPECT_EQ(downs.size(), nextDown) << "a knock-down no shot made";

    for (const std::string& name : kModeOneKeyFrames)
        EXPECT_TRUE(PlayRun::MatchesKeyFrame(run, name, kModeOneFolder + "/Golden/" + name + ".png"));

    // The save: the notice accepted; the home's coins, 500 more from the
    // daily draw and the retired stage's base pay, 5 for each of its two
    // knock-downs; its chapter keeps the record the home has (its first
    // stage open, no star, a best score of 0 not stored); the chapters the
    // home has open (the first chapter's clear opened them all already).
    // The battle's values are added to the home's for the leaderboards: 8 s
    // of play (the paused time not counted), two knock-downs, four shots,
    // three hits, no score.
    const std::map<std::string, std::string> save = PlayRun::SavedValues(run);
    EXPECT_EQ(PlayRun::SavedValue(save, "firstNoticeSeen"), "True");
    EXPECT_EQ(PlayRun::SavedValue(save, "currency"),
              std::to_string(std::stoi(HomeValue(home, "currency")) + 500 + 2 * 5));
    EXPECT_EQ(PlayRun::SavedValue(save, "dailyUsesLeft"), "2");
    EXPECT_EQ(PlayRun::SavedValue(save, "stageRecordsMode1"), "1,0,0-0,0,0-0,0,0-0,0,0-0,0,0-0,0,0-0,0,0-0,0,0");
    EXPECT_EQ(PlayRun::SavedValue(save, "chapterUnlocksByMode"), "1,1,0,0,0,0,0,0|1,0,0,0,0,0,0,0|1,1");
    EXPECT_EQ(PlayRun::SavedValue(save, "leaderboardValues"),
              AddedNumbers(HomeValue(home, "leaderboardValues"), {8, 2, 4, 3}));
}
