// The first play-through: the default edition in the game's first language
// on the phone, from a fresh home through the start-up, the title's panels
// and offer, the select menu, the shop and the battles, to the title again.
#include "Game/Tests/Play/PlayRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using PlayRun::Result;

namespace
{
const std::string kPlayFolder = KELTO_PLAY_FOLDER;

// Frames from the start (60 a second) to the run's end.
constexpr int kFirstRunFrames = 900;

// The key frames by number until the script takes them itself.
const std::vector<std::pair<std::string, int>> kFirstKeyFrames = {{"Title", 700}};

PlayRun::Options FirstRun(const std::string& name)
{
    PlayRun::Options options;
    options.name = name;
    options.script = kPlayFolder + "/PlayFirst.jsonl";
    options.frames = kFirstRunFrames;
    options.numberedFrames = kFirstKeyFrames;
    return options;
}

// Lines of the player's log that are not faults of the game.
const std::vector<std::string> kAllowedFaults = {};

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
} // namespace

class PlayFirst : public PlayRun::PlayTest
{
};

TEST_F(PlayFirst, PlaysFromAFreshHomeThroughTheMenusAndBattles)
{
    const Result run = PlayKept(FirstRun("First"));
    KELTO_PLAY_REQUIRE_FRAMES(run);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(PlayRun::FaultLines(run.log, kAllowedFaults), std::vector<std::string>());
    EXPECT_EQ(run.log.find("NotImplementedException"), std::string::npos);
    EXPECT_NE(run.log.find("Kelto player finished after " + std::to_string(kFirstRunFrames) + " frames (frame limit)"),
              std::string::npos)
        << run.log;

    for (const auto& [name, number] : kFirstKeyFrames)
        EXPECT_TRUE(PlayRun::MatchesKeyFrame(run, name, kPlayFolder + "/Golden/First" + name + ".png"));

    // One analytics session; the notice accepted in the save.
    const std::string analytics = run.HomeFile("Documents/analytics.jsonl");
    EXPECT_EQ(Count(analytics, "\"startSession\""), 1) << analytics;
    const std::map<std::string, std::string> save = PlayRun::SavedValues(run);
    EXPECT_EQ(save.count("firstNoticeSeen") ? save.at("firstNoticeSeen") : "", "True");
}
