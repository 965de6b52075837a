#pragma once
// Game.GameData: the holder of the game's read-only tables. Every datum is a
// static member; the first access to any of them runs the one static
// initialiser, which builds every table in declaration order on the
// accessing thread, and nothing rebuilds, replaces or writes one afterwards:
// readers keep the arrays they index and never copy them.
//
// Tables are jagged arrays (the runtime has no rank-2 arrays). Mixed records
// are object arrays of boxed numbers (boxed once, at the build) and of
// further arrays. An index outside a table raises IndexOutOfRangeException
// in the reader.
//
// Identifier members come in runs whose values are 0 ... n-1 in declaration
// order: readers index record columns and compare enumerated column values
// through them, never through literal positions. They are static fields, not
// constants, so reading one builds the tables too.
//
// Each table group lives in a source of its own beside this one
// (GameData_<Group>.cpp); the initialiser calls one build step per group of
// members, in declaration order. Thread: main thread only.

#include "Game/Data/EnemyCode.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class GameData : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GameData, KeltoEngine::ScriptBehaviour)

public:
    // The resource folder of the enemy prefabs: a prefab is loaded as this
    // folder followed by its entry of enemyPrefabNames.
    static constexpr const char* kEnemyPrefabFolder = "Enemies/";
    // The resource folders of the item records' names: pictures of the
    // menus (detail, list, row and supply pictures), HUD pictures, effect
    // prefabs and sound clips. A path is the folder followed by the entry.
    static constexpr const char* kItemPictureFolder = "Items/";
    static constexpr const char* kHudPictureFolder = "HUD/";
    static constexpr const char* kEffectPrefabFolder = "Effects/";
    static constexpr const char* kSoundFolder = "Sounds/";
    // The resource folder of the drop prefabs: the folder followed by the
    // entry of dropPrefabNames.
    static constexpr const char* kDropPrefabFolder = "Drops/";

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // ---- enemies (GameData_EnemyNames, GameData_EnemyRecords, GameData_EnemyBehaviour) ----
        // Prefab resource names by record column colPrefab, within
        // kEnemyPrefabFolder; its length is the number of enemy prefabs.
        KELTO_FIELD(public, Ref<Array<System::String>>, enemyPrefabNames);
        KELTO_FIELD(public, int32_t, enemyClass0);
        KELTO_FIELD(public, int32_t, enemyClass1);
        KELTO_FIELD(public, int32_t, enemyClass2);
        KELTO_FIELD(public, int32_t, enemyClass3);
        KELTO_FIELD(public, int32_t, enemyClass4);
        // The component class of each enemy kind (record column colKind).
        KELTO_FIELD(public, Ref<Array<System::String>>, enemyKindComponentNames);
        KELTO_FIELD(public, int32_t, enemyKind0);
        KELTO_FIELD(public, int32_t, enemyKind1);
        KELTO_FIELD(public, int32_t, enemyKind2);
        KELTO_FIELD(public, int32_t, enemyKind3);
        KELTO_FIELD(public, int32_t, enemyKind4);
        KELTO_FIELD(public, int32_t, enemyKind5);
        KELTO_FIELD(public, int32_t, kind0Variant0);
        KELTO_FIELD(public, int32_t, kind0Variant1);
        KELTO_FIELD(public, int32_t, kind0Variant2);
        KELTO_FIELD(public, int32_t, kind0Variant3);
        KELTO_FIELD(public, int32_t, kind0Variant4);
        KELTO_FIELD(public, int32_t, kind0Variant5);
        KELTO_FIELD(public, int32_t, kind0Variant6);
        KELTO_FIELD(public, int32_t, kind0Variant7);
        KELTO_FIELD(public, int32_t, kind0Variant8);
        KELTO_FIELD(public, int32_t, kind0Variant9);
        KELTO_FIELD(public, int32_t, kind0Variant10);
        KELTO_FIELD(public, int32_t, kind0Variant11);
        KELTO_FIELD(public, int32_t, kind1Variant0);
        KELTO_FIELD(public, int32_t, kind1Variant1);
        KELTO_FIELD(public, int32_t, kind1Variant2);
        KELTO_FIELD(public, int32_t, kind1Variant3);
        KELTO_FIELD(public, int32_t, kind1Variant4);
        KELTO_FIELD(public, int32_t, kind1Variant5);
        KELTO_FIELD(public, int32_t, kind1Variant6);
        KELTO_FIELD(public, int32_t, kind1Variant7);
        KELTO_FIELD(public, int32_t, kind2Variant0);
        KELTO_FIELD(public, int32_t, kind2Variant1);
        KELTO_FIELD(public, int32_t, kind3Variant0);
        KELTO_FIELD(public, int32_t, kind3Variant1);
        KELTO_FIELD(public, int32_t, kind4Variant0);
        KELTO_FIELD(public, int32_t, kind4Variant1);
        KELTO_FIELD(public, int32_t, kind4Variant2);
        KELTO_FIELD(public, int32_t, kind4Variant3);
        KELTO_FIELD(public, int32_t, kind4Variant4);
        KELTO_FIELD(public, int32_t, kind5Variant0);
        KELTO_FIELD(public, int32_t, kind5Variant1);
        KELTO_FIELD(public, int32_t, kind5Variant2);
        // [kind][variant] = {parameters (float[]), first steps (float[][]),
        // second steps (float[][])}; kind 4's entries have no second list.
        KELTO_FIELD(public, Ref<Array<Array<Array<System::Object>>>>, enemyBehaviourParams);
        // [group][index] = the nine columns of the record of code
        // group * 100 + index.
        KELTO_FIELD(public, Ref<Array<Array<Array<int32_t>>>>, enemyRecords);
        KELTO_FIELD(public, int32_t, colWeight);
        KELTO_FIELD(public, int32_t, colClass);
        KELTO_FIELD(public, int32_t, colPrefab);
        KELTO_FIELD(public, int32_t, colKind);
        KELTO_FIELD(public, int32_t, colVariant);
        KELTO_FIELD(public, int32_t, colSpawnType);
        KELTO_FIELD(public, int32_t, colHitReaction);
        KELTO_FIELD(public, int32_t, colMinReactionTime);
        KELTO_FIELD(public, int32_t, colReactionReduction);
        KELTO_FIELD(public, int32_t, recordConstantFour);
        // A class-4 (class-2) enemy is held back from the waves below
        // wave count * percent / 100 (integer division).
        KELTO_FIELD(public, int32_t, class4ReleasePercent);
        KELTO_FIELD(public, int32_t, class2ReleasePercent);
        // ---- stages (GameData_StageLists) ----
        // [chapter][list]: wave count, model limit, wave capacity, spawn
        // spread, roster count n, then n entries of enemy code (boxed
        // EnemyCode), count, per-wave limit, hit points, attack, score value,
        // coin value (boxed Int32). List 10 holds every code of lists 0-9.
        KELTO_FIELD(public, Ref<Array<Array<Array<System::Object>>>>, stageLists);
        // ---- items (GameData_ItemRecords, GameData_WeaponStats) ----
        // [category][item] = the 31 texts of the item's record, addressed by
        // the column identifiers below. Categories are the equipment slots:
        // 0 main weapons (20), 1 side weapons (6), 2 explosives (3), 3 armour
        // (4). Integer and float columns hold texts that readers parse.
        KELTO_FIELD(public, Ref<Array<Array<Array<System::String>>>>, itemRecords);
        KELTO_FIELD(public, int32_t, colDetailImage);
        KELTO_FIELD(public, int32_t, colListImage);
        KELTO_FIELD(public, int32_t, colRowImage);
        KELTO_FIELD(public, int32_t, colHudImage);
        KELTO_FIELD(public, int32_t, colHudImageAlt);
        KELTO_FIELD(public, int32_t, colName);
        KELTO_FIELD(public, int32_t, colPrice);
        KELTO_FIELD(public, int32_t, colRating1);
        KELTO_FIELD(public, int32_t, colRating2);
        KELTO_FIELD(public, int32_t, colRating3);
        KELTO_FIELD(public, int32_t, colSupplyImage);
        KELTO_FIELD(public, int32_t, colMaxAmount);
        KELTO_FIELD(public, int32_t, colPackPrice);
        KELTO_FIELD(public, int32_t, colStartAmount);
        KELTO_FIELD(public, int32_t, colPackAmount);
        KELTO_FIELD(public, int32_t, colSupplyCaption1);
        KELTO_FIELD(public, int32_t, colSupplyCaption2);
        KELTO_FIELD(public, int32_t, colPickupAmount);
        KELTO_FIELD(public, int32_t, colSpare);
        KELTO_FIELD(public, int32_t, colEffect1Prefab);
        KELTO_FIELD(public, int32_t, colEffect1OffsetX);
        KELTO_FIELD(public, int32_t, colEffect1OffsetY);
        KELTO_FIELD(public, int32_t, colEffect1OffsetZ);
        KELTO_FIELD(public, int32_t, colSound1);
        KELTO_FIELD(public, int32_t, colSound2);
        KELTO_FIELD(public, int32_t, colEffect2Prefab);
        KELTO_FIELD(public, int32_t, colEffect2OffsetX);
        KELTO_FIELD(public, int32_t, colEffect2OffsetY);
        KELTO_FIELD(public, int32_t, colEffect2OffsetZ);
        KELTO_FIELD(public, int32_t, colExtraValue);
        KELTO_FIELD(public, int32_t, colOfferTier);
        KELTO_FIELD(public, int32_t, itemConstantEight);
        // The armour's damage absorption percentage (the colRating3 column).
        KELTO_FIELD(public, int32_t, colAbsorbPercent);
        // A damage value of at most this is a code, not an amount.
        KELTO_FIELD(public, int32_t, damageCodeLimit);
        // [category 0-2][item][11]: column 0 the magazine capacity (a whole
        // number), column 5 the damage of one hit; the rest have no reader.
        KELTO_FIELD(public, Ref<Array<Array<Array<float>>>>, weaponStats);
        // ---- stage ratings and drops (GameData_RatingsAndDrops) ----
        // [mode][chapter][stage] = {threshold 1, 2, 3, reward per rating
        // point}: a result above threshold k earns rating k. Stages: 10 in
        // mode 0, one entry per chapter in modes 1 and 2.
        KELTO_FIELD(public, Ref<Array<Array<Array<Array<int32_t>>>>>, stageRatingThresholds);
        // A coin drop chooses between this kind and the next.
        KELTO_FIELD(public, int32_t, firstCoinDropKind);
        // Per drop kind 0-8 the prefab name within kDropPrefabFolder.
        KELTO_FIELD(public, Ref<Array<System::String>>, dropPrefabNames);
        // [mode 0 or 1][kind 0-8]: the draw weight of the kind.
        KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, dropWeights);
        // Seconds of real time the timed drop effects last, and the time
        // scale of slow motion.
        KELTO_FIELD(public, float, waveEffectDuration);
        KELTO_FIELD(public, float, slowMotionDuration);
        KELTO_FIELD(public, float, slowMotionTimeScale);
        KELTO_FIELD(public, float, invincibilityDuration);
        // The resource path of the prefab a support drop clones.
        KELTO_FIELD(public, Ref<System::String>, supportPrefabPath);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

private:
    // The build steps, each defined in its table group's source; cctor runs
    // them in declaration order of the members they store.
    static void BuildEnemyPrefabNames(StaticFields& s);         // GameData_EnemyNames
    static void BuildEnemyClassIds(StaticFields& s);            // GameData_EnemyRecords
    static void BuildEnemyKindComponentNames(StaticFields& s);  // GameData_EnemyNames
    static void BuildEnemyKindAndVariantIds(StaticFields& s);   // GameData_EnemyRecords
    static void BuildEnemyBehaviourParams(StaticFields& s);     // GameData_EnemyBehaviour
    static void BuildEnemyRecords(StaticFields& s);             // GameData_EnemyRecords, with the column ids
    static void BuildStageLists(StaticFields& s);               // GameData_StageLists
    static void BuildItemRecords(StaticFields& s);              // GameData_ItemRecords, with the column ids
    static void BuildWeaponStats(StaticFields& s);              // GameData_WeaponStats
    static void BuildStageRatingThresholds(StaticFields& s);    // GameData_RatingsAndDrops
    static void BuildDrops(StaticFields& s);                    // GameData_RatingsAndDrops
};
} // namespace Game
