// The state-three record on the shell's own preference store: its defaults
// and a reply reach the preferences file as the texts the loaders read back,
// and a later run finds them there and writes nothing.
#include "Game/Session/PreferenceArrays.h"
#include "Game/Session/StateThreeKeys.h"
#include "Game/Session/StateThreeRecord.h"

#include "Runtime/PlatformServices/PlayerPrefs.h"

#include "Platform/ShellKit/PropertyValue.h"
#include "Platform/ShellKit/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace Keys = Game::StateThreeKeys;
using ShellKit::UserDefaults;

namespace
{
// Lays out a 76-byte reply: seven head words, a name field of 32 bytes and four entry words. The
// name may have at most 16 UTF-16 units, since a longer one would be written past the end of its
// field.
std::vector<uint8_t> Reply204WithOneEntry(const std::u16string& name)
{
    std::vector<uint8_t> bytes;
    auto word = [&bytes](uint32_t w) {
        bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)});
    };
    // The first word is the status and the last the entry count; the five between equal the
    // defaults that Enter stores, so they change nothing.
    for (uint32_t w : {1u, 1u, 1u, 0u, 0u, 10u, 1u})
        word(w);
    std::vector<uint8_t> text(32, 0);
    for (size_t i = 0; i < name.size(); ++i)
    {
        text[2 * i] = uint8_t(name[i]);
        text[2 * i + 1] = uint8_t(name[i] >> 8);
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    for (uint32_t w : {7u, 8u, 9u, 10u})
        word(w);
    return bytes;
}

class SessionPrefsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp puts the real name over the six X characters in place.
        char folder[] = "/tmp/kelto-session-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        m_Path = m_Folder + "/prefs.plist";
        UserDefaults::SetStandardPath(m_Path);
    }
    void TearDown() override
    {
        // The path is changed before the folder goes, so the standard store does not keep naming a
        // deleted file.
        UserDefaults::SetStandardPath(std::string());
        std::filesystem::remove_all(m_Folder);
    }

    std::string m_Folder;
    std::string m_Path;
};
} // namespace

TEST_F(SessionPrefsFileTest, DefaultsAndRepliesReachTheFileAndAreFoundAgain)
{
    Aotrun::Ref<Game::StateThreeRecord> record = Aotrun::New<Game::StateThreeRecord>();
    // The defaults must be stored first: the reply replaces entry 0 of four-entry lists and keeps
    // their other three.
    record->Enter();
    const std::vector<uint8_t> reply = Reply204WithOneEntry(u"a|b");
    Aotrun::Ref<Aotrun::Array<uint8_t>> payload = Aotrun::Array<uint8_t>::New(int32_t(reply.size()));
    std::copy(reply.begin(), reply.end(), payload->begin());
    EXPECT_EQ(record->HandleMessage(0x204, int32_t(reply.size()) + 8, payload), 0);
    ::PlayerPrefs::Sync();

    const UserDefaults file(m_Path);
    EXPECT_EQ(file.ValueForKey(Keys::kGroup204.status).AsInteger(), 1);
    // A '|' inside the name would split it in two on reading, so it is stored as U+FFFD, which is
    // EF BF BD in UTF-8. The literal is broken before b because b is a hex digit and would extend
    // the \xBD escape.
    EXPECT_EQ(file.ValueForKey(Keys::kGroup204.names).AsString(), "a\xEF\xBF\xBD" "b|Server2|Server3|Server4");
    EXPECT_EQ(file.ValueForKey(Keys::kGroup204.lists[3]).AsString(), "10;2;3;4");
    EXPECT_EQ(file.ValueForKey(Keys::kGroup203.names).AsString(), "Room1|Room2|Room3|Room4");
    EXPECT_EQ(file.ValueForKey(Keys::kGroup207.text).AsString(), "Player");
    EXPECT_EQ(file.ValueForKey(Keys::kGroup201.total).AsInteger(), 4);

    // The next run reads the same file: nothing is written again.
    UserDefaults::SetStandardPath(m_Path);
    const auto modified = std::filesystem::last_write_time(m_Path);
    Aotrun::New<Game::StateThreeRecord>()->Enter();
    ::PlayerPrefs::Sync();
    // The second Enter finds each group's status key and leaves the store alone, so the sync has
    // nothing to put in the file.
    EXPECT_EQ(std::filesystem::last_write_time(m_Path), modified);
    Aotrun::Ref<Aotrun::Array<System::String>> names =
        Game::PreferenceArrays::GetStringArray(System::String::New(Keys::kGroup204.names));
    ASSERT_EQ(names->Length(), 4);
    EXPECT_EQ(std::u16string(names[0]->View()), u"a\uFFFDb");
    EXPECT_EQ(Game::PreferenceArrays::GetIntArray(System::String::New(Keys::kGroup204.lists[0]))[0], 7);
}
