// GameState's save sections: the moves of each section between the live
// fields and the save store, the reset to defaults, and the default text of
// the settings.
#include "Game/State/GameState.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/IPhone.h"

#include <string>

namespace Game
{
using KeltoEngine::Debug;
using System::String;

namespace
{
using Ints = Array<int32_t>;
using Ints2 = Array<Array<int32_t>>;
using Ints3 = Array<Array<Array<int32_t>>>;

// A value's key is its live field's name.
#define KELTO_SAVED_VALUE(field) #field ""_s, s.field

// Pieces of the default settings text: control mode, pad sensitivity
// (layout), effects volume, quality (device), pad smoothing, music volume,
// drag sensitivity (layout), drag smoothing.
constexpr const char* kSettingsText1 = "0,";
// The commas inside these pieces are the separators of the finished list, so each piece must keep
// its leading and trailing ones or two values would merge into one.
constexpr const char* kSettingsText2 = ",100,";
constexpr const char* kSettingsText3 = ",1,80,";
constexpr const char* kSettingsText4 = ",1";
constexpr const char* kPadSensitivity[2] = {"50", "40"};  // phone, tablet
constexpr const char* kDragSensitivity[2] = {"50", "35"}; // phone, tablet
// The older devices (generations 1, 2, 4, 5, 6) start at the lowest quality.
constexpr const char* kDeviceQuality = "1";
constexpr const char* kOlderDeviceQuality = "0";

// The three-level text form joins blocks with '-', so a negative element
// would split into pieces no load can read back: it is saved as 0.
Ref<Ints3> WithoutNegatives(Ref<String> key, Ref<Ints3> blocks)
{
    // The table is scanned first, so that one without negatives is returned as it is and no copy
    // is made. Null blocks and null rows are passed over.
    bool negative = false;
    if (blocks)
        for (Ref<Ints2> block : *blocks)
            if (block)
                for (Ref<Ints> row : *block)
                    if (row)
                        for (int32_t value : *row)
                            negative = negative || value < 0;
    if (!negative)
        return blocks;
    Debug::LogError("GameState: a negative value in \""_s + key + "\" is saved as 0"_s);
    // Works on a deep copy, because the rows are shared with the live game: only the saved text
    // loses its negatives. A row of 3, -1, 2 is saved as 3, 0, 2 while the live row keeps its -1.
    Ref<Ints3> copy = Ints3::New(blocks->Length());
    for (int32_t b = 0; b < blocks->Length(); ++b)
    {
        Ref<Ints2> block = blocks[b];
        // A null block, like a null row below, stays null in the copy, so the table keeps its
        // shape.
        if (!block)
            continue;
        copy[b] = Ints2::New(block->Length());
        for (int32_t r = 0; r < block->Length(); ++r)
        {
            Ref<Ints> row = block[r];
            if (!row)
                continue;
            copy[b][r] = Ints::New(row->Length());
            for (int32_t k = 0; k < row->Length(); ++k)
                copy[b][r][k] = row[k] < 0 ? 0 : row[k];
        }
    }
    return copy;
}

// One section's moves, in one direction. On a load the source is the
// default (useDefaults) or the store's value with the default as its
// fallback; arrays are decoded into new arrays.
class Transfer
{
public:
    // useDefaults matters only on a load; with save set, the methods never read it.
    Transfer(bool save, bool useDefaults) : m_Save(save), m_UseDefaults(useDefaults) {}

    // live is a reference to the caller's variable, so a load replaces its value directly and a
    // save only reads it.
    void Bool(Ref<String> key, bool& live, bool fallback)
    {
        if (m_Save)
            SaveStore::SetBool(key, live);
        else
            live = m_UseDefaults ? fallback : SaveStore::GetBool(key, fallback);
    }

    void Int(Ref<String> key, int32_t& live, int32_t fallback)
    {
        if (m_Save)
            SaveStore::SetInt(key, live);
        else
            live = m_UseDefaults ? fallback : SaveStore::GetInt(key, fallback);
    }

    void Text(Ref<String> key, Ref<String>& live, Ref<String> fallback)
    {
        if (m_Save)
            SaveStore::SetString(key, live);
        else
            live = Source(key, fallback);
    }

    // The array travels as one joined string under one key. The fallback is text too, so a stored
    // value and a default pass through the same decoding.
    void Ints1(Ref<String> key, Ref<Ints>& live, Ref<String> fallback)
    {
        if (m_Save)
            SaveStore::SetString(key, SaveStore::JoinInts(live));
        else
            live = SaveStore::SplitInts(Source(key, fallback));
    }

    void Rows(Ref<String> key, Ref<Ints2>& live, Ref<String> fallback)
    {
        if (m_Save)
            SaveStore::SetString(key, SaveStore::JoinInts2(live));
        else
            live = SaveStore::SplitInts2(Source(key, fallback));
    }

    // Saving goes through SaveBlocks, so these tables get the same treatment of negatives as the
    // stage records that section 2 saves.
    void Blocks(Ref<String> key, Ref<Ints3>& live, Ref<String> fallback)
    {
        if (m_Save)
            SaveBlocks(key, live);
        else
            live = SaveStore::SplitInts3(Source(key, fallback));
    }

    // Static, so that section 2 can save a table that is held in another field than the one its
    // key names.
    static void SaveBlocks(Ref<String> key, Ref<Ints3> blocks)
    {
        SaveStore::SetString(key, SaveStore::JoinInts3(WithoutNegatives(key, blocks)));
    }

private:
    // Used on loads only. With m_UseDefaults set, the store is not asked at all, so a value saved
    // earlier cannot override the default.
    Ref<String> Source(Ref<String> key, Ref<String> fallback)
    {
        return m_UseDefaults ? fallback : SaveStore::GetString(key, fallback);
    }

    bool m_Save;
    bool m_UseDefaults;
};
} // namespace

// The ordinary move of a section, in either direction; the store's value is preferred on a load
// and the default is only its fallback.
void GameState::SyncSection(int32_t section, bool save) { TransferSection(section, save, false); }

// Saving a section only sets values in SaveStore; this is the step that asks the store to write
// them. Callers that save several sections can therefore do so first and flush once at the end.
void GameState::FlushSaveStore()
{
    if (Debug::get_isDebugBuild())
        Debug::Log("GameState: writing the save file"_s);
    SaveStore::Save();
}

// The one place that ties a section number to its fields, keys and defaults. Saving, loading and
// resetting all pass through it, so a field added to a section here takes part in all three.
void GameState::TransferSection(int32_t section, bool save, bool useDefaults)
{
    StaticFields& s = Statics();
    Transfer t(save, useDefaults);
    switch (section)
    {
    // Section 0 has no live field: the marker is set to true in whichever direction the section is
    // moved.
    case 0:
        SaveStore::SetBool("saveMarker"_s, true);
        break;
    case 1:
        // KELTO_SAVED_VALUE passes two arguments, here the key "chapterUnlocksByMode" and the
        // field itself. Renaming such a field therefore also changes its key, and values saved
        // under the old name would no longer be found.
        t.Rows(KELTO_SAVED_VALUE(chapterUnlocksByMode), s.chapterUnlocksDefaultText);
        break;
    case 2:
        if (save)
        {
            // Stored through stageRecords, the tables the game writes into.
            Transfer::SaveBlocks("stageRecordsMode0"_s, s.stageRecords[0]);
            // These written-out keys must stay equal to the field names used in the load below, or
            // a saved table would not be read back.
            Transfer::SaveBlocks("stageRecordsMode1"_s, s.stageRecords[1]);
            Transfer::SaveBlocks("stageRecordsMode2"_s, s.stageRecords[2]);
            break;
        }
        t.Blocks(KELTO_SAVED_VALUE(stageRecordsMode0), s.stageRecordsMode0DefaultText);
        t.Blocks(KELTO_SAVED_VALUE(stageRecordsMode1), s.stageRecordsMode1DefaultText);
        t.Blocks(KELTO_SAVED_VALUE(stageRecordsMode2), s.stageRecordsMode2DefaultText);
        // The load has just decoded new arrays, so stageRecords is rebuilt to refer to them.
        // Without this it would still hold the previous tables, and since saving reads
        // stageRecords, changes made through the stageRecordsMode fields would not be saved.
        s.stageRecords = Array<Ints3>::New(3);
        s.stageRecords[0] = s.stageRecordsMode0;
        s.stageRecords[1] = s.stageRecordsMode1;
        s.stageRecords[2] = s.stageRecordsMode2;
        break;
    case 3:
        // A save ignores the fallback, so the default text is built for the current device and
        // layout only on a load.
        t.Ints1(KELTO_SAVED_VALUE(settings), save ? s.defaultSettingsText : BuildDefaultSettingsText());
        break;
    case 4:
    {
        // Moved through locals: the fields belong to the profile object.
        Ref<PlayerProfile> profile = s.profile;
        // On a save the locals come back unchanged, so writing them to the profile has no effect;
        // on a load they carry the new values into it.
        int32_t currency = profile->currency;
        Ref<Ints> equippedItems = profile->equippedItems;
        int32_t firstStageRunsLeft = profile->firstStageRunsLeft;
        t.Int("currency"_s, currency, profile->startingCurrency);
        profile->currency = currency;
        t.Ints1("equippedItems"_s, equippedItems, profile->startingLoadout);
        profile->equippedItems = equippedItems;
        t.Int("firstStageRunsLeft"_s, firstStageRunsLeft, profile->startingFirstStageRuns);
        profile->firstStageRunsLeft = firstStageRunsLeft;
        break;
    }
    case 5:
        t.Blocks(KELTO_SAVED_VALUE(itemStates), s.itemStatesDefaultText);
        break;
    case 6:
        t.Ints1(KELTO_SAVED_VALUE(achievementStates), s.achievementStatesDefaultText);
        t.Ints1(KELTO_SAVED_VALUE(leaderboardValues), s.leaderboardValuesDefaultText);
        break;
    case 8:
        t.Int(KELTO_SAVED_VALUE(linkOfferUsed), s.linkOfferUsedDefault);
        t.Int(KELTO_SAVED_VALUE(linkOfferCountdown), s.linkOfferCountdownDefault);
        break;
    case 9:
        t.Rows(KELTO_SAVED_VALUE(itemNoticeStates), s.itemNoticeStatesDefaultText);
        break;
    case 10:
        t.Int(KELTO_SAVED_VALUE(dailyUseReady), s.dailyUseReadyDefault);
        t.Int(KELTO_SAVED_VALUE(dailyUsesLeft), s.dailyUsesDefault);
        t.Ints1(KELTO_SAVED_VALUE(dailyUseTime), s.dailyUseTimeDefaultText);
        break;
    case 11:
        t.Text(KELTO_SAVED_VALUE(recordName), s.recordNameDefault);
        t.Ints1(KELTO_SAVED_VALUE(recordValues), s.recordValuesDefaultText);
        // recordIntA, recordIntC and recordIntE serve as the defaults of the three saved values
        // and are not saved themselves.
        t.Int(KELTO_SAVED_VALUE(recordIntB), s.recordIntA);
        t.Int(KELTO_SAVED_VALUE(recordIntD), s.recordIntC);
        t.Int(KELTO_SAVED_VALUE(recordIntF), s.recordIntE);
        break;
    case 12:
        t.Bool(KELTO_SAVED_VALUE(firstNoticeSeen), s.firstNoticeSeenDefault);
        break;
    case 13:
        t.Bool(KELTO_SAVED_VALUE(sectionThirteenFlag), s.sectionThirteenFlagDefault);
        break;
    case 14:
        t.Int(KELTO_SAVED_VALUE(promptsLeft), s.promptRepeatsDefault);
        break;
    case 15:
        t.Int(KELTO_SAVED_VALUE(sceneChangeMark), s.sceneChangeMarkDefault);
        t.Ints1(KELTO_SAVED_VALUE(progressValues), s.progressValuesDefaultText);
        break;
    // A number without a case, such as 7, does nothing, which lets the reset loop run straight
    // through from 0 to 14.
    default:
        break;
    }
}

#undef KELTO_SAVED_VALUE

// Runs each section as a load with useDefaults set, so the live fields take their defaults in the
// same way as they would take stored values.
void GameState::ResetSectionsToDefaults()
{
    // Section 15 (the scene-change mark and the progress values) outlives a
    // reset.
    for (int32_t section = 0; section <= 14; ++section)
        TransferSection(section, false, true);
    FlushSaveStore();
}

// Returns the text and also keeps it in defaultSettingsText, which TransferSection passes along
// when it saves section 3.
Ref<String> GameState::BuildDefaultSettingsText()
{
    const int32_t generation = KeltoEngine::iPhone::get_generation();
    const bool olderDevice = generation == 1 || generation == 2 || generation == 4 || generation == 5 ||
                             generation == 6;
    // Picks the column of both sensitivity tables: 0 for a phone, 1 for a tablet.
    const int32_t layout = ScreenScale::IsTabletLayout() ? 1 : 0;
    // A newer phone gets "0,50,100,1,1,80,50,1" and an older tablet "0,40,100,0,1,80,35,1". The
    // order fixes the index of each setting: quality is element 3 and drag sensitivity element 6.
    // The leading std::string is needed because two plain character pointers cannot be added.
    Ref<String> text = String::New(std::string(kSettingsText1) + kPadSensitivity[layout] + kSettingsText2 +
                                   (olderDevice ? kOlderDeviceQuality : kDeviceQuality) + kSettingsText3 +
                                   kDragSensitivity[layout] + kSettingsText4);
    Statics().defaultSettingsText = text;
    return text;
}
} // namespace Game
