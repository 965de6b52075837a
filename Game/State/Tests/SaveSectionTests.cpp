// GameState's save sections against a save store of their own: the
// defaults a new installation takes and stores, the round trip of every
// value, loads with defaults only, the numbers that name no section, the
// reset, the settings' default text and the loads that fail half-way.
#include "Game/State/Tests/StateStoreFixture.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"
#include "Game/State/PlayerProfile.h"

#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Aotrun;
using DataIOTest::RaisedName;
using DataIOTest::Text;
using Game::GameState;
using Game::SaveStore;
using StateTest::State;
using StateTest::Values;

namespace
{
using Ints = Array<int32_t>;
using Ints2 = Array<Array<int32_t>>;
using Ints3 = Array<Array<Array<int32_t>>>;

// One saved value: its section, its key, its live value and its default in
// the store's text form, and a change that moves the live value off its
// default.
struct Saved
{
    int32_t section;
    std::string key;
    // A function rather than a string, so one list of values can be read before and after a
    // change, a reset or a load.
    std::function<std::string()> live;
    std::function<std::string()> fallback;
    std::function<void()> change;
};

State& S() { return GameState::Statics(); }
std::string Str(int32_t value) { return std::to_string(value); }
std::string Str(bool value) { return value ? "True" : "False"; }

// The lambdas hold member pointers, not values, and go through S() on every call. The change
// starts from the default, not from the live value, so running it twice gives the same result as
// running it once.
Saved IntValue(int32_t section, const char* key, int32_t State::* live, int32_t State::* fallback)
{
    return {section, key, [=] { return Str(S().*live); }, [=] { return Str(S().*fallback); },
            [=] { S().*live = S().*fallback + 7; }};
}

// Negates the default instead of the live value; toggling the live one would bring the default
// back on a second call.
Saved BoolValue(int32_t section, const char* key, bool State::* live, bool State::* fallback)
{
    return {section, key, [=] { return Str(S().*live); }, [=] { return Str(S().*fallback); },
            [=] { S().*live = !(S().*fallback); }};
}

using TextField = Ref<System::String> State::*;

// The default exists only as text, so the live array is joined to text for the comparison. Each
// change splits the text again and so puts a new array in the field.
Saved IntsValue(int32_t section, const char* key, Ref<Ints> State::* live, TextField fallback)
{
    return {section, key, [=] { return Text(SaveStore::JoinInts(S().*live)); }, [=] { return Text(S().*fallback); },
            [=] { S().*live = SaveStore::SplitInts("4,-1,9"_s); }};
}

Saved RowsValue(int32_t section, const char* key, Ref<Ints2> State::* live, TextField fallback)
{
    return {section, key, [=] { return Text(SaveStore::JoinInts2(S().*live)); }, [=] { return Text(S().*fallback); },
            [=] { S().*live = SaveStore::SplitInts2("1,2|3"_s); }};
}

// Section 2 saves through stageRecords, so a change goes into both.
Saved StageValue(int32_t mode, const char* key, Ref<Ints3> State::* live, TextField fallback)
{
    return {2, key, [=] { return Text(SaveStore::JoinInts3(S().*live)); }, [=] { return Text(S().*fallback); },
            [=] {
                // Commas part numbers, '|' parts rows and '-' parts blocks. This text gives two
                // blocks: the first with rows {1, 3, 700} and {0, 0, 5}, the second with the
                // single row {1, 1, 1}.
                S().*live = SaveStore::SplitInts3("1,3,700|0,0,5-1,1,1"_s);
                S().stageRecords[mode] = S().*live;
            }};
}

// Looked up at each call, so the section 4 entries follow S().profile when another profile is put
// there, and must not be run while it is null.
Ref<Game::PlayerProfile> Profile() { return S().profile; }

// Every saved value, in the order of its section.
std::vector<Saved> AllValues()
{
    // Keys must be unique: LiveTexts files the values by key, and the first test expects one
    // stored key per entry plus the marker. A newly saved value needs an entry here, or that count
    // no longer matches. Entries of one section share its number, which the reset and the failing
    // loads use to pick them out.
    return {
        RowsValue(1, "chapterUnlocksByMode", &State::chapterUnlocksByMode, &State::chapterUnlocksDefaultText),
        StageValue(0, "stageRecordsMode0", &State::stageRecordsMode0, &State::stageRecordsMode0DefaultText),
        StageValue(1, "stageRecordsMode1", &State::stageRecordsMode1, &State::stageRecordsMode1DefaultText),
        StageValue(2, "stageRecordsMode2", &State::stageRecordsMode2, &State::stageRecordsMode2DefaultText),
        {3, "settings", [] { return Text(SaveStore::JoinInts(S().settings)); },
         [] { return Text(GameState::BuildDefaultSettingsText()); },
         [] { S().settings = SaveStore::SplitInts("1,20,30,2,3,40,60,0"_s); }},
        {4, "currency", [] { return Str(Profile()->currency); }, [] { return Str(Profile()->startingCurrency); },
         [] { Profile()->currency = 12345; }},
        {4, "equippedItems", [] { return Text(SaveStore::JoinInts(Profile()->equippedItems)); },
         [] { return Text(Profile()->startingLoadout); },
         [] { Profile()->equippedItems = SaveStore::SplitInts("3,-1,2,-1"_s); }},
        {4, "firstStageRunsLeft", [] { return Str(Profile()->firstStageRunsLeft); },
         [] { return Str(Profile()->startingFirstStageRuns); }, [] { Profile()->firstStageRunsLeft = 9; }},
        {5, "itemStates", [] { return Text(SaveStore::JoinInts3(S().itemStates)); },
         [] { return Text(S().itemStatesDefaultText); }, [] { S().itemStates = SaveStore::SplitInts3("0,2,5-1,0,0"_s); }},
        IntsValue(6, "achievementStates", &State::achievementStates, &State::achievementStatesDefaultText),
        IntsValue(6, "leaderboardValues", &State::leaderboardValues, &State::leaderboardValuesDefaultText),
        IntValue(8, "linkOfferUsed", &State::linkOfferUsed, &State::linkOfferUsedDefault),
        IntValue(8, "linkOfferCountdown", &State::linkOfferCountdown, &State::linkOfferCountdownDefault),
        RowsValue(9, "itemNoticeStates", &State::itemNoticeStates, &State::itemNoticeStatesDefaultText),
        IntValue(10, "dailyUseReady", &State::dailyUseReady, &State::dailyUseReadyDefault),
        IntValue(10, "dailyUsesLeft", &State::dailyUsesLeft, &State::dailyUsesDefault),
        IntsValue(10, "dailyUseTime", &State::dailyUseTime, &State::dailyUseTimeDefaultText),
        {11, "recordName", [] { return Text(S().recordName); }, [] { return Text(S().recordNameDefault); },
         [] { S().recordName = "player-7"_s; }},
        IntsValue(11, "recordValues", &State::recordValues, &State::recordValuesDefaultText),
        IntValue(11, "recordIntB", &State::recordIntB, &State::recordIntA),
        IntValue(11, "recordIntD", &State::recordIntD, &State::recordIntC),
        IntValue(11, "recordIntF", &State::recordIntF, &State::recordIntE),
        BoolValue(12, "firstNoticeSeen", &State::firstNoticeSeen, &State::firstNoticeSeenDefault),
        BoolValue(13, "sectionThirteenFlag", &State::sectionThirteenFlag, &State::sectionThirteenFlagDefault),
        IntValue(14, "promptsLeft", &State::promptsLeft, &State::promptRepeatsDefault),
        IntValue(15, "sceneChangeMark", &State::sceneChangeMark, &State::sceneChangeMarkDefault),
        IntsValue(15, "progressValues", &State::progressValues, &State::progressValuesDefaultText),
    };
}

// Section 0 is synced too although no entry of AllValues belongs to it. 7 is left out because it
// names no section.
const std::vector<int32_t> kSections = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15};

int32_t StoreCount() { return SaveStore::Statics().values->get_Count(); }

// The result holds copies of the texts, so it stays as a snapshot while the fields change.
std::map<std::string, std::string> LiveTexts(const std::vector<Saved>& values)
{
    std::map<std::string, std::string> texts;
    for (const Saved& value : values)
        texts[value.key] = value.live();
    return texts;
}
} // namespace

class SaveSectionTest : public StateTest::StateStoreTest
{
};

TEST_F(SaveSectionTest, EachSectionFromAnEmptyStoreTakesAndStoresItsDefaults)
{
    const std::vector<Saved> values = AllValues();
    // Moves all values off their defaults first; otherwise a load that did nothing would pass the
    // checks below.
    for (const Saved& value : values)
        value.change();
    // The defaults are only stored for keys the store lacks, so the test means nothing unless it
    // starts empty.
    ASSERT_EQ(StoreCount(), 0);
    for (int32_t section : kSections)
        GameState::SyncSection(section, false);
    for (const Saved& value : values)
    {
        EXPECT_EQ(value.live(), value.fallback()) << value.key;
        EXPECT_EQ(Stored(value.key.c_str()), value.fallback()) << value.key;
    }
    EXPECT_EQ(Stored("saveMarker"), "True");
    // The one extra key is saveMarker: 27 values make 28 keys. A key written under an unexpected
    // name would show here even though no check above asks for it.
    EXPECT_EQ(StoreCount(), int32_t(values.size()) + 1);
}

TEST_F(SaveSectionTest, EveryValueComesBackFromTheStoreAndTheFile)
{
    const std::vector<Saved> values = AllValues();
    for (const Saved& value : values)
        value.change();
    const std::map<std::string, std::string> changed = LiveTexts(values);
    // Keeps hold of the array from before the save, to show further down that the load makes a new
    // one instead of filling this one.
    Ref<Ints> equipped = S().profile->equippedItems;
    for (int32_t section : kSections)
        GameState::SyncSection(section, true);
    for (const Saved& value : values)
        EXPECT_EQ(Stored(value.key.c_str()), changed.at(value.key)) << value.key;
    EXPECT_EQ(Stored("saveMarker"), "True");
    // Has to come before Restart, which reads the file back: what is only in the store would not
    // be found there.
    GameState::FlushSaveStore();

    // A new run: the file read back, the fields at their defaults.
    Restart(true);
    // With the fields back at their defaults, the changed texts can only come from the file.
    ResetState();
    for (int32_t section : kSections)
        GameState::SyncSection(section, false);
    EXPECT_EQ(LiveTexts(values), changed);
    EXPECT_EQ(Values(S().profile->equippedItems), (std::vector<int32_t>{3, -1, 2, -1}));
    EXPECT_NE(S().profile->equippedItems.Get(), equipped.Get());
    // stageRecords is rebuilt over the very tables now in the mode fields.
    ASSERT_EQ(S().stageRecords->Length(), 3);
    EXPECT_EQ(S().stageRecords[0].Get(), S().stageRecordsMode0.Get());
    EXPECT_EQ(S().stageRecords[1].Get(), S().stageRecordsMode1.Get());
    EXPECT_EQ(S().stageRecords[2].Get(), S().stageRecordsMode2.Get());
}

TEST_F(SaveSectionTest, AnEmptyRecordNameComesBackEmpty)
{
    S().recordName = ""_s;
    GameState::SyncSection(11, true);
    GameState::FlushSaveStore();
    Restart(true);
    // Puts another name in the field, so a load that left recordName alone would be noticed.
    S().recordName = "someone"_s;
    GameState::SyncSection(11, false);
    // Tells a null reference from an empty string before the text is compared.
    ASSERT_TRUE(S().recordName);
    EXPECT_EQ(Text(S().recordName), "");
}

TEST_F(SaveSectionTest, LoadsWithDefaultsReadNothingButTheMarker)
{
    const std::vector<Saved> values = AllValues();
    for (const Saved& value : values)
        value.change();
    for (int32_t section : kSections)
        GameState::SyncSection(section, true);
    // Both keys are taken out to see which one the load puts back: the marker returns, promptsLeft
    // does not.
    SaveStore::Remove("saveMarker"_s);
    SaveStore::Remove("promptsLeft"_s);
    const std::map<std::string, std::string> changed = LiveTexts(values);
    for (const Saved& value : values)
        value.change();

    // The arguments after the section are save and useDefaults: a load that takes the defaults
    // even though the store holds other values.
    for (int32_t section : kSections)
        GameState::TransferSection(section, false, true);
    for (const Saved& value : values)
    {
        EXPECT_EQ(value.live(), value.fallback()) << value.key;
        // promptsLeft was removed above, so it has no stored text to compare; its absence is
        // checked after the loop.
        if (value.key != "promptsLeft")
        {
            EXPECT_EQ(Stored(value.key.c_str()), changed.at(value.key)) << value.key;
        }
    }
    EXPECT_FALSE(InStore("promptsLeft"));
    EXPECT_EQ(Stored("saveMarker"), "True");
}

TEST_F(SaveSectionTest, NumbersThatNameNoSectionDoNothing)
{
    const std::vector<Saved> values = AllValues();
    for (const Saved& value : values)
        value.change();
    const std::map<std::string, std::string> changed = LiveTexts(values);
    // One number below the range, the gap inside it and one past its end, each with all four pairs
    // of flags: twelve calls in all.
    for (int32_t section : {-1, 7, 16})
        for (bool save : {true, false})
            for (bool useDefaults : {true, false})
                GameState::TransferSection(section, save, useDefaults);
    // Not even the marker may be written for such a number.
    EXPECT_EQ(StoreCount(), 0);
    EXPECT_EQ(LiveTexts(values), changed);
}

TEST_F(SaveSectionTest, ResetTakesTheDefaultsOfAllButTheLastSectionAndWritesOnce)
{
    const std::vector<Saved> values = AllValues();
    for (const Saved& value : values)
        value.change();
    const std::map<std::string, std::string> changed = LiveTexts(values);
    for (int32_t section : kSections)
        GameState::SyncSection(section, true);
    // Drops what was logged so far, so the count below covers only the reset.
    ForgetLog();

    GameState::ResetSectionsToDefaults();
    for (const Saved& value : values)
    {
        // Section 15 keeps its changed values through the reset; the sections before it go back to
        // their defaults.
        const std::string expected = value.section == 15 ? changed.at(value.key) : value.fallback();
        EXPECT_EQ(value.live(), expected) << value.key;
    }
    EXPECT_EQ(CountLoggedWith("writing the save file"), 1u);
    // The file holds what was saved before, not the defaults.
    EXPECT_EQ(FileValue("promptsLeft"), changed.at("promptsLeft"));
    EXPECT_EQ(FileValue("saveMarker"), "True");
}

TEST_F(SaveSectionTest, TheSettingsDefaultFollowsTheDeviceAndTheLayout)
{
    struct Case
    {
        int32_t generation;
        bool tablet;
        const char* text;
    };
    // Tablet layout lowers the second number from 50 to 40 and the seventh from 50 to 35. The
    // fourth differs between rows of the same layout, so it depends on the generation: without the
    // tablet layout, 3 gives 1 and 5 gives 0.
    const Case cases[] = {
        {3, false, "0,50,100,1,1,80,50,1"}, {5, false, "0,50,100,0,1,80,50,1"},
        {0, false, "0,50,100,1,1,80,50,1"}, {1, true, "0,40,100,0,1,80,35,1"},
        {8, true, "0,40,100,1,1,80,35,1"},
    };
    for (const Case& c : cases)
    {
        SetGeneration(c.generation);
        SetTabletLayout(c.tablet);
        EXPECT_EQ(Text(GameState::BuildDefaultSettingsText()), c.text) << c.generation << " " << c.tablet;
        // The call also leaves its result in defaultSettingsText, besides returning it.
        EXPECT_EQ(Text(S().defaultSettingsText), c.text);
        // A load makes it anew, also with defaults only.
        S().defaultSettingsText = nullptr;
        GameState::TransferSection(3, false, true);
        EXPECT_EQ(Text(SaveStore::JoinInts(S().settings)), c.text);
    }
}

// A text that does not decode stops the load there: the values before it
// are applied, the rest keep theirs, and the error reaches the caller.
TEST_F(SaveSectionTest, AnUndecodableTextStopsTheLoadAtItsValue)
{
    struct Case
    {
        int32_t section;
        const char* badKey;
        std::vector<std::string> applied, kept;
        const char* raised;
    };
    // Keys are listed in load order. In the first case mode 0 is loaded, mode 1 raises and mode 2
    // is never reached, so modes 1 and 2 keep what they had.
    const Case cases[] = {
        {2, "stageRecordsMode1", {"stageRecordsMode0"}, {"stageRecordsMode1", "stageRecordsMode2"},
         "System.FormatException"},
        {6, "leaderboardValues", {"achievementStates"}, {"leaderboardValues"}, "System.FormatException"},
        {10, "dailyUsesLeft", {"dailyUseReady"}, {"dailyUsesLeft", "dailyUseTime"}, "System.InvalidCastException"},
    };
    for (const Case& c : cases)
    {
        // The cases share one test body, so fields and store are cleared by hand; a key left by
        // the case before would otherwise still be there.
        ResetState();
        SaveStore::Clear();
        const std::vector<Saved> values = AllValues();
        for (const Saved& value : values)
            if (value.section == c.section)
                value.change();
        GameState::SyncSection(c.section, true);
        // The store now holds the changed values; the fields go back to
        // their defaults, and the bad value replaces one of them.
        std::map<std::string, std::string> stored = LiveTexts(values);
        ResetState();
        const std::map<std::string, std::string> before = LiveTexts(values);
        // Remembers the outer array, to check at the end that a failed load has not replaced it.
        Ref<Array<Ints3>> records = S().stageRecords;
        // The expected error picks the bad value. A table's text is split into numbers, and the
        // "x" in "1,x,3" fails to parse; dailyUsesLeft is stored as an int, so finding a string
        // there fails the cast.
        if (std::string(c.raised) == "System.FormatException")
            SaveStore::SetString(System::String::New(c.badKey), "1,x,3"_s);
        else
            SaveStore::SetString(System::String::New(c.badKey), "three"_s);

        EXPECT_EQ(RaisedName([&] { GameState::SyncSection(c.section, false); }), c.raised) << c.badKey;
        const std::map<std::string, std::string> after = LiveTexts(values);
        for (const std::string& key : c.applied)
            EXPECT_EQ(after.at(key), stored.at(key)) << key;
        for (const std::string& key : c.kept)
            EXPECT_EQ(after.at(key), before.at(key)) << key;
        // Holds for section 2 as well: stageRecordsMode0 already has its loaded table by then, but
        // stageRecords is still the same array object.
        EXPECT_EQ(S().stageRecords.Get(), records.Get());
    }
}

TEST_F(SaveSectionTest, SectionFourWithoutAProfileStoresNothing)
{
    S().profile = nullptr;
    // Saving and loading both reach through the null profile. The save must raise before it writes
    // its first key, or the count below would not be 0.
    for (bool save : {true, false})
        EXPECT_EQ(RaisedName([&] { GameState::SyncSection(4, save); }), "System.NullReferenceException");
    EXPECT_EQ(StoreCount(), 0);
}

// The three-level text joins blocks with '-': a negative element would
// save a text no load can read, so it is saved as 0 and the error logged.
TEST_F(SaveSectionTest, NegativeElementsOfThreeLevelTablesAreSavedAsZero)
{
    // Unchanged, this row would be saved as "0,2,-40", and its minus sign would read as the start
    // of a new block.
    S().itemStates[1][0][2] = -40;
    S().stageRecordsMode1[3][0][1] = -1;
    ForgetLog();
    GameState::SyncSection(5, true);
    GameState::SyncSection(2, true);
    // One entry for each of the two negative elements set above.
    EXPECT_EQ(CountLogged(2), 2u);
    // Only the saved text gets the 0; the live table keeps its -40.
    EXPECT_EQ(S().itemStates[1][0][2], -40);

    ResetState();
    GameState::SyncSection(5, false);
    GameState::SyncSection(2, false);
    // The third element comes back as 0 and its neighbours 0 and 2 are untouched.
    EXPECT_EQ(Values(S().itemStates[1][0]), (std::vector<int32_t>{0, 2, 0}));
    EXPECT_EQ(Values(S().stageRecordsMode1[3][0]), (std::vector<int32_t>{0, 0, 0}));
    // The lengths show that no stray '-' split the text: the first block still has 20 rows, and
    // the mode 1 table still has 8 blocks.
    EXPECT_EQ(S().itemStates[0]->Length(), 20);
    EXPECT_EQ(S().stageRecordsMode1->Length(), 8);
}
