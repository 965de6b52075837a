// The achievement catalogue of GameData: the id constants, what each
// achievement is reported as and named by, its target, and the tables that
// tie achievements to weapons and to the set achievements.
//
// The weapon map and the sets take their entries from the id constants, so
// they hold what the constants hold.
#include "Game/Data/GameData.h"
#include "Game/Data/GameData_Local.h"

namespace Game
{
namespace
{
using namespace DataBuild;
using Members = GameData::StaticFields;

constexpr int32_t kAchievementCount = 77;

constexpr int32_t Members::* kAchievementIdMembers[kAchievementCount] = {
    &Members::achievementId0, &Members::achievementId1, &Members::achievementId2, &Members::achievementId3,
    &Members::achievementId4, &Members::achievementId5, &Members::achievementId6, &Members::achievementId7,
    &Members::achievementId8, &Members::achievementId9, &Members::achievementId10, &Members::achievementId11,
    &Members::achievementId12, &Members::achievementId13, &Members::achievementId14, &Members::achievementId15,
    &Members::achievementId16, &Members::achievementId17, &Members::achievementId18, &Members::achievementId19,
    &Members::achievementId20, &Members::achievementId21, &Members::achievementId22, &Members::achievementId23,
    &Members::achievementId24, &Members::achievementId25, &Members::achievementId26, &Members::achievementId27,
    &Members::achievementId28, &Members::achievementId29, &Members::achievementId30, &Members::achievementId31,
    &Members::achievementId32, &Members::achievementId33, &Members::achievementId34, &Members::achievementId35,
    &Members::achievementId36, &Members::achievementId37, &Members::achievementId38, &Members::achievementId39,
    &Members::achievementId40, &Members::achievementId41, &Members::achievementId42, &Members::achievementId43,
    &Members::achievementId44, &Members::achievementId45, &Members::achievementId46, &Members::achievementId47,
    &Members::achievementId48, &Members::achievementId49, &Members::achievementId50, &Members::achievementId51,
    &Members::achievementId52, &Members::achievementId53, &Members::achievementId54, &Members::achievementId55,
    &Members::achievementId56, &Members::achievementId57, &Members::achievementId58, &Members::achievementId59,
    &Members::achievementId60, &Members::achievementId61, &Members::achievementId62, &Members::achievementId63,
    &Members::achievementId64, &Members::achievementId65, &Members::achievementId66, &Members::achievementId67,
    &Members::achievementId68, &Members::achievementId69, &Members::achievementId70, &Members::achievementId71,
    &Members::achievementId72, &Members::achievementId73, &Members::achievementId74, &Members::achievementId75,
    &Members::achievementId76,
};

// Service identifiers are this prefix and the achievement's key; the game
// state appends the language suffix when it reports one.
constexpr const char* kAchievementServicePrefix = "org.kelto.shooter.achievement.";

struct AchievementRow
{
    const char* key;
    const char* matchText;
    // In the units of the counter its test reads.
    int32_t target;
};

// By id. Tiers share a counter and unlock one by one at rising targets;
// the weapon achievements count the defeats made with the weapon that the
// map gives them; the chapter targets are a perfect chapter's total rating,
// which no test reads. 26, 39 and the set 46 answer one outside text.
constexpr AchievementRow kAchievements[kAchievementCount] = {
    // enemies defeated in all battles (leaderboard 1)
    {"defeats.100", "Hunter", 100},  // 0
    {"defeats.1000", "Seasoned Hunter", 1000},  // 1
    {"defeats.5000", "Elite Hunter", 5000},  // 2
    {"defeats.20000", "Legendary Hunter", 20000},  // 3
    // special targets credited
    {"specials.10", "Sharp Eye", 10},  // 4
    {"specials.50", "Eagle Eye", 50},  // 5
    {"specials.200", "Hawk Eye", 200},  // 6
    {"specials.500", "All-Seeing", 500},  // 7
    // longest hit streak
    {"streak.20", "Steady Hand", 20},  // 8
    {"streak.50", "Unbroken", 50},  // 9
    // percent: a won battle with every shot a hit
    {"accuracy.perfect", "Flawless Aim", 100},  // 10
    // at most this percent of health left after a win
    {"closecall.20", "Close Call", 20},  // 11
    {"closecall.5", "By a Hair", 5},  // 12
    // currency earned in all battles
    {"coins.10000", "Saver", 10000},  // 13
    {"coins.100000", "Wealthy", 100000},  // 14
    {"coins.500000", "Tycoon", 500000},  // 15
    // drops picked up
    {"pickups.50", "Scavenger", 50},  // 16
    {"pickups.300", "Collector", 300},  // 17
    // most enemies of one shot
    {"oneshot.2", "Double Take", 2},  // 18
    {"oneshot.3", "Triple Threat", 3},  // 19
    // most enemies of one explosion
    {"blast.3", "Demolition", 3},  // 20
    {"blast.5", "Chain Reaction", 5},  // 21
    {"weapon.side1", "Sidearm 1 Master", 200},  // 22
    {"weapon.side3", "Sidearm 3 Master", 200},  // 23
    {"weapon.side4", "Sidearm 4 Master", 200},  // 24
    {"weapon.main03", "Main Weapon 3 Master", 300},  // 25
    // no battle feeds it: marked by its text
    {"event.launch", "Launch Celebration", 1},  // 26
    {"weapon.main04", "Main Weapon 4 Master", 300},  // 27
    {"weapon.main07", "Main Weapon 7 Master", 300},  // 28
    {"weapon.main08", "Main Weapon 8 Master", 300},  // 29
    {"weapon.main01", "Main Weapon 1 Master", 300},  // 30
    {"weapon.main02", "Main Weapon 2 Master", 300},  // 31
    {"weapon.main09", "Main Weapon 9 Master", 300},  // 32
    {"weapon.main06", "Main Weapon 6 Master", 300},  // 33
    {"weapon.main17", "Main Weapon 17 Master", 300},  // 34
    {"weapon.main10", "Main Weapon 10 Master", 300},  // 35
    {"weapon.main11", "Main Weapon 11 Master", 300},  // 36
    {"weapon.main05", "Main Weapon 5 Master", 300},  // 37
    {"weapon.explosive1", "Explosive 1 Master", 100},  // 38
    {"event.anniversary", "Launch Celebration", 1},  // 39
    {"weapon.main19", "Main Weapon 19 Master", 300},  // 40
    // members of its set achieved
    {"set.sidearms", "Sidearm Arsenal", 6},  // 41
    {"set.starter", "Starter Kit", 2},  // 42
    {"set.rifles", "Rifleman", 7},  // 43
    {"set.marksman", "Marksman", 3},  // 44
    {"set.heavy", "Heavy Gunner", 4},  // 45
    {"set.special", "Launch Celebration", 2},  // 46
    {"set.explosives", "Blaster", 2},  // 47
    // a chapter's top total rating (no reader)
    {"story.chapter1", "Story Chapter 1 Perfect", 30},  // 48
    {"story.chapter2", "Story Chapter 2 Perfect", 30},  // 49
    {"story.chapter3", "Story Chapter 3 Perfect", 30},  // 50
    {"story.chapter4", "Story Chapter 4 Perfect", 30},  // 51
    {"story.chapter5", "Story Chapter 5 Perfect", 30},  // 52
    {"story.chapter6", "Story Chapter 6 Perfect", 30},  // 53
    {"weapon.main12", "Main Weapon 12 Master", 300},  // 54
    {"weapon.side5", "Sidearm 5 Master", 200},  // 55
    {"story.chapter7", "Story Chapter 7 Perfect", 30},  // 56
    {"endurance.chapter1", "Endurance Chapter 1 Perfect", 3},  // 57
    {"endurance.chapter2", "Endurance Chapter 2 Perfect", 3},  // 58
    {"endurance.chapter3", "Endurance Chapter 3 Perfect", 3},  // 59
    {"endurance.chapter4", "Endurance Chapter 4 Perfect", 3},  // 60
    {"endurance.chapter5", "Endurance Chapter 5 Perfect", 3},  // 61
    {"endurance.chapter6", "Endurance Chapter 6 Perfect", 3},  // 62
    {"endurance.chapter7", "Endurance Chapter 7 Perfect", 3},  // 63
    {"story.chapter8", "Story Chapter 8 Perfect", 30},  // 64
    {"endurance.chapter8", "Endurance Chapter 8 Perfect", 3},  // 65
    {"weapon.main18", "Main Weapon 18 Master", 300},  // 66
    {"weapon.side6", "Sidearm 6 Master", 200},  // 67
    {"weapon.explosive2", "Explosive 2 Master", 100},  // 68
    // best run value
    {"run.10", "Marathon", 10},  // 69
    {"run.25", "Ultramarathon", 25},  // 70
    {"weapon.main20", "Main Weapon 20 Master", 300},  // 71
    {"weapon.side2", "Sidearm 2 Master", 200},  // 72
    {"weapon.main13", "Main Weapon 13 Master", 300},  // 73
    {"weapon.main14", "Main Weapon 14 Master", 300},  // 74
    {"weapon.main15", "Main Weapon 15 Master", 300},  // 75
    {"weapon.main16", "Main Weapon 16 Master", 300},  // 76
};

// [category][item] = achievement id, -1 for none: main weapons, sidearms,
// explosives.
constexpr int32_t kMainWeaponAchievements[] = {30, 31, 25, 27, 37, 33, 28, 29, 32, 35,
                                               36, 54, 73, 74, 75, 76, 34, 66, 40, 71};
constexpr int32_t kSidearmAchievements[] = {22, 72, 23, 24, 55, 67};
constexpr int32_t kExplosiveAchievements[] = {38, 68, -1};

// Row r: the members of set achievement 41 + r (34 stands in two sets; the
// first and last rows are whole weapon categories).
constexpr int32_t kSetRow0[] = {22, 72, 23, 24, 55, 67};
constexpr int32_t kSetRow1[] = {30, 31};
constexpr int32_t kSetRow2[] = {25, 27, 28, 29, 34, 75, 76};
constexpr int32_t kSetRow3[] = {32, 66, 71};
constexpr int32_t kSetRow4[] = {33, 35, 36, 34};
constexpr int32_t kSetRow5[] = {37, 74};
constexpr int32_t kSetRow6[] = {38, 68, -1};

struct IdRow
{
    const int32_t* ids;
    int32_t count;
};
template<size_t N>
constexpr IdRow RowOf(const int32_t (&ids)[N])
{
    return {ids, static_cast<int32_t>(N)};
}
constexpr IdRow kWeaponRows[] = {RowOf(kMainWeaponAchievements), RowOf(kSidearmAchievements),
                                 RowOf(kExplosiveAchievements)};
constexpr IdRow kSetRows[] = {RowOf(kSetRow0), RowOf(kSetRow1), RowOf(kSetRow2), RowOf(kSetRow3),
                              RowOf(kSetRow4), RowOf(kSetRow5), RowOf(kSetRow6)};

// The rows as id arrays, each id read from its constant.
template<size_t N>
Ref<Array<Array<int32_t>>> IdTable(const Members& s, const IdRow (&rows)[N])
{
    Ref<Array<Array<int32_t>>> table = Array<Array<int32_t>>::New(static_cast<int32_t>(N));
    for (int32_t r = 0; r < static_cast<int32_t>(N); ++r)
    {
        Ref<Array<int32_t>> row = Array<int32_t>::New(rows[r].count);
        for (int32_t k = 0; k < rows[r].count; ++k)
            row[k] = rows[r].ids[k] < 0 ? -1 : s.*kAchievementIdMembers[rows[r].ids[k]];
        table[r] = row;
    }
    return table;
}
} // namespace

void GameData::BuildAchievementIds(StaticFields& s)
{
    NumberIdRun(s, kAchievementIdMembers);
}

void GameData::BuildAchievementTexts(StaticFields& s)
{
    Ref<Array<System::String>> serviceIds = Array<System::String>::New(kAchievementCount);
    Ref<Array<System::String>> matchTexts = Array<System::String>::New(kAchievementCount);
    Ref<Array<int32_t>> targets = Array<int32_t>::New(kAchievementCount);
    for (int32_t id = 0; id < kAchievementCount; ++id)
    {
        const AchievementRow& row = kAchievements[id];
        serviceIds[id] = PrefixedText(kAchievementServicePrefix, row.key);
        matchTexts[id] = TableText(row.matchText);
        targets[id] = row.target;
    }
    s.achievementServiceIds = serviceIds;
    s.achievementMatchTexts = matchTexts;
    s.achievementTargets = targets;
}

void GameData::BuildAchievementMaps(StaticFields& s)
{
    s.weaponAchievementMap = IdTable(s, kWeaponRows);
    s.achievementSets = IdTable(s, kSetRows);
}
} // namespace Game
