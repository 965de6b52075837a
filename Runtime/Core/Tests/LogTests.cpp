/*
 * Drives the logging functions and checks the exact text and console class they write, and what
 * they pass to an installed managed callback. Fixture tests read console output through a
 * ConsoleCapture member, while callbacks append to the shared s_ManagedEntries vector. Hooks and
 * callbacks are process-wide settings, so a test that installs one depends on it being removed
 * again before the next test runs.
 */
#include "Runtime/Core/Log/Log.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Owns copies of the text, so entries stay readable after the callback's pointers have gone.
struct ManagedEntry
{
    std::string message;
    std::string stackTrace;
    LogType type;
};
std::vector<ManagedEntry> s_ManagedEntries;

// Both strings must be non-null, because std::string is constructed from them.
void RecordManaged(const char* message, const char* stackTrace, LogType type)
{
    s_ManagedEntries.push_back({message, stackTrace, type});
}

// Records first and logs second, so one stored entry proves the outer message arrived and the
// nested one did not come back here.
void LogFromInsideCallback(const char* message, const char* stackTrace, LogType type)
{
    RecordManaged(message, stackTrace, type);
    LogMessage("nested", 0, "", 1, kModeError);
}

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override { s_ManagedEntries.clear(); }
    // Uninstalls both hooks even when an ASSERT ends the test early. The capture member is still
    // alive here, since members are destroyed after TearDown.
    void TearDown() override
    {
        SetManagedLogCallback(nullptr, false);
        SetLogPreprocessHook(nullptr);
    }
    ConsoleCapture capture;
};
} // namespace

// The two mappings are independent: 0x804 is an Error by type but lands in console class 3, and
// 0x1000 is a Warning with class 0.
TEST(LogClassification, ModesMapToLogTypeAndConsoleClass)
{
    struct Case
    {
        int mode;
        LogType type;
        int consoleClass;
    } cases[] = {
        {0x1, LogType::Error, 0},       {0x11, LogType::Error, 0},       {0x8011, LogType::Error, 0},
        {0x2, LogType::Assert, 1},      {0x200, LogType::Warning, 2},    {0x4, LogType::Log, 3},
        {0x804, LogType::Error, 3},     {0x4400, LogType::Log, 3},       {0x4200, LogType::Warning, 2},
        {0x4100, LogType::Error, 0},    {0x20104, LogType::Exception, 3}, {0x80, LogType::Warning, 2},
        {0x1000, LogType::Warning, 0},  {0x100000, LogType::Error, 0},   {0, LogType::Log, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LogTypeFromMode(c.mode), c.type) << std::hex << c.mode;
        EXPECT_EQ(ConsoleClassFromMode(c.mode), c.consoleClass) << std::hex << c.mode;
    }
}

TEST_F(LogTest, LogMessageUsesTwoLineFormatsByteForByte)
{
    // An error number of 0 drops the "Error:" part, and an empty file name leaves two spaces
    // before "Line:".
    LogMessage("Hello", 0, "", 12, kModeError);
    LogMessage("Hello", 5, "f.cpp", 7, kModeWarning);
    const auto writes = capture.Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].text, "Hello\n \n(Filename:  Line: 12)\n\n");
    EXPECT_EQ(writes[0].consoleClass, kConsoleError);
    EXPECT_EQ(writes[1].text, "Hello\n \n(Error: 5 Filename: f.cpp Line: 7)\n\n");
    EXPECT_EQ(writes[1].consoleClass, kConsoleWarning);
}

TEST_F(LogTest, LogOutputWithoutStackTraceUsesOneLineFormats)
{
    LogOutput("one", nullptr, nullptr, 5, "a", 3, kModeLog, 0, 0);
    LogOutput("two", nullptr, nullptr, 0, "b", 4, kModeLog, 0, 0);
    // A line break inside the message switches to the multi-line layout, even without a stack
    // trace.
    LogOutput("x\ny", nullptr, nullptr, 0, "c", 5, kModeLog, 0, 0);
    const auto writes = capture.Writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].text, "one (Error: 5 Filename: a Line: 3)\n");
    EXPECT_EQ(writes[1].text, "two (Filename: b Line: 4)\n");
    EXPECT_EQ(writes[2].text, "x\ny \n(Filename: c Line: 5)\n\n");
}

TEST_F(LogTest, PreprocessHookFillsTracesAndMovesPosition)
{
    SetManagedLogCallback(&RecordManaged, false);
    SetLogPreprocessHook([](const std::string& message, std::string& stripped, std::string& stack, int, std::string& file,
                            int& line, int, int) {
        stripped = "stripped:" + message;
        stack = "at Foo()";
        file = "Script.cs";
        line = 99;
    });
    LogMessage("boom", 0, "", 1, kModeManagedException);
    EXPECT_EQ(capture.Text(), "boom\nat Foo() \n(Filename: Script.cs Line: 99)\n\n");
    ASSERT_EQ(s_ManagedEntries.size(), 1u);
    EXPECT_EQ(s_ManagedEntries[0].message, "boom");
    EXPECT_EQ(s_ManagedEntries[0].stackTrace, "stripped:boom");
    EXPECT_EQ(s_ManagedEntries[0].type, LogType::Exception);
}

TEST_F(LogTest, LoggingFromInsideTheCallbackIsDropped)
{
    SetManagedLogCallback(&LogFromInsideCallback, false);
    LogMessage("outer", 0, "", 1, kModeError);
    ASSERT_EQ(s_ManagedEntries.size(), 1u);
    EXPECT_EQ(capture.WriteCount(), 1u);
    EXPECT_FALSE(capture.Contains("nested"));
}

TEST_F(LogTest, WorkerThreadReachesCallbackOnlyWhenThreaded)
{
    for (bool threaded : {false, true})
    {
        s_ManagedEntries.clear();
        capture.Clear();
        SetManagedLogCallback(&RecordManaged, threaded);
        Thread worker;
        worker.Run([](void*) -> void* {
            LogMessage("from worker", 0, "", 1, kModeLog);
            return nullptr;
        }, nullptr);
        // Joining first is required: the vector has no lock, and the worker may still be appending
        // to it.
        worker.WaitForExit();
        EXPECT_EQ(s_ManagedEntries.size(), threaded ? 1u : 0u);
        EXPECT_TRUE(capture.Contains("from worker"));
    }
}

TEST(LogConsole, HookResultDecidesWhetherStdoutGetsTheText)
{
    // Static, because a lambda without captures can reach no local variables; the counter is reset
    // so that repeated runs start from 0.
    static int s_Calls;
    static int s_Result;
    s_Calls = 0;
    SetConsoleOutputHook([](int, const char*, va_list) { ++s_Calls; return s_Result; });
    testing::internal::CaptureStdout();
    s_Result = 0;
    ConsolePrintf("hidden %d\n", 1);
    // A result of 0 swallows the text and 1 lets it through to stdout; the hook is called in both
    // cases.
    s_Result = 1;
    ConsolePrintf("shown %d\n", 2);
    const std::string out = testing::internal::GetCapturedStdout();
    SetConsoleOutputHook(nullptr);
    EXPECT_EQ(s_Calls, 2);
    EXPECT_EQ(out, "shown 2\n");
}

TEST_F(LogTest, ConsolePrintfUsesPlainClass)
{
    ConsolePrintf("%s-%d", "a", 3);
    const auto writes = capture.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].consoleClass, kConsolePlain);
    EXPECT_EQ(writes[0].text, "a-3");
}

TEST_F(LogTest, LongTextSplitsOnBreaksAndLength)
{
    // Leading and doubled breaks produce no empty writes, and each piece ends in a single "\n".
    ConsolePrintLongText("\r\nfirst\r\n\r\nsecond", -1);
    auto writes = capture.Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].text, "first\n");
    EXPECT_EQ(writes[1].text, "second\n");

    capture.Clear();
    const std::string longLine(3000, 'x');
    ConsolePrintLongText(longLine.c_str(), -1);
    writes = capture.Writes();
    // Pieces hold up to 1023 characters plus a newline: 3000 = 1023 + 1023 + 954, giving sizes
    // 1024, 1024 and 955.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].text.size(), 1024u);
    EXPECT_EQ(writes[1].text.size(), 1024u);
    EXPECT_EQ(writes[2].text.size(), 955u);
}
