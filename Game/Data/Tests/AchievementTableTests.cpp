// GameData's achievement and leaderboard catalogues: the id runs (and the
// place of every member of these tables in the holder's order), the
// identifier and text lists, the weapon map and sets as the game state reads
// them, and targets its unlock tests can reach.
#include "Game/Data/Tests/GameDataTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using namespace Aotrun;
using namespace GameDataTesting;
using Members = GameData::StaticFields;

namespace
{
std::vector<std::vector<int32_t>> Rows(const Ref<Array<Array<int32_t>>>& table)
{
    std::vector<std::vector<int32_t>> rows;
    for (const Ref<Array<int32_t>>& row : *table)
        rows.push_back(Ints(row));
    return rows;
}
std::vector<std::string> TextsOf(const Ref<Array<System::String>>& texts)
{
    std::vector<std::string> out;
    for (const Ref<System::String>& text : *texts)
        out.push_back(text ? text->ToUtf8() : "<null>");
    return out;
}
} // namespace

// The members of these tables stand at their places among the holder's,
// each id run unbroken with every constant holding its place in the run,
// and the per-language texts end the holder.
TEST(AchievementTableTest, MembersAndIdRunsStandInDeclarationOrder)
{
    ExpectDeclaredInOrder({"weaponStats", "modeTitles", "chapterTitles", "modeTitleImages", "chapterTitleImages",
                           "chapterDescriptions", "chapterDescriptionImages", "mode0UnlockRatings",
                           "mode2UnlockRatings", "mode2PairedChapters", "stageRatingThresholds", "supportPrefabPath",
                           "achievementId0", "achievementId76", "achievementServiceIds", "achievementMatchTexts",
                           "achievementTargets", "leaderboardId0", "leaderboardId22", "leaderboardServiceIds",
                           "leaderboardSecondTexts", "weaponAchievementMap", "achievementSets", "loadingScreenTexts",
                           "loadingSecondTexts", "localizedNotes", "localizedTexts"});
    GameData::Statics();
    const std::vector<RtField*>& fields = GameData::GetClass()->fields;
    ASSERT_FALSE(fields.empty());
    EXPECT_STREQ(fields.back()->name, "localizedTexts");
    const struct
    {
        std::string prefix;
        int32_t length;
    } runs[] = {{"achievementId", 77}, {"leaderboardId", 23}};
    for (const auto& run : runs)
    {
        const auto first = std::find_if(fields.begin(), fields.end(),
                                        [&](const RtField* field) { return field->name == run.prefix + "0"; });
        ASSERT_LE(run.length, fields.end() - first) << run.prefix;
        for (int32_t id = 0; id < run.length; ++id)
        {
            EXPECT_EQ(first[id]->name, run.prefix + std::to_string(id));
            EXPECT_EQ(*static_cast<const int32_t*>(first[id]->staticAddress), id) << run.prefix << id;
        }
    }
}

// 77 identifiers and texts, none null or empty; the identifiers all differ
// (leaderboards' too), the texts but for the one that 26, 39 and 46 share.
TEST(AchievementTableTest, IdentifiersDifferAndOneTextNamesThreeAchievements)
{
    const Members& s = GameData::Statics();
    const std::vector<std::string> serviceIds = TextsOf(s.achievementServiceIds);
    const std::vector<std::string> matchTexts = TextsOf(s.achievementMatchTexts);
    ASSERT_EQ(serviceIds.size(), 77u);
    ASSERT_EQ(matchTexts.size(), 77u);
    ASSERT_EQ(s.achievementTargets->Length(), 77);

    const std::vector<std::string> boardIds = TextsOf(s.leaderboardServiceIds);
    const std::vector<std::string> boardTexts = TextsOf(s.leaderboardSecondTexts);
    ASSERT_EQ(boardIds.size(), 23u);
    ASSERT_EQ(boardTexts.size(), 23u);
    EXPECT_EQ(std::set<std::string>(boardTexts.begin(), boardTexts.end()).size(), 23u);

    std::set<std::string> identifiers(serviceIds.begin(), serviceIds.end());
    identifiers.insert(boardIds.begin(), boardIds.end());
    EXPECT_EQ(identifiers.size(), 77u + 23u);
    for (const std::string& id : identifiers)
        EXPECT_TRUE(id != "<null>" && !id.empty()) << id;

    const std::string shared = matchTexts[26];
    EXPECT_FALSE(shared.empty());
    std::set<std::string> others;
    for (int32_t id = 0; id < 77; ++id)
    {
        const bool sharing = id == 26 || id == 39 || id == 46;
        EXPECT_EQ(matchTexts[id] == shared, sharing) << id;
        EXPECT_FALSE(matchTexts[id].empty() || matchTexts[id] == "<null>") << id;
        if (!sharing)
        {
            EXPECT_TRUE(others.insert(matchTexts[id]).second) << id << " repeats " << matchTexts[id];
        }
    }
    EXPECT_EQ(RaisedName([&] { s.achievementTargets[77]; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { s.leaderboardServiceIds[23]; }), "System.IndexOutOfRangeException");
}

TEST(AchievementTableTest, WeaponMapAndSetsHoldTheGameStatesIds)
{
    const Members& s = GameData::Statics();
    const std::vector<std::vector<int32_t>> map = Rows(s.weaponAchievementMap);
    const std::vector<std::vector<int32_t>> sets = Rows(s.achievementSets);
    EXPECT_EQ(map, (std::vector<std::vector<int32_t>>{
                       {30, 31, 25, 27, 37, 33, 28, 29, 32, 35, 36, 54, 73, 74, 75, 76, 34, 66, 40, 71},
                       {22, 72, 23, 24, 55, 67},
                       {38, 68, -1}}));
    EXPECT_EQ(sets, (std::vector<std::vector<int32_t>>{{22, 72, 23, 24, 55, 67},
                                                       {30, 31},
                                                       {25, 27, 28, 29, 34, 75, 76},
                                                       {32, 66, 71},
                                                       {33, 35, 36, 34},
                                                       {37, 74},
                                                       {38, 68, -1}}));
    EXPECT_EQ(RaisedName([&] { s.weaponAchievementMap[2][3]; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { s.weaponAchievementMap[3]; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { s.achievementSets[7]; }), "System.IndexOutOfRangeException");
}

// The targets as the unlock tests compare them: tiers of one counter rise
// (fall for 11-12, whose health must be at most the target), percentages
// stay within 0-100, and a set asks for no more members than its row has.
TEST(AchievementTableTest, TargetsAreReachableByTheirTests)
{
    const Members& s = GameData::Statics();
    const std::vector<int32_t> targets = Ints(s.achievementTargets);
    const struct
    {
        int32_t first, size;
    } risingTiers[] = {{0, 4}, {4, 4}, {8, 2}, {13, 3}, {16, 2}, {18, 2}, {20, 2}, {69, 2}};
    for (const auto& tier : risingTiers)
        for (int32_t id = tier.first + 1; id < tier.first + tier.size; ++id)
            EXPECT_GT(targets[id], targets[id - 1]) << id;
    EXPECT_LT(targets[12], targets[11]);
    for (int32_t id : {10, 11, 12})
        EXPECT_TRUE(targets[id] >= 0 && targets[id] <= 100) << id;
    // 10 is a won battle with every shot a hit: the counter is 100 or 0.
    EXPECT_EQ(targets[10], 100);
    const std::vector<std::vector<int32_t>> sets = Rows(s.achievementSets);
    for (int32_t row = 0; row < 7; ++row)
    {
        int32_t members = 0;
        for (int32_t id : sets[row])
            members += id >= 0;
        EXPECT_TRUE(targets[41 + row] >= 1 && targets[41 + row] <= members) << 41 + row;
    }
    // Every counter and set test asks for something.
    for (int32_t id = 0; id < 77; ++id)
        EXPECT_GE(targets[id], 1) << id;
}
