// The key-value file store over a temporary data folder: the version entry,
// the file's lines, saving after a reset, and the folder of each platform.
// (Downloads are stored in the web tests: they need a finished request.)
#include "Game/DataIO/KeyValueFile.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using Game::KeyValueFile;

namespace
{
using Aotrun::Ref;

Ref<System::String> S(const std::string& text) { return System::String::New(text); }

// Each test gets its own folder tree under the temporary directory, so a store file written by one
// test cannot be seen by the next. The paths and the platform are set before a store is opened,
// because the store's folder depends on them.
class KeyValueFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::atomic<int> s_Count{0};
        // The process id separates test processes running side by side, and the counter separates
        // the tests within one process. A folder left behind by an earlier process with the same
        // id is removed first.
        m_Root = ::testing::TempDir() + "kelto-keyvalue-" + std::to_string(getpid()) + "-" + std::to_string(s_Count++);
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root);
        // The device's layout: the data folder two levels below the
        // application's folder.
        DataIOTest::SetDataPath(m_Root + "/App/Player.app/Data");
        // The path has no trailing slash, which shows in the folder test: on platform 11 the
        // folder name is joined directly to it.
        DataIOTest::SetPersistentDataPath(m_Root + "/Home");
        DataIOTest::SetPlatform(8);
    }
    // The folder test ends on platform 0, so the platform is put back to 8 here. Removal takes an
    // error code so that a failed delete does not throw out of the teardown.
    void TearDown() override
    {
        DataIOTest::SetPlatform(8);
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }

    // The store file of folder "Records/" and file "store.txt" on platform 8.
    std::string StorePath() const { return m_Root + "/App/Documents/Records/store.txt"; }
    // Every call builds a new store that reads the file in its constructor, so a value read
    // through Open() comes from the disk and not from an earlier store's entries.
    static Ref<KeyValueFile> Open() { return Aotrun::New<KeyValueFile>(S("Records/"), S("store.txt")); }

    // The folder is created here because opening a store creates none. The temporary stream closes
    // at the end of its statement, so the text is on disk before a test opens the store.
    void WriteStore(const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(StorePath()).parent_path());
        std::ofstream(StorePath(), std::ios::binary) << text;
    }
    // An absent file reads as an empty string, so comparing with the full expected text also
    // proves that the file exists.
    std::string ReadStore() const
    {
        std::ifstream in(StorePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::string Value(const Ref<KeyValueFile>& store, const char* key)
    {
        Ref<System::String> value;
        return store->entries->TryGetValue(S(key), &value) ? value->ToUtf8() : "<none>";
    }

    std::string m_Root;
};
} // namespace

TEST_F(KeyValueFileTest, ANewStoreHoldsVersionOneAndWritesNothingUntilSaved)
{
    Ref<KeyValueFile> store = Open();
    EXPECT_EQ(store->entries->Count(), 1);
    EXPECT_EQ(Value(store, KeyValueFile::kVersionKey), "1");
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/App/Documents")) << "nothing written";

    // The entry lives in memory until Save() writes one "key|value" line for each entry, with the
    // version line first.
    store->entries->Add(S("name"), S("value"));
    store->Save();
    EXPECT_EQ(ReadStore(), "version|1\nname|value\n");
    EXPECT_EQ(Value(Open(), "name"), "value");
}

TEST_F(KeyValueFileTest, AnOlderVersionDropsTheEntriesAndTheNextSaveLeavesOnlyTheVersion)
{
    // Version 0 is below the required 1, so the three other entries are dropped on opening. The
    // long last line makes the old file longer than the new one: if saving overwrote without
    // truncating, its tail would survive and the exact comparison below would fail.
    WriteStore("version|0\nalpha|1\nbeta|2\ngamma|a long value that the old file held\n");
    Ref<KeyValueFile> store = Open();
    EXPECT_EQ(store->entries->Count(), 1);
    EXPECT_EQ(Value(store, KeyValueFile::kVersionKey), "1");
    EXPECT_NE(ReadStore().find("alpha"), std::string::npos) << "the file keeps its content until saved";
    store->Save();
    EXPECT_EQ(ReadStore(), "version|1\n");

    // An equal or a newer version keeps its entries. Version 7 also stays 7 and is not lowered to
    // 1, and EnsureVersion(1) returns false because there is nothing to drop.
    for (const char* version : {"1", "7"})
    {
        WriteStore(std::string("version|") + version + "\nalpha|1\n");
        Ref<KeyValueFile> kept = Open();
        EXPECT_EQ(kept->entries->Count(), 2) << version;
        EXPECT_EQ(Value(kept, KeyValueFile::kVersionKey), version);
        EXPECT_FALSE(kept->EnsureVersion(1));
    }
    // The loop's last file holds version 7, which is below 8, so this call reports that the store
    // was out of date.
    EXPECT_TRUE(Open()->EnsureVersion(8));
}

TEST_F(KeyValueFileTest, OnlyLinesWithExactlyOneBarAreEntries)
{
    // Of the seven lines four count: the version, "plain", the empty key and the empty value. The
    // line with two bars, the one without a bar and the blank one are skipped without an error.
    WriteStore("version|1\nplain|value\ntwo|bars|here\nno bar\n\n|empty key\nempty value|\n");
    Ref<KeyValueFile> store = Open();
    EXPECT_EQ(store->entries->Count(), 4);
    EXPECT_EQ(Value(store, "plain"), "value");
    EXPECT_EQ(Value(store, "two"), "<none>");
    EXPECT_EQ(Value(store, ""), "empty key");
    EXPECT_EQ(Value(store, "empty value"), "");

    // A value with a line feed does not come back as one entry.
    store->entries->Add(S("lines"), S("one\ntwo"));
    // The value is saved as the lines "lines|one" and "two". On reading, the second has no bar and
    // is skipped, so the value comes back cut to "one".
    store->Save();
    EXPECT_EQ(Value(Open(), "lines"), "one");
}

// A repeated key is not resolved in favour of either line, and a version that is not a number does
// not count as an old one. Both raise while the store is being constructed, so the caller gets no
// store.
TEST_F(KeyValueFileTest, BadFilesRaiseOutOfTheConstructor)
{
    WriteStore("version|1\nkey|a\nkey|b\n");
    EXPECT_EQ(DataIOTest::RaisedName([] { Open(); }), "System.ArgumentException");
    WriteStore("version|one\n");
    EXPECT_EQ(DataIOTest::RaisedName([] { Open(); }), "System.FormatException");
}

TEST_F(KeyValueFileTest, TheFolderFollowsThePlatform)
{
    // Platform 8 drops the last two parts of the data path and adds "Documents/". Platform 11
    // appends the folder name to the persistent path as it stands, which turns "/Home" and
    // "Records/" into "/HomeRecords/". Platform 0 stays inside the data path, under
    // "KeyValueStores/".
    const struct
    {
        int32_t platform;
        std::string folder;
    } cases[] = {{8, m_Root + "/App/Documents/Records/"},
                 {11, m_Root + "/HomeRecords/"},
                 {0, m_Root + "/App/Player.app/Data/KeyValueStores/Records/"}};
    for (const auto& c : cases)
    {
        DataIOTest::SetPlatform(c.platform);
        Ref<KeyValueFile> store = Open();
        EXPECT_EQ(store->FolderPath()->ToUtf8(), c.folder) << c.platform;
        // None of the three folders exists yet, so saving has to create the whole chain before it
        // writes the file.
        store->Save();
        EXPECT_TRUE(std::filesystem::exists(c.folder + "store.txt")) << c.platform;
    }
}
