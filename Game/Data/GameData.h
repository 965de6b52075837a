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

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

// The combined code of an enemy record (group * 100 + index): the stage
// lists box their enemy codes as this type, so a reader meets them as
// enumeration values that convert like boxed integers.
KELTO_ENUM(EnemyCode, int32_t,
    Enemy0 = 0, Enemy1 = 1, Enemy2 = 2, Enemy3 = 3, Enemy4 = 4, Enemy5 = 5, Enemy6 = 6, Enemy7 = 7, Enemy8 = 8,
    Enemy100 = 100, Enemy101 = 101, Enemy102 = 102, Enemy103 = 103, Enemy104 = 104,
    Enemy200 = 200, Enemy201 = 201, Enemy202 = 202, Enemy203 = 203,
    Enemy300 = 300, Enemy301 = 301,
    Enemy400 = 400, Enemy401 = 401, Enemy402 = 402, Enemy403 = 403, Enemy404 = 404,
    Enemy500 = 500, Enemy501 = 501, Enemy502 = 502, Enemy503 = 503, Enemy504 = 504, Enemy505 = 505,
    Enemy600 = 600, Enemy601 = 601, Enemy602 = 602, Enemy603 = 603, Enemy604 = 604, Enemy605 = 605, Enemy606 = 606,
    Enemy700 = 700, Enemy701 = 701, Enemy702 = 702, Enemy703 = 703,
    Enemy800 = 800, Enemy801 = 801, Enemy802 = 802, Enemy803 = 803,
    Enemy900 = 900, Enemy901 = 901, Enemy902 = 902, Enemy903 = 903, Enemy904 = 904, Enemy905 = 905, Enemy906 = 906,
    Enemy1000 = 1000, Enemy1001 = 1001, Enemy1002 = 1002, Enemy1003 = 1003,
    Enemy1100 = 1100, Enemy1101 = 1101, Enemy1102 = 1102,
    Enemy1200 = 1200, Enemy1201 = 1201, Enemy1202 = 1202, Enemy1203 = 1203,
    Enemy1300 = 1300, Enemy1301 = 1301, Enemy1302 = 1302, Enemy1303 = 1303, Enemy1304 = 1304,
    Enemy1400 = 1400, Enemy1401 = 1401, Enemy1402 = 1402, Enemy1403 = 1403, Enemy1404 = 1404, Enemy1405 = 1405,
    Enemy1406 = 1406,
    Enemy1500 = 1500, Enemy1501 = 1501, Enemy1502 = 1502, Enemy1503 = 1503, Enemy1504 = 1504, Enemy1505 = 1505,
    Enemy1506 = 1506, Enemy1507 = 1507, Enemy1508 = 1508, Enemy1509 = 1509,
    Enemy1600 = 1600, Enemy1601 = 1601, Enemy1602 = 1602, Enemy1603 = 1603, Enemy1604 = 1604, Enemy1605 = 1605,
    Enemy1700 = 1700, Enemy1701 = 1701, Enemy1702 = 1702, Enemy1703 = 1703, Enemy1704 = 1704,
    Enemy1800 = 1800, Enemy1801 = 1801, Enemy1802 = 1802, Enemy1803 = 1803, Enemy1804 = 1804, Enemy1805 = 1805,
    Enemy1806 = 1806, Enemy1807 = 1807, Enemy1808 = 1808, Enemy1809 = 1809,
    Enemy1900 = 1900, Enemy1901 = 1901, Enemy1902 = 1902, Enemy1903 = 1903, Enemy1904 = 1904, Enemy1905 = 1905,
    Enemy2000 = 2000, Enemy2001 = 2001, Enemy2002 = 2002, Enemy2003 = 2003, Enemy2004 = 2004)

class GameData : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GameData, KeltoEngine::ScriptBehaviour)

public:
    // The resource folder of the enemy prefabs: a prefab is loaded as this
    // folder followed by its entry of enemyPrefabNames.
    static constexpr const char* kEnemyPrefabFolder = "Enemies/";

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
};
} // namespace Game

KELTO_VALUE_TYPE(Game::EnemyCode)
