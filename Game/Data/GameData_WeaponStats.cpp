// The weapon statistics of GameData: eleven numbers per weapon item, rows in
// the item records' order. Column 0 is the magazine capacity, column 5 the
// damage of one hit; the other columns have no reader and keep their values.
#include "Game/Data/GameData.h"

#include <iterator>

namespace Game
{
namespace
{
// Copies three constant tables of weapon numbers into the jagged float array weaponStats, indexed
// by category, item and column. The tables differ in height, so kStatCategories pairs each with
// its row count and BuildWeaponStats walks that list instead of naming the tables. For example,
// weaponStats[1][3] is the fourth side weapon, with a capacity of 20 and a damage of 180.
constexpr int32_t kStatColumnCount = 11;

struct StatRows
{
    int32_t count;
    // A pointer to rows keeps the width of eleven but loses the number of rows, hence the separate
    // count.
    const float (*rows)[kStatColumnCount];
};

constexpr float kMainWeaponStats[20][kStatColumnCount] = {
    {30, 1, 0.11f, 3, 5, 60, 1, 1.5f, 100, 0.12f, 0},
    {50, 1, 0.1f, 3, 4, 80, 1, 1.8f, 100, 0.11f, 0},
    {30, 1, 0.12f, 3, 6, 120, 1.2f, 1.5f, 160, 0.13f, 0},
    {30, 1, 0.12f, 2, 4, 180, 1.6f, 1.5f, 120, 0.13f, 0},
    {8, 5, 0.2f, 7, 5, 150, 2, 1.2f, 120, 0.31f, 300},
    {10, 2, 0.5f, 0, 8, 500, 3.2f, 2, 120, 0.51f, 200},
    {30, 1, 0.11f, 1, 1, 300, 1.8f, 1.5f, 100, 0.12f, 0},
    {30, 1, 0.12f, 1, 3, 380, 2, 1.5f, 100, 0.13f, 0},
    {100, 1, 0.12f, 3, 5, 450, 3, 2.5f, 150, 0.13f, 0},
    {20, 4, 0.18f, 2, 4, 600, 2, 1.8f, 120, 0.16f, 0},
    {12, 2, 0.4f, 0, 3, 1000, 3, 2, 120, 0.41f, 200},
    {30, 1, 0.12f, 1, 2, 550, 3, 1.5f, 120, 0.13f, 0},
    {6, 100, 0.25f, 2, 1, 1500, 3, 2.2f, 150, 0.26f, 0},
    {20, 55, 0.18f, 7, 5, 300, 2, 1.5f, 120, 0.21f, 300},
    {30, 1, 0.12f, 1, 2, 600, 3, 1.5f, 120, 0.13f, 0},
    {30, 1, 0.12f, 1, 2, 750, 3, 1.5f, 120, 0.13f, 0},
    {10, 2, 0.4f, 0, 4, 1500, 8, 2, 120, 0.41f, 400},
    {100, 1, 0.12f, 3, 3, 550, 3, 2.2f, 150, 0.13f, 0},
    {6, 100, 0.25f, 2, 1, 4500, 3, 2.2f, 150, 0.26f, 0},
    {999, 1, 0.07f, 1, 1, 1200, 3, 2.2f, 150, 0.08f, 0},
};

constexpr float kSideWeaponStats[6][kStatColumnCount] = {
    {15, 0, 0.15f, 3, 2, 60, 1.8f, 1.2f, 200, 0.16f, 0},
    {7, 0, 0.15f, 3, 3, 120, 1.8f, 1.2f, 200, 0.16f, 0},
    {7, 0, 0.15f, 2, 3, 240, 2, 1.2f, 200, 0.16f, 200},
    {20, 0, 0.1f, 1, 1, 180, 0.8f, 1.2f, 300, 0.11f, 0},
    {20, 1, 0.16f, 3, 2, 210, 2, 1.5f, 300, 0.17f, 0},
    {6, 2, 0.4f, 0, 3, 1000, 3, 1.8f, 120, 0.41f, 300},
};

constexpr float kExplosiveStats[3][kStatColumnCount] = {
    {10, 0, 0.6f, 0, 0, 15000, 0, 1, 100, 0.2f, 0},
    {10, 3, 0.6f, 0, 0, 6, 0, 1, 100, 0.2f, 0},
    {5, 4, 1.8f, 0, 0, 10000, 0, 1, 100, 0.2f, 0},
};

// The order fixes the category numbers: 0 main, 1 side, 2 explosive. Each count must equal its
// table's row count: too small drops items, too large reads past the table.
constexpr StatRows kStatCategories[] = {
    {20, kMainWeaponStats},
    {6, kSideWeaponStats},
    {3, kExplosiveStats},
};
} // namespace

void GameData::BuildWeaponStats(StaticFields& s)
{
    Ref<Array<Array<Array<float>>>> table = Array<Array<Array<float>>>::New(static_cast<int32_t>(std::size(kStatCategories)));
    for (int32_t category = 0; category < table->Length(); ++category)
    {
        const StatRows& source = kStatCategories[category];
        // The second level has 20, 6 or 3 entries depending on the category, so an item index is
        // valid only within its own category.
        Ref<Array<Array<float>>> rows = Array<Array<float>>::New(source.count);
        for (int32_t item = 0; item < source.count; ++item)
        {
            Ref<Array<float>> row = Array<float>::New(kStatColumnCount);
            for (int32_t column = 0; column < kStatColumnCount; ++column)
                row[column] = source.rows[item][column];
            rows[item] = row;
        }
        table[category] = rows;
    }
    // Assigned last, when every category has been filled.
    s.weaponStats = table;
}
} // namespace Game
