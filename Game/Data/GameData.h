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
        // ---- mode and chapter texts, chapter unlock ratings (GameData_ChapterTexts) ----
        // Texts show in language 0; every other language shows the picture
        // (a Texture2D resource path) in their place. Chapters by mode: 8, 8, 2.
        KELTO_FIELD(public, Ref<Array<System::String>>, modeTitles);
        KELTO_FIELD(public, Ref<Array<Array<System::String>>>, chapterTitles);
        KELTO_FIELD(public, Ref<Array<System::String>>, modeTitleImages);
        KELTO_FIELD(public, Ref<Array<Array<System::String>>>, chapterTitleImages);
        // [mode][chapter][state]: state 0 unlocked, 1 locked.
        KELTO_FIELD(public, Ref<Array<Array<Array<System::String>>>>, chapterDescriptions);
        KELTO_FIELD(public, Ref<Array<Array<Array<System::String>>>>, chapterDescriptionImages);
        // The total rating at which each chapter of modes 0 and 2 opens, and
        // the chapter of mode 0 that each chapter of mode 2 goes with.
        KELTO_FIELD(public, Ref<Array<int32_t>>, mode0UnlockRatings);
        KELTO_FIELD(public, Ref<Array<int32_t>>, mode2UnlockRatings);
        KELTO_FIELD(public, Ref<Array<int32_t>>, mode2PairedChapters);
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
        // ---- achievements and leaderboards (GameData_Achievements, GameData_Leaderboards) ----
        // An achievement's id is its index in every per-achievement table.
        KELTO_FIELD(public, int32_t, achievementId0);
        KELTO_FIELD(public, int32_t, achievementId1);
        KELTO_FIELD(public, int32_t, achievementId2);
        KELTO_FIELD(public, int32_t, achievementId3);
        KELTO_FIELD(public, int32_t, achievementId4);
        KELTO_FIELD(public, int32_t, achievementId5);
        KELTO_FIELD(public, int32_t, achievementId6);
        KELTO_FIELD(public, int32_t, achievementId7);
        KELTO_FIELD(public, int32_t, achievementId8);
        KELTO_FIELD(public, int32_t, achievementId9);
        KELTO_FIELD(public, int32_t, achievementId10);
        KELTO_FIELD(public, int32_t, achievementId11);
        KELTO_FIELD(public, int32_t, achievementId12);
        KELTO_FIELD(public, int32_t, achievementId13);
        KELTO_FIELD(public, int32_t, achievementId14);
        KELTO_FIELD(public, int32_t, achievementId15);
        KELTO_FIELD(public, int32_t, achievementId16);
        KELTO_FIELD(public, int32_t, achievementId17);
        KELTO_FIELD(public, int32_t, achievementId18);
        KELTO_FIELD(public, int32_t, achievementId19);
        KELTO_FIELD(public, int32_t, achievementId20);
        KELTO_FIELD(public, int32_t, achievementId21);
        KELTO_FIELD(public, int32_t, achievementId22);
        KELTO_FIELD(public, int32_t, achievementId23);
        KELTO_FIELD(public, int32_t, achievementId24);
        KELTO_FIELD(public, int32_t, achievementId25);
        KELTO_FIELD(public, int32_t, achievementId26);
        KELTO_FIELD(public, int32_t, achievementId27);
        KELTO_FIELD(public, int32_t, achievementId28);
        KELTO_FIELD(public, int32_t, achievementId29);
        KELTO_FIELD(public, int32_t, achievementId30);
        KELTO_FIELD(public, int32_t, achievementId31);
        KELTO_FIELD(public, int32_t, achievementId32);
        KELTO_FIELD(public, int32_t, achievementId33);
        KELTO_FIELD(public, int32_t, achievementId34);
        KELTO_FIELD(public, int32_t, achievementId35);
        KELTO_FIELD(public, int32_t, achievementId36);
        KELTO_FIELD(public, int32_t, achievementId37);
        KELTO_FIELD(public, int32_t, achievementId38);
        KELTO_FIELD(public, int32_t, achievementId39);
        KELTO_FIELD(public, int32_t, achievementId40);
        KELTO_FIELD(public, int32_t, achievementId41);
        KELTO_FIELD(public, int32_t, achievementId42);
        KELTO_FIELD(public, int32_t, achievementId43);
        KELTO_FIELD(public, int32_t, achievementId44);
        KELTO_FIELD(public, int32_t, achievementId45);
        KELTO_FIELD(public, int32_t, achievementId46);
        KELTO_FIELD(public, int32_t, achievementId47);
        KELTO_FIELD(public, int32_t, achievementId48);
        KELTO_FIELD(public, int32_t, achievementId49);
        KELTO_FIELD(public, int32_t, achievementId50);
        KELTO_FIELD(public, int32_t, achievementId51);
        KELTO_FIELD(public, int32_t, achievementId52);
        KELTO_FIELD(public, int32_t, achievementId53);
        KELTO_FIELD(public, int32_t, achievementId54);
        KELTO_FIELD(public, int32_t, achievementId55);
        KELTO_FIELD(public, int32_t, achievementId56);
        KELTO_FIELD(public, int32_t, achievementId57);
        KELTO_FIELD(public, int32_t, achievementId58);
        KELTO_FIELD(public, int32_t, achievementId59);
        KELTO_FIELD(public, int32_t, achievementId60);
        KELTO_FIELD(public, int32_t, achievementId61);
        KELTO_FIELD(public, int32_t, achievementId62);
        KELTO_FIELD(public, int32_t, achievementId63);
        KELTO_FIELD(public, int32_t, achievementId64);
        KELTO_FIELD(public, int32_t, achievementId65);
        KELTO_FIELD(public, int32_t, achievementId66);
        KELTO_FIELD(public, int32_t, achievementId67);
        KELTO_FIELD(public, int32_t, achievementId68);
        KELTO_FIELD(public, int32_t, achievementId69);
        KELTO_FIELD(public, int32_t, achievementId70);
        KELTO_FIELD(public, int32_t, achievementId71);
        KELTO_FIELD(public, int32_t, achievementId72);
        KELTO_FIELD(public, int32_t, achievementId73);
        KELTO_FIELD(public, int32_t, achievementId74);
        KELTO_FIELD(public, int32_t, achievementId75);
        KELTO_FIELD(public, int32_t, achievementId76);
        // Reported to the service with the language suffix appended.
        KELTO_FIELD(public, Ref<Array<System::String>>, achievementServiceIds);
        // The texts an outside event names achievements by; 26, 39 and 46
        // share one.
        KELTO_FIELD(public, Ref<Array<System::String>>, achievementMatchTexts);
        // The threshold of each unlock test, in its counter's units.
        KELTO_FIELD(public, Ref<Array<int32_t>>, achievementTargets);
        // A leaderboard's id is its index in leaderboardServiceIds and in the
        // game state's leaderboard values.
        KELTO_FIELD(public, int32_t, leaderboardId0);
        KELTO_FIELD(public, int32_t, leaderboardId1);
        KELTO_FIELD(public, int32_t, leaderboardId2);
        KELTO_FIELD(public, int32_t, leaderboardId3);
        KELTO_FIELD(public, int32_t, leaderboardId4);
        KELTO_FIELD(public, int32_t, leaderboardId5);
        KELTO_FIELD(public, int32_t, leaderboardId6);
        KELTO_FIELD(public, int32_t, leaderboardId7);
        KELTO_FIELD(public, int32_t, leaderboardId8);
        KELTO_FIELD(public, int32_t, leaderboardId9);
        KELTO_FIELD(public, int32_t, leaderboardId10);
        KELTO_FIELD(public, int32_t, leaderboardId11);
        KELTO_FIELD(public, int32_t, leaderboardId12);
        KELTO_FIELD(public, int32_t, leaderboardId13);
        KELTO_FIELD(public, int32_t, leaderboardId14);
        KELTO_FIELD(public, int32_t, leaderboardId15);
        KELTO_FIELD(public, int32_t, leaderboardId16);
        KELTO_FIELD(public, int32_t, leaderboardId17);
        KELTO_FIELD(public, int32_t, leaderboardId18);
        KELTO_FIELD(public, int32_t, leaderboardId19);
        KELTO_FIELD(public, int32_t, leaderboardId20);
        KELTO_FIELD(public, int32_t, leaderboardId21);
        KELTO_FIELD(public, int32_t, leaderboardId22);
        // Reported to the service with the language suffix appended.
        KELTO_FIELD(public, Ref<Array<System::String>>, leaderboardServiceIds);
        KELTO_FIELD(public, Ref<Array<System::String>>, leaderboardSecondTexts);
        // [weapon category][item] = the achievement counting that weapon's
        // defeats, or -1.
        KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, weaponAchievementMap);
        // Row r: the members of set achievement 41 + r; -1 is an empty place.
        KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, achievementSets);
        // ---- loading and per-language texts (GameData_LanguageTexts) ----
        // Language 0's loading screen shows one of these at random.
        KELTO_FIELD(public, Ref<Array<System::String>>, loadingScreenTexts);
        KELTO_FIELD(public, Ref<Array<System::String>>, loadingSecondTexts);
        // [language][0]
        KELTO_FIELD(public, Ref<Array<Array<System::String>>>, localizedNotes);
        // [language][text id]; ids 1 and 2 label the video offer.
        KELTO_FIELD(public, Ref<Array<Array<System::String>>>, localizedTexts);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    // The look-ups (GameData_Lookups). An index outside its table raises
    // IndexOutOfRangeException and changes nothing.
    // The record of enemyRecords at code / 100, code % 100 (C#'s truncating
    // division): the table's own array, which callers only read.
    KELTO_METHOD(public_static, Ref<Array<int32_t>>, GetRecordByCode, (int32_t code));
    // A new int array of the values of stageLists[chapter][stage], the
    // chapter being GameState's chapter of its current mode; enemy codes come
    // back as their integers.
    KELTO_METHOD(public_static, Ref<Array<int32_t>>, GetStageList, (int32_t stage));
    // GetStageList of GameState's current stage.
    KELTO_METHOD(public_static, Ref<Array<int32_t>>, GetCurrentStageList, ());
    // localizedTexts of GameState's language: the table's own text.
    KELTO_METHOD(public_static, Ref<System::String>, GetText, (int32_t textId));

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
    static void BuildChapterTexts(StaticFields& s);             // GameData_ChapterTexts
    static void BuildChapterUnlockRatings(StaticFields& s);     // GameData_ChapterTexts
    static void BuildStageRatingThresholds(StaticFields& s);    // GameData_RatingsAndDrops
    static void BuildDrops(StaticFields& s);                    // GameData_RatingsAndDrops
    static void BuildAchievementIds(StaticFields& s);           // GameData_Achievements
    static void BuildAchievementTexts(StaticFields& s);         // GameData_Achievements, with the targets
    static void BuildLeaderboards(StaticFields& s);             // GameData_Leaderboards
    static void BuildAchievementMaps(StaticFields& s);          // GameData_Achievements
    static void BuildLanguageTexts(StaticFields& s);            // GameData_LanguageTexts
};
} // namespace Game
