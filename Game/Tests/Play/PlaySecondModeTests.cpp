// The second mode's play-through: the default edition on the phone, from
// the home play reaches with mode 0's first chapter cleared (which opens
// mode 1's first chapter), through the start-up notice, the title, the
// select menu's daily draw and its mode-1 tab, the chapter's pre-battle
// shop and its mode-1 battle: shots at the falling towers while they come
// down, the pause panel, resume, the panel again and retire; the result
// screen, its loadout panel and back, the select menu and the title, to the
// run's frame limit. It checks the key frames, the play trace frame by
// frame, the log's faults and the save the run leaves.
#include "Game/Tests/Play/PlayRun.h"
#include "Game/Tests/RunSaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using PlayRun::Result;

namespace
{
const std::string kModeOneFolder = KELTO_PLAY_FOLDER;
const std::string kModeOneScript = kModeOneFolder + "/PlaySecondMode.jsonl";

// 30 s at 60 frames a second: the title is back from 28.7 s.
constexpr int kModeOneRunFrames = 1800;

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
// the chapter's mode-1 battle. Its first wave drops two towers from each
// spawner; the first shot, below them, meets nothing, the next three meet
// the left spawner's crates as they fall, and each tower that comes down
// on the floor is knocked down, counted towards the stage's quota of ten.
// The pause panel, resume, the panel again and retire, at four of ten:
// the stage ends not cleared, with its results (no destroyed target, three
// hits of four shots, one round done, no star, no next stage, nothing
// paid, no best score). The towers of the second wave still come down
// while the result screen waits its delay. Its back button leads to the
// select menu and the menu's back button to the title.
const std::vector<std::string> kModeOneTrace = {
    "Play: 309: scene Title",
    "Play: 459: scene ChapterSelect",
    "Play: 699: scene PreBattle",
    "Play: 819: scene Chapter1",
    "Play: 968: shot at 376, 236 hit nothing",
    "Play: 986: shot at 476, 336 hit KnockDown(Clone)/KnockDown Block",
    "Play: 1002: knock-down KnockDown(Clone), 1 of 10",
    "Play: 1002: knock-down KnockDown(Clone), 2 of 10",
    "Play: 1004: shot at 476, 336 hit KnockDown(Clone)/KnockDown Block",
    "Play: 1021: knock-down KnockDown(Clone), 3 of 10",
    "Play: 1021: knock-down KnockDown(Clone), 4 of 10",
    "Play: 1022: shot at 476, 336 hit KnockDown Top/KnockDown Top",
    "Play: 1058: pause panel shown",
    "Play: 1106: pause panel hidden",
    "Play: 1136: pause panel shown",
    "Play: 1166: retired",
    "Play: 1166: pause panel hidden",
    "Play: 1166: result kills 0, accuracy 75%, rounds 1, total 950, stars 0, next stage none, coins 0, best 0",
    "Play: 1218: knock-down KnockDown(Clone), 5 of 10",
    "Play: 1220: knock-down KnockDown(Clone), 6 of 10",
    "Play: 1227: knock-down KnockDown(Clone), 7 of 10",
    "Play: 1228: knock-down KnockDown(Clone), 8 of 10",
    "Play: 1248: knock-down KnockDown(Clone), 9 of 10",
    "Play: 1249: knock-down KnockDown(Clone), 10 of 10",
    "Play: 1282: knock-down KnockDown(Clone), 11 of 10",
    "Play: 1285: knock-down KnockDown(Clone), 12 of 10",
    "Play: 1347: result screen shown",
    "Play: 1569: scene ChapterSelect",
    "Play: 1719: scene Title",
};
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
    // Each fire touch fires one shot in the frame after it; the first meets
    // nothing, the others a falling tower.
    const std::vector<double> fires = PlayRun::FireTouchTimes(kModeOneScript);
    ASSERT_EQ(fires.size(), 4u);
    for (size_t i = 0; i < fires.size(); ++i)
    {
        const std::string shot = "Play: " + std::to_string(PlayRun::FrameAfterTouch(fires[i])) + ": shot at ";
        const size_t at = run.log.find(shot);
        ASSERT_NE(at, std::string::npos) << "the fire touch at " << fires[i] << " s fired no shot";
        EXPECT_EQ(PlayRun::Occurrences(run.log, shot), 1) << fires[i];
        const std::string line = run.log.substr(at, run.log.find('\n', at) - at);
        const bool metTower = line.find("hit KnockDown") != std::string::npos;
        EXPECT_EQ(metTower, i > 0) << "the fire touch at " << fires[i] << " s: " << line;
    }

    for (const std::string& name : kModeOneKeyFrames)
        EXPECT_TRUE(PlayRun::MatchesKeyFrame(run, name, kModeOneFolder + "/Golden/" + name + ".png"));

    // The save: the notice accepted; the home's coins, 500 more from the
    // daily draw and nothing from the retired stage (no target destroyed),
    // whose chapter keeps the record the home has (its first stage open, no
    // star, a best score of 0 not stored); the chapters the home has open
    // (the first chapter's clear opened them all already). The battle's
    // values are added to the home's for the leaderboards: 4 s of play (the
    // paused time not counted), no kill, four shots, three hits, no score.
    const std::map<std::string, std::string> save = PlayRun::SavedValues(run);
    EXPECT_EQ(PlayRun::SavedValue(save, "firstNoticeSeen"), "True");
    EXPECT_EQ(PlayRun::SavedValue(save, "currency"), std::to_string(std::stoi(HomeValue(home, "currency")) + 500 + 0));
    EXPECT_EQ(PlayRun::SavedValue(save, "dailyUsesLeft"), "2");
    EXPECT_EQ(PlayRun::SavedValue(save, "stageRecordsMode1"), "1,0,0-0,0,0-0,0,0-0,0,0-0,0,0-0,0,0-0,0,0-0,0,0");
    EXPECT_EQ(PlayRun::SavedValue(save, "chapterUnlocksByMode"), "1,1,0,0,0,0,0,0|1,0,0,0,0,0,0,0|1,1");
    EXPECT_EQ(PlayRun::SavedValue(save, "leaderboardValues"),
              AddedNumbers(HomeValue(home, "leaderboardValues"), {4, 0, 4, 3}));
}
