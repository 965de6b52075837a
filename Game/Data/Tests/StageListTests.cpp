// GameData's stage lists: the three lists given in full, every list against
// the headers, coin values and rules of the table, and the boxes readers
// convert.
#include "Game/Data/Tests/GameDataTesting.h"

#include "Platform/Aotrun/System/Convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <set>
#include <vector>

using namespace Aotrun;
using namespace GameDataTesting;
using Members = GameData::StaticFields;

namespace
{
// wave count, model limit, wave capacity, spawn spread, roster count
const int32_t kHeaders[8][11][5] = {
    {{6, 3, 3, 3, 3}, {6, 3, 3, 3, 6}, {7, 3, 3, 3, 8}, {7, 3, 4, 4, 9}, {7, 4, 4, 4, 10}, {8, 4, 4, 3, 11}, {8, 4, 5, 5, 12}, {9, 4, 5, 5, 14}, {9, 4, 5, 4, 17}, {10, 4, 5, 4, 17}, {30, 4, 5, 4, 17}},
    {{6, 4, 3, 3, 3}, {7, 4, 4, 4, 6}, {7, 4, 4, 4, 9}, {8, 4, 4, 3, 9}, {8, 4, 4, 3, 10}, {9, 4, 4, 3, 11}, {9, 4, 5, 5, 13}, {10, 4, 5, 5, 14}, {10, 4, 5, 4, 17}, {10, 4, 5, 4, 17}, {30, 4, 5, 4, 17}},
    {{7, 3, 3, 2, 3}, {7, 4, 4, 3, 7}, {8, 4, 4, 3, 9}, {8, 4, 4, 3, 9}, {9, 4, 4, 2, 10}, {9, 4, 4, 2, 11}, {9, 4, 5, 4, 13}, {10, 4, 5, 4, 14}, {10, 4, 5, 4, 17}, {10, 4, 5, 3, 17}, {30, 4, 5, 3, 17}},
    {{7, 4, 3, 2, 5}, {7, 4, 4, 3, 7}, {8, 4, 4, 3, 9}, {8, 4, 4, 2, 9}, {9, 4, 4, 2, 10}, {9, 4, 5, 4, 11}, {9, 4, 5, 4, 13}, {10, 4, 5, 3, 14}, {10, 4, 5, 3, 17}, {10, 5, 6, 4, 17}, {30, 5, 6, 4, 17}},
    {{8, 4, 4, 3, 5}, {8, 4, 4, 2, 6}, {9, 4, 4, 2, 8}, {9, 4, 5, 4, 9}, {9, 4, 5, 4, 11}, {9, 4, 5, 3, 12}, {10, 4, 5, 3, 13}, {10, 5, 6, 4, 14}, {10, 5, 6, 4, 16}, {11, 5, 6, 4, 16}, {33, 5, 6, 4, 16}},
    {{8, 4, 4, 3, 6}, {8, 4, 4, 2, 7}, {9, 4, 5, 4, 8}, {9, 4, 5, 4, 9}, {9, 4, 5, 3, 11}, {10, 4, 5, 3, 12}, {10, 5, 6, 4, 13}, {10, 5, 6, 4, 16}, {11, 5, 6, 4, 16}, {12, 5, 6, 4, 16}, {36, 5, 6, 4, 16}},
    {{8, 4, 4, 3, 7}, {9, 4, 4, 2, 8}, {9, 4, 5, 2, 10}, {10, 4, 5, 2, 13}, {10, 5, 6, 3, 14}, {11, 5, 6, 3, 15}, {11, 5, 6, 3, 18}, {12, 5, 6, 3, 18}, {12, 5, 6, 3, 18}, {13, 5, 6, 3, 18}, {39, 5, 6, 3, 18}},
    {{8, 4, 4, 2, 4}, {9, 5, 4, 2, 7}, {9, 5, 5, 3, 9}, {10, 5, 5, 2, 11}, {10, 5, 6, 3, 12}, {11, 5, 6, 3, 13}, {11, 5, 6, 3, 13}, {12, 5, 6, 3, 13}, {13, 5, 6, 3, 15}, {14, 5, 6, 3, 15}, {42, 5, 6, 3, 15}},
};
// The coin value of the entries of classes 0 and 4.
const int32_t kCoinValues[8][11] = {
    {30, 30, 30, 30, 30, 30, 30, 30, 35, 40, 40},
    {30, 35, 35, 40, 40, 40, 40, 40, 45, 50, 50},
    {40, 40, 45, 45, 50, 50, 55, 55, 55, 60, 60},
    {50, 50, 55, 55, 60, 60, 65, 65, 70, 75, 75},
    {60, 60, 65, 65, 70, 70, 75, 75, 80, 80, 80},
    {70, 75, 80, 80, 85, 85, 90, 90, 95, 100, 100},
    {85, 90, 95, 100, 105, 110, 115, 120, 120, 120, 120},
    {100, 100, 105, 105, 110, 110, 115, 120, 120, 120, 120},
};

// One enemy entry of a stage list. The fields stand in the order of the seven numbers in the list,
// and both Read and the expected values below fill them by position, so reordering them would
// silently mix up the columns.
struct Entry
{
    // The code selects the enemy record. Score and coins are signed because penalty entries take
    // them away, for example -1000 and -200 in chapter 0.
    int32_t code, count, waveLimit, hitPoints, attack, score, coins;
    // Compares all seven fields, which lets whole entries and vectors of them go into a single
    // EXPECT_EQ.
    bool operator==(const Entry&) const = default;
};
// GoogleTest finds this operator through the namespace of Entry and uses it in failure messages,
// which would otherwise show the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << "{" << e.code << ", " << e.count << ", " << e.waveLimit << ", " << e.hitPoints << ", " << e.attack
               << ", " << e.score << ", " << e.coins << "}";
}

// A stage list taken apart: five header numbers in the column order of kHeaders, then the entries
// in list order.
struct StageList
{
    std::vector<int32_t> header;
    std::vector<Entry> entries;
};

// The list as a reader converts it: every element to a 32-bit integer.
std::vector<int32_t> Numbers(int32_t chapter, int32_t list)
{
    std::vector<int32_t> numbers;
    // The elements are boxed objects of two types, enemy codes and integers. Convert::ToInt32
    // takes both, so the caller gets one flat row of numbers and needs no case for the codes.
    for (Ref<System::Object> element : *GameData::Statics().stageLists[chapter][list])
        numbers.push_back(System::Convert::ToInt32(element.Get()));
    return numbers;
}

// Cuts the flat numbers into the header and groups of seven. The list must hold at least the five
// header numbers, since they are taken without a length check.
StageList Read(int32_t chapter, int32_t list)
{
    const std::vector<int32_t> n = Numbers(chapter, list);
    StageList result;
    result.header.assign(n.begin(), n.begin() + 5);
    // A list of 26 numbers gives groups at 5, 12 and 19, and 19 + 7 = 26 still fits. An incomplete
    // group at the end would be left out without notice, so the rules test also checks the exact
    // length against the roster count.
    for (size_t at = 5; at + 7 <= n.size(); at += 7)
        result.entries.push_back({n[at], n[at + 1], n[at + 2], n[at + 3], n[at + 4], n[at + 5], n[at + 6]});
    return result;
}

// A column of the enemy record behind a code. RecordOf raises for a code without a record, so the
// rules test makes sure of the record before calling this.
int32_t Column(int32_t code, int32_t column) { return RecordOf(code)[column]; }
} // namespace

// Spells out a short list, a middle one and the longest kind to the last number. The rules test
// checks most columns only by range or pattern, so a wrong count or a swapped value inside those
// limits would show up here.
TEST(StageListTest, TheListsGivenInFull)
{
    const StageList chapter0List0 = Read(0, 0);
    EXPECT_EQ(chapter0List0.header, (std::vector<int32_t>{6, 3, 3, 3, 3}));
    EXPECT_EQ(chapter0List0.entries, (std::vector<Entry>{{1, 6, 3, 50, 5, 100, 30}, {2, 4, 3, 50, 5, 100, 30},
                                                         {3, 4, 3, 50, 5, 100, 30}}));
    // The first of the three with penalty and bonus entries: code 400 costs 1000 points and 200
    // coins, code 500 gives 100 and 30.
    const StageList chapter0List7 = Read(0, 7);
    EXPECT_EQ(chapter0List7.header, (std::vector<int32_t>{9, 4, 5, 5, 14}));
    EXPECT_EQ(chapter0List7.entries,
              (std::vector<Entry>{{0, 3, 2, 160, 10, 100, 30},  {1, 3, 4, 160, 10, 100, 30},
                                  {2, 3, 4, 160, 10, 100, 30},  {3, 3, 4, 160, 10, 100, 30},
                                  {4, 3, 4, 160, 10, 100, 30},  {6, 3, 4, 160, 10, 100, 30},
                                  {7, 3, 4, 160, 10, 100, 30},  {8, 3, 4, 160, 10, 100, 30},
                                  {100, 2, 2, 180, 15, 100, 30}, {102, 2, 2, 180, 20, 100, 30},
                                  {200, 4, 3, 200, 15, 100, 30}, {202, 3, 1, 200, 15, 100, 30},
                                  {400, 2, 1, 1, 0, -1000, -200}, {500, 3, 1, 1, 0, 100, 30}}));
    // List 10 has three times the waves of list 9, here 42 against 14. In kHeaders this holds for
    // all eight chapters.
    const StageList chapter7List10 = Read(7, 10);
    EXPECT_EQ(chapter7List10.header, (std::vector<int32_t>{42, 5, 6, 3, 15}));
    EXPECT_EQ(chapter7List10.entries,
              (std::vector<Entry>{{1801, 24, 5, 1280, 15, 100, 120}, {1802, 24, 5, 1280, 15, 100, 120},
                                  {1803, 24, 5, 1280, 15, 100, 120}, {1804, 24, 5, 1280, 15, 100, 120},
                                  {1806, 12, 5, 1280, 15, 100, 120}, {1807, 12, 5, 1280, 15, 100, 120},
                                  {1808, 12, 5, 1320, 15, 100, 120}, {1902, 18, 2, 1320, 20, 100, 120},
                                  {1904, 12, 2, 1320, 20, 100, 120}, {2000, 18, 3, 1360, 20, 100, 120},
                                  {1809, 6, 1, 6000, 30, 300, 300},  {1905, 6, 1, 6000, 30, 300, 300},
                                  {2004, 6, 1, 6000, 30, 300, 300},  {504, 14, 1, 1, 0, 100, 120},
                                  {404, 12, 1, 1, 0, -1000, -800}}));
    // Chapter 0 list 4 brings 29 weight units to 7 waves of 4.
    int32_t weight = 0;
    // The capacity is 7 * 4 = 28, one less than the sum, which is why {0, 4} is among the
    // overCapacity pairs of the rules test.
    for (const Entry& e : Read(0, 4).entries)
        weight += e.count * Column(e.code, GameData::Statics().colWeight);
    EXPECT_EQ(weight, 29);
}

// Walks all 88 lists once. Rules of a single list are checked inside the loops, while the
// extremes, the codes of earlier lists and the overfull lists are gathered on the way and compared
// when their chapter or the whole walk is done.
TEST(StageListTest, EveryListKeepsTheRulesOfTheTable)
{
    const Members& s = GameData::Statics();
    ASSERT_EQ(s.stageLists->Length(), 8);
    // The codes of each chapter's final list, its penalty and bonus codes,
    // and the range of the hit points and attack of its class-0 entries.
    const struct
    {
        // Serves twice: no list of the chapter may use a code outside this set, and list 10 has to
        // use all of it.
        std::set<int32_t> codes;
        // The ranges are the exact extremes over the chapter's eleven lists, not loose bounds:
        // raising the weakest enemy's hit points fails the test just as lowering them does.
        int32_t penalty, bonus, minHitPoints, maxHitPoints, minAttack, maxAttack;
    } chapters[] = {
        {{0, 1, 2, 3, 4, 6, 7, 8, 100, 102, 103, 104, 200, 202, 203, 400, 500}, 400, 500, 50, 240, 5, 20},
        {{0, 1, 2, 3, 4, 6, 7, 8, 100, 102, 103, 104, 200, 202, 203, 400, 500}, 400, 500, 210, 400, 7, 24},
        {{600, 601, 602, 603, 604, 605, 606, 700, 701, 702, 703, 800, 801, 802, 803, 401, 502}, 401, 502, 320, 510, 6, 27},
        {{600, 601, 602, 603, 604, 605, 606, 700, 701, 702, 703, 800, 801, 802, 803, 401, 502}, 401, 502, 440, 640, 8, 22},
        {{900, 901, 902, 903, 904, 905, 906, 1000, 1001, 1002, 1003, 1100, 1101, 1102, 401, 502}, 401, 502, 580, 750, 8, 22},
        {{900, 901, 902, 903, 904, 905, 906, 1000, 1001, 1002, 1003, 1100, 1101, 1102, 401, 502}, 401, 502, 690, 960, 8, 22},
        {{1200, 1201, 1202, 1203, 1300, 1301, 1302, 1303, 1304, 1400, 1401, 1402, 1403, 1404, 1405, 1406, 402, 503},
         402, 503, 810, 1070, 8, 22},
        {{1801, 1802, 1803, 1804, 1806, 1807, 1808, 1809, 1902, 1904, 1905, 2000, 2004, 404, 504}, 404, 504, 1100, 1360,
         15, 20},
    };
    // The bosses' counts per list of chapter 7.
    const std::map<int32_t, std::map<int32_t, int32_t>> bosses = {
        {5, {{1809, 2}}}, {6, {{1905, 2}}}, {7, {{2004, 2}}},
        {8, {{1809, 1}, {1905, 1}, {2004, 1}}}, {9, {{1809, 2}, {1905, 2}, {2004, 2}}},
        {10, {{1809, 6}, {1905, 6}, {2004, 6}}}};
    // Chapter and list of the stages whose enemies weigh more than waves times capacity. The set
    // is compared as a whole, so a list that newly exceeds its capacity fails, and so does one
    // that no longer does.
    const std::set<std::pair<int32_t, int32_t>> overCapacity = {{0, 4}, {0, 7}, {0, 8}, {1, 10}, {2, 10}, {3, 1}};

    std::set<std::pair<int32_t, int32_t>> overFound;
    for (int32_t chapter = 0; chapter < 8; ++chapter)
    {
        const auto& rules = chapters[chapter];
        ASSERT_EQ(s.stageLists[chapter]->Length(), 11);
        // Starts empty for each chapter, because chapters have different codes and list 10 answers
        // for its own chapter alone.
        std::set<int32_t> earlierCodes;
        // The seeds lie beyond any real value, so the first class-0 entry replaces them. A chapter
        // without such an entry would keep them and fail the range checks.
        int32_t minHitPoints = INT32_MAX, maxHitPoints = 0, minAttack = INT32_MAX, maxAttack = 0;
        for (int32_t index = 0; index < 11; ++index)
        {
            SCOPED_TRACE(testing::Message() << "chapter " << chapter << " list " << index);
            const StageList list = Read(chapter, index);
            // Fatal on a mismatch, because the wave count, capacity and roster count used below
            // come from this header.
            ASSERT_EQ(list.header, std::vector<int32_t>(kHeaders[chapter][index], kHeaders[chapter][index] + 5));
            const int32_t waves = list.header[0], capacity = list.header[2];
            // The roster count fixes the length: 14 entries make 5 + 7 * 14 = 103 elements. This
            // also shows that Read has left no trailing numbers out.
            ASSERT_EQ(s.stageLists[chapter][index]->Length(), 5 + 7 * list.header[4]);

            std::set<int32_t> codes;
            std::map<int32_t, int32_t> bossCounts;
            int32_t count = 0, weight = 0;
            for (const Entry& e : list.entries)
            {
                SCOPED_TRACE(testing::Message() << "code " << e.code);
                // An empty name means nothing was raised. The check has to end the test on
                // failure, since Column would raise on the same code a few lines further down.
                ASSERT_EQ(RaisedName([&] { RecordOf(e.code); }), "") << "no such record";
                // The insertion reports false when the code is already in the set, that is, when
                // one list has two entries for the same enemy.
                EXPECT_TRUE(codes.insert(e.code).second) << "listed twice";
                EXPECT_EQ(rules.codes.count(e.code), 1u) << "not a code of the chapter";
                // The upper limit is reached in list 10 of chapter 7, where codes 1801 to 1804
                // come 24 times each.
                EXPECT_TRUE(e.count >= 1 && e.count <= 24) << e.count;
                EXPECT_TRUE(e.waveLimit >= 1 && e.waveLimit <= 5) << e.waveLimit;
                count += e.count;
                // Weight counts per enemy, not per entry: an entry of 6 bosses, at weight 2 each,
                // adds 12.
                weight += e.count * Column(e.code, s.colWeight);
                // The class comes from the enemy record, not from the list, and decides which
                // fixed values the entry must carry.
                const int32_t enemyClass = Column(e.code, s.colClass);
                if (enemyClass == s.enemyClass3)
                {
                    EXPECT_EQ(e.code, rules.penalty);
                    // The coins lost grow by 100 per chapter from 200 and stop at 800: chapter 0
                    // gives -200, chapter 5 gives -700, chapter 6 gives -800, and chapter 7 stays
                    // at -800 where the formula alone would reach -900. Code and count are copied
                    // from the entry, so the comparison tests the other five fields.
                    const Entry penalty{e.code, e.count, 1, 1, 0, -1000, chapter >= 6 ? -800 : -200 - 100 * chapter};
                    EXPECT_EQ(e, penalty);
                }
                else if (enemyClass == s.enemyClass4)
                {
                    EXPECT_EQ(e.code, rules.bonus);
                    // The same one hit point and no attack as a penalty, but with the ordinary
                    // score and the coin value of the list.
                    const Entry bonus{e.code, e.count, 1, 1, 0, 100, kCoinValues[chapter][index]};
                    EXPECT_EQ(e, bonus);
                }
                else if (enemyClass == s.enemyClass2)
                {
                    // A plain assignment is enough, since a code listed twice has already been
                    // reported above.
                    bossCounts[e.code] = e.count;
                    EXPECT_EQ(Column(e.code, s.colWeight), 2);
                    // Bosses have 5000 hit points up to list 8 and 6000 in lists 9 and 10;
                    // everything else about them is fixed.
                    const Entry boss{e.code, e.count, 1, index >= 9 ? 6000 : 5000, 30, 300, 300};
                    EXPECT_EQ(e, boss);
                }
                else
                {
                    // Whatever is left must be class 0. An entry of any other class ends the test
                    // instead of slipping into the hit point and attack ranges.
                    ASSERT_EQ(enemyClass, s.enemyClass0);
                    EXPECT_EQ(e.score, 100);
                    EXPECT_EQ(e.coins, kCoinValues[chapter][index]);
                    minHitPoints = std::min(minHitPoints, e.hitPoints);
                    maxHitPoints = std::max(maxHitPoints, e.hitPoints);
                    minAttack = std::min(minAttack, e.attack);
                    maxAttack = std::max(maxAttack, e.attack);
                }
            }
            // With fewer enemies than waves, at least one wave would have nobody to bring.
            EXPECT_GE(count, waves) << "fewer enemies than waves";
            EXPECT_GE(list.header[1], 1);
            // Exceeding the capacity is allowed for the known lists, so it is recorded here and
            // judged at the end.
            if (weight > waves * capacity)
                overFound.insert({chapter, index});
            const auto listBosses = bosses.find(index);
            const std::map<int32_t, int32_t> noBosses;
            // Bosses belong to chapter 7 from list 5 on. Elsewhere the expected map is empty, so a
            // stray boss fails too.
            EXPECT_EQ(bossCounts, chapter == 7 && listBosses != bosses.end() ? listBosses->second : noBosses);
            // Relies on list 10 being visited last: by then earlierCodes holds the codes of all
            // ten lists before it.
            if (index < 10)
                earlierCodes.insert(codes.begin(), codes.end());
            else
            {
                EXPECT_EQ(codes, rules.codes);
                for (int32_t code : earlierCodes)
                    EXPECT_EQ(codes.count(code), 1u) << code << " of lists 0-9 missing from list 10";
            }
        }
        EXPECT_EQ(minHitPoints, rules.minHitPoints) << "chapter " << chapter;
        EXPECT_EQ(maxHitPoints, rules.maxHitPoints) << "chapter " << chapter;
        EXPECT_EQ(minAttack, rules.minAttack) << "chapter " << chapter;
        EXPECT_EQ(maxAttack, rules.maxAttack) << "chapter " << chapter;
    }
    EXPECT_EQ(overFound, overCapacity);
}

// The rules test sees the numbers after conversion, where the two boxed types look alike. This one
// looks at the boxes themselves, because code that unboxes or prints an element depends on the
// type inside.
TEST(StageListTest, CodesAreBoxedAsEnemyCodesAndConvertLikeBoxedIntegers)
{
    Ref<Array<System::Object>> list = GameData::Statics().stageLists[7][10];
    int32_t codes = 0;
    for (int32_t position = 0; position < list->Length(); ++position)
    {
        Ref<System::Object> element = list[position];
        // The header takes positions 0 to 4, and a code then opens every group of seven: positions
        // 5, 12, 19 and so on up to 103 in this list of 110 elements.
        const bool code = position >= 5 && (position - 5) % 7 == 0;
        EXPECT_EQ(element->GetRtClass(), code ? ClassOf<Game::EnemyCode>() : ClassOf<int32_t>()) << position;
        codes += code;
    }
    // One code per entry, equal to the roster count in the list's header.
    EXPECT_EQ(codes, 15);

    // Code 1809 of entry 10 as the boxed enumeration value and as a boxed
    // integer: both unbox and convert to the same number.
    Ref<System::Object> boxedCode = list[5 + 7 * 10];
    // A plain integer box with the same number, to set against the enumeration box taken from the
    // list.
    Ref<System::Object> boxedInt = BoxValue<int32_t>(1809);
    // The enumeration box opens both as its underlying integer and as the enumeration itself.
    EXPECT_EQ(Unbox<int32_t>(boxedCode.Get()), 1809);
    EXPECT_EQ(Unbox<Game::EnemyCode>(boxedCode.Get()), Game::EnemyCode::Enemy1809);
    EXPECT_EQ(System::Convert::ToInt32(boxedCode.Get()), System::Convert::ToInt32(boxedInt.Get()));
    // Here the two boxes part ways: the enumeration prints its name, where a boxed integer would
    // print 1809.
    EXPECT_EQ(boxedCode->ToString()->ToUtf8(), "Enemy1809");
    // Every record's code is a named value of the enumeration.
    Ref<Array<Array<Array<int32_t>>>> records = GameData::Statics().enemyRecords;
    for (int32_t group = 0; group < records->Length(); ++group)
        for (int32_t index = 0; index < records[group]->Length(); ++index)
        {
            // Records are stored in groups of a hundred codes: group 18, index 9 is code 1809. A
            // value the enumeration does not name would print as its bare number and fail the
            // comparison.
            const int32_t code = group * 100 + index;
            EXPECT_EQ(BoxValue(static_cast<Game::EnemyCode>(code))->ToString()->ToUtf8(), "Enemy" + std::to_string(code));
        }
}
