#include "Runtime/PlatformServices/PlayerPrefs.h"

#include "ServicesTestFolder.h"

#include "Platform/ShellKit/PropertyValue.h"
#include "Platform/ShellKit/UserDefaults.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Time/MonotonicClock.h"
#include "Runtime/Core/Time/VirtualClock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using ShellKit::PropertyValue;
using ShellKit::UserDefaults;

namespace
{
class PlayerPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_StorePath = m_Folder.Path() + "/prefs.plist";
        UserDefaults::SetStandardPath(m_StorePath);
    }
    void TearDown() override
    {
        UserDefaults::SetStandardPath(std::string());
        SetApplicationHomeFolder(std::string());
    }

    // What a process started now would read from the file.
    PropertyValue ReadFileValue(const std::string& key) const { return UserDefaults(m_StorePath).ValueForKey(key); }
    void Restart() { UserDefaults::SetStandardPath(m_StorePath); }

    ServicesTestFolder m_Folder;
    std::string m_StorePath;
};
} // namespace

// What the readers make of each kind of stored value.
TEST_F(PlayerPrefsTest, ReadersFollowTheTypeRules)
{
    UserDefaults& store = UserDefaults::Standard();
    store.SetString("digits", "42");
    store.SetReal("real", 3.0);
    store.SetBool("flag", true);
    store.SetInteger("wide", int64_t(0x100000005));
    PlayerPrefs::SetInt("negative", -123456);
    PlayerPrefs::SetString("text", "caf\xC3\xA9");

    const struct
    {
        const char* key;
        int32_t intValue;     // GetInt with default 7
        const char* text;     // GetString with default "d"
        bool hasKey;
    } kCases[] = {
        {"absent", 7, "d", false},
        {"digits", 7, "42", true},            // a string of digits is no number
        {"real", 7, "d", true},               // a real is no integer kind
        {"flag", 1, "d", true},               // a boolean number is a char
        {"wide", 5, "d", true},               // the low 32 bits, as an int value
        {"negative", -123456, "d", true},
        {"text", 7, "caf\xC3\xA9", true},
    };
    // The same answers from the store in memory and from its file after a
    // restart: the file keeps every value's type.
    for (bool restarted : {false, true})
    {
        if (restarted)
        {
            PlayerPrefs::Sync();
            Restart();
        }
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(std::string(c.key) + (restarted ? " after a restart" : ""));
            EXPECT_EQ(PlayerPrefs::GetInt(c.key, 7), c.intValue);
            EXPECT_EQ(PlayerPrefs::GetString(c.key, "d"), c.text);
            EXPECT_EQ(PlayerPrefs::HasKey(c.key), c.hasKey);
        }
    }
    EXPECT_EQ(UserDefaults::Standard().ValueForKey("negative").NumberTypeCode(), 'q');
    EXPECT_EQ(PlayerPrefs::GetString("absent"), "");
}

TEST_F(PlayerPrefsTest, ValuesSurviveARestartUnderTheirMappedKeys)
{
    EXPECT_EQ(PlayerPrefs::MapKey("a@b@@c"), "a_b__c");
    EXPECT_TRUE(PlayerPrefs::SetInt("score@stage1", -2147483647 - 1));
    EXPECT_TRUE(PlayerPrefs::SetString("name@", "Ann"));
    EXPECT_TRUE(PlayerPrefs::SetInt("plain", 12));
    PlayerPrefs::Sync();
    Restart();

    EXPECT_EQ(PlayerPrefs::GetInt("score_stage1", 0), -2147483647 - 1);
    EXPECT_EQ(PlayerPrefs::GetInt("score@stage1", 0), -2147483647 - 1);
    EXPECT_TRUE(PlayerPrefs::HasKey("score_stage1"));
    EXPECT_FALSE(PlayerPrefs::HasKey("score@stage2"));
    EXPECT_EQ(PlayerPrefs::GetString("name_", "?"), "Ann");
    EXPECT_EQ(PlayerPrefs::GetInt("name@", 9), 9);
    EXPECT_EQ(PlayerPrefs::GetString("plain", "?"), "?");
    EXPECT_EQ(UserDefaults::Standard().AllKeys(), (std::vector<std::string>{"score_stage1", "name_", "plain"}));

    // "@" and "_" name one preference: the later write wins.
    PlayerPrefs::SetInt("level_1", 1);
    PlayerPrefs::SetInt("level@1", 2);
    EXPECT_EQ(PlayerPrefs::GetInt("level_1", 0), 2);
}

TEST_F(PlayerPrefsTest, YesNoValues)
{
    PlayerPrefs::SetString("upper", "YES");
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::SetInt("number", 1);
    PlayerPrefs::SetBool("on", true);
    PlayerPrefs::SetBool("off", false);
    EXPECT_EQ(PlayerPrefs::GetString("on"), "yes");
    EXPECT_EQ(PlayerPrefs::GetString("off"), "no");
    for (bool fallback : {false, true})
    {
        EXPECT_TRUE(PlayerPrefs::GetBool("on", fallback));
        EXPECT_FALSE(PlayerPrefs::GetBool("off", fallback));
        for (const char* key : {"absent", "upper", "empty", "number"})
            EXPECT_EQ(PlayerPrefs::GetBool(key, fallback), fallback) << key;
    }
}

// The system's language list sits in the store's registered domain: deleting
// the player's preferences leaves it.
TEST_F(PlayerPrefsTest, DeleteAllRemovesThePreferencesButNotTheSystemValues)
{
    PropertyValue languages = PropertyValue::MakeArray();
    languages.Append(PropertyValue("fr-CA"));
    PropertyValue system = PropertyValue::MakeDictionary();
    system.Set("AppleLanguages", languages);
    UserDefaults::Standard().RegisterDefaults(system);
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetString("b@", "x");
    PlayerPrefs::Sync();

    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("b@"));
    EXPECT_TRUE(PlayerPrefs::HasKey("AppleLanguages"));
    EXPECT_EQ(UserDefaults::Standard().ValueForKey("AppleLanguages"), languages);
    PlayerPrefs::Sync();
    EXPECT_TRUE(ReadFileValue("a").IsNone());
    EXPECT_TRUE(UserDefaults(m_StorePath).AllKeys().empty());
    // Registered values are never written to the player's file.
    EXPECT_TRUE(ReadFileValue("AppleLanguages").IsNone());
}

// Changes reach the file at most kSaveInterval after they were made, without
// a pause or a shutdown: a crash loses no more than that.
TEST_F(PlayerPrefsTest, ChangesAreSavedThrottledAfterTheyWereMade)
{
    VirtualClock clock;
    ScopedMonotonicClock scope(clock);
    PlayerPrefs::Sync();
    PlayerPrefs::SetInt("coins", 10);
    EXPECT_FALSE(PlayerPrefs::SaveIfDue());
    clock.Advance(PlayerPrefs::kSaveInterval * 0.5);
    EXPECT_FALSE(PlayerPrefs::SaveIfDue());
    EXPECT_TRUE(ReadFileValue("coins").IsNone());

    clock.Advance(PlayerPrefs::kSaveInterval * 0.5);
    EXPECT_TRUE(PlayerPrefs::SaveIfDue());
    EXPECT_EQ(ReadFileValue("coins"), PropertyValue(int64_t(10)));

    // Every frame asks; only one save per interval runs.
    PlayerPrefs::SetInt("coins", 11);
    int saves = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        clock.Advance(1.0 / 60);
        saves += PlayerPrefs::SaveIfDue() ? 1 : 0;
        PlayerPrefs::SetInt("coins", 12 + frame);
    }
    EXPECT_EQ(saves, 1); // at the 60th frame, before its change
    EXPECT_EQ(ReadFileValue("coins"), PropertyValue(int64_t(70)));
    // A pause writes at once and starts the interval again.
    PlayerPrefs::SetInt("coins", 100);
    PlayerPrefs::Sync();
    EXPECT_EQ(ReadFileValue("coins"), PropertyValue(int64_t(100)));
    clock.Advance(PlayerPrefs::kSaveInterval * 0.9);
    EXPECT_FALSE(PlayerPrefs::SaveIfDue());
}

// A process killed while it runs (no pause, no shutdown) keeps what it
// stored up to its last throttled save.
TEST_F(PlayerPrefsTest, AKilledProcessKeepsTheChangesOfItsLastSave)
{
    PlayerPrefs::SetInt("stage", 1);
    PlayerPrefs::Sync();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        VirtualClock clock;
        ScopedMonotonicClock scope(clock);
        PlayerPrefs::Sync();
        PlayerPrefs::SetInt("stage", 2);
        PlayerPrefs::SetString("weapon", "rifle");
        clock.Advance(PlayerPrefs::kSaveInterval);
        PlayerPrefs::SaveIfDue();
        PlayerPrefs::SetInt("stage", 3); // after the save: lost with the process
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("stage", 0), 2);
    EXPECT_EQ(PlayerPrefs::GetString("weapon", ""), "rifle");
}

TEST_F(PlayerPrefsTest, TheStoreLivesInTheApplicationLibrary)
{
    SetApplicationHomeFolder(m_Folder.Path() + "/home");
    const std::string path = PlayerPrefs::GetStorePath();
    EXPECT_EQ(path, m_Folder.Path() + "/home/Library/Preferences/kelto.player.plist");
    PlayerPrefs::OpenStore();
    EXPECT_TRUE(std::filesystem::is_directory(m_Folder.Path() + "/home/Library/Preferences"));
    EXPECT_EQ(UserDefaults::Standard().GetPath(), path);
    PlayerPrefs::SetInt("opened", 1);
    PlayerPrefs::Sync();
    PlayerPrefs::OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("opened", 0), 1);
}

// Script text can hold anything: control characters, and bytes that are no
// UTF-8 at all. None of it may cost the other preferences at the next start.
TEST_F(PlayerPrefsTest, OddTextDoesNotDamageTheStoredFile)
{
    const std::string odd[] = {std::string("nul\0in", 6), "bell\x07", "tab\tand\nnewline\r", "bad\xFF\xFE",
                               "cut\xE2\x82", "]]>&<", " spaced "};
    PlayerPrefs::SetInt("anchor", 1);
    for (size_t i = 0; i < std::size(odd); ++i)
    {
        PlayerPrefs::SetString("value" + std::to_string(i), odd[i]);
        PlayerPrefs::SetInt(odd[i], int32_t(i));
    }
    PlayerPrefs::Sync();
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("anchor", 0), 1);
    for (size_t i = 0; i < std::size(odd); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(PlayerPrefs::GetString("value" + std::to_string(i), "?"), odd[i]);
        EXPECT_EQ(PlayerPrefs::GetInt(odd[i], -1), int32_t(i));
    }
}
