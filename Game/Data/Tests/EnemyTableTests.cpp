// GameData's holder and enemy tables: the one build on first access, the
// identifier runs, the records by code with their ranges and classes, the
// behaviour parameters every record loads, and the prefab and kind names.
#include "Game/Data/Tests/GameDataTesting.h"

#include "Platform/Aotrun/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Aotrun;
using namespace GameDataTesting;
using Members = GameData::StaticFields;

namespace
{
// Every member of the holder is built: its tables set, its identifiers at
// their values. Reads the statics block without running the initialiser.
bool EverythingBuilt()
{
    // Checks that GameData is built whole on first access and that its enemy tables agree with one
    // another. Tests go through Statics(), which triggers the build, while EverythingBuilt and
    // NotYetBuilt look at the raw block and the class's init state to see the time before it. The
    // records are the hub: their kind, variant and prefab columns index the behaviour parameters
    // and the name lists, so several tests walk them with ForEachRecord and follow those indices.
    // Expected values are written out as literals, so an intended change to a table has to be made
    // here too.
    const Members& s = GameData::s_Statics;
    return s.enemyPrefabNames && s.enemyKindComponentNames && s.enemyBehaviourParams && s.enemyRecords &&
           s.stageLists && s.enemyClass4 == 4 && s.kind0Variant11 == 11 && s.kind5Variant2 == 2 &&
           s.colReactionReduction == 8 && s.recordConstantFour == 4 && s.class2ReleasePercent == 70 &&
           s.itemRecords && s.colOfferTier == 30 && s.damageCodeLimit == 9 && s.weaponStats &&
           s.stageRatingThresholds && s.firstCoinDropKind == 7 && s.dropPrefabNames && s.dropWeights &&
           s.invincibilityDuration == 10.0f && s.supportPrefabPath &&
           s.chapterDescriptionImages && s.mode2PairedChapters && s.achievementId76 == 76 && s.leaderboardId22 == 22 &&
           s.achievementSets && s.localizedTexts;
}

// The second condition holds as soon as one member is missing, so this means that the build is not
// complete, not that nothing is set.
bool NotYetBuilt() { return GameData::GetClass()->initState.load() != kRtInitDone && !EverythingBuilt(); }

// N is deduced from the braced list at the call, so runs of different lengths need no count.
template<size_t N>
std::vector<int32_t> Values(const Members& s, int32_t Members::* const (&run)[N])
{
    std::vector<int32_t> values;
    for (auto member : run)
        values.push_back(s.*member);
    return values;
}

// Behaviour entries hold their parts as System::Object, so a part is cast to its array type first.
// The copy into a vector makes the comparison one of contents, not of references.
std::vector<float> Floats(const Ref<System::Object>& array)
{
    Ref<Array<float>> floats = Cast<Array<float>>(array);
    return {floats->begin(), floats->end()};
}
std::vector<std::vector<float>> Steps(const Ref<System::Object>& list)
{
    std::vector<std::vector<float>> steps;
    for (Ref<Array<float>> step : *Cast<Array<Array<float>>>(list))
        steps.push_back({step->begin(), step->end()});
    return steps;
}

// Calls f(code, record) for every record.
template<class F>
void ForEachRecord(F&& f)
{
    // The reverse of the look-up by code: group 15, index 9 gives 1509. It is unambiguous as long
    // as a group has at most 100 records.
    const Members& s = GameData::Statics();
    for (int32_t group = 0; group < s.enemyRecords->Length(); ++group)
        for (int32_t index = 0; index < s.enemyRecords[group]->Length(); ++index)
            f(group * 100 + index, s.enemyRecords[group][index]);
}
} // namespace

// Each case runs in a fresh process, where its member is the first thing
// of GameData touched: an identifier that keeps its default 0 and the last
// table both find every table built. (_Exit: the child skips the leak
// check of a run that never tears down.)
TEST(GameDataTest, TheFirstAccessToAnyMemberBuildsEveryTable)
{
    // The threadsafe style starts the test binary again for the child instead of only forking, so
    // tables built by earlier tests in this process are not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The order of the operands matters: NotYetBuilt must run before Statics() triggers the build.
    // enemyClass0 == 0 would hold without a build as well, so the last operand is what proves that
    // one took place.
    EXPECT_EXIT(std::_Exit(NotYetBuilt() && GameData::Statics().enemyClass0 == 0 && EverythingBuilt() ? 0 : 1),
                testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::_Exit(NotYetBuilt() && GameData::Statics().stageLists->Length() == 8 && EverythingBuilt() ? 0 : 1),
                testing::ExitedWithCode(0), "");
}

TEST(GameDataTest, TablesAreBuiltOnceAndReadersShareThem)
{
    const Members& s = GameData::Statics();
    Ref<Array<Array<Array<int32_t>>>> records = s.enemyRecords;
    Ref<Array<Array<Array<System::Object>>>> lists = s.stageLists;
    Ref<System::Object> firstBox = lists[0][0][0];
    // Another read, through another way in, finds the same arrays and boxes.
    EXPECT_EQ(GameData::Statics().enemyRecords.Get(), records.Get());
    // Addresses are compared, since a second build would give equal values in new objects.
    EXPECT_EQ(GameData::Statics().stageLists[0][0][0].Get(), firstBox.Get());
    // The look-up returns the table's own array, not a copy, so a caller that writes to it changes
    // the data for every reader.
    EXPECT_EQ(RecordOf(1509).Get(), records[15][9].Get());
    EXPECT_EQ(GameData::Statics().enemyBehaviourParams[0][0].Get(), s.enemyBehaviourParams[0][0].Get());
}

TEST(GameDataTest, IdentifierRunsCountFromZeroInDeclarationOrder)
{
    const Members& s = GameData::Statics();
    const std::vector<int32_t> noIds;
    const struct
    {
        const char* run;
        std::vector<int32_t> values;
    } runs[] = {
        {"classes", Values(s, {&Members::enemyClass0, &Members::enemyClass1, &Members::enemyClass2,
                               &Members::enemyClass3, &Members::enemyClass4})},
        {"kinds", Values(s, {&Members::enemyKind0, &Members::enemyKind1, &Members::enemyKind2, &Members::enemyKind3,
                             &Members::enemyKind4, &Members::enemyKind5})},
        {"kind 0", Values(s, {&Members::kind0Variant0, &Members::kind0Variant1, &Members::kind0Variant2,
                              &Members::kind0Variant3, &Members::kind0Variant4, &Members::kind0Variant5,
                              &Members::kind0Variant6, &Members::kind0Variant7, &Members::kind0Variant8,
                              &Members::kind0Variant9, &Members::kind0Variant10, &Members::kind0Variant11})},
        {"kind 1", Values(s, {&Members::kind1Variant0, &Members::kind1Variant1, &Members::kind1Variant2,
                              &Members::kind1Variant3, &Members::kind1Variant4, &Members::kind1Variant5,
                              &Members::kind1Variant6, &Members::kind1Variant7})},
        {"kind 2", Values(s, {&Members::kind2Variant0, &Members::kind2Variant1})},
        {"kind 3", Values(s, {&Members::kind3Variant0, &Members::kind3Variant1})},
        {"kind 4", Values(s, {&Members::kind4Variant0, &Members::kind4Variant1, &Members::kind4Variant2,
                              &Members::kind4Variant3, &Members::kind4Variant4})},
        {"kind 5", Values(s, {&Members::kind5Variant0, &Members::kind5Variant1, &Members::kind5Variant2})},
        {"columns", Values(s, {&Members::colWeight, &Members::colClass, &Members::colPrefab, &Members::colKind,
                               &Members::colVariant, &Members::colSpawnType, &Members::colHitReaction,
                               &Members::colMinReactionTime, &Members::colReactionReduction})},
    };
    // A member's position in its list is its expected value. This catches a wrong number and also
    // a member left at its default 0, except for the first, whose value is 0 anyway.
    for (const auto& run : runs)
        for (size_t i = 0; i < run.values.size(); ++i)
            EXPECT_EQ(run.values[i], int32_t(i)) << run.run;
    EXPECT_EQ(s.recordConstantFour, 4);

    // The fields are registered in the same order: the run's members follow
    // one another in the class's field list.
    ExpectDeclaredInOrder({"enemyPrefabNames", "enemyClass0", "enemyClass4", "enemyKindComponentNames", "enemyKind0",
                           "kind0Variant0", "kind0Variant11", "kind5Variant2", "enemyBehaviourParams", "enemyRecords",
                           "colWeight", "colReactionReduction", "recordConstantFour", "class4ReleasePercent",
                           "class2ReleasePercent", "stageLists"});
}

TEST(GameDataTest, RecordsReadByCodeAndCodesOutsideTheTableRaise)
{
    const Members& s = GameData::Statics();
    EXPECT_EQ(Ints(RecordOf(0)), (std::vector<int32_t>{1, 0, 0, 0, 0, 3, 1, 2, 0}));
    // The columns run weight, class, prefab, kind, variant, spawn type, hit reaction, minimum
    // reaction time, reaction reduction. Record 1509 thus has weight 2, class 2, prefab 41, kind 0
    // and variant 11.
    EXPECT_EQ(Ints(RecordOf(1509)), (std::vector<int32_t>{2, 2, 41, 0, 11, 700, 1, 2, 0}));
    EXPECT_EQ(Ints(RecordOf(402)), (std::vector<int32_t>{1, 3, 70, 4, 1, 300, 1, 2, 2}));
    EXPECT_EQ(Ints(RecordOf(2004)), (std::vector<int32_t>{2, 2, 65, 5, 2, 600, 1, 2, 0}));
    // 2004 is the last record: group 20 holds five.
    ASSERT_EQ(s.enemyRecords->Length(), 21);
    EXPECT_EQ(s.enemyRecords[20]->Length(), 5);
    // The codes miss in different ways: 9, 105, 302 and 1510 are one past the end of groups 0, 1,
    // 3 and 15, 2100 asks for group 21 where the last is 20, and -1 gives a negative index.
    for (int32_t code : {9, 105, 302, 1510, 2100, -1})
        EXPECT_EQ(RaisedName([&] { RecordOf(code); }), "System.IndexOutOfRangeException") << code;
    EXPECT_EQ(RaisedName([&] { RecordOf(0)[9]; }), "System.IndexOutOfRangeException");

    // Group sizes, and every record's columns within their ranges.
    std::vector<int32_t> sizes;
    for (Ref<Array<Array<int32_t>>> group : *s.enemyRecords)
        sizes.push_back(group->Length());
    EXPECT_EQ(sizes, (std::vector<int32_t>{9, 5, 4, 2, 5, 6, 7, 4, 4, 7, 4, 3, 4, 5, 7, 10, 6, 5, 10, 6, 5}));
    const std::set<int32_t> spawnTypes = {0, 1, 2, 3, 4, 5, 6, 7, 100, 101, 102, 103, 104, 200, 300, 400, 401, 500, 600, 700};
    // Variants per kind, indexed by colKind. They add up to the 32 entries counted in the
    // behaviour parameter test.
    const int32_t variantCounts[] = {12, 8, 2, 2, 5, 3};
    std::map<int32_t, std::set<int32_t>> codesByClass;
    int32_t count = 0;
    ForEachRecord([&](int32_t code, const Ref<Array<int32_t>>& r) {
        SCOPED_TRACE(code);
        // Counted before the assertions, because a failed ASSERT only leaves the lambda for this
        // record and the walk then goes on to the next.
        ++count;
        ASSERT_EQ(r->Length(), 9);
        EXPECT_TRUE(r[s.colWeight] == 1 || r[s.colWeight] == 2);
        EXPECT_TRUE(r[s.colPrefab] >= 0 && r[s.colPrefab] < 79);
        // An ASSERT, since the next line uses the kind as an index into variantCounts.
        ASSERT_TRUE(r[s.colKind] >= 0 && r[s.colKind] < 6);
        EXPECT_TRUE(r[s.colVariant] >= 0 && r[s.colVariant] < variantCounts[r[s.colKind]]);
        EXPECT_EQ(spawnTypes.count(r[s.colSpawnType]), 1u);
        EXPECT_TRUE(r[s.colHitReaction] == 0 || r[s.colHitReaction] == 1);
        EXPECT_TRUE(r[s.colMinReactionTime] == 0 || r[s.colMinReactionTime] == 2);
        EXPECT_TRUE(r[s.colReactionReduction] == 0 || r[s.colReactionReduction] == 2);
        codesByClass[r[s.colClass]].insert(code);
        // Class 2 enemies other than the first take two units of a wave.
        if (r[s.colClass] == s.enemyClass2 && code != 301)
        {
            EXPECT_EQ(r[s.colWeight], 2);
        }
    });
    EXPECT_EQ(count, 118);
    EXPECT_EQ(codesByClass[1], (std::set<int32_t>{300}));
    // Each of these is the last record of its group: 1509 closes group 15 with its ten records,
    // 2004 closes group 20 with its five.
    EXPECT_EQ(codesByClass[2], (std::set<int32_t>{301, 1509, 1605, 1704, 1809, 1905, 2004}));
    EXPECT_EQ(codesByClass[3], (std::set<int32_t>{400, 401, 402, 403, 404}));
    EXPECT_EQ(codesByClass[4], (std::set<int32_t>{500, 501, 502, 503, 504, 505}));
    // The remaining 99. With the four sets above this accounts for all 118 records, so no record
    // can have a class outside 0-4.
    EXPECT_EQ(codesByClass[0].size(), 118u - 1 - 7 - 5 - 6);
    // Penalty targets shorten reactions by 2 s; bonus targets ignore them.
    for (int32_t code : codesByClass[3])
        EXPECT_EQ(Ints(RecordOf(code)).back(), 2) << code;
    for (int32_t code : codesByClass[4])
        EXPECT_EQ(RecordOf(code)[s.colHitReaction], 0) << code;
}

TEST(GameDataTest, ReleasePercentagesGiveTheWaveThresholds)
{
    const Members& s = GameData::Statics();
    const struct
    {
        int32_t waves, class4, class2;
    } cases[] = {{3, 0, 2}, {5, 1, 3}, {6, 1, 4}, {7, 2, 4}, {9, 2, 6}, {30, 9, 21}, {42, 12, 29}};
    // The class 4 column fits only 30 percent: 30 waves giving 9 and 42 waves giving 12 leave no
    // other whole number.
    for (const auto& c : cases)
    {
        // The product is formed before the division, which drops the remainder: 7 waves at 30
        // percent give 210 / 100 = 2. Dividing the percentage first would give 0 in every case.
        EXPECT_EQ(Div(c.waves * s.class4ReleasePercent, 100), c.class4) << c.waves;
        EXPECT_EQ(Div(c.waves * s.class2ReleasePercent, 100), c.class2) << c.waves;
    }
}

TEST(GameDataTest, BehaviourParametersOfTheGivenVariants)
{
    const Members& s = GameData::Statics();
    Ref<Array<System::Object>> kind4Variant1 = s.enemyBehaviourParams[s.enemyKind4][s.kind4Variant1];
    // An entry holds its parameters at index 0 and its step lists from index 1 on; kind 4 has one
    // list where the other kinds have two.
    ASSERT_EQ(kind4Variant1->Length(), 2) << "no second step list";
    EXPECT_EQ(Floats(kind4Variant1[0]), (std::vector<float>{0, 6, 3, 3}));
    EXPECT_EQ(Steps(kind4Variant1[1]), (std::vector<std::vector<float>>(3, {0, 0, 1, 0, 1})));

    // Thirteen steps in all: an opening one, eleven equal ones that differ from it in the fifth
    // element, and a closing three-element step.
    std::vector<std::vector<float>> longBurst = {{0, 0, 1, 0, 3, 0}};
    longBurst.insert(longBurst.end(), 11, {0, 0, 1, 0, 1, 0});
    longBurst.push_back({2, 0, 0});
    for (int32_t variant : {s.kind0Variant5, s.kind0Variant6})
    {
        Ref<Array<System::Object>> entry = s.enemyBehaviourParams[s.enemyKind0][variant];
        EXPECT_EQ(Floats(entry[0]), (std::vector<float>{8, 8, 3, 2, 4, 2, 8, 3})) << variant;
        EXPECT_EQ(Steps(entry[2]), longBurst) << variant;
    }
    // The fractions are the nearest floats.
    EXPECT_EQ(Floats(s.enemyBehaviourParams[2][1][0]), (std::vector<float>{2, 6, 3, 3, 6, 12, 5}));
    EXPECT_EQ(Steps(s.enemyBehaviourParams[2][1][2]),
              (std::vector<std::vector<float>>{{0, 0, 1, 0.65f, 0, 1}, {2, 0, 0}}));
    EXPECT_EQ(Steps(s.enemyBehaviourParams[4][0][1])[5], (std::vector<float>{8, 0, 1, 0.1f, 1}));
}

// Every record finds an entry of its kind's shape, and no two entries share
// an array: a reader's copy of one entry is its own.
TEST(GameDataTest, EveryRecordLoadsBehaviourParametersOfItsKindsShape)
{
    const Members& s = GameData::Statics();
    const int32_t parameterCounts[] = {8, 8, 7, 9, 4, 10};
    // The complete set of numbers used in parameters and steps, so that a mistyped value stands
    // out. A table that needs a new number must have it added here.
    const std::set<float> allowed = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 0.1f, 0.3f, 0.5f, 0.65f, 2.5f, 4.5f};
    // Addresses: the tables keep every array alive.
    std::set<uintptr_t> arrays;
    int32_t entries = 0;
    for (int32_t kind = 0; kind < s.enemyBehaviourParams->Length(); ++kind)
        for (Ref<Array<System::Object>> entry : *s.enemyBehaviourParams[kind])
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " entry " << entries);
            ++entries;
            ASSERT_EQ(entry->Length(), kind == 4 ? 2 : 3);
            // insert reports false for an address seen before, which is how an array shared by two
            // entries shows up.
            EXPECT_TRUE(arrays.insert(reinterpret_cast<uintptr_t>(entry[0].Get())).second);
            const std::vector<float> parameters = Floats(entry[0]);
            EXPECT_EQ(int32_t(parameters.size()), parameterCounts[kind]);
            for (float value : parameters)
                EXPECT_EQ(allowed.count(value), 1u) << value;
            for (int32_t part = 1; part < entry->Length(); ++part)
            {
                EXPECT_TRUE(arrays.insert(reinterpret_cast<uintptr_t>(entry[part].Get())).second);
                for (Ref<Array<float>> step : *Cast<Array<Array<float>>>(entry[part]))
                {
                    EXPECT_TRUE(arrays.insert(reinterpret_cast<uintptr_t>(step.Get())).second);
                    const int32_t length = step->Length();
                    for (float value : *step)
                        EXPECT_EQ(allowed.count(value), 1u) << value;
                    // Cross-fades are 0; steps with an action are kind 4's
                    // five-element ones or six-element ones on animation 0.
                    EXPECT_EQ(step[1], 0.0f);
                    // The number of elements decides which rule applies: {2, 0, 0} takes the first
                    // branch, kind 4's {0, 0, 1, 0, 1} the second and {0, 0, 1, 0.65f, 0, 1} the
                    // third, where a step of any other length fails.
                    if (length == 3)
                        EXPECT_TRUE(step[0] == 2 || step[0] == 4 || step[0] == 8);
                    else if (length == 5)
                        EXPECT_EQ(kind, 4);
                    else
                        EXPECT_TRUE(length == 6 && step[0] == 0 && kind != 4) << length;
                }
            }
        }
    EXPECT_EQ(entries, 12 + 8 + 2 + 2 + 5 + 3);

    // Follows each record's kind and variant into the parameters; the loop above looked at the
    // entries on their own, without asking which records use them.
    ForEachRecord([&](int32_t code, const Ref<Array<int32_t>>& r) {
        Ref<Array<System::Object>> entry = s.enemyBehaviourParams[r[s.colKind]][r[s.colVariant]];
        EXPECT_EQ(Cast<Array<float>>(entry[0])->Length(), parameterCounts[r[s.colKind]]) << code;
    });

    // Codes 0 and 801 (kind 0, variant 0) load the same entry; the copy an
    // enemy keeps is its own.
    const auto load = [&](int32_t code) {
        Ref<Array<int32_t>> r = RecordOf(code);
        Ref<Array<System::Object>> entry = s.enemyBehaviourParams[r[s.colKind]][r[s.colVariant]];
        // Clone copies the float values, so the result shares nothing with the table: both codes
        // read one array, yet each call returns a new one.
        Ref<Array<float>> parameters = Cast<Array<float>>(Cast<Array<float>>(entry[0])->Clone());
        return parameters;
    };
    Ref<Array<float>> first = load(0), second = load(801);
    EXPECT_EQ(std::vector<float>(first->begin(), first->end()), std::vector<float>(second->begin(), second->end()));
    // 99 is outside the allowed values above, so finding it in the table or in the second copy
    // could only come from this write.
    first[0] = 99;
    // The tables are shared by the tests of a process, so a write that reached them would also
    // upset later tests.
    EXPECT_EQ(Floats(s.enemyBehaviourParams[0][0][0]), (std::vector<float>{2, 6, 3, 3, 3, 3, 6, 3}));
    EXPECT_EQ(second[0], 2.0f);
}

TEST(GameDataTest, PrefabAndKindNamesCoverEveryRecord)
{
    const Members& s = GameData::Statics();
    ASSERT_EQ(s.enemyPrefabNames->Length(), 79);
    std::set<std::string> names;
    for (Ref<System::String> name : *s.enemyPrefabNames)
        names.insert(name->ToUtf8());
    EXPECT_EQ(names.size(), 79u);
    EXPECT_EQ(s.enemyPrefabNames[78]->ToUtf8(), "Enemy78");

    std::vector<std::string> kinds;
    for (Ref<System::String> name : *s.enemyKindComponentNames)
        kinds.push_back(name->ToUtf8());
    // In order of kind id, not of the letter: kind 0 is EnemyKindC and kind 5 is EnemyKindA.
    EXPECT_EQ(kinds, (std::vector<std::string>{"EnemyKindC", "EnemyKindE", "EnemyKindF", "EnemyKindB", "EnemyKindD",
                                               "EnemyKindA"}));

    // The kinds whose records use each prefab.
    std::map<int32_t, std::set<int32_t>> kindsOfPrefab;
    ForEachRecord([&](int32_t, const Ref<Array<int32_t>>& r) { kindsOfPrefab[r[s.colPrefab]].insert(r[s.colKind]); });
    std::map<int32_t, std::set<int32_t>> expected;
    for (int32_t p : {0, 1, 2, 3, 5, 6, 9, 10, 14, 15, 16, 19, 21, 23, 25, 26, 28, 31, 32, 33, 35, 39, 40, 42, 43, 45,
                      46, 49, 51, 53, 55, 56, 58, 59, 62, 64})
        expected[p] = {0, 1};
    for (int32_t p : {4, 7, 11, 12, 13, 18, 20, 22, 24, 30, 34, 36, 37, 38, 41, 44, 48, 54, 57, 61})
        expected[p] = {0};
    for (int32_t p : {8, 17, 27, 29, 50, 63})
        expected[p] = {2};
    expected[66] = expected[67] = {3};
    for (int32_t p = 68; p <= 78; ++p)
        expected[p] = {4};
    for (int32_t p : {47, 52, 60, 65})
        expected[p] = {5};
    // Equal maps have equal keys too. The lists add up to 36 + 20 + 6 + 2 + 11 + 4 = 79 prefabs,
    // so this also shows that no prefab is left without a record.
    EXPECT_EQ(kindsOfPrefab, expected);

    // Codes 0 and 5 clone one prefab under different kind components.
    EXPECT_EQ(RecordOf(0)[s.colPrefab], 0);
    EXPECT_EQ(RecordOf(5)[s.colPrefab], 0);
    EXPECT_EQ(s.enemyKindComponentNames[RecordOf(0)[s.colKind]]->ToUtf8(), "EnemyKindC");
    EXPECT_EQ(s.enemyKindComponentNames[RecordOf(5)[s.colKind]]->ToUtf8(), "EnemyKindE");
}
