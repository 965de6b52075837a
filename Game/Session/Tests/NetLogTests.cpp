// The network log file: off until started, appended as UTF-16LE without a
// byte-order mark, each entry stamped with the local time the test sets,
// and whole lines from two threads at once.
#include "Game/Session/NetClient.h"
#include "Game/Session/NetLog.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/System/DateTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <unistd.h>

using Aotrun::Ref;
using Aotrun::operator""_s;
using Game::NetClient;
using Game::NetLog;
using System::DateTime;

#if defined(KELTO_SANITIZE_THREAD)
// The collector stops threads with signals that ThreadSanitizer may hold back
// ("Signals delivery fails constantly"): the two writers run with collections
// held off there, so the run checks the log's lock and nothing else.
extern "C" void GC_disable(void);
extern "C" void GC_enable(void);
#endif

namespace
{
// Ticks that the replaced clock reports. It is atomic because the two writer threads read it while
// stamping their lines, and at namespace scope because the clock hook takes a plain function that
// can capture nothing.
std::atomic<int64_t> s_LocalTicks{0};

DateTime SetClock() { return DateTime::FromTicks(s_LocalTicks.load(), System::DateTimeKind::Local); }

// Only the time of day varies; the date stays 5 March 2014, which the expected stamps below rely
// on.
void SetLocalTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond)
{
    s_LocalTicks = DateTime::Make(2014, 3, 5, hour, minute, second, millisecond).get_Ticks();
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string rather than an error.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// UTF-16LE bytes of an ASCII text.
std::string Wide(const std::string& text)
{
    // Works for ASCII only, where the high byte of each unit is zero: "old" becomes 6 bytes, each
    // letter followed by a zero.
    std::string bytes;
    for (char c : text)
    {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

// The ASCII text of UTF-16LE bytes; "?" for a unit above 127 or a half unit.
std::string Narrow(const std::string& bytes)
{
    std::string text;
    // The high byte comes second, so U+0141, stored as 41 01, turns into "?" instead of passing
    // for the letter A.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(bytes[i + 1] == 0 && static_cast<unsigned char>(bytes[i]) < 128 ? bytes[i] : '?');
    if (bytes.size() % 2)
        text.push_back('?');
    return text;
}

// Gives each test its own temporary folder, a log that is off and a fixed clock. The log's state
// is reached through static calls and outlives a test, so both ends of the fixture reset it.
class NetLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/kelto-net-log-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        Aotrun::New<NetLog>(); // off, as at program start
        SetLocalTime(17, 4, 9, 120);
        DateTime::SetLocalClock(&SetClock);
    }
    void TearDown() override
    {
        // The log is closed before its state is replaced and before its folder is deleted; the
        // real clock comes back only once nothing more will be logged.
        Client()->StopLog();
        Aotrun::New<NetLog>();
        DateTime::SetLocalClock(nullptr);
        std::filesystem::remove_all(m_Folder);
    }
    Ref<System::String> Folder() const { return System::String::New(m_Folder); }
    std::string PathOf(const char* name) const { return m_Folder + "/" + name; }
    // A new client for each call is enough, because an entry logged through one client lands in
    // the log that another one started.
    static Ref<NetClient> Client() { return Aotrun::New<NetClient>(); }

    std::string m_Folder;
};
} // namespace

TEST_F(NetLogTest, NothingIsWrittenBeforeStart)
{
    for (int i = 0; i < 5; ++i)
        Client()->Log("before the start"_s);
    // Open on its own must not switch the log on: without an earlier Start there is no file for it
    // to open.
    NetLog::Open();
    NetLog::WriteLine("still off"_s);
    EXPECT_FALSE(NetLog::IsOpen());
    EXPECT_TRUE(std::filesystem::is_empty(m_Folder));
}

TEST_F(NetLogTest, StartAppendsOnANewLineAndTheNextEntryContinuesIt)
{
    {
        // The inner block closes the stream, so the old text is on disk before the log appends to
        // it.
        std::ofstream old(PathOf("net.log"), std::ios::binary);
        old << Wide("old run");
    }
    Client()->StartLog(Folder(), "net.log"_s);
    EXPECT_FALSE(NetLog::IsOpen()) << "closed after the start entry";
    // The clock moves between entries to show that each is stamped when it is written. The small
    // values check the padding: 7 milliseconds print as 007.
    SetLocalTime(23, 59, 58, 7);
    Client()->Log("connected \u0141"_s);
    SetLocalTime(0, 0, 1, 999);
    Client()->Log("second"_s);

    const std::string bytes = ReadBytes(PathOf("net.log"));
    // Start writes a line end first and none after its own entry, while Log ends each entry with
    // one. So "old run" gets its line finished, and the first logged entry follows "Network log
    // started" on the same line.
    EXPECT_EQ(Narrow(bytes), "old run\n"
                             "2014-03-05 17:04:09.120 | Network log started"
                             "2014-03-05 23:59:58.007 | connected ?\n"
                             "2014-03-05 00:00:01.999 | second\n");
    // Narrow hides this character behind "?", so its two bytes are looked up in the raw file.
    EXPECT_NE(bytes.find(std::string("\x41\x01", 2)), std::string::npos) << "U+0141 as 41 01";
}

TEST_F(NetLogTest, ANewFileHasNoByteOrderMarkAndStartWhileOpenDoesNothing)
{
    NetLog::Start(Folder(), "fresh.log"_s);
    const std::string bytes = ReadBytes(PathOf("fresh.log"));
    ASSERT_GE(bytes.size(), 2u);
    // The length 2 is given because the string constructor would otherwise stop at the zero byte.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\n\0", 2)) << "the line end first, no FF FE";

    // While the file is open another start does nothing; StopLog closes it.
    NetLog::Open();
    ASSERT_TRUE(NetLog::IsOpen());
    Client()->StartLog(Folder(), "other.log"_s);
    EXPECT_FALSE(std::filesystem::exists(PathOf("other.log")));
    Client()->StopLog();
    EXPECT_FALSE(NetLog::IsOpen());
    // Stopping a log that is already closed must do no harm, and the same start that was ignored
    // above must now create its file.
    Client()->StopLog();
    Client()->StartLog(Folder(), "other.log"_s);
    EXPECT_TRUE(std::filesystem::exists(PathOf("other.log")));
}

TEST_F(NetLogTest, UnwritableFilesDropTheLineAndTheCallerGoesOn)
{
    const struct
    {
        const char* name;
        std::string folder;
        const char* file;
    } cases[] = {
        {"a missing folder", m_Folder + "/missing", "net.log"},
        {"a folder as the file", m_Folder, "sub"},
        {"a name leaving its folder", m_Folder + "/sub", "../escaped.log"},
        {"a name with a separator", m_Folder, "sub/inside.log"},
        {"a name of ..", m_Folder + "/sub", ".."},
        {"an empty name", m_Folder, ""},
    };
    // The folder exists before the loop runs, so the names with a separator or ".." would have
    // somewhere to land. Their refusal therefore comes from the name and not from a missing
    // folder.
    std::filesystem::create_directory(m_Folder + "/sub");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An empty name means nothing was raised: neither the failing start nor the entry after it
        // may disturb the caller.
        EXPECT_EQ(DataIOTest::RaisedName([&] {
                      NetLog::Start(System::String::New(c.folder), System::String::New(c.file));
                      Client()->Log("dropped"_s);
                  }),
                  "");
        EXPECT_FALSE(NetLog::IsOpen());
    }
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "/escaped.log"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "/sub/inside.log"));
    EXPECT_TRUE(std::filesystem::is_empty(m_Folder + "/sub"));
}

// Two threads write 10000 numbered lines each. Reading them back shows torn, lost, repeated or
// reordered lines, because each line carries its writer's letter and number.
TEST_F(NetLogTest, TwoThreadsLeaveEveryLineWhole)
{
    constexpr int kLines = 10000;
    Client()->StartLog(Folder(), "threads.log"_s);
    Client()->Log(""_s); // ends the start entry's line
    auto writer = [](char name) {
        // The thread must be attached to the runtime before it creates managed strings, and
        // detached before it ends.
        RtThread* attached = aotrun_thread_attach(aotrun_domain_get());
        for (int i = 0; i < kLines; ++i)
            NetLog::Write(System::String::New(std::string(1, name) + " line " + std::to_string(i)));
        aotrun_thread_detach(attached);
    };
#if defined(KELTO_SANITIZE_THREAD)
    GC_disable();
#endif
    std::thread first(writer, 'A');
    std::thread second(writer, 'B');
    first.join();
    second.join();
#if defined(KELTO_SANITIZE_THREAD)
    GC_enable();
#endif

    std::istringstream lines(Narrow(ReadBytes(PathOf("threads.log"))));
    std::string line;
    // The file is new and Start begins with a line end, so line one is empty. Line two holds the
    // start entry together with the empty entry logged after it, and the numbered lines begin at
    // line three.
    std::getline(lines, line); // the empty first line
    std::getline(lines, line); // the start entry
    // The number expected next from each writer. The two writers may interleave freely, but each
    // one's own lines must appear in rising order.
    int next[2] = {0, 0};
    const std::string stamp = "2014-03-05 17:04:09.120 | ";
    while (std::getline(lines, line))
    {
        ASSERT_EQ(line.compare(0, stamp.size(), stamp), 0) << line;
        const std::string text = line.substr(stamp.size());
        ASSERT_TRUE(text.size() > 7 && (text[0] == 'A' || text[0] == 'B') && text.compare(1, 6, " line ") == 0) << line;
        const int writer = text[0] - 'A';
        ASSERT_EQ(text.substr(7), std::to_string(next[writer])) << line;
        ++next[writer];
    }
    // The loop checks only lines that are present; these totals catch lines missing from the end.
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
}
