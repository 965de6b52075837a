// The enemy prefab and kind component names of GameData.
#include "Game/Data/GameData.h"

#include <cstdio>

namespace Game
{
void GameData::BuildEnemyPrefabNames(StaticFields& s)
{
    // The content's enemy models, "Enemy00" ... "Enemy78" in the prefab
    // folder: one per prefab index.
    constexpr int32_t kPrefabCount = 79;
    Ref<Array<System::String>> names = Array<System::String>::New(kPrefabCount);
    for (int32_t index = 0; index < kPrefabCount; ++index)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "Enemy%02d", static_cast<int>(index));
        names[index] = System::String::New(name);
    }
    s.enemyPrefabNames = names;
}

void GameData::BuildEnemyKindComponentNames(StaticFields& s)
{
    // By kind: kinds 0 and 1 drive the same models with alike behaviours.
    s.enemyKindComponentNames = Array<System::String>::New(
        {"EnemyKindC"_s, "EnemyKindE"_s, "EnemyKindF"_s, "EnemyKindB"_s, "EnemyKindD"_s, "EnemyKindA"_s});
}
} // namespace Game
