#include "Game/Data/GameData.h"
#include "Game/Data/EnemyCode.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void GameData::cctor()
{
    // Each step stores its members in declaration order; a later step may
    // read the identifier members an earlier one stored (the records take
    // their class, kind and variant columns from them).
    StaticFields& s = Statics();
    BuildEnemyPrefabNames(s);
    BuildEnemyClassIds(s);
    BuildEnemyKindComponentNames(s);
    BuildEnemyKindAndVariantIds(s);
    BuildEnemyBehaviourParams(s);
    BuildEnemyRecords(s);
    BuildStageLists(s);
    BuildItemRecords(s);
    BuildWeaponStats(s);
    BuildChapterTexts(s);
    BuildChapterUnlockRatings(s);
    BuildStageRatingThresholds(s);
    BuildDrops(s);
    BuildAchievementIds(s);
    BuildAchievementTexts(s);
    BuildLeaderboards(s);
    BuildAchievementMaps(s);
    BuildLanguageTexts(s);
}
} // namespace Game

KELTO_REGISTER_VALUE_TYPE(Game::EnemyCode, "Assembly-CSharp", "Game", "EnemyCode") {}
KELTO_REGISTER_CLASS(Game::GameData, "Assembly-CSharp", "Game", "GameData") {}
