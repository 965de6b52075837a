// The game-state start-up through the player's first scene, each run on a
// home folder of its own: a first run stores the defaults and writes the
// current save once, a restart reads it and writes nothing, an older save
// alone is upgraded into a new current file beside it, and a section that no
// longer loads is logged, defaulted and written mended after the file was
// copied.
#include "Game/Tests/PlayerRunText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using GameRunTest::Quote;
using GameRunTest::Split;
using Bytes = std::vector<uint8_t>;

// Starts the real player as a separate process on prepared home folders and judges it by its exit
// status, its log and the save files it leaves. The game data is built once for the suite, and
// each test then runs the player through Run. The byte helpers turn a save file into text and
// back, so a test can take a good first save, damage one value and write it into a fresh home.
// FirstSave makes that good save on first use, and the later tests build on it.
Bytes ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    // The player has not run on such a home yet, so its Documents folder must be made first.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The release layout the player writes: the text's byte count as an int32,
// then each byte as its own int32 word, little-endian.
uint32_t WordAt(const Bytes& file, size_t at)
{
    // There is no bounds check here: the caller must make sure that at + 3 lies inside the file.
    return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 | uint32_t(file[at + 3]) << 24;
}

std::string TextOf(const Bytes& file)
{
    if (file.size() < 4)
        return std::string();
    const size_t length = WordAt(file, 0);
    std::string text;
    // The second condition stops at the last whole word, so a file cut short gives a shorter text
    // and no read past its end. A text of 4 characters takes 4 + 4 * 4 = 20 bytes.
    for (size_t i = 0; i < length && 4 + 4 * i + 3 < file.size(); ++i)
        text.push_back(char(WordAt(file, 4 + 4 * i)));
    return text;
}

void PushWord(Bytes& file, uint32_t word)
{
    // The lowest byte goes first: 258 becomes 2, 1, 0, 0, which WordAt reads back as 258.
    for (int shift = 0; shift < 32; shift += 8)
        file.push_back(uint8_t(word >> shift));
}

Bytes FileOf(const std::string& text)
{
    Bytes file;
    PushWord(file, uint32_t(text.size()));
    for (char c : text)
        PushWord(file, uint8_t(c));
    return file;
}

// The stored text of key in a save text ("(none)" without it).
std::string ValueIn(const std::string& text, const std::string& key)
{
    const std::string field = "\x1f\t";
    const size_t start = text.find(key + field);
    if (start == std::string::npos)
        return "(none)";
    const size_t value = start + key.size() + field.size();
    // For the last value no further separator is found; npos minus value is then still larger than
    // the rest, and substr returns everything to the end.
    return text.substr(value, text.find(field, value) - value);
}

size_t Count(const std::string& log, const std::string& fragment)
{
    size_t count = 0;
    for (size_t at = log.find(fragment); at != std::string::npos; at = log.find(fragment, at + 1))
        ++count;
    return count;
}

class BootstrapRunTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes running at the same time out of each other's
        // folders. A folder left by an earlier process with the same id is removed.
        s_Folder = fs::temp_directory_path() / ("kelto-bootstrap-run-" + std::to_string(getpid()));
        fs::remove_all(s_Folder);
        fs::create_directories(s_Folder);
        std::string command = Quote(KELTO_GAME_TEST_DATABUILD) + " --out " + Quote((s_Folder / "Data").string());
        for (const std::string& description : Split(KELTO_GAME_CONTENT, '|'))
            command += " " + Quote(description);
        // The result is only stored here and asserted in SetUp, so each test fails with a pointer
        // to the build log when the data could not be built.
        s_Built = std::system((command + " > " + Quote((s_Folder / "build.log").string()) + " 2>&1").c_str()) == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(s_Folder); }

    void SetUp() override { ASSERT_TRUE(s_Built) << "see " << (s_Folder / "build.log"); }

    static fs::path Home(const char* name) { return s_Folder / name; }
    // Where the player keeps the save files of a home.
    static fs::path Saves(const fs::path& home) { return home / "Documents"; }
    // One short run of the player on home; its log.
    static std::string Run(const fs::path& home)
    {
        // The log lies beside the home folder and not in it, so a first run still meets a home
        // without any files.
        const fs::path log = home.string() + ".log";
        const std::string command = Quote(KELTO_PLAYER) + " --headless --frames 3 --screen 160x240@1 --data " +
                                    Quote((s_Folder / "Data").string()) + " --home " + Quote(home.string()) + " > " +
                                    Quote(log.string()) + " 2>&1";
        const int status = std::system(command.c_str());
        const Bytes bytes = ReadBytes(log);
        const std::string text(bytes.begin(), bytes.end());
        // The log is returned even after a failed run, so the caller's own checks can still print
        // it.
        EXPECT_EQ(status, 0) << command << "\n" << text;
        return text;
    }
    // The save file of a format in home (the player's build picks its suffix).
    static fs::path SaveFile(const fs::path& home, int format)
    {
        // The dot belongs to the prefix so that format 1 would not match a name beginning with
        // gamesave12.
        const std::string prefix = "gamesave" + std::to_string(format) + ".";
        // With an error code, a missing Documents folder gives an empty loop and so an empty path
        // instead of an exception.
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(Saves(home), error))
        {
            const std::string name = entry.path().filename().string();
            // The .sav ending leaves out the copies ending in .mended-copy. The size test keeps
            // size() - 4 from wrapping around on a short name.
            if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".sav") == 0)
                return entry.path();
        }
        return fs::path();
    }
    // A first run's save file, made once.
    static fs::path FirstSave()
    {
        static fs::path made;
        // A path is kept only once a file was found; after a failed attempt the next call runs the
        // player again.
        if (made.empty())
        {
            Run(Home("first"));
            made = SaveFile(Home("first"), 12);
        }
        return made;
    }


private:
    static inline fs::path s_Folder;
    static inline bool s_Built = false;
};

TEST_F(BootstrapRunTest, AFirstRunStoresTheDefaultsAndARestartWritesNothing)
{
    const fs::path home = Home("restart");
    const std::string first = Run(home);
    const fs::path file = SaveFile(home, 12);
    ASSERT_FALSE(file.empty()) << first;
    const std::string text = TextOf(ReadBytes(file));
    EXPECT_EQ(ValueIn(text, "saveMarker"), "True");
    EXPECT_EQ(ValueIn(text, "promptsLeft"), "3");
    EXPECT_NE(ValueIn(text, "settings"), "(none)");
    EXPECT_EQ(ValueIn(text, "sectionThirteenFlag"), "(none)") << "section 13 is not loaded at start-up";
    EXPECT_EQ(ValueIn(text, "progressValues"), "(none)") << "nor is section 15";

    const Bytes before = ReadBytes(file);
    // Equal bytes alone would not reveal a file rewritten with the same content, so the write time
    // is compared as well.
    const fs::file_time_type written = fs::last_write_time(file);
    const std::string second = Run(home);
    EXPECT_TRUE(ReadBytes(file) == before);
    EXPECT_EQ(fs::last_write_time(file), written) << "a restart writes nothing";
    EXPECT_EQ(Count(first + second, "GameState: "), 0u) << first << second;
    EXPECT_EQ(Count(first + second, "Exception"), 0u) << first << second;
}

TEST_F(BootstrapRunTest, AnOlderSaveAloneIsUpgradedIntoANewCurrentFile)
{
    const fs::path current = FirstSave();
    ASSERT_FALSE(current.empty());
    const fs::path home = Home("older");
    // "gamesave12" is 10 characters long, so the replacement changes only the format number and
    // keeps the build's own suffix. The content stays that of the current save; the name alone
    // makes it an older one.
    const fs::path older = Saves(home) / current.filename().string().replace(0, 10, "gamesave7");
    WriteBytes(older, ReadBytes(current));
    const Bytes olderBytes = ReadBytes(older);

    const std::string log = Run(home);
    const fs::path made = SaveFile(home, 12);
    ASSERT_FALSE(made.empty()) << log;
    EXPECT_EQ(ValueIn(TextOf(ReadBytes(made)), "saveMarker"), "True");
    EXPECT_TRUE(ReadBytes(older) == olderBytes) << "the older file is kept as it was";
}

TEST_F(BootstrapRunTest, ASectionThatNoLongerLoadsIsDefaultedAndTheFileCopiedBeforeItIsMended)
{
    const fs::path current = FirstSave();
    ASSERT_FALSE(current.empty());
    const std::string text = TextOf(ReadBytes(current));
    const std::string stages = ValueIn(text, "stageRecordsMode0");
    ASSERT_NE(stages, "(none)");
    const fs::path home = Home("mended");
    const fs::path file = Saves(home) / current.filename();
    std::string broken = text;
    broken.replace(broken.find(stages), stages.size(), "not a table");
    // FileOf counts the characters again, which is needed because the replacement has another
    // length than the stages it replaces.
    WriteBytes(file, FileOf(broken));
    const Bytes brokenBytes = ReadBytes(file);

    const std::string log = Run(home);
    EXPECT_EQ(Count(log, "GameState: save section 2 does not load and takes its defaults"), 1u) << log;
    // The copy holds the broken bytes, so it must be taken before the mended save overwrites the
    // file.
    EXPECT_TRUE(ReadBytes(file.string() + ".mended-copy") == brokenBytes);
    EXPECT_EQ(ValueIn(TextOf(ReadBytes(file)), "stageRecordsMode0"), stages) << "the default stages, stored";

    const Bytes mended = ReadBytes(file);
    // A second run shows that the mending lasts: nothing is logged and the file stays the same
    // byte for byte.
    const std::string again = Run(home);
    EXPECT_EQ(Count(again, "does not load"), 0u) << again;
    EXPECT_TRUE(ReadBytes(file) == mended) << "the mended file reads cleanly";
}

TEST_F(BootstrapRunTest, SettingsOutOfRangeOrIncompleteTakeTheirDefaults)
{
    const fs::path current = FirstSave();
    ASSERT_FALSE(current.empty());
    const std::string text = TextOf(ReadBytes(current));
    const std::string settings = ValueIn(text, "settings");
    // The defaults with the effects volume 250 and the music volume -5.
    std::vector<std::string> elements = Split(settings, ',');
    ASSERT_EQ(elements.size(), 8u) << settings;
    elements[2] = "250";
    elements[5] = "-5";
    // The eight elements are joined again with commas, the first without one in front, so only
    // elements 2 and 5 differ from the defaults.
    std::string loud;
    for (const std::string& element : elements)
        loud += (loud.empty() ? "" : ",") + element;
    const struct
    {
        const char* home;
        std::string stored;
        const char* logged;
    } cases[] = {
        {"short-settings", "0,50,100", "the saved settings are incomplete"},
        {"loud-settings", loud, "is out of range"},
    };
    for (const auto& c : cases)
    {
        const fs::path file = Saves(Home(c.home)) / current.filename();
        std::string changed = text;
        changed.replace(changed.find(settings), settings.size(), c.stored);
        WriteBytes(file, FileOf(changed));
        const std::string log = Run(Home(c.home));
        // At least one message is asked for and not exactly one, as the loud settings hold two
        // values out of range.
        EXPECT_GE(Count(log, c.logged), 1u) << c.home << "\n" << log;
        // Comparing with the whole default text shows that the missing elements are filled in and
        // both bad volumes replaced in the stored file.
        EXPECT_EQ(ValueIn(TextOf(ReadBytes(file)), "settings"), settings) << c.home;
        EXPECT_TRUE(fs::exists(file.string() + ".mended-copy")) << c.home;
    }
}
} // namespace
