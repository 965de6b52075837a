// GameState's upgrade steps, one per format: each loads the sections it
// reads, grows or moves the live arrays (always into new arrays) and saves
// back what it changed. Later steps see the changes only through the store.
#include "Game/State/GameState.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Rendering/Screen.h"

namespace Game
{
using KeltoEngine::Debug;
using System::String;

namespace
{
using Ints = Array<int32_t>;
using Ints2 = Array<Array<int32_t>>;
using Ints3 = Array<Array<Array<int32_t>>>;

// Formats 1 and 2 keep the chapter flags as one flat list under section 1's
// key and every chapter's stage records in one table under a key of their
// own, both in this order of {mode, chapter}.
constexpr int32_t kOldChapterOrder[8][2] = {{0, 0}, {0, 1}, {2, 0}, {0, 2}, {0, 3}, {2, 1}, {0, 4}, {0, 5}};
constexpr const char* kCombinedStageTableKey = "stageRecordsCombined";
// Formats before 5 held seven chapters in modes 0 and 1.
constexpr int32_t kOldStoryChapters = 7;

Ref<String> ChapterKey() { return "chapterUnlocksByMode"_s; }
Ref<String> CombinedKey() { return String::New(kCombinedStageTableKey); }

void Load(int32_t section) { GameState::SyncSection(section, false); }
void Save(int32_t section) { GameState::SyncSection(section, true); }

// Sections first..last (there is no section 7: it names nothing).
void LoadSections(int32_t first, int32_t last)
{
    for (int32_t section = first; section <= last; ++section)
        Load(section);
}

void LogStep(int32_t to)
{
    if (Debug::get_isDebugBuild())
        Debug::Log("GameState: save upgrade step to format "_s + to);
}

Ref<Ints> Record(int32_t id, int32_t owned, int32_t stock)
{
    Ref<Ints> record = Ints::New(3);
    record[0] = id;
    record[1] = owned;
    record[2] = stock;
    return record;
}

Ref<Ints> WithZeros(Ref<Ints> values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        values = SaveStore::Append(values, 0);
    return values;
}

template<class A>
Ref<A> FirstOf(Ref<A> values, int32_t count)
{
    Ref<A> first = A::New(count);
    for (int32_t i = 0; i < count; ++i)
        first[i] = values[i];
    return first;
}

// A chapter of closed stages, each record an array of its own.
Ref<Ints2> ClosedChapter(int32_t stages)
{
    Ref<Ints2> chapter = Ints2::New(stages);
    for (int32_t stage = 0; stage < stages; ++stage)
        chapter[stage] = Record(0, 0, 0);
    return chapter;
}

// The stored defaults rearranged into the older forms, for an older file
// that lacks the key (the current default texts do not decode as them).
Ref<String> OldChapterListDefault()
{
    Ref<Ints2> flags = SaveStore::SplitInts2(GameState::Statics().chapterUnlocksDefaultText);
    Ref<Ints> list = Ints::New(8);
    for (int32_t i = 0; i < 8; ++i)
        list[i] = flags[kOldChapterOrder[i][0]][kOldChapterOrder[i][1]];
    return SaveStore::JoinInts(list);
}

Ref<String> OldCombinedTableDefault()
{
    GameState::StaticFields& s = GameState::Statics();
    Ref<Ints3> byMode[3] = {SaveStore::SplitInts3(s.stageRecordsMode0DefaultText), nullptr,
                            SaveStore::SplitInts3(s.stageRecordsMode2DefaultText)};
    Ref<Ints3> table = Ints3::New(8);
    for (int32_t i = 0; i < 8; ++i)
        table[i] = byMode[kOldChapterOrder[i][0]][kOldChapterOrder[i][1]];
    return SaveStore::JoinInts3(table);
}

void RebuildStageRecords()
{
    GameState::StaticFields& s = GameState::Statics();
    s.stageRecords = Array<Ints3>::New(3);
    s.stageRecords[0] = s.stageRecordsMode0;
    s.stageRecords[1] = s.stageRecordsMode1;
    s.stageRecords[2] = s.stageRecordsMode2;
}
} // namespace

void GameState::UpgradeFrom1To2()
{
    LogStep(2);
    StaticFields& s = Statics();
    Ref<String> chapters = SaveStore::GetString(ChapterKey(), OldChapterListDefault());
    SaveStore::SetString(ChapterKey(), SaveStore::JoinInts(SaveStore::SplitInts(chapters)));
    Ref<String> stages = SaveStore::GetString(CombinedKey(), OldCombinedTableDefault());
    SaveStore::SetString(CombinedKey(), SaveStore::JoinInts3(SaveStore::SplitInts3(stages)));
    LoadSections(3, 6);
    s.itemStates[0] = SaveStore::InsertAt(s.itemStates[0], 11, Record(11, 0, 0));
    s.itemStates[0][12][0] = 12;
    s.itemStates[1] = SaveStore::Append(s.itemStates[1], Record(3, 0, 0));
    if (s.profile->equippedItems[0] == 11)
        s.profile->equippedItems[0] = 12;
    s.achievementStates = WithZeros(s.achievementStates, 4);
    Save(5);
    Save(6);
    Save(4);
}

void GameState::UpgradeFrom2To3()
{
    LogStep(3);
    StaticFields& s = Statics();
    // Saved as soon as they grew: a damaged chapter list below must not take
    // the new settings and counters with it.
    Load(3);
    s.settings = SaveStore::Append(SaveStore::Append(s.settings, 0), 50);
    Save(3);
    LoadSections(4, 6);
    s.achievementStates = WithZeros(s.achievementStates, 16);
    s.leaderboardValues = WithZeros(s.leaderboardValues, 10);
    Save(6);

    Ref<String> listText = SaveStore::GetString(ChapterKey(), OldChapterListDefault());
    Ref<String> tableText = SaveStore::GetString(CombinedKey(), OldCombinedTableDefault());
    SaveStore::Remove(CombinedKey());

    // The chapters and stages of this format start from the current
    // defaults cut to the seven chapters modes 0 and 1 then had, so that the
    // chapter the step to 5 appends makes the current eight. They replace
    // the older forms in the store before those are decoded: a list or
    // table that does not convert leaves this format's defaults, not a
    // chapter table of the wrong shape.
    Ref<Ints2> flags = SaveStore::SplitInts2(s.chapterUnlocksDefaultText);
    flags[0] = FirstOf(flags[0], kOldStoryChapters);
    flags[1] = FirstOf(flags[1], kOldStoryChapters);
    s.chapterUnlocksByMode = flags;
    s.stageRecordsMode0 = FirstOf(SaveStore::SplitInts3(s.stageRecordsMode0DefaultText), kOldStoryChapters);
    s.stageRecordsMode1 = FirstOf(SaveStore::SplitInts3(s.stageRecordsMode1DefaultText), kOldStoryChapters);
    s.stageRecordsMode2 = SaveStore::SplitInts3(s.stageRecordsMode2DefaultText);
    RebuildStageRecords();
    Save(1);
    Save(2);

    Ref<Ints> list = SaveStore::SplitInts(listText);
    Ref<Ints3> table = SaveStore::SplitInts3(tableText);
    Ref<Ints3> mode0 = s.stageRecordsMode0;
    Ref<Ints3> mode1 = s.stageRecordsMode1;
    Ref<Ints3> byMode[3] = {mode0, mode1, s.stageRecordsMode2};
    for (int32_t i = 0; i < 8; ++i)
    {
        const int32_t mode = kOldChapterOrder[i][0], chapter = kOldChapterOrder[i][1];
        flags[mode][chapter] = list[i];
        byMode[mode][chapter] = table[i];
    }
    if (mode0[5][9][1] > 0)
    {
        flags[0][6] = 1;
        mode0[6][0][0] = 1;
    }
    for (int32_t i = 0; i <= 5; ++i)
        if (flags[0][i + 1] > 0)
        {
            flags[1][i] = 1;
            mode1[i][0][0] = 1;
        }
    Save(3);
    Save(6);
    Save(1);
    Save(2);
}

void GameState::UpgradeFrom3To4()
{
    LogStep(4);
    StaticFields& s = Statics();
    LoadSections(1, 3);
    s.settings[0] = s.settings[0] == 0 ? 1 : 0;
    s.settings = SaveStore::Append(s.settings, KeltoEngine::Screen::get_width() > 960 ? 75 : 45);
    s.settings = SaveStore::Append(s.settings, 2);
    LoadSections(4, 6);
    Save(3);
}

void GameState::UpgradeFrom4To5()
{
    LogStep(5);
    StaticFields& s = Statics();
    LoadSections(1, 8);
    s.chapterUnlocksByMode[0] = SaveStore::Append(s.chapterUnlocksByMode[0], 0);
    s.chapterUnlocksByMode[1] = SaveStore::Append(s.chapterUnlocksByMode[1], 0);
    s.stageRecordsMode0 = SaveStore::Append(s.stageRecordsMode0, ClosedChapter(10));
    s.stageRecords[0] = s.stageRecordsMode0;
    s.stageRecordsMode1 = SaveStore::Append(s.stageRecordsMode1, ClosedChapter(1));
    s.stageRecords[1] = s.stageRecordsMode1;
    s.itemStates[0] = SaveStore::Append(s.itemStates[0], Record(13, 0, 0));
    s.itemStates[3] = SaveStore::Append(s.itemStates[3], Record(3, 0, 0));
    s.achievementStates = WithZeros(s.achievementStates, 6);
    s.leaderboardValues = WithZeros(s.leaderboardValues, 2);
    Save(1);
    Save(2);
    Save(5);
    Save(6);
    Save(8);
}

void GameState::UpgradeFrom5To6()
{
    LogStep(6);
    StaticFields& s = Statics();
    LoadSections(1, 8);
    s.itemStates[1] = SaveStore::Append(s.itemStates[1], Record(4, 0, 0));
    s.itemStates[2] = SaveStore::Append(s.itemStates[2], Record(1, 1, 0));
    s.achievementStates = WithZeros(s.achievementStates, 8);
    Save(5);
    Save(6);
}

void GameState::UpgradeFrom6To7()
{
    LogStep(7);
    StaticFields& s = Statics();
    LoadSections(1, 9);
    s.itemStates[0] = SaveStore::Append(s.itemStates[0], Record(14, 0, 0));
    s.itemStates[0] = SaveStore::Append(s.itemStates[0], Record(15, 0, 0));
    s.achievementStates = WithZeros(s.achievementStates, 2);
    // The notices of every item below the highest one owned are retired.
    for (int32_t category = 0; category < 4; ++category)
    {
        Ref<Ints3> items = s.itemStates;
        int32_t highest = 0;
        for (int32_t item = items[category]->Length() - 1; item >= 1 && highest == 0; --item)
            if (items[category][item][1] > 0)
                highest = item;
        for (int32_t item = 0; item < highest; ++item)
            s.itemNoticeStates[category][item] = 2;
    }
    Save(5);
    Save(6);
    Save(9);
}

void GameState::UpgradeFrom7To8()
{
    LogStep(8);
    StaticFields& s = Statics();
    LoadSections(1, 9);
    if (s.profile->equippedItems[1] >= 1)
        s.profile->equippedItems[1] = s.profile->equippedItems[1] + 1;
    s.itemStates[1] = SaveStore::InsertAt(s.itemStates[1], 1, Record(1, 0, 0));
    for (int32_t item = 2; item <= 5; ++item)
        s.itemStates[1][item][0] = item;
    s.achievementStates = WithZeros(s.achievementStates, 2);
    if (s.itemNoticeStates[1]->Length() < 6)
        s.itemNoticeStates[1] = SaveStore::InsertAt(s.itemNoticeStates[1], 1, 0);
    else if (s.itemNoticeStates[1]->Length() == 6)
        s.itemNoticeStates[1][1] = 0;
    Save(4);
    Save(5);
    Save(6);
    Save(9);
}

void GameState::UpgradeFrom8To9()
{
    LogStep(9);
    LoadSections(1, 12);
    Save(10);
    Save(12);
}

void GameState::UpgradeFrom9To10()
{
    LogStep(10);
    LoadSections(1, 12);
}

void GameState::UpgradeFrom10To11()
{
    LogStep(11);
    StaticFields& s = Statics();
    LoadSections(1, 12);
    Load(14);
    s.itemStates[2] = SaveStore::Append(s.itemStates[2], Record(2, 1, 0));
    if (s.itemNoticeStates[2]->Length() < 3)
        s.itemNoticeStates[2] = SaveStore::Append(s.itemNoticeStates[2], 0);
    Save(5);
    Save(9);
}

void GameState::UpgradeFrom11To12()
{
    LogStep(12);
    StaticFields& s = Statics();
    LoadSections(1, 12);
    Load(14);
    if (s.profile->equippedItems[0] >= 12)
        s.profile->equippedItems[0] = s.profile->equippedItems[0] + 4;
    for (int32_t item = 12; item <= 15; ++item)
        s.itemStates[0] = SaveStore::InsertAt(s.itemStates[0], item, Record(item, 0, 0));
    for (int32_t item = 16; item <= 19; ++item)
        s.itemStates[0][item][0] = item;
    s.achievementStates = WithZeros(s.achievementStates, 8);
    for (int32_t i = 0; i < 4; ++i)
        if (s.itemNoticeStates[0]->Length() < 20)
            s.itemNoticeStates[0] = SaveStore::InsertAt(s.itemNoticeStates[0], 12, 0);
    Save(4);
    Save(5);
    Save(6);
    Save(9);
}
} // namespace Game
