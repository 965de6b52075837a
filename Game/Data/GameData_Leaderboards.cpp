// The leaderboard catalogue of GameData: the id constants, the identifier
// each leaderboard is reported under and a display name per leaderboard.
#include "Game/Data/GameData.h"
#include "Game/Data/GameData_Local.h"

namespace Game
{
namespace
{
using namespace DataBuild;
using Members = GameData::StaticFields;

constexpr int32_t kLeaderboardCount = 23;

constexpr int32_t Members::* kLeaderboardIdMembers[kLeaderboardCount] = {
    &Members::leaderboardId0, &Members::leaderboardId1, &Members::leaderboardId2, &Members::leaderboardId3,
    &Members::leaderboardId4, &Members::leaderboardId5, &Members::leaderboardId6, &Members::leaderboardId7,
    &Members::leaderboardId8, &Members::leaderboardId9, &Members::leaderboardId10, &Members::leaderboardId11,
    &Members::leaderboardId12, &Members::leaderboardId13, &Members::leaderboardId14, &Members::leaderboardId15,
    &Members::leaderboardId16, &Members::leaderboardId17, &Members::leaderboardId18, &Members::leaderboardId19,
    &Members::leaderboardId20, &Members::leaderboardId21, &Members::leaderboardId22,
};

// Service identifiers are this prefix and the leaderboard's key; the game
// state appends the language suffix when it reports a score.
constexpr const char* kLeaderboardServicePrefix = "org.kelto.shooter.leaderboard.";

struct LeaderboardRow
{
    const char* key;
    const char* name;
};

// By id.
constexpr LeaderboardRow kLeaderboards[kLeaderboardCount] = {
    // running totals: seconds played, defeats, shots fired, hits (reported as a percentage of the shots)
    {"playtime", "Total Play Time"},  // 0
    {"defeats", "Enemies Defeated"},  // 1
    {"shots", "Shots Fired"},  // 2
    {"accuracy", "Accuracy"},  // 3
    // the sum of 5-22
    {"total", "Total Chapter Score"},  // 4
    // chapter totals: chapters 1-7 of modes 0 and 1, mode 2's two, then chapter 8 of modes 0 and 1
    {"story.chapter1", "Story Chapter 1 Score"},  // 5
    {"story.chapter2", "Story Chapter 2 Score"},  // 6
    {"story.chapter3", "Story Chapter 3 Score"},  // 7
    {"story.chapter4", "Story Chapter 4 Score"},  // 8
    {"story.chapter5", "Story Chapter 5 Score"},  // 9
    {"story.chapter6", "Story Chapter 6 Score"},  // 10
    {"story.chapter7", "Story Chapter 7 Score"},  // 11
    {"endurance.chapter1", "Endurance Chapter 1 Score"},  // 12
    {"endurance.chapter2", "Endurance Chapter 2 Score"},  // 13
    {"endurance.chapter3", "Endurance Chapter 3 Score"},  // 14
    {"endurance.chapter4", "Endurance Chapter 4 Score"},  // 15
    {"endurance.chapter5", "Endurance Chapter 5 Score"},  // 16
    {"endurance.chapter6", "Endurance Chapter 6 Score"},  // 17
    {"endurance.chapter7", "Endurance Chapter 7 Score"},  // 18
    {"bonus.chapter1", "Bonus Chapter 1 Score"},  // 19
    {"bonus.chapter2", "Bonus Chapter 2 Score"},  // 20
    {"story.chapter8", "Story Chapter 8 Score"},  // 21
    {"endurance.chapter8", "Endurance Chapter 8 Score"},  // 22
};
} // namespace

void GameData::BuildLeaderboards(StaticFields& s)
{
    NumberIdRun(s, kLeaderboardIdMembers);
    Ref<Array<System::String>> serviceIds = Array<System::String>::New(kLeaderboardCount);
    Ref<Array<System::String>> names = Array<System::String>::New(kLeaderboardCount);
    for (int32_t id = 0; id < kLeaderboardCount; ++id)
    {
        serviceIds[id] = PrefixedText(kLeaderboardServicePrefix, kLeaderboards[id].key);
        names[id] = TableText(kLeaderboards[id].name);
    }
    s.leaderboardServiceIds = serviceIds;
    s.leaderboardSecondTexts = names;
}
} // namespace Game
