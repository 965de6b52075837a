#include "Game/State/GameState.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Data/GameData_Local.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Effects/Records/RewardEntry.h"
#include "Game/Effects/Services/GameCenterManager.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Rendering/Texture.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <initializer_list>

namespace Game
{
namespace
{
using Ints = Array<int32_t>;
using Ints2 = Array<Array<int32_t>>;
using Ints3 = Array<Array<Array<int32_t>>>;

constexpr int32_t kSaveFormatVersion = 12;
constexpr int32_t kLanguages = 5;

// Scene names are the content manifest's; modes 0 and 1 play the same eight
// chapter scenes.
constexpr const char* kChapterScenes[8] = {"Chapter1", "Chapter2", "Chapter3", "Chapter4",
                                           "Chapter5", "Chapter6", "Chapter7", "Chapter8"};
constexpr const char* kBonusScenes[2] = {"ChapterB1", "ChapterB2"};

// Per language: English, French, German, Spanish, and the record edition
// (English texts, its own identifiers, no name of its own in the menus).
constexpr const char* kLanguageCodes[kLanguages] = {"", "_fr", "_de", "_es", "_rec"};
constexpr const char* kLanguageNames[kLanguages] = {"English", "Français", "Deutsch", "Español", ""};

// Control mode drag, pad sensitivity 50 %, effects 100 %, quality 1, pad
// smoothing 1, music 80 %, drag sensitivity 50 %, drag smoothing 1.
constexpr std::initializer_list<int32_t> kSettings = {0, 50, 100, 1, 1, 80, 50, 1};
// The last timed refresh of a new player: long past, so the first day counts.
constexpr std::initializer_list<int32_t> kDailyUseTime = {2013, 1, 1, 0, 0, 0};

// Mode 0, chapter 0: every stage open with a best score of 1000.
constexpr int32_t kFirstChapterRatings[10] = {2, 3, 1, 3, 2, 2, 2, 3, 1, 3};

constexpr const char* kPanelTable[4][2] = {
    {"Title", "Label"}, {"Message", "Label"}, {"Yes", "Button"}, {"No", "Button"}};

// Texts are held the way the game's literals are: interned.
Ref<System::String> Text(const char* utf8) { return DataBuild::TableText(utf8); }
using DataBuild::TableInts;
using DataBuild::TableTexts;

// chapters x stages records of {0, 0, 0}, every row an array of its own.
Ref<Ints3> ClosedStages(int32_t chapters, int32_t stages)
{
    Ref<Ints3> table = Ints3::New(chapters);
    for (int32_t chapter = 0; chapter < chapters; ++chapter)
    {
        table[chapter] = Ints2::New(stages);
        for (int32_t stage = 0; stage < stages; ++stage)
            table[chapter][stage] = Ints::New(3);
    }
    return table;
}

Ref<Ints3> FirstModeStages()
{
    Ref<Ints3> table = ClosedStages(8, 10);
    for (int32_t stage = 0; stage < 10; ++stage)
        table[0][stage] = TableInts({1, kFirstChapterRatings[stage], 1000});
    table[1][0] = TableInts({1, 2, 1000});
    table[1][1] = TableInts({1, 3, 1000});
    return table;
}

// Record i of a category starts with i; the first items of the three weapon
// categories are held with a starting stock, the other two explosives held
// empty.
Ref<Ints3> StartingItemStates()
{
    constexpr int32_t kItems[4] = {20, 6, 3, 4};
    Ref<Ints3> states = Ints3::New(4);
    for (int32_t category = 0; category < 4; ++category)
    {
        states[category] = Ints2::New(kItems[category]);
        for (int32_t item = 0; item < kItems[category]; ++item)
            states[category][item] = TableInts({item, 0, 0});
    }
    states[0][0] = TableInts({0, 2, 450});
    states[1][0] = TableInts({0, 2, 999});
    states[2][0] = TableInts({0, 2, 5});
    states[2][1][1] = 1;
    states[2][2][1] = 1;
    return states;
}

Ref<Ints2> StartingNoticeStates()
{
    Ref<Ints2> states = Ints2::New(4);
    states[0] = Ints::New(20);
    states[1] = Ints::New(6);
    states[2] = Ints::New(3);
    states[3] = Ints::New(4);
    states[0][0] = 2;
    states[1][0] = 2;
    return states;
}
} // namespace

void GameState::ctor() { saveFormatVersion = kSaveFormatVersion; }

void GameState::cctor()
{
    // Fields whose default is false, 0 or null keep their zero values; the
    // default texts of the saved arrays are those arrays in the save store's
    // text form, so each decodes to its field's shape.
    StaticFields& s = Statics();
    s.noticeText = Text("New chapters are on the way. Stay tuned!");
    s.languageCodes = TableTexts({kLanguageCodes[0], kLanguageCodes[1], kLanguageCodes[2], kLanguageCodes[3],
                             kLanguageCodes[4]});
    s.languageIndex = 2;
    s.stagesPerChapter = 10;
    s.infoText = Text("ver");
    s.infoNumber = 200;
    s.dailyResetHour = 3;
    s.panelExitScene = Text("Title");
    s.promptSkipVisits = 1;
    s.osMajorVersion = 999;
    s.adsEnabled = true;
    s.languageNames = TableTexts({kLanguageNames[0], kLanguageNames[1], kLanguageNames[2], kLanguageNames[3],
                             kLanguageNames[4]});
    s.linkRewardBlocked = true;
    s.dateGateA = TableInts({2013, 11, 1});
    s.promptStartDate = TableInts({2013, 1, 1});
    s.dateGateC = TableInts({2014, 10, 8});
    s.analyticsEnabled = true;
    s.optionalObjectsEnabled = true;
    s.titleButtonsVisible = true;
    s.videoOffersEnabled = true;
    s.videoAdPlacement = Text("rewardedVideo");
    s.nextMenuPage = 1;
    // The one scene without a tablet variant: what a game that has not
    // changed scene yet has left.
    s.previousSceneName = Text(kBaseSceneName);
    s.lastChapterNumber = 8;
    s.lastStageNumber = 10;
    s.chapterByMode = Ints::New(3);
    s.sceneNamesByMode = Array<Array<System::String>>::New(3);
    for (int32_t mode = 0; mode < 2; ++mode)
    {
        s.sceneNamesByMode[mode] = Array<System::String>::New(8);
        for (int32_t chapter = 0; chapter < 8; ++chapter)
            s.sceneNamesByMode[mode][chapter] = Text(kChapterScenes[chapter]);
    }
    s.sceneNamesByMode[2] = TableTexts({kBonusScenes[0], kBonusScenes[1]});
    s.remoteContentPath = Text("RemoteContent/");
    s.linkOfferCountdownDefault = 8;
    s.linkOfferCountdown = 8;
    s.dailyUsesDefault = 3;
    s.dailyUsesLeft = 3;
    s.dailyUseTimeDefaultText = SaveStore::JoinInts(TableInts(kDailyUseTime));
    s.dailyUseTime = TableInts(kDailyUseTime);
    s.videoOffersMax = 3;
    s.videoOffersLeft = 1;
    s.recordNameDefault = Text("");
    s.recordName = Text("");
    s.recordValues = Ints::New(7);
    s.recordValuesDefaultText = SaveStore::JoinInts(s.recordValues);
    s.recordBooks = Array<RecordEntry>::New(10);
    s.recordHelpers = Array<RewardEntry>::New(1);
    s.promptRepeatsDefault = 3;
    s.promptsLeft = 3;
    s.progressValues = Ints::New(20);
    s.progressValuesDefaultText = SaveStore::JoinInts(s.progressValues);
    s.chapterUnlocksByMode = Ints2::New(3);
    s.chapterUnlocksByMode[0] = TableInts({1, 0, 0, 0, 0, 0, 0, 0});
    s.chapterUnlocksByMode[1] = Ints::New(8);
    s.chapterUnlocksByMode[2] = Ints::New(2);
    s.chapterUnlocksDefaultText = SaveStore::JoinInts2(s.chapterUnlocksByMode);
    s.stageRecordsMode0 = FirstModeStages();
    s.stageRecordsMode0DefaultText = SaveStore::JoinInts3(s.stageRecordsMode0);
    s.stageRecordsMode1 = ClosedStages(8, 1);
    s.stageRecordsMode1DefaultText = SaveStore::JoinInts3(s.stageRecordsMode1);
    s.stageRecordsMode2 = ClosedStages(2, 1);
    s.stageRecordsMode2DefaultText = SaveStore::JoinInts3(s.stageRecordsMode2);
    // The per-mode tables themselves, so a write through either path is one.
    s.stageRecords = Array<Ints3>::New(3);
    s.stageRecords[0] = s.stageRecordsMode0;
    s.stageRecords[1] = s.stageRecordsMode1;
    s.stageRecords[2] = s.stageRecordsMode2;
    s.settings = TableInts(kSettings);
    s.defaultSettingsText = SaveStore::JoinInts(TableInts(kSettings));
    s.itemRefA = TableInts({3, 3});
    s.itemRefB = TableInts({0, 8});
    s.itemRefC = TableInts({0, 15});
    s.itemStates = StartingItemStates();
    s.itemStatesDefaultText = SaveStore::JoinInts3(s.itemStates);
    s.itemNoticeStates = StartingNoticeStates();
    s.itemNoticeStatesDefaultText = SaveStore::JoinInts2(s.itemNoticeStates);
    s.achievementStates = Ints::New(154);
    s.achievementStatesDefaultText = SaveStore::JoinInts(s.achievementStates);
    s.leaderboardValues = Ints::New(23);
    s.leaderboardValuesDefaultText = SaveStore::JoinInts(s.leaderboardValues);
    s.panelTable = Array<Array<System::String>>::New(4);
    for (int32_t pair = 0; pair < 4; ++pair)
        s.panelTable[pair] = TableTexts({kPanelTable[pair][0], kPanelTable[pair][1]});
    s.loadingImagePath = Text("Loading/");
    s.loadingImageNames = TableTexts({"Loading0", "Loading1", "Loading2", "Loading3", "Loading4", "Loading5", "Loading6",
                                 "Loading7", "Loading8"});
}

Ref<System::String> GameState::GetLanguageCode() { return Statics().languageCodes[Statics().languageIndex]; }

Ref<System::String> GameState::GetLanguageName() { return Statics().languageNames[Statics().languageIndex]; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::GameState, "Assembly-CSharp", "Game", "GameState") {}
