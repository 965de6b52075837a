// The save store's file: byte layouts, versions, deleting, escaping, the
// merge on load, when a save writes, corrupt files, failed writes, the
// directory per platform and the scrambled forms.
#include "Game/DataIO/SaveStore.h"
#include "Game/DataIO/Tests/SaveStoreFixture.h"
#include "Game/Toolkit/ByteScrambler.h"

#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

using Aotrun::Ref;
using DataIOTest::ByteList;
using DataIOTest::S;
using DataIOTest::SaveStoreTest;
using DataIOTest::Text;
using Game::SaveStore;
using System::String;

namespace
{

// The text's UTF-8 bytes as the release layout writes them.
ByteList ReleaseLayout(const std::string& text)
{
    // The count is of UTF-8 bytes, not characters, in four little-endian bytes, and each text byte
    // then fills a four-byte word of its own. A text of n bytes therefore takes 4 + 4n bytes:
    // "abc" takes 16, two hundred letters take 804.
    const uint32_t count = static_cast<uint32_t>(text.size());
    ByteList bytes = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
    for (unsigned char c : text)
        bytes.insert(bytes.end(), {c, 0, 0, 0});
    return bytes;
}

// Writes the text as the file at path (the store's own path logic aside).
void SaveText(const std::string& path, const std::string& text)
{
    // The false passed to SaveFile makes it write loadedText as it stands instead of building the
    // text from the table. The dirty flag has to be raised by hand, since an unchanged store
    // writes nothing.
    SaveStore::Statics().loadedText = S(text);
    SaveStore::Statics().dirty = true;
    SaveStore::SaveFile(S(path), false);
}

// One entry line of the store's text.
std::string Line(const std::string& key, const std::string& value, const std::string& tag)
{
    // Fields are parted by \x1F\t, and callers put \x1E\n between entries themselves. Nothing is
    // escaped here, so a key or value passed in must not hold either separator.
    return key + "\x1F\t" + value + "\x1F\t" + tag;
}
} // namespace

TEST_F(SaveStoreTest, LayoutsAreByteExactAndReadBack)
{
    // Two hundred is past 127, the largest length that fits one byte of the development layout.
    // The length goes out in groups of seven bits, lowest first, with the top bit marking that
    // more follow: 200 is 0x48 + 1 * 128, so the bytes are 0x48 | 0x80 = 0xC8 and then 0x01.
    const std::string twoHundred(200, 'x');
    ByteList twoHundredDebug = {0xC8, 0x01};
    twoHundredDebug.insert(twoHundredDebug.end(), twoHundred.begin(), twoHundred.end());
    const struct
    {
        std::string text;
        ByteList debug;
        ByteList release;
    } cases[] = {
        {"abc", {0x03, 0x61, 0x62, 0x63},
         {0x03, 0, 0, 0, 0x61, 0, 0, 0, 0x62, 0, 0, 0, 0x63, 0, 0, 0}},
        {twoHundred, twoHundredDebug, ReleaseLayout(twoHundred)},
        // Characters outside ASCII: two and three UTF-8 bytes, a word each.
        {"\xC3\xA9\xE2\x82\xAC", {0x05, 0xC3, 0xA9, 0xE2, 0x82, 0xAC},
         {0x05, 0, 0, 0, 0xC3, 0, 0, 0, 0xA9, 0, 0, 0, 0xE2, 0, 0, 0, 0x82, 0, 0, 0, 0xAC, 0, 0, 0}},
        {"", {0x00}, {0, 0, 0, 0}},
    };
    for (bool development : {true, false})
    {
        // The build kind decides the layout for writing and for reading, so the save and the load
        // of a round both have to follow the same Restart.
        Restart(development);
        const std::string path = InHome("layout.sav");
        for (const auto& c : cases)
        {
            SaveText(path, c.text);
            EXPECT_EQ(ReadFile(path), development ? c.debug : c.release) << c.text.size() << " bytes";
            // The marker replaces the text SaveText left in loadedText; without it a load that
            // read nothing would still compare equal.
            SaveStore::Statics().loadedText = S("before");
            EXPECT_TRUE(SaveStore::LoadFile(S(path), false));
            EXPECT_EQ(Text(SaveStore::Statics().loadedText), c.text);
        }
        // A shorter save over a longer file: exactly the new text, nothing behind it.
        SaveText(path, twoHundred);
        SaveText(path, "abc");
        EXPECT_EQ(ReadFile(path), development ? cases[0].debug : cases[0].release);
        ASSERT_TRUE(SaveStore::LoadFile(S(path), false));
        EXPECT_EQ(Text(SaveStore::Statics().loadedText), "abc");
        EXPECT_EQ(FilesInHome(), std::vector<std::string>{"layout.sav"}) << "no temporary is left behind";
        // Level 2 is an error. The empty text is among the cases, so a file holding only a zero
        // length counts as a good one.
        EXPECT_EQ(CountLogged(2), 0u);
    }
}

TEST_F(SaveStoreTest, WithoutAnyFileTheFirstChangedSaveCreatesTheCurrentVersion)
{
    // SetUp has already run the store's initialisation on an empty folder, so the start-up load
    // found no file.
    EXPECT_FALSE(SaveStore::GetLoadFlag());
    EXPECT_FALSE(SaveStore::FindOlderVersion());
    SaveStore::Save();
    EXPECT_TRUE(FilesInHome().empty()) << "nothing changed, nothing written";

    // Setting a value raises the dirty flag, and that is the only difference between this save and
    // the one above that wrote nothing.
    SaveStore::SetInt(S("runs"), 4);
    SaveStore::Save();
    EXPECT_EQ(FilesInHome(), std::vector<std::string>{CurrentFile(true)});
    EXPECT_EQ(Text(SaveStore::Statics().filePath), InHome(CurrentFile(true)));

    // Restart initialises the store again, so the 4 read below can only have come from the file.
    Restart(true);
    EXPECT_TRUE(SaveStore::GetLoadFlag());
    EXPECT_EQ(SaveStore::GetInt(S("runs")), 4);
}

TEST_F(SaveStoreTest, TheNewestOlderVersionIsFoundLoadedAndKeptBesideTheCurrentOne)
{
    Restart(false);
    for (int version : {3, 7})
    {
        // The version is passed as text and becomes part of the file name: "3" leads to
        // gamesave3.sav. Saves go to that file until the name is changed again.
        SaveStore::UseFileName(S(std::to_string(version)));
        SaveStore::SetInt(S("from"), version);
        SaveStore::Save();
    }
    // The current version is 12 and only 3 and 7 exist, so start-up loads nothing and finding an
    // older file is a separate step for the caller.
    Restart(false);
    EXPECT_FALSE(SaveStore::GetLoadFlag());
    ASSERT_TRUE(SaveStore::FindOlderVersion());
    // The return value is the number of the version loaded. With 3 and 7 present the higher one
    // wins.
    EXPECT_EQ(SaveStore::LoadOlderVersion(), 7);
    EXPECT_EQ(SaveStore::GetInt(S("from")), 7);
    EXPECT_FALSE(SaveStore::GetLoadFlag()) << "an older load is no start-up load";
    // This has to come before the next save: it points the store back at gamesave12.sav, so the
    // old file is left as it was.
    EXPECT_EQ(Text(SaveStore::UseCurrentVersion()), InHome(CurrentFile(false)));
    // Loading does not raise the dirty flag, so without some set the save below would write
    // nothing and the older values would not reach the new file.
    SaveStore::SetBool(S("saveMarker"), true);
    SaveStore::Save();
    // FilesInHome sorts names as text, which puts 12 ahead of 3 and 7.
    EXPECT_EQ(FilesInHome(), (std::vector<std::string>{"gamesave12.sav", "gamesave3.sav", "gamesave7.sav"}));

    Restart(false);
    EXPECT_TRUE(SaveStore::GetLoadFlag());
    // The value loaded from version 7 was written out again with the marker, because a save writes
    // the whole table and not just what changed.
    EXPECT_EQ(SaveStore::GetInt(S("from")), 7);
    EXPECT_TRUE(SaveStore::GetBool(S("saveMarker")));

    // A development build reads none of the release build's files.
    Restart(true);
    EXPECT_FALSE(SaveStore::GetLoadFlag());
    EXPECT_FALSE(SaveStore::FindOlderVersion());
    EXPECT_FALSE(SaveStore::HasKey(S("from")));
}

TEST_F(SaveStoreTest, DeletingRemovesTheStoresFilesOnly)
{
    // The store's own names cover other versions, both builds, a left-over temporary and a name
    // with no number. The others each share only a part of the pattern: gamesave-notes.txt has the
    // beginning, other12.sav the ending.
    const char* const ours[] = {"gamesave3.sav", "gamesave7.debug.sav", "gamesave12.sav", "gamesave12.debug.sav",
                                "gamesave12.sav.tmp", "gamesaveSlotB.sav"};
    const char* const others[] = {"gamesave-notes.txt", "other12.sav", "settings.json"};
    for (const char* name : ours)
        WriteFile(InHome(name), {0});
    for (const char* name : others)
        WriteFile(InHome(name), {0});
    // A folder with a save's name must survive, since only files are to be deleted; it shows up
    // again in the expected list below.
    std::filesystem::create_directory(InHome("gamesave5.sav"));
    SaveStore::SetInt(S("kept"), 1);

    // DeleteFile takes just the file the store is using, here the development one from SetUp, and
    // leaves the release file of the same version alone.
    SaveStore::DeleteFile();
    EXPECT_FALSE(Exists(InHome("gamesave12.debug.sav")));
    EXPECT_TRUE(Exists(InHome("gamesave12.sav")));

    SaveStore::DeleteAllFiles();
    EXPECT_EQ(FilesInHome(), (std::vector<std::string>{"gamesave-notes.txt", "gamesave5.sav", "other12.sav",
                                                        "settings.json"}));
    EXPECT_EQ(SaveStore::GetInt(S("kept")), 1) << "deleting files leaves the table";
    SaveStore::DeleteFile(); // no file: nothing to do
}

TEST_F(SaveStoreTest, KeysAndValuesOfEveryKindRoundTrip)
{
    // Texts holding the separators, the escape texts and their pieces.
    const std::pair<std::string, std::string> texts[] = {
        {"plain", "value"},
        {"line\x1E\nbreak", "field\x1F\tbreak"},
        {"\x1E_", "\x1F_"},
        {"\x1E__\x1F", "\x1E"},
        {"\x1F\t\x1E\n", "\x1E\n\x1F\t\x1E_\x1F_\x1E"},
        {"", ""},
        {"\xC3\xBCn\xC3\xAF", "\xE2\x82\xAC \xF0\x9D\x84\x9E"},
        {"tab\tand\nnewline", "|,-"},
    };
    // Both ends of the int32 range, where a sign or overflow slip in the text form would show.
    const int32_t ints[] = {std::numeric_limits<int32_t>::min(), -12, 0, std::numeric_limits<int32_t>::max()};
    // The values that are hard to carry through text: one with no exact binary form, negative
    // zero, the largest finite float, the smallest subnormal, a third, infinity and NaN.
    const float floats[] = {0.1f, -0.0f, 3.40282347e+38f, 1.401298e-45f, 1.0f / 3.0f,
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (bool development : {true, false})
    {
        Restart(development);
        // The letters s, i and f in front keep the keys of the kinds apart, and turn the empty
        // text into the key "s".
        for (const auto& [key, value] : texts)
            SaveStore::SetString(S("s" + key), S(value));
        for (int32_t value : ints)
            SaveStore::SetInt(S("i" + std::to_string(value)), value);
        for (size_t n = 0; n < std::size(floats); ++n)
            SaveStore::SetFloat(S("f" + std::to_string(n)), floats[n]);
        SaveStore::SetBool(S("yes"), true);
        SaveStore::SetBool(S("no"), false);
        SaveStore::Save();

        Restart(development);
        ASSERT_TRUE(SaveStore::GetLoadFlag());
        // 8 texts, 4 ints, 7 floats and 2 bools make 21. A separator that escaped badly would
        // split an entry or merge two, and the count would be off even if the reads below happened
        // to pass.
        EXPECT_EQ(SaveStore::Statics().values->get_Count(),
                  static_cast<int32_t>(std::size(texts) + std::size(ints) + std::size(floats) + 2));
        for (const auto& [key, value] : texts)
            EXPECT_EQ(Text(SaveStore::GetString(S("s" + key))), value) << key;
        for (int32_t value : ints)
            EXPECT_EQ(SaveStore::GetInt(S("i" + std::to_string(value))), value);
        for (size_t n = 0; n < std::size(floats); ++n)
        {
            const float read = SaveStore::GetFloat(S("f" + std::to_string(n)));
            // The bits are compared because == cannot do it: -0.0f equals 0.0f, and NaN does not
            // equal itself.
            EXPECT_EQ(std::memcmp(&read, &floats[n], sizeof(float)), 0) << floats[n] << " read as " << read;
        }
        EXPECT_TRUE(SaveStore::GetBool(S("yes")));
        // The default is the opposite of the stored value, so an entry lost on the way would read
        // as true and fail.
        EXPECT_FALSE(SaveStore::GetBool(S("no"), true));
        EXPECT_EQ(CountLogged(1 /* warning */), development ? 1u : 0u) << "only the loaded text, in development";
        EXPECT_EQ(CountLogged(2), 0u);
    }
}

TEST_F(SaveStoreTest, LoadingMergesIntoTheTableAndChangesNothingElse)
{
    const std::string path = InHome("merge.sav");
    SaveText(path, Line("a", "1", "int") + "\x1E\n" + Line("b", "two", "str"));
    SaveStore::Clear();
    // The file says 1 for this key, so the two disagree and the load has to choose; the file's
    // value wins. The key "keep" is absent from the file and must stay.
    SaveStore::SetInt(S("a"), 9);
    SaveStore::SetInt(S("keep"), 5);
    // Lowered by hand after the two sets, so that a load which raised it would be noticed below.
    SaveStore::Statics().dirty = false;
    ASSERT_TRUE(SaveStore::LoadFile(S(path), true));
    EXPECT_EQ(SaveStore::GetInt(S("a")), 1);
    EXPECT_EQ(Text(SaveStore::GetString(S("b"))), "two");
    EXPECT_EQ(SaveStore::GetInt(S("keep")), 5);
    EXPECT_FALSE(SaveStore::Statics().dirty);
    // Without parsing only the text is read.
    SaveStore::SetInt(S("a"), 3);
    // The file still holds 1 for "a". With false the text goes to loadedText and the table keeps
    // its 3.
    ASSERT_TRUE(SaveStore::LoadFile(S(path), false));
    EXPECT_EQ(SaveStore::GetInt(S("a")), 3);
    EXPECT_FALSE(SaveStore::LoadFile(S(InHome("missing.sav")), true));
}

TEST_F(SaveStoreTest, SavesWriteOnceSomethingChangedAndRemovalsAreNoChange)
{
    SaveStore::SetInt(S("present"), 1);
    SaveStore::Save();
    const std::string path = InHome(CurrentFile(true));
    // The bytes of a file with one entry, put back before each case so that every case starts from
    // the same state.
    const ByteList start = ReadFile(path);
    // A set counts as a change even when the value is the same, and a read counts when it stores
    // its default for an absent key. Reading a present key, removing, clearing and loading do not
    // count.
    const struct
    {
        const char* name;
        void (*change)();
        bool writes;
    } cases[] = {
        {"SetString", [] { SaveStore::SetString(S("k"), S("v")); }, true},
        {"SetInt of the same value", [] { SaveStore::SetInt(S("present"), 1); }, true},
        {"SetFloat", [] { SaveStore::SetFloat(S("k"), 1.5f); }, true},
        {"SetBool", [] { SaveStore::SetBool(S("k"), true); }, true},
        {"GetInt adding its default", [] { SaveStore::GetInt(S("k"), 5); }, true},
        {"GetString adding its default", [] { SaveStore::GetString(S("k"), S("d")); }, true},
        {"GetFloat adding its default", [] { SaveStore::GetFloat(S("k"), 0.5f); }, true},
        {"GetBool adding its default", [] { SaveStore::GetBool(S("k"), false); }, true},
        {"GetInt of a present key", [] { SaveStore::GetInt(S("present"), 5); }, false},
        {"reads without a default", [] {
             SaveStore::GetInt(S("k"));
             SaveStore::GetString(S("k"));
             SaveStore::GetFloat(S("k"));
             SaveStore::GetBool(S("k"));
         }, false},
        {"Remove", [] { SaveStore::Remove(S("present")); }, false},
        {"Clear", [] { SaveStore::Clear(); }, false},
        {"Load", [] { SaveStore::Load(); }, false},
    };
    for (const auto& c : cases)
    {
        WriteFile(path, start);
        Restart(true);
        ASSERT_TRUE(SaveStore::GetLoadFlag());
        // The file goes away after start-up has read it, so whether it exists after Save tells
        // whether that save wrote, with no need to compare contents.
        std::filesystem::remove(path);
        c.change();
        SaveStore::Save();
        EXPECT_EQ(Exists(path), c.writes) << c.name;
    }
    // Once changed, every save writes: a removal goes out with the next one.
    WriteFile(path, start);
    Restart(true);
    SaveStore::SetInt(S("k"), 1);
    SaveStore::Save();
    std::filesystem::remove(path);
    // The removal raises no flag itself. The save below writes only because the flag from the
    // SetInt is still up: a save does not lower it.
    SaveStore::Remove(S("present"));
    SaveStore::Save();
    Restart(true);
    EXPECT_TRUE(SaveStore::GetLoadFlag());
    EXPECT_FALSE(SaveStore::HasKey(S("present")));
}

TEST_F(SaveStoreTest, ACorruptFileLoadsFalseWithOneErrorAndTheTableUnchanged)
{
    // The development rows begin with a length in seven-bit groups, the release rows with a
    // four-byte one. 0x80 alone announces a further byte that never comes; FF FF FF FF 0F reads as
    // 4294967295, above the int32 limit of 2147483647. In the later rows the length is right and
    // the UTF-8 is wrong: C3 needs a continuation byte and 28 is none, C0 AF spells 2F in too many
    // bytes, ED A0 80 encodes the surrogate D800.
    const struct
    {
        const char* name;
        bool development;
        ByteList bytes;
    } cases[] = {
        {"empty", true, {}},
        {"empty", false, {}},
        {"length cut off", true, {0x80}},
        {"length of six bytes", true, {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
        {"length beyond int32", true, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"length beyond the file", true, {0x05, 'a'}},
        {"length field cut off", false, {0x01, 0x00, 0x00}},
        {"negative length", false, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"most negative length", false, {0x00, 0x00, 0x00, 0x80}},
        {"length beyond the file", false, {0x02, 0, 0, 0, 'a', 0, 0, 0}},
        {"a word cut off", false, {0x01, 0, 0, 0, 'a', 0, 0}},
        {"bad continuation", true, {0x02, 0xC3, 0x28}},
        {"overlong form", true, {0x02, 0xC0, 0xAF}},
        {"encoded surrogate", true, {0x03, 0xED, 0xA0, 0x80}},
        {"byte FF", false, {0x01, 0, 0, 0, 0xFF, 0, 0, 0}},
        {"sequence cut off", false, {0x02, 0, 0, 0, 'a', 0, 0, 0, 0xE2, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        Restart(c.development);
        const std::string path = InHome(CurrentFile(c.development));
        // One entry and a marker text stand for the state before the load; both must still be
        // there afterwards, so nothing may be stored before the whole file has been checked.
        SaveStore::SetInt(S("keep"), 1);
        SaveStore::Statics().loadedText = S("before");
        WriteFile(path, c.bytes);
        // The Restart above may have met the corrupt file of the row before and logged its error.
        // Dropping the log here keeps the count of one for this load alone.
        ForgetLog();
        EXPECT_FALSE(SaveStore::Load()) << c.name;
        EXPECT_EQ(CountLogged(2), 1u) << c.name;
        EXPECT_EQ(SaveStore::Statics().values->get_Count(), 1) << c.name;
        EXPECT_EQ(SaveStore::GetInt(S("keep")), 1) << c.name;
        EXPECT_EQ(Text(SaveStore::Statics().loadedText), "before") << c.name;

        // At start-up: no load, one error, no exception.
        Restart(c.development);
        // The corrupt file is still in place, so now the initialisation itself reads it. The table
        // must come up empty, and the game must be able to go on from there.
        EXPECT_FALSE(SaveStore::GetLoadFlag()) << c.name;
        EXPECT_EQ(CountLogged(2), 1u) << c.name;
        EXPECT_EQ(SaveStore::Statics().values->get_Count(), 0) << c.name;
    }
}

TEST_F(SaveStoreTest, AFileCutAtEveryShorterLengthLoadsFalse)
{
    for (bool development : {true, false})
    {
        Restart(development);
        // The name holds two-byte and three-byte characters, so some of the cuts fall inside a
        // character as well as inside the length and between entries.
        SaveStore::SetString(S("name"), S("J\xC3\xBCrgen \xE2\x82\xAC"));
        SaveStore::SetInt(S("coins"), 1250);
        SaveStore::SetString(S("stages"), S("3,3,2,0|1,0"));
        SaveStore::Save();
        const std::string path = InHome(CurrentFile(development));
        const ByteList whole = ReadFile(path);
        ASSERT_GT(whole.size(), 40u);
        // With the table emptied first, a count of zero after each failed load proves that no
        // entry of the cut text slipped in.
        SaveStore::Clear();
        // Runs from the empty file to one byte short of the whole. Each cut fails because the
        // length at the front is incomplete or promises more bytes than are left.
        for (size_t length = 0; length < whole.size(); ++length)
        {
            WriteFile(path, ByteList(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
            EXPECT_FALSE(SaveStore::Load()) << length << " of " << whole.size();
            EXPECT_EQ(SaveStore::Statics().values->get_Count(), 0);
        }
        WriteFile(path, whole);
        EXPECT_TRUE(SaveStore::Load());
        EXPECT_EQ(SaveStore::GetInt(S("coins")), 1250);
    }
}

TEST_F(SaveStoreTest, ShortLinesAreSkippedAndUnreadableValuesHoldNone)
{
    // In order: a good entry, a line with one field, a line with a fourth field, an unknown tag,
    // two values that do not fit their tag, an empty line and a good entry last, which proves that
    // parsing goes on after each bad line.
    const std::string text = Line("a", "1", "int") + "\x1E\n" + "broken" + "\x1E\n" + Line("b", "x", "str") +
                             "\x1F\textra" + "\x1E\n" + Line("c", "1", "double") + "\x1E\n" +
                             Line("d", "x1", "int") + "\x1E\n" + Line("e", "maybe", "bool") + "\x1E\n" + "\x1E\n" +
                             Line("f", "2.5", "float");
    // A release build is used because a development build logs a warning of its own for the loaded
    // text, which would upset the count of warnings.
    Restart(false);
    SaveText(InHome(CurrentFile(false)), text);
    Restart(false);
    ASSERT_TRUE(SaveStore::GetLoadFlag());
    EXPECT_EQ(CountLogged(1), 3u) << "the short line, the empty line and the long line";
    EXPECT_EQ(CountLogged(2), 3u) << "the unknown tag and the two unreadable values";
    EXPECT_EQ(SaveStore::GetInt(S("a")), 1);
    // The line with the extra field is warned about but still used: its first three fields make
    // the entry.
    EXPECT_EQ(Text(SaveStore::GetString(S("b"))), "x");
    EXPECT_EQ(SaveStore::GetFloat(S("f")), 2.5f);
    for (const char* key : {"c", "d", "e"})
    {
        // An entry whose value cannot be read keeps its key and holds null. As the key is present,
        // a default passed to GetString is not used, and a typed read raises instead of falling
        // back to its default.
        EXPECT_TRUE(SaveStore::HasKey(S(key))) << key;
        EXPECT_EQ(Text(SaveStore::GetString(S(key))), "(null)") << key;
        EXPECT_EQ(Text(SaveStore::GetString(S(key), S("default"))), "(null)") << key;
        EXPECT_EQ(DataIOTest::RaisedName([&] { SaveStore::GetInt(S(key), 0); }), "System.InvalidCastException");
        EXPECT_EQ(DataIOTest::RaisedName([&] { SaveStore::GetBool(S(key)); }), "System.InvalidCastException");
    }
    // An entry without a value has nothing to write; the others are kept.
    SaveStore::SetInt(S("a"), 2);
    SaveStore::Save();
    Restart(false);
    EXPECT_EQ(CountLogged(2), 0u);
    // a, b and f remain; c, d and e had no value and were left out of the file, which now loads
    // without errors.
    EXPECT_EQ(SaveStore::Statics().values->get_Count(), 3);
    EXPECT_EQ(SaveStore::GetInt(S("a")), 2);
}

TEST_F(SaveStoreTest, AFailedSaveKeepsThePreviousFile)
{
    const std::string path = InHome(CurrentFile(true));
    SaveStore::SetInt(S("coins"), 1);
    SaveStore::Save();
    const ByteList before = ReadFile(path);
    // The temporary cannot be made: a folder has its name.
    std::filesystem::create_directory(path + ".tmp");
    // This raises the value only in memory. The save writes to the path with .tmp added before it
    // touches the real file, so when that first step fails the old bytes are still whole.
    SaveStore::SetInt(S("coins"), 2);
    ForgetLog();
    SaveStore::Save();
    EXPECT_EQ(CountLogged(2), 1u);
    EXPECT_EQ(ReadFile(path), before);

    // No path at all: logged, nothing written anywhere.
    ForgetLog();
    SaveStore::SaveFile(nullptr, true);
    EXPECT_EQ(CountLogged(2), 1u);

    std::filesystem::remove(path + ".tmp");
    // No new set is needed: the failed save left the dirty flag up, so trying again once the
    // folder is gone writes the 2.
    SaveStore::Save();
    Restart(true);
    EXPECT_EQ(SaveStore::GetInt(S("coins")), 2);
    EXPECT_EQ(FilesInHome(), std::vector<std::string>{CurrentFile(true)});
}

TEST_F(SaveStoreTest, TheDirectoryFollowsThePlatform)
{
    // Platform 8 uses the persistent path as it is. Platform 11 swaps a folder name for "saves" in
    // the second and third rows but leaves the fourth untouched. Platform 2 ignores the persistent
    // path and builds on the data path, which SetUp placed at Data under the home folder.
    const struct
    {
        int32_t platform;
        std::string persistent;
        std::string expected;
    } cases[] = {
        {8, "/var/home", "/var/home"},
        {11, "/storage/Android/data/game/files", "/storage/Android/data/game/saves"},
        {11, "/data/user/game/cache/x", "/data/user/game/saves/x"},
        {11, "/data/user/game/files", "/data/user/game/files"},
        {2, "/var/home", Home() + "/Data/Saves"},
    };
    for (const auto& c : cases)
    {
        DataIOTest::SetPlatform(c.platform);
        DataIOTest::SetPersistentDataPath(c.persistent);
        // The paths have to be set before this, since the store works out its directory and file
        // path while it initialises.
        Restart(false);
        EXPECT_EQ(Text(SaveStore::GetDirectory()), c.expected) << c.platform << " " << c.persistent;
        EXPECT_EQ(Text(SaveStore::Statics().filePath), c.expected + "/gamesave12.sav");
    }
    // Platform 11 works its directory out once.
    DataIOTest::SetPlatform(11);
    DataIOTest::SetPersistentDataPath("/a/cache");
    Restart(false);
    DataIOTest::SetPersistentDataPath("/b/cache");
    // The path changed to /b after the Restart, yet the answer still comes from /a: the first
    // result is kept for the rest of the run.
    EXPECT_EQ(Text(SaveStore::GetDirectory()), "/a/saves");

    // A directory that does not exist yet is made by the first save.
    DataIOTest::SetPlatform(2);
    // SetUp creates only the home folder, so neither Data nor Saves exists when the save below
    // runs.
    Restart(true);
    SaveStore::SetInt(S("coins"), 3);
    SaveStore::Save();
    EXPECT_TRUE(Exists(Home() + "/Data/Saves/" + CurrentFile(true)));
    Restart(true);
    EXPECT_EQ(SaveStore::GetInt(S("coins")), 3);
}

TEST_F(SaveStoreTest, ScrambledFormsPassTheReleaseTextThroughTheKeyedScrambler)
{
    Restart(false);
    SaveStore::SetString(S("name"), S("J\xC3\xBCrgen"));
    SaveStore::SetInt(S("coins"), 40);
    SaveStore::Save();
    const std::string path = InHome(CurrentFile(false));
    // Kept as the reference: SaveScrambled writes over the same path, and the two byte lists are
    // then compared word by word.
    const ByteList plain = ReadFile(path);
    SaveStore::SaveScrambled();
    const ByteList scrambled = ReadFile(path);
    ASSERT_EQ(scrambled.size(), plain.size());
    Ref<Aotrun::Array<uint8_t>> pad = SaveStore::Statics().scrambler->state;
    size_t changed = 0;
    // Starts at 1 because word 0 is the length, which is not scrambled. Each later word carries
    // one text byte in its lowest byte, and only that byte is compared.
    for (size_t word = 1; word < plain.size() / 4; ++word)
    {
        const size_t i = word - 1;
        // The pad is read from index 7 on and wraps at 256: text byte 0 uses pad[7], byte 248 uses
        // pad[255] and byte 249 uses pad[0].
        EXPECT_EQ(scrambled[word * 4], plain[word * 4] ^ pad[static_cast<int32_t>((i + 7) % 256)]) << i;
        changed += scrambled[word * 4] != plain[word * 4];
    }
    // A pad byte of zero leaves its text byte unchanged, so not every word has to differ. There
    // are size / 4 words, so size / 8 asks for more than half of them.
    EXPECT_GT(changed, plain.size() / 8);
    SaveStore::Clear();
    ASSERT_TRUE(SaveStore::LoadScrambled());
    EXPECT_EQ(Text(SaveStore::GetString(S("name"))), "J\xC3\xBCrgen");
    EXPECT_EQ(SaveStore::GetInt(S("coins")), 40);

    // The key is a setting: another key's pad does not read this file back.
    WriteFile(InHome("settings.json"), {});
    std::string settings = R"({"saveStore": {"scramblerKey": "another key"}})";
    WriteFile(InHome("settings.json"), ByteList(settings.begin(), settings.end()));
    // The settings are read again before the store is initialised, and that order lets the new key
    // reach the scrambler.
    Restart(false);
    // A second scrambler, set up here from the same key, gives the expected pad without going
    // through the store.
    Ref<Game::ByteScrambler> expected = Aotrun::New<Game::ByteScrambler>();
    expected->Init(S("another key"));
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(SaveStore::Statics().scrambler->state[i], expected->state[i]) << i;
    // Removes whatever the start-up load may have put in the table, so the check below sees only
    // what LoadScrambled brings.
    SaveStore::Clear();
    const bool loaded = SaveStore::LoadScrambled();
    // With the wrong pad the bytes may fail as UTF-8 or may decode to some other text. Both are
    // accepted; only getting the name back is a failure.
    EXPECT_FALSE(loaded && Text(SaveStore::GetString(S("name"))) == "J\xC3\xBCrgen");

    // Development builds write the plain development layout.
    Restart(true);
    SaveStore::SetInt(S("coins"), 40);
    SaveStore::Save();
    const ByteList development = ReadFile(InHome(CurrentFile(true)));
    SaveStore::SaveScrambled();
    // In this build SaveScrambled writes the same bytes as Save, and LoadScrambled below reads
    // them back plainly.
    EXPECT_EQ(ReadFile(InHome(CurrentFile(true))), development);
    SaveStore::Clear();
    EXPECT_TRUE(SaveStore::LoadScrambled());
    EXPECT_EQ(SaveStore::GetInt(S("coins")), 40);
}
