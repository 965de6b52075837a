// The enemy records of GameData with the identifier runs that name their
// columns and column values.
#include "Game/Data/GameData.h"

#include <iterator>

namespace Game
{
namespace
{
using Members = GameData::StaticFields;

// Holds one enemy record as plain numbers, so the whole table can be read and checked at compile
// time. RecordsAreWellFormed checks the rows, and BuildEnemyRecords later copies each into a
// runtime array of nine cells, taking class, kind and variant from the identifier members instead
// of from the literals here.
struct RecordRow
{
    // Group times 100 plus the index within the group: 1509 is group 15, index 9. Two digits for
    // the index allow at most 100 records in a group.
    int32_t code;
    // weight, class, prefab, kind, variant, spawn type, hit reaction,
    // minimum reaction time, reaction reduction
    int32_t columns[9];
};

// Every record by code, groups and indices in order without gaps.
constexpr RecordRow kRecords[] = {
    {0, {1, 0, 0, 0, 0, 3, 1, 2, 0}},
    {1, {1, 0, 1, 0, 1, 0, 1, 2, 0}},
    {2, {1, 0, 2, 0, 2, 0, 1, 2, 0}},
    {3, {1, 0, 3, 0, 3, 5, 1, 2, 0}},
    {4, {1, 0, 4, 0, 4, 5, 1, 2, 0}},
    {5, {1, 0, 0, 1, 0, 103, 1, 2, 0}},
    {6, {1, 0, 1, 1, 1, 100, 1, 2, 0}},
    {7, {1, 0, 2, 1, 2, 100, 1, 2, 0}},
    {8, {1, 0, 3, 1, 3, 100, 1, 2, 0}},
    {100, {2, 0, 6, 0, 5, 2, 1, 2, 0}},
    {101, {2, 0, 7, 0, 6, 7, 1, 2, 0}},
    {102, {2, 0, 5, 0, 7, 7, 1, 2, 0}},
    {103, {2, 0, 6, 1, 4, 102, 1, 2, 0}},
    {104, {2, 0, 5, 1, 5, 102, 1, 2, 0}},
    {200, {1, 0, 8, 2, 0, 200, 1, 2, 0}},
    {201, {1, 0, 8, 2, 1, 200, 1, 2, 0}},
    {202, {2, 0, 9, 0, 8, 4, 1, 2, 0}},
    {203, {2, 0, 9, 1, 6, 104, 1, 2, 0}},
    {300, {1, 1, 66, 3, 0, 500, 1, 2, 0}},
    {301, {1, 2, 67, 3, 1, 500, 1, 2, 0}},
    {400, {1, 3, 68, 4, 0, 300, 1, 2, 2}},
    {401, {1, 3, 69, 4, 1, 300, 1, 2, 2}},
    {402, {1, 3, 70, 4, 1, 300, 1, 2, 2}},
    {403, {1, 3, 71, 4, 0, 300, 1, 2, 2}},
    {404, {1, 3, 72, 4, 0, 300, 1, 2, 2}},
    {500, {1, 4, 73, 4, 2, 401, 0, 0, 0}},
    {501, {1, 4, 74, 4, 3, 400, 0, 0, 0}},
    {502, {1, 4, 75, 4, 4, 400, 0, 0, 0}},
    {503, {1, 4, 76, 4, 4, 400, 0, 0, 0}},
    {504, {1, 4, 77, 4, 4, 400, 0, 0, 0}},
    {505, {1, 4, 78, 4, 4, 400, 0, 0, 0}},
    {600, {1, 0, 10, 0, 1, 0, 1, 2, 0}},
    {601, {1, 0, 11, 0, 2, 0, 1, 2, 0}},
    {602, {1, 0, 12, 0, 3, 5, 1, 2, 0}},
    {603, {1, 0, 13, 0, 9, 1, 1, 2, 0}},
    {604, {1, 0, 14, 0, 10, 6, 1, 2, 0}},
    {605, {1, 0, 10, 1, 1, 100, 1, 2, 0}},
    {606, {1, 0, 14, 1, 7, 101, 1, 2, 0}},
    {700, {1, 0, 15, 0, 7, 7, 1, 2, 0}},
    {701, {1, 0, 16, 0, 7, 1, 1, 2, 0}},
    {702, {1, 0, 15, 1, 5, 102, 1, 2, 0}},
    {703, {1, 0, 16, 1, 5, 101, 1, 2, 0}},
    {800, {1, 0, 17, 2, 0, 200, 1, 2, 0}},
    {801, {1, 0, 18, 0, 0, 3, 1, 2, 0}},
    {802, {1, 0, 19, 0, 8, 4, 1, 2, 0}},
    {803, {1, 0, 19, 1, 6, 104, 1, 2, 0}},
    {900, {1, 0, 20, 0, 10, 6, 1, 2, 0}},
    {901, {1, 0, 21, 0, 9, 1, 1, 2, 0}},
    {902, {1, 0, 22, 0, 0, 3, 1, 2, 0}},
    {903, {1, 0, 23, 0, 2, 0, 1, 2, 0}},
    {904, {1, 0, 24, 0, 3, 5, 1, 2, 0}},
    {905, {1, 0, 23, 1, 1, 100, 1, 2, 0}},
    {906, {1, 0, 21, 1, 7, 101, 1, 2, 0}},
    {1000, {1, 0, 25, 0, 5, 2, 1, 2, 0}},
    {1001, {1, 0, 26, 0, 7, 0, 1, 2, 0}},
    {1002, {1, 0, 25, 1, 4, 102, 1, 2, 0}},
    {1003, {1, 0, 26, 1, 5, 101, 1, 2, 0}},
    {1100, {1, 0, 27, 2, 0, 200, 1, 2, 0}},
    {1101, {1, 0, 28, 0, 8, 4, 1, 2, 0}},
    {1102, {1, 0, 28, 1, 6, 104, 1, 2, 0}},
    {1200, {1, 0, 29, 2, 0, 200, 1, 2, 0}},
    {1201, {1, 0, 30, 0, 0, 3, 1, 2, 0}},
    {1202, {1, 0, 31, 0, 8, 4, 1, 2, 0}},
    {1203, {1, 0, 31, 1, 6, 104, 1, 2, 0}},
    {1300, {1, 0, 33, 0, 5, 2, 1, 2, 0}},
    {1301, {1, 0, 34, 0, 6, 7, 1, 2, 0}},
    {1302, {1, 0, 32, 0, 7, 7, 1, 2, 0}},
    {1303, {1, 0, 33, 1, 4, 102, 1, 2, 0}},
    {1304, {1, 0, 32, 1, 5, 102, 1, 2, 0}},
    {1400, {1, 0, 35, 0, 1, 0, 1, 2, 0}},
    {1401, {1, 0, 36, 0, 2, 0, 1, 2, 0}},
    {1402, {1, 0, 37, 0, 3, 5, 1, 2, 0}},
    {1403, {1, 0, 38, 0, 9, 1, 1, 2, 0}},
    {1404, {1, 0, 39, 0, 10, 6, 1, 2, 0}},
    {1405, {1, 0, 35, 1, 1, 100, 1, 2, 0}},
    {1406, {1, 0, 39, 1, 7, 101, 1, 2, 0}},
    {1500, {1, 0, 40, 0, 0, 3, 1, 2, 0}},
    {1501, {1, 0, 45, 0, 1, 0, 1, 2, 0}},
    {1502, {1, 0, 42, 0, 2, 0, 1, 2, 0}},
    {1503, {1, 0, 43, 0, 3, 5, 1, 2, 0}},
    {1504, {1, 0, 44, 0, 4, 5, 1, 2, 0}},
    {1505, {1, 0, 40, 1, 0, 103, 1, 2, 0}},
    {1506, {1, 0, 45, 1, 1, 100, 1, 2, 0}},
    {1507, {1, 0, 42, 1, 2, 100, 1, 2, 0}},
    {1508, {1, 0, 43, 1, 3, 100, 1, 2, 0}},
    {1509, {2, 2, 41, 0, 11, 700, 1, 2, 0}},
    {1600, {1, 0, 46, 0, 5, 2, 1, 2, 0}},
    {1601, {1, 0, 48, 0, 6, 7, 1, 2, 0}},
    {1602, {1, 0, 49, 0, 7, 7, 1, 2, 0}},
    {1603, {1, 0, 46, 1, 4, 102, 1, 2, 0}},
    {1604, {1, 0, 49, 1, 5, 102, 1, 2, 0}},
    {1605, {2, 2, 47, 5, 1, 600, 1, 2, 0}},
    {1700, {1, 0, 50, 2, 0, 200, 1, 2, 0}},
    {1701, {1, 0, 50, 2, 1, 200, 1, 2, 0}},
    {1702, {2, 0, 51, 0, 8, 4, 1, 2, 0}},
    {1703, {1, 0, 51, 1, 6, 104, 1, 2, 0}},
    {1704, {2, 2, 52, 5, 2, 600, 1, 2, 0}},
    {1800, {1, 0, 53, 0, 0, 3, 1, 2, 0}},
    {1801, {1, 0, 58, 0, 1, 0, 1, 2, 0}},
    {1802, {1, 0, 55, 0, 2, 0, 1, 2, 0}},
    {1803, {1, 0, 56, 0, 3, 5, 1, 2, 0}},
    {1804, {1, 0, 57, 0, 4, 5, 1, 2, 0}},
    {1805, {1, 0, 53, 1, 0, 103, 1, 2, 0}},
    {1806, {1, 0, 58, 1, 1, 100, 1, 2, 0}},
    {1807, {1, 0, 55, 1, 2, 100, 1, 2, 0}},
    {1808, {1, 0, 56, 1, 3, 100, 1, 2, 0}},
    {1809, {2, 2, 54, 0, 11, 700, 1, 2, 0}},
    {1900, {1, 0, 59, 0, 5, 2, 1, 2, 0}},
    {1901, {1, 0, 61, 0, 6, 7, 1, 2, 0}},
    {1902, {1, 0, 62, 0, 7, 7, 1, 2, 0}},
    {1903, {1, 0, 59, 1, 4, 102, 1, 2, 0}},
    {1904, {1, 0, 62, 1, 5, 102, 1, 2, 0}},
    {1905, {2, 2, 60, 5, 1, 600, 1, 2, 0}},
    {2000, {1, 0, 63, 2, 0, 200, 1, 2, 0}},
    {2001, {1, 0, 63, 2, 1, 200, 1, 2, 0}},
    {2002, {1, 0, 64, 0, 8, 4, 1, 2, 0}},
    {2003, {1, 0, 64, 1, 6, 104, 1, 2, 0}},
    {2004, {2, 2, 65, 5, 2, 600, 1, 2, 0}},
};
// Groups run from 0 to 20, the last taken from code 2004. The number is kept by hand; adding a
// group without raising it fails the static_assert below.
constexpr int32_t kGroupCount = 21;

// The identifier members of the class, kind and variant values, by value.
constexpr int32_t Members::* kClassIds[] = {&Members::enemyClass0, &Members::enemyClass1, &Members::enemyClass2,
                                            &Members::enemyClass3, &Members::enemyClass4};
// The position in this list is the kind's value, and kVariantIds is indexed by the same value, so
// both lists must keep the same order.
constexpr int32_t Members::* kKindIds[] = {&Members::enemyKind0, &Members::enemyKind1, &Members::enemyKind2,
                                           &Members::enemyKind3, &Members::enemyKind4, &Members::enemyKind5};
// Variant values count from 0 again within each kind, so variant 1 of kind 0 and variant 1 of kind
// 1 are different members holding the same number. A variant means something only together with
// its kind.
constexpr int32_t Members::* kKind0Variants[] = {
    &Members::kind0Variant0, &Members::kind0Variant1, &Members::kind0Variant2,  &Members::kind0Variant3,
    &Members::kind0Variant4, &Members::kind0Variant5, &Members::kind0Variant6,  &Members::kind0Variant7,
    &Members::kind0Variant8, &Members::kind0Variant9, &Members::kind0Variant10, &Members::kind0Variant11};
constexpr int32_t Members::* kKind1Variants[] = {&Members::kind1Variant0, &Members::kind1Variant1, &Members::kind1Variant2,
                                                 &Members::kind1Variant3, &Members::kind1Variant4, &Members::kind1Variant5,
                                                 &Members::kind1Variant6, &Members::kind1Variant7};
constexpr int32_t Members::* kKind2Variants[] = {&Members::kind2Variant0, &Members::kind2Variant1};
constexpr int32_t Members::* kKind3Variants[] = {&Members::kind3Variant0, &Members::kind3Variant1};
constexpr int32_t Members::* kKind4Variants[] = {&Members::kind4Variant0, &Members::kind4Variant1, &Members::kind4Variant2,
                                                 &Members::kind4Variant3, &Members::kind4Variant4};
constexpr int32_t Members::* kKind5Variants[] = {&Members::kind5Variant0, &Members::kind5Variant1, &Members::kind5Variant2};

// Gives variant lists of different lengths one common type, so that they can stand in a single
// table indexed by kind.
struct VariantRun
{
    // Points at one of the namespace-level arrays above, which live as long as the program; the
    // run owns nothing.
    int32_t Members::* const* ids;
    int32_t count;
};
// Takes the array by reference so that N is deduced from it: kKind0Variants gives a count of 12
// without writing the number. A member added to a list therefore raises the limit used by the
// check and by the assignment loop.
template<size_t N>
constexpr VariantRun Run(int32_t Members::* const (&ids)[N])
{
    return {ids, static_cast<int32_t>(N)};
}
// Indexed by kind value: entry 2 is the two-variant run of kind 2. Swapping entries would pair
// kinds with the wrong variants.
constexpr VariantRun kVariantIds[] = {Run(kKind0Variants), Run(kKind1Variants), Run(kKind2Variants),
                                      Run(kKind3Variants), Run(kKind4Variants), Run(kKind5Variants)};

// The records agree with the identifier runs (class, kind and variant in
// range) and are numbered without gaps: checked when the program compiles.
constexpr bool RecordsAreWellFormed()
{
    // No code is negative, so -1 marks that no row has been seen yet.
    int32_t previous = -1;
    for (const RecordRow& row : kRecords)
    {
        // Code 1509 splits into group 15 and index 9.
        const int32_t group = row.code / 100, index = row.code % 100;
        // A row may follow in three ways: as the very first with code 0, as the next index of the
        // same group (7 to 8), or as index 0 of the next group (8 to 100, since group 1 is 0 + 1).
        // A repeated code fits none of them.
        const bool next = previous < 0 ? row.code == 0
                                       : (group == previous / 100 && index == previous % 100 + 1) ||
                                             (group == previous / 100 + 1 && index == 0);
        if (!next)
            return false;
        const int32_t cls = row.columns[1], kind = row.columns[3], variant = row.columns[4];
        // The kind is tested before it indexes kVariantIds, so the order of these conditions
        // matters. Row 1509 has kind 0 and variant 11, which passes because kind 0 has 12
        // variants; the same variant under kind 1, with 8, would fail. The limits 5 and 6 must
        // follow the lengths of kClassIds and kKindIds.
        if (cls < 0 || cls >= 5 || kind < 0 || kind >= 6 || variant < 0 || variant >= kVariantIds[kind].count)
            return false;
        previous = row.code;
    }
    // The last code, 2004, gives 20, which must equal 21 - 1. This ties kGroupCount to the rows.
    return previous / 100 == kGroupCount - 1;
}
static_assert(RecordsAreWellFormed(), "enemy records out of order or naming a missing class, kind or variant");
} // namespace

// Has to run before BuildEnemyRecords, which copies these members into the records' class cells.
void GameData::BuildEnemyClassIds(StaticFields& s)
{
    // Value 0 of each run keeps its default.
    for (int32_t value = 1; value < 5; ++value)
        s.*kClassIds[value] = value;
}

// Like the class identifiers, these must be set before BuildEnemyRecords reads them.
void GameData::BuildEnemyKindAndVariantIds(StaticFields& s)
{
    for (int32_t value = 1; value < 6; ++value)
        s.*kKindIds[value] = value;
    // Each run starts counting afresh. The subscript binds tighter than the member access, so the
    // assignment goes to the member named by run.ids[value].
    for (const VariantRun& run : kVariantIds)
        for (int32_t value = 1; value < run.count; ++value)
            s.*run.ids[value] = value;
}

// Turns the flat rows into a table indexed by group, index and column, so the prefab of code 1509
// is at [15][9][2] and holds 41. One pointer walks the rows once across all groups, which relies
// on the order proved by the static_assert.
void GameData::BuildEnemyRecords(StaticFields& s)
{
    Ref<Array<Array<Array<int32_t>>>> table = Array<Array<Array<int32_t>>>::New(kGroupCount);
    const RecordRow* row = std::begin(kRecords);
    for (int32_t group = 0; group < kGroupCount; ++group)
    {
        // Counts the rows of this group before allocating: group 0 gets 9, for codes 0 to 8. The
        // end test comes first so that the last group does not read past the table.
        int32_t size = 0;
        while (row + size != std::end(kRecords) && row[size].code / 100 == group)
            ++size;
        Ref<Array<Array<int32_t>>> records = Array<Array<int32_t>>::New(size);
        // Advancing row along with index leaves it on the first row of the next group when the
        // loop ends.
        for (int32_t index = 0; index < size; ++index, ++row)
        {
            Ref<Array<int32_t>> record = Array<int32_t>::New(9);
            for (int32_t column = 0; column < 9; ++column)
                record[column] = row->columns[column];
            // The enumerated columns come from their identifier members.
            const int32_t kind = row->columns[3];
            record[1] = s.*kClassIds[row->columns[1]];
            record[3] = s.*kKindIds[kind];
            // The kind picks the run and the variant picks the member in it: code 603, with kind 0
            // and variant 9, reads kind0Variant9.
            record[4] = s.*kVariantIds[kind].ids[row->columns[4]];
            records[index] = record;
        }
        table[group] = records;
    }
    s.enemyRecords = table;

    // These positions follow the order of RecordRow's columns. Moving a column there means
    // changing them here, as well as the literal subscripts 1, 3 and 4 used above and in
    // RecordsAreWellFormed.
    s.colClass = 1;
    s.colPrefab = 2;
    s.colKind = 3;
    s.colVariant = 4;
    s.colSpawnType = 5;
    s.colHitReaction = 6;
    s.colMinReactionTime = 7;
    s.colReactionReduction = 8;
    // The last three values are not column positions, and building the table does not depend on
    // them.
    s.recordConstantFour = 4;
    s.class4ReleasePercent = 30;
    s.class2ReleasePercent = 70;
}
} // namespace Game
