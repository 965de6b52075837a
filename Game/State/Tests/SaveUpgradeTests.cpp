// The upgrade of older saves: which steps a pair of formats runs, what the
// steps move (equipped indexes, item notices, chapters, settings), and whole
// files of formats 1 to 11, written by the save store and upgraded the way
// the start-up does, then read again at the next start.
#include "Game/State/Tests/StateStoreFixture.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"
#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Effects/Services/GameCenterManager.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace SaveUpgradeTestClasses
{
using namespace Aotrun;

// Target formats of the steps that ran, in call order. It outlives a single upgrade, so SetUp and
// each loop that compares it clear it first.
std::vector<int32_t> s_StepsRun;
// Target format of the step that raises. No step leads to format 0, so 0 lets every step pass.
int32_t s_RaisingStep = 0;

void NoteStep(int32_t to)
{
    // Noted before the raise, so a failing step still shows in the list. The raising test counts
    // on this when it expects all eleven steps.
    s_StepsRun.push_back(to);
    if (to == s_RaisingStep)
        Raise<System::IndexOutOfRangeException>("a step that fails");
}

// Steps that only note that they ran, to show which steps a pair runs
// through the virtual calls; one of them can be made to raise.
class StepRecorder : public Game::GameState
{
    // The overrides don't call the base steps, so an upgrade on this class records its path
    // without moving any save data. Each one notes the format it leads to, not the one it starts
    // from.
    KELTO_MANAGED_CLASS(StepRecorder, Game::GameState)
    KELTO_METHOD(public_override, void, UpgradeFrom1To2, ());
    KELTO_METHOD(public_override, void, UpgradeFrom2To3, ());
    KELTO_METHOD(public_override, void, UpgradeFrom3To4, ());
    KELTO_METHOD(public_override, void, UpgradeFrom4To5, ());
    KELTO_METHOD(public_override, void, UpgradeFrom5To6, ());
    KELTO_METHOD(public_override, void, UpgradeFrom6To7, ());
    KELTO_METHOD(public_override, void, UpgradeFrom7To8, ());
    KELTO_METHOD(public_override, void, UpgradeFrom8To9, ());
    KELTO_METHOD(public_override, void, UpgradeFrom9To10, ());
    KELTO_METHOD(public_override, void, UpgradeFrom10To11, ());
    KELTO_METHOD(public_override, void, UpgradeFrom11To12, ());
};

void StepRecorder::UpgradeFrom1To2() { NoteStep(2); }
void StepRecorder::UpgradeFrom2To3() { NoteStep(3); }
void StepRecorder::UpgradeFrom3To4() { NoteStep(4); }
void StepRecorder::UpgradeFrom4To5() { NoteStep(5); }
void StepRecorder::UpgradeFrom5To6() { NoteStep(6); }
void StepRecorder::UpgradeFrom6To7() { NoteStep(7); }
void StepRecorder::UpgradeFrom7To8() { NoteStep(8); }
void StepRecorder::UpgradeFrom8To9() { NoteStep(9); }
void StepRecorder::UpgradeFrom9To10() { NoteStep(10); }
void StepRecorder::UpgradeFrom10To11() { NoteStep(11); }
void StepRecorder::UpgradeFrom11To12() { NoteStep(12); }
} // namespace SaveUpgradeTestClasses

KELTO_REGISTER_CLASS(SaveUpgradeTestClasses::StepRecorder, "Assembly-CSharp", "Game.Tests", "StepRecorder") {}

namespace SaveUpgradeTests
{
using namespace Aotrun;
using Game::GameState;
using Game::SaveStore;
using SaveUpgradeTestClasses::StepRecorder;
using StateTest::State;
using StateTest::Values;
using Vec = std::vector<int32_t>;
using Vec2 = std::vector<Vec>;
using Vec3 = std::vector<Vec2>;

// Written by the builds of formats 1 and 2: the key stays as they wrote it.
constexpr const char* kCombinedKey = "stageRecordsCombined";
// Above 960, so unless a test changes the width, the step to format 4 picks drag sensitivity 75
// and not 45.
constexpr int32_t kScreenWidth = 1136;

// The engine call is bound to a plain function, so a test changes the width by assigning this
// variable. SetUp puts it back for the next test.
int32_t s_ScreenWidth = kScreenWidth;
int32_t ScreenWidth() { return s_ScreenWidth; }

// Copies the values into a managed array, the form that the store's join functions take. An empty
// vector gives an array of length zero.
Ref<Array<int32_t>> IntArray(const Vec& values)
{
    Ref<Array<int32_t>> array = Array<int32_t>::New(int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array[int32_t(i)] = values[i];
    return array;
}

Ref<Array<Array<int32_t>>> IntArray2(const Vec2& rows)
{
    Ref<Array<Array<int32_t>>> array = Array<Array<int32_t>>::New(int32_t(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        array[int32_t(i)] = IntArray(rows[i]);
    return array;
}

Ref<Array<Array<Array<int32_t>>>> IntArray3(const Vec3& blocks)
{
    Ref<Array<Array<Array<int32_t>>>> array = Array<Array<Array<int32_t>>>::New(int32_t(blocks.size()));
    for (size_t i = 0; i < blocks.size(); ++i)
        array[int32_t(i)] = IntArray2(blocks[i]);
    return array;
}

Vec2 Values2(const Ref<Array<Array<int32_t>>>& rows)
{
    Vec2 values;
    for (Ref<Array<int32_t>> row : *rows)
        values.push_back(Values(row));
    return values;
}

// Row lengths only, for tests that check a shape without fixing the values in it.
Vec Lengths(const Ref<Array<Array<int32_t>>>& rows)
{
    Vec lengths;
    for (Ref<Array<int32_t>> row : *rows)
        lengths.push_back(row->Length());
    return lengths;
}

Vec Lengths3(const Ref<Array<Array<Array<int32_t>>>>& blocks)
{
    Vec lengths;
    for (Ref<Array<Array<int32_t>>> block : *blocks)
        lengths.push_back(block->Length());
    return lengths;
}

void Put(const char* key, const Ref<System::String>& text) { SaveStore::SetString(System::String::New(key), text); }

// A run of consecutive numbers: Counting(11, 2) is 2 to 12, the targets of all steps from format 1
// to 12. As stored data it gives each place its own value, so a shifted entry shows up in a
// comparison.
Vec Counting(int32_t count, int32_t first)
{
    Vec values;
    for (int32_t i = 0; i < count; ++i)
        values.push_back(first + i);
    return values;
}

// ---- the shapes each older format held ----

// Items per category, achievement values, leaderboard values.
Vec ItemCounts(int32_t format)
{
    // Holds for formats 1 to 11. Format 7, for example, gives 16, 5, 2 and 4. Category 0 has 20
    // items in format 12, which the tests write out themselves.
    return {format < 2 ? 12 : format < 5 ? 13 : format < 7 ? 14 : 16,
            format < 2 ? 3 : format < 6 ? 4 : format < 8 ? 5 : 6,
            format < 6 ? 1 : format < 11 ? 2 : 3,
            format < 5 ? 3 : 4};
}
int32_t AchievementCount(int32_t format)
{
    // Entry 0 is format 1, so format must be 1 to 12. Repeated counts mean that the step between
    // those formats adds no achievements.
    const int32_t counts[12] = {108, 112, 128, 128, 134, 142, 144, 146, 146, 146, 146, 154};
    return counts[format - 1];
}
int32_t LeaderboardCount(int32_t format) { return format < 3 ? 11 : format < 5 ? 21 : 23; }

// An item's stock tells where it came from.
int32_t Mark(int32_t category, int32_t item) { return 500 + 10 * category + item; }

// Where item `item` of `category` in `format` is in format 12.
int32_t NewItemIndex(int32_t category, int32_t item, int32_t format)
{
    // Category 0 moves twice, and the order matters. Format 2 put a new item at 11, then format 12
    // put four at 12 to 15. Item 11 of format 1 first becomes 12 and so passes the second test
    // too, ending at 16. Item 12 of format 2 also ends at 16, while item 10 stays.
    if (category == 0)
    {
        if (format < 2 && item >= 11)
            ++item;
        return item >= 12 ? item + 4 : item;
    }
    // Format 8 put a new item at index 1 of category 1: item 1 of format 7 is item 2 afterwards,
    // and item 0 stays.
    if (category == 1 && format < 8 && item >= 1)
        return item + 1;
    return item;
}

// The full list of formats 4 and later. Older formats store a leading part of it, so the values
// the steps append can be told from these.
const Vec kSettings8 = {1, 60, 70, 2, 3, 40, 30, 1};
// Sixteen states, the length of group 0 in formats 7 to 11. The step to 12 keeps the first twelve
// in place and moves the last four to 16 to 19.
const Vec kNoticeGroup0 = {2, 1, 0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 1, 2, 1, 1};
// Mode 0: chapters 0-2 open, stage 4 of chapter 2 cleared; mode 1: chapters
// 0 and 1 open; mode 2: chapter 0 open with its stage cleared.
const Vec kStageMark0 = {1, 3, 777};
const Vec kStageMark2 = {1, 2, 555};

// Each stage record is three numbers, all zero here. The tests put 1 in the first to open a stage
// and a rating in the second.
Vec2 StoryChapter(int32_t stages) { return Vec2(size_t(stages), Vec{0, 0, 0}); }

// Writes into the store what a save of `format` held, with progress, stocks,
// equipment and notices off their defaults.
void StoreFormat(int32_t format)
{
    // The tests store several formats in turn. Without the clear, a key of the previous format,
    // such as the combined records, would remain in a save that shouldn't have it.
    SaveStore::Clear();
    // Formats 1 and 2 held four settings, format 3 held six, and later ones eight.
    const Vec settings(kSettings8.begin(), kSettings8.begin() + (format < 3 ? 4 : format < 4 ? 6 : 8));
    Put("settings", SaveStore::JoinInts(IntArray(settings)));
    SaveStore::SetInt("currency"_s, 4321);
    // Slots 0 and 1 name the same two items in every format, by the index each had then. Whatever
    // the start, they must end as 16 and 2. The -1 in slot 3 names no item and must come through
    // unchanged.
    Put("equippedItems", SaveStore::JoinInts(IntArray({format < 2 ? 11 : 12, format < 8 ? 1 : 2, 0, -1})));
    SaveStore::SetInt("firstStageRunsLeft"_s, 2);
    Vec3 items;
    const Vec counts = ItemCounts(format);
    for (int32_t category = 0; category < 4; ++category)
    {
        items.emplace_back();
        // Index, state 1 for owned, and the mark as stock. Marks differ within a category but can
        // be equal across two: item 12 of category 0 and item 2 of category 1 both get 512.
        // Compare them one category at a time.
        for (int32_t item = 0; item < counts[size_t(category)]; ++item)
            items.back().push_back({item, 1, Mark(category, item)});
    }
    Put("itemStates", SaveStore::JoinInts3(IntArray3(items)));
    Put("achievementStates", SaveStore::JoinInts(IntArray(Counting(AchievementCount(format), 1))));
    Put("leaderboardValues", SaveStore::JoinInts(IntArray(Counting(LeaderboardCount(format), 1000))));

    // Formats 1 and 2 have no entries for mode 1. The step to 3 derives its open chapters from
    // mode 0: chapters 0 to 2 open there give chapters 0 and 1 open in mode 1, the same progress
    // the newer branch writes directly.
    if (format < 3)
    {
        // Order: mode 0 chapters 0, 1, mode 2 chapter 0, mode 0 chapters 2,
        // 3, mode 2 chapter 1, mode 0 chapters 4, 5.
        Put("chapterUnlocksByMode", SaveStore::JoinInts(IntArray({1, 1, 1, 1, 0, 0, 0, 0})));
        Vec3 combined = {StoryChapter(10), StoryChapter(10), StoryChapter(1), StoryChapter(10),
                         StoryChapter(10), StoryChapter(1), StoryChapter(10), StoryChapter(10)};
        // By the order above, entry 3 is chapter 2 of mode 0 and entry 2 is chapter 0 of mode 2.
        combined[3][4] = kStageMark0;
        combined[2][0] = kStageMark2;
        Put(kCombinedKey, SaveStore::JoinInts3(IntArray3(combined)));
    }
    else
    {
        // Formats 3 and 4 had seven chapters in modes 0 and 1, later ones eight. Mode 2 has two
        // throughout.
        const int32_t chapters = format < 5 ? 7 : 8;
        Vec2 flags = {Vec(size_t(chapters), 0), Vec(size_t(chapters), 0), {1, 0}};
        flags[0][0] = flags[0][1] = flags[0][2] = 1;
        flags[1][0] = flags[1][1] = 1;
        Put("chapterUnlocksByMode", SaveStore::JoinInts2(IntArray2(flags)));
        Vec3 mode0(size_t(chapters), StoryChapter(10)), mode1(size_t(chapters), StoryChapter(1));
        Vec3 mode2 = {StoryChapter(1), StoryChapter(1)};
        mode0[2][4] = kStageMark0;
        // An open chapter of mode 1 is marked in two places, its unlock flag and the first number
        // of its only stage, so both are set together.
        mode1[0][0][0] = mode1[1][0][0] = 1;
        mode2[0][0] = kStageMark2;
        Put("stageRecordsMode0", SaveStore::JoinInts3(IntArray3(mode0)));
        Put("stageRecordsMode1", SaveStore::JoinInts3(IntArray3(mode1)));
        Put("stageRecordsMode2", SaveStore::JoinInts3(IntArray3(mode2)));
    }
    // These counters are written only for formats that had them, with values off the defaults: 5
    // against 8 here, 1 against 3 for the two below. That tells a kept value from a filled-in one.
    if (format >= 5)
        SaveStore::SetInt("linkOfferCountdown"_s, 5);
    // Notices are stored from format 7 on. Group 1 gains its zero at index 1 in format 8 and group
    // 2 its third entry in format 11, so every variant must upgrade to the same groups 1 and 2.
    if (format >= 7)
        Put("itemNoticeStates",
            SaveStore::JoinInts2(IntArray2({kNoticeGroup0, format < 8 ? Vec{2, 1, 1, 1, 1} : Vec{2, 0, 1, 1, 1, 1},
                                        format < 11 ? Vec{2, 1} : Vec{2, 1, 0}, {2, 1, 1, 1}})));
    if (format >= 9)
        SaveStore::SetInt("dailyUsesLeft"_s, 1);
    if (format >= 11)
        SaveStore::SetInt("promptsLeft"_s, 1);
}

// Offers two routes. UpgradeInStore runs chosen steps on a store filled in memory, for tests of
// one step. WriteFormatFile, StartFromOlderFile and StartFromCurrentFile, called in that order,
// take a whole file through the upgrade and the start after it.
class SaveUpgradeTest : public StateTest::StateStoreTest
{
protected:
    void SetUp() override
    {
        // Registered before anything resolves the call.
        Aotrun::AddInternalCall("KeltoEngine.Screen::get_width()", &ScreenWidth);
        // The variable is shared by all tests, and one of them leaves it at another width.
        s_ScreenWidth = kScreenWidth;
        StateStoreTest::SetUp();
        SaveUpgradeTestClasses::s_StepsRun.clear();
        SaveUpgradeTestClasses::s_RaisingStep = 0;
    }

    // The store as `format` held it, then the upgrade from it to `to`.
    static void UpgradeInStore(int32_t format, int32_t to, const std::function<void()>& change = nullptr)
    {
        StoreFormat(format);
        // Runs after the format's own values are in, so a test replaces just the keys it cares
        // about.
        if (change)
            change();
        ResetState();
        New<GameState>()->UpgradeSaveData(format, to);
    }

    // A file of `format` written by the store, as the last run of a build of
    // that format left it.
    void WriteFormatFile(int32_t format, const std::function<void()>& change = nullptr)
    {
        StoreFormat(format);
        if (change)
            change();
        // The name has to be set before the save: it decides which file is written, and OlderFile
        // expects the format number in it.
        SaveStore::UseFileName(System::String::New(std::to_string(format)));
        SaveStore::Save();
    }

    std::string OlderFile(int32_t format) const { return InHome("gamesave" + std::to_string(format) + ".debug.sav"); }

    // What the start-up does when only an older file exists.
    void StartFromOlderFile(int32_t format)
    {
        Restart(true);
        ResetState();
        // With no current file the load flag is off, and that is what leads to the search for an
        // older one. A failed ASSERT here leaves this helper only; the calling test goes on.
        ASSERT_FALSE(SaveStore::GetLoadFlag());
        ASSERT_TRUE(SaveStore::FindOlderVersion());
        ASSERT_EQ(SaveStore::LoadOlderVersion(), format);
        Ref<GameState> state = New<GameState>();
        state->UpgradeSaveData(format, state->saveFormatVersion);
        // Must come after the older file is loaded and before the flush. The upgraded values then
        // go to the current file, and the older one keeps its bytes, which the whole-file test
        // checks.
        SaveStore::UseCurrentVersion();
        GameState::SyncSection(0, true);
        GameState::FlushSaveStore();
    }

    // The next start finds the format-12 file and loads every section from
    // it; nothing is missing, so nothing needs writing.
    void StartFromCurrentFile()
    {
        Restart(true);
        ResetState();
        ASSERT_TRUE(SaveStore::GetLoadFlag());
        for (int32_t section : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 14})
            GameState::SyncSection(section, false);
        EXPECT_FALSE(SaveStore::Statics().dirty) << "a value was missing from the format-12 file";
    }
};

TEST_F(SaveUpgradeTest, APairRunsTheStepsBetweenItsFormatsInOrder)
{
    struct Case
    {
        int32_t from, to;
        Vec steps;
    };
    // The uneven cases fix the edges. A target of 2 runs its one step whatever the start, even 0,
    // 7 or 12. For other targets, a start below 1, a start not below the target, or a target past
    // 12 runs nothing.
    const Case cases[] = {
        {11, 12, {12}},
        {1, 12, Counting(11, 2)},
        {5, 7, {6, 7}},
        {1, 2, {2}},
        {0, 2, {2}},
        {7, 2, {2}},
        {12, 2, {2}},
        {7, 7, {}},
        {9, 4, {}},
        {12, 12, {}},
        {0, 5, {}},
        {-1, 12, {}},
        {1, 13, {}},
        {1, 1, {}},
        {0, 1, {}},
    };
    for (const Case& c : cases)
    {
        SaveUpgradeTestClasses::s_StepsRun.clear();
        New<StepRecorder>()->UpgradeSaveData(c.from, c.to);
        EXPECT_EQ(SaveUpgradeTestClasses::s_StepsRun, c.steps) << c.from << " to " << c.to;
    }
    // Every one of the pairs, called directly or through the entry.
    for (int32_t from = 1; from < 12; ++from)
        for (int32_t to = from + 1; to <= 12; ++to)
        {
            SaveUpgradeTestClasses::s_StepsRun.clear();
            New<StepRecorder>()->UpgradeSaveData(from, to);
            // From 3 to 7, for example, the list must be 4, 5, 6, 7.
            EXPECT_EQ(SaveUpgradeTestClasses::s_StepsRun, Counting(to - from, from + 1)) << from << " to " << to;
        }
}

TEST_F(SaveUpgradeTest, AStepThatRaisesIsLoggedAndTheStepsAfterItRun)
{
    // The first, a middle and the last step, so a failure is tried with steps after it, on both
    // sides of it, and only before it.
    for (int32_t raising : {2, 7, 12})
    {
        SaveUpgradeTestClasses::s_StepsRun.clear();
        SaveUpgradeTestClasses::s_RaisingStep = raising;
        // Earlier rounds log failures too, so the counts below need an empty log each time.
        ForgetLog();
        New<StepRecorder>()->UpgradeSaveData(1, 12);
        EXPECT_EQ(SaveUpgradeTestClasses::s_StepsRun, Counting(11, 2)) << raising;
        EXPECT_EQ(CountLoggedWith("from format " + std::to_string(raising - 1) + " to " + std::to_string(raising) +
                                  " failed"),
                  1u)
            << raising;
        EXPECT_EQ(CountLogged(2), 1u) << raising;
    }
}

TEST_F(SaveUpgradeTest, EquippedIndexesMoveWithTheItemsTheyName)
{
    struct Case
    {
        int32_t step, slot, before, after;
    };
    // The slot number is also the item category, so a step must leave the other slot alone even at
    // an index it moves elsewhere. Step 12 turns 12 into 16 in slot 0 but keeps 12 in slot 1. The
    // -1 rows check that an empty slot isn't shifted.
    const Case cases[] = {
        {2, 0, 10, 10}, {2, 0, 11, 12}, {2, 0, 12, 12}, {2, 0, 0, 0},   {2, 1, 11, 11},
        {8, 1, -1, -1}, {8, 1, 0, 0},   {8, 1, 1, 2},   {8, 1, 4, 5},   {8, 0, 4, 4},
        {12, 0, 11, 11}, {12, 0, 12, 16}, {12, 0, 15, 19}, {12, 0, -1, -1}, {12, 1, 12, 12},
    };
    for (const Case& c : cases)
    {
        // The other slots hold 0 or -1, which no step moves, so the expected list differs in the
        // tested slot only.
        Vec equipped = {0, 0, 0, -1};
        equipped[size_t(c.slot)] = c.before;
        UpgradeInStore(c.step - 1, c.step,
                       [&] { Put("equippedItems", SaveStore::JoinInts(IntArray(equipped))); });
        equipped[size_t(c.slot)] = c.after;
        EXPECT_EQ(Values(S().profile->equippedItems), equipped) << "step " << c.step << " from " << c.before;
        // The step has to write its result back to the store as well as change the state in
        // memory.
        EXPECT_EQ(Stored("equippedItems"), DataIOTest::Text(SaveStore::JoinInts(IntArray(equipped)))) << c.step;
    }
}

TEST_F(SaveUpgradeTest, NoticeGroupsGrowToTheirItemCounts)
{
    const Vec group0(kNoticeGroup0.begin(), kNoticeGroup0.begin() + 12);
    // Takes head by value, so the shared lists it is called with stay unchanged.
    auto then = [](Vec head, const Vec& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case
    {
        int32_t step, group;
        Vec before, after;
    };
    // Lists that are already longer are covered too. In step 8, five or six states end as six with
    // a 0 at index 1, and seven stay as they are. In step 12, zeros go in at index 12 only until
    // there are twenty: four for sixteen states, two for eighteen, none for twenty.
    const Case cases[] = {
        {8, 1, {2, 1, 1, 1, 1}, {2, 0, 1, 1, 1, 1}},
        {8, 1, {2, 1, 1, 1, 1, 1}, {2, 0, 1, 1, 1, 1}},
        {8, 1, {2, 1, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1}},
        {12, 0, kNoticeGroup0, then(then(group0, {0, 0, 0, 0}), {1, 2, 1, 1})},
        {12, 0, then(kNoticeGroup0, {1, 2}), then(then(group0, {0, 0}), {1, 2, 1, 1, 1, 2})},
        {12, 0, then(kNoticeGroup0, {1, 2, 1, 1}), then(kNoticeGroup0, {1, 2, 1, 1})},
    };
    for (const Case& c : cases)
    {
        Vec2 notices = {kNoticeGroup0, {2, 0, 1, 1, 1, 1}, {2, 1, 0}, {2, 1, 1, 1}};
        notices[size_t(c.group)] = c.before;
        UpgradeInStore(c.step - 1, c.step, [&] { Put("itemNoticeStates", SaveStore::JoinInts2(IntArray2(notices))); });
        notices[size_t(c.group)] = c.after;
        EXPECT_EQ(Values2(S().itemNoticeStates), notices) << "step " << c.step << " with " << c.before.size();
        EXPECT_EQ(Stored("itemNoticeStates"), DataIOTest::Text(SaveStore::JoinInts2(IntArray2(notices)))) << c.step;
    }
}

TEST_F(SaveUpgradeTest, TheStepToSevenRetiresTheNoticesBelowTheHighestItemOwned)
{
    struct Case
    {
        Vec owned; // of category 0's fourteen items
        Vec before, after;
    };
    const Vec ones(20, 1);
    // Expected result: every state below the given index becomes 2, whatever it was, and the rest
    // keep theirs.
    auto retired = [&](int32_t below, Vec states) {
        for (int32_t i = 0; i < below; ++i)
            states[size_t(i)] = 2;
        return states;
    };
    const Vec mixed = {0, 1, 0, 2, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Only the highest owned item counts. With 0, 2 and 5 owned, indexes 0 to 4 are retired
    // although 1, 3 and 4 aren't owned, and index 5 keeps its state. With only item 0 owned there
    // is nothing below it to retire. List owned items in rising order, since the failure message
    // prints the last as the highest.
    const Case cases[] = {
        {{0}, ones, ones},
        {{5}, ones, retired(5, ones)},
        {{0, 2, 5}, mixed, retired(5, mixed)},
        {{1, 13}, ones, retired(13, ones)},
    };
    for (const Case& c : cases)
    {
        // A stored format 6 has no notices, so the change adds them along with the items.
        UpgradeInStore(6, 7, [&] {
            Vec3 items;
            const Vec counts = ItemCounts(6);
            for (int32_t category = 0; category < 4; ++category)
            {
                items.emplace_back();
                for (int32_t item = 0; item < counts[size_t(category)]; ++item)
                    items.back().push_back({item, category == 0 ? 0 : item == 0 ? 2 : 0, 0});
            }
            for (int32_t item : c.owned)
                items[0][size_t(item)][1] = 1;
            Put("itemStates", SaveStore::JoinInts3(IntArray3(items)));
            Put("itemNoticeStates",
                SaveStore::JoinInts2(IntArray2({c.before, {1, 1, 1, 1, 1, 1}, {1, 1, 1}, {1, 1, 1, 1}})));
        });
        EXPECT_EQ(Values2(S().itemNoticeStates), (Vec2{c.after, {1, 1, 1, 1, 1, 1}, {1, 1, 1}, {1, 1, 1, 1}}))
            << "highest owned " << c.owned.back();
    }
}

TEST_F(SaveUpgradeTest, TheStepToThreeOpensChaptersFromTheOldTables)
{
    struct Case
    {
        Vec list;           // the flat chapter list
        int32_t lastRating; // stage 9 of mode 0's chapter 5
        Vec mode0, mode1;
    };
    // Chapter c of mode 1 opens if chapter c + 1 of mode 0 was open, for c from 0 to 4. The last
    // rating decides two more: above zero in these cases, it opens chapter 5 of mode 1 and the new
    // chapter 6 of mode 0. The third list has chapter 1 closed but 2 open, which gives mode 1
    // chapter 1 without chapter 0.
    const Case cases[] = {
        {{1, 1, 0, 1, 1, 0, 1, 1}, 2, {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 0}},
        {{1, 1, 0, 1, 1, 0, 1, 1}, 0, {1, 1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 0, 0}},
        {{1, 0, 1, 1, 0, 0, 0, 0}, 0, {1, 0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        UpgradeInStore(2, 3, [&] {
            Put("chapterUnlocksByMode", SaveStore::JoinInts(IntArray(c.list)));
            Vec3 combined = {StoryChapter(10), StoryChapter(10), StoryChapter(1), StoryChapter(10),
                             StoryChapter(10), StoryChapter(1), StoryChapter(10), StoryChapter(10)};
            // Entry 7 is chapter 5 of mode 0 and entry 5 is chapter 1 of mode 2. Their full
            // records are checked below, so a wrong mapping shows in the scores as well.
            combined[7][9] = {1, c.lastRating, 900};
            combined[5][0] = {1, 1, 40};
            Put(kCombinedKey, SaveStore::JoinInts3(IntArray3(combined)));
        });
        const std::string label = "rating " + std::to_string(c.lastRating) + ", chapter 1 " + std::to_string(c.list[1]);
        EXPECT_EQ(Values2(S().chapterUnlocksByMode), (Vec2{c.mode0, c.mode1, {c.list[2], c.list[5]}})) << label;
        Vec mode1Open, mode0Chapter6;
        for (int32_t chapter = 0; chapter < 7; ++chapter)
            mode1Open.push_back(S().stageRecordsMode1[chapter][0][0]);
        EXPECT_EQ(mode1Open, c.mode1) << label;
        EXPECT_EQ(S().stageRecordsMode0[6][0][0], c.mode0[6]) << label;
        EXPECT_EQ(Values(S().stageRecordsMode0[5][9]), (Vec{1, c.lastRating, 900})) << label;
        EXPECT_EQ(Values(S().stageRecordsMode2[1][0]), (Vec{1, 1, 40})) << label;
        // Compares the objects, not their contents: the by-mode table must hold the very array
        // that the mode's own field holds, or a change through one would be lost to the other.
        EXPECT_EQ(S().stageRecords[0].Get(), S().stageRecordsMode0.Get()) << label;
        EXPECT_FALSE(InStore(kCombinedKey)) << label;
        EXPECT_EQ(Stored("chapterUnlocksByMode"), DataIOTest::Text(SaveStore::JoinInts2(S().chapterUnlocksByMode)));
        // The step appends 0 and 50 and keeps the first four settings. The first value turns from
        // 1 to 0 only in the step to format 4.
        EXPECT_EQ(Stored("settings"), "1,60,70,2,0,50");
    }
}

TEST_F(SaveUpgradeTest, TheStepToFourPicksTheDragSensitivityByScreenWidth)
{
    // The two widths sit on either side of the limit: 960 still gets 45, 961 gets 75.
    for (const auto& [width, sensitivity] : {std::pair{960, 45}, std::pair{961, 75}})
    {
        s_ScreenWidth = width;
        UpgradeInStore(3, 4);
        EXPECT_EQ(Values(S().settings), (Vec{0, 60, 70, 2, 3, 40, sensitivity, 2})) << width;
        EXPECT_EQ(Stored("settings"), "0,60,70,2,3,40," + std::to_string(sensitivity) + ",2") << width;
    }
}

TEST_F(SaveUpgradeTest, EveryOlderFileUpgradesToTheCurrentShapesWithItsValuesMoved)
{
    for (int32_t format = 1; format <= 11; ++format)
    {
        SCOPED_TRACE("format " + std::to_string(format));
        WriteFormatFile(format);
        const DataIOTest::ByteList older = ReadFile(OlderFile(format));
        StartFromOlderFile(format);
        ASSERT_TRUE(FileExists());

        // Runs twice, on the state the upgrade left in memory and on the state read back at the
        // next start. A value that was moved correctly but not written fails only the second time.
        auto check = [&] {
            const State& s = S();
            // Items: every id is its index; the file's items kept their
            // stocks at their new places, the new ones start empty.
            ASSERT_EQ(Lengths3(s.itemStates), (Vec{20, 6, 3, 4}));
            const Vec counts = ItemCounts(format);
            for (int32_t category = 0; category < 4; ++category)
            {
                Vec2 expected;
                // First every place is filled as a new item, which starts with state 1 in category
                // 2 and 0 elsewhere. The next loop then overwrites the places that the file's
                // items moved to.
                for (int32_t item = 0; item < s.itemStates[category]->Length(); ++item)
                    expected.push_back({item, category == 2 ? 1 : 0, 0});
                for (int32_t item = 0; item < counts[size_t(category)]; ++item)
                    expected[size_t(NewItemIndex(category, item, format))] = {
                        NewItemIndex(category, item, format), 1, Mark(category, item)};
                EXPECT_EQ(Values2(s.itemStates[category]), expected) << "category " << category;
            }
            // The equipped items are the same items.
            EXPECT_EQ(Values(s.profile->equippedItems), (Vec{16, 2, 0, -1}));
            // The stock proves that slot 0 still names the same item: place 16 must hold 511 from
            // format 1, where the item was 11, and 512 from later formats.
            EXPECT_EQ(s.itemStates[0][16][2], Mark(0, format < 2 ? 11 : 12));
            EXPECT_EQ(s.itemStates[1][2][2], Mark(1, format < 8 ? 1 : 2));
            EXPECT_EQ(s.profile->currency, 4321);

            Vec achievements = Counting(AchievementCount(format), 1);
            // Added achievements go at the end with value 0. Format 1 keeps 1 to 108 and gets 46
            // zeros.
            achievements.resize(154, 0);
            EXPECT_EQ(Values(s.achievementStates), achievements);
            Vec leaderboards = Counting(LeaderboardCount(format), 1000);
            leaderboards.resize(23, 0);
            EXPECT_EQ(Values(s.leaderboardValues), leaderboards);
            const Vec settings = format < 3   ? Vec{0, 60, 70, 2, 0, 50, 75, 2}
                                 : format < 4 ? Vec{0, 60, 70, 2, 3, 40, 75, 2}
                                              : kSettings8;
            EXPECT_EQ(Values(s.settings), settings);

            EXPECT_EQ(Lengths(s.itemNoticeStates), (Vec{20, 6, 3, 4}));
            // Older files hold no notices, so for them only the group sizes are checked.
            if (format >= 7)
            {
                Vec group0(kNoticeGroup0.begin(), kNoticeGroup0.begin() + 12);
                group0.insert(group0.end(), {0, 0, 0, 0, 1, 2, 1, 1});
                EXPECT_EQ(Values2(s.itemNoticeStates), (Vec2{group0, {2, 0, 1, 1, 1, 1}, {2, 1, 0}, {2, 1, 1, 1}}));
            }

            EXPECT_EQ(Values2(s.chapterUnlocksByMode),
                      (Vec2{{1, 1, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0}, {1, 0}}));
            EXPECT_EQ(Lengths3(s.stageRecordsMode0), Vec(8, 10));
            EXPECT_EQ(Lengths3(s.stageRecordsMode1), Vec(8, 1));
            EXPECT_EQ(Lengths3(s.stageRecordsMode2), (Vec{1, 1}));
            EXPECT_EQ(Values(s.stageRecordsMode0[2][4]), kStageMark0);
            EXPECT_EQ(Values(s.stageRecordsMode2[0][0]), kStageMark2);
            EXPECT_EQ(s.stageRecordsMode1[1][0][0], 1);
            EXPECT_EQ(s.stageRecords[1].Get(), s.stageRecordsMode1.Get());
            EXPECT_EQ(s.linkOfferCountdown, format >= 5 ? 5 : 8);
            EXPECT_EQ(s.dailyUsesLeft, format >= 9 ? 1 : 3);
            EXPECT_EQ(s.promptsLeft, format >= 11 ? 1 : 3);
        };
        check();
        EXPECT_EQ(FileValue(kCombinedKey), "(none)");
        EXPECT_EQ(FileValue("saveMarker"), "True");
        EXPECT_EQ(ReadFile(OlderFile(format)), older) << "the older file stays as it was";

        StartFromCurrentFile();
        check();
        // Both files must go before the next round. A current file left behind would set the load
        // flag, and StartFromOlderFile expects it to be off.
        std::filesystem::remove(InHome(CurrentFile(true)));
        std::filesystem::remove(OlderFile(format));
    }
}

TEST_F(SaveUpgradeTest, ATooShortChapterListIsLoggedAndTheRestOfTheUpgradeLands)
{
    // Five entries where the step to format 3 needs eight, so that step fails on otherwise normal
    // data.
    WriteFormatFile(2, [] { Put("chapterUnlocksByMode", "1,1,0,1,0"_s); });
    StartFromOlderFile(2);
    EXPECT_EQ(CountLoggedWith("from format 2 to 3 failed"), 1u);
    EXPECT_EQ(CountLogged(2), 1u);
    ASSERT_TRUE(FileExists());

    StartFromCurrentFile();
    const State& s = S();
    // The steps after the failed one ran; the chapters are the defaults of
    // the format the failed step makes, grown to the current ones.
    EXPECT_EQ(Lengths3(s.itemStates), (Vec{20, 6, 3, 4}));
    // Slot 0 held 12 and slot 1 held 1. Reaching 16 and 2 takes the steps to 12 and to 8, both
    // after the failed one.
    EXPECT_EQ(Values(s.profile->equippedItems), (Vec{16, 2, 0, -1}));
    EXPECT_EQ(Lengths(s.chapterUnlocksByMode), (Vec{8, 8, 2}));
    EXPECT_EQ(Lengths3(s.stageRecordsMode0), Vec(8, 10));
    EXPECT_EQ(Lengths3(s.stageRecordsMode1), Vec(8, 1));
    EXPECT_EQ(s.chapterUnlocksByMode[0][0], 1);
    // The same settings as a format 2 file gets when no step fails, including the 0 and 50 that
    // belong to the step to format 3.
    EXPECT_EQ(Values(s.settings), (Vec{0, 60, 70, 2, 0, 50, 75, 2}));
    EXPECT_EQ(s.achievementStates->Length(), 154);
    EXPECT_EQ(FileValue(kCombinedKey), "(none)");
}
} // namespace SaveUpgradeTests
