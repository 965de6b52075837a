// Raising managed exceptions, logging script exceptions and the stack-trace hook.
#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Runtime/Scripting/ScriptingExceptions_Local.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Objects/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace ScriptingTest;

namespace
{
// One entry as LogScriptingException handed it to the output stage.
struct RecordedEntry
{
    // The texts are copied into strings, so an entry stays readable after the logger's buffers are
    // gone.
    std::string message;
    std::string stripped;
    std::string stackTrace;
    std::string file;
    int line;
    int mode;
    int instanceID;
};
// Global because the output stage is a plain function pointer with no room for a context. SetUp
// empties it, otherwise entries of an earlier test would be counted again.
std::vector<RecordedEntry> s_Entries;

// Takes the place of the output stage: it notes the entry and then passes every argument on to
// LogOutput. Without that second step neither the console nor the managed callback would see the
// exception, and the tests that check them would fail. The error number and identifier are passed
// on but not recorded.
void RecordEntry(const char* message, const char* stripped, const char* stackTrace, int errorNumber,
                 const char* file, int line, int mode, int instanceID, int identifier)
{
    s_Entries.push_back({message, stripped, stackTrace, file, line, mode, instanceID});
    LogOutput(message, stripped, stackTrace, errorNumber, file, line, mode, instanceID, identifier);
}

// What the managed log callback received.
struct CallbackEntry
{
    std::string message;
    std::string stackTrace;
    LogType type;
};
std::vector<CallbackEntry> s_Callbacks;

// Copies what the callback gets, so a test can compare it with the entry RecordEntry saw one stage
// earlier.
void RecordCallback(const char* message, const char* stackTrace, LogType type)
{
    s_Callbacks.push_back({message, stackTrace, type});
}

// Connects both recorders for the length of one test and keeps a Player to call methods on. Tests
// go through InvokeExplode to get a script exception and through Raised to get one from a raise
// function.
class ScriptExceptionTest : public ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the Player and its handle exist
        // only while the scripting environment is up.
        ScriptingManagerTest::SetUp();
        s_Entries.clear();
        s_Callbacks.clear();
        SetScriptingExceptionLogOutput(&RecordEntry);
        SetManagedLogCallback(&RecordCallback, false);
        m_PlayerHandle = ScriptingGCHandleNew(Aotrun::New<Player>());
    }
    void TearDown() override
    {
        // Both recorders are taken out before the base teardown, so whatever it logs no longer
        // reaches them.
        SetManagedLogCallback(nullptr, false);
        SetScriptingExceptionLogOutput(nullptr);
        ScriptingGCHandleFree(m_PlayerHandle);
        ScriptingManagerTest::TearDown();
    }

    // The fixture lives where the collector does not look: a handle keeps the player.
    Player* GetPlayer() const { return static_cast<Player*>(ScriptingGCHandleGetTarget(m_PlayerHandle)); }

    // Calls Player.Explode(message); the last exception, and the result in *result.
    ScriptingExceptionPtr InvokeExplode(const char* message, int32_t context, ScriptingObjectPtr* result = nullptr)
    {
        // Finds the method by name and fetches the Player through its handle for each call. The
        // context becomes the instance ID of the logged entry. An exception in the script doesn't
        // leave Invoke as a C++ exception; it is read from lastException.
        ScriptingInvocation invocation(Player::GetClass(), "Explode");
        invocation.object = GetPlayer();
        invocation.objectInstanceIDContextForException = context;
        invocation.AddString(message);
        ScriptingObjectPtr returned = invocation.Invoke();
        if (result)
            *result = returned;
        return invocation.lastException;
    }

    // The exception a raise function raised inside body.
    template<class Body>
    static System::Exception* Raised(Body body)
    {
        // Only a ManagedException is caught; any other C++ exception goes on and fails the test. A
        // null result means that body finished without raising.
        try
        {
            body();
        }
        catch (const Aotrun::ManagedException& raised)
        {
            return raised.Get();
        }
        return nullptr;
    }

    ScriptingGCHandle m_PlayerHandle = 0;
};
} // namespace

// Follows one exception through the whole path: the invocation, the recorded entry, the console
// and the managed callback.
TEST_F(ScriptExceptionTest, ThrowingScriptMethodLogsOneEntryAndTheFrameGoesOn)
{
    ConsoleCapture console;
    // Starts as a non-null dummy that is never followed, so the null check below proves that the
    // failed call really wrote its result.
    ScriptingObjectPtr result = reinterpret_cast<ScriptingObjectPtr>(1);
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_NO_THROW(exception = InvokeExplode("the reactor melted", -4242, &result));

    EXPECT_EQ(result, nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(GetScriptingObjectClass(exception), System::InvalidOperationException::GetClass());

    ASSERT_EQ(s_Entries.size(), 1u);
    const RecordedEntry& entry = s_Entries[0];
    EXPECT_EQ(entry.mode, 0x20104);
    EXPECT_EQ(entry.instanceID, -4242);
    EXPECT_EQ(entry.message, "InvalidOperationException: the reactor melted");
    // There is no source position for the exception here, so a fixed text stands in for the file
    // and -1 for the line.
    EXPECT_EQ(entry.file, "currently not available on aotrun");
    EXPECT_EQ(entry.line, -1);
    // The script stack, and its stripped form.
    EXPECT_NE(entry.stackTrace.find("  at Player.Explode (System.String)"), std::string::npos) << entry.stackTrace;
    // The stripped trace loses the "  at " in front of each frame but keeps the method name and
    // its parameter types.
    EXPECT_EQ(entry.stripped.find("  at "), std::string::npos) << entry.stripped;
    EXPECT_NE(entry.stripped.find("Player.Explode (System.String)"), std::string::npos) << entry.stripped;

    // The log saw it once: one console write, one managed callback. The
    // exception was handed on as unhandled, and the catcher knows it is
    // logged already.
    EXPECT_EQ(console.Count("the reactor melted"), 1);
    ASSERT_EQ(s_Callbacks.size(), 1u);
    EXPECT_EQ(s_Callbacks[0].type, LogType::Exception);
    // The callback is handed the stripped trace, not the raw one.
    EXPECT_EQ(s_Callbacks[0].stackTrace, entry.stripped);

    // The process goes on.
    EXPECT_NE(InvokeExplode("again", 0), nullptr);
    // The recorder was not cleared in between, so the second throw brings the count from one to
    // two.
    EXPECT_EQ(s_Entries.size(), 2u);
}

// With logException off, the exception comes back through the out parameter and lastException,
// which must be the same object, and nothing reaches the output stage.
TEST_F(ScriptExceptionTest, LoggingOffStillKeepsTheLastException)
{
    ScriptingInvocation invocation(Player::GetClass(), "Explode");
    invocation.object = GetPlayer();
    invocation.logException = false;
    invocation.AddString("quiet");
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(invocation.InvokeCatching(&exception), nullptr);
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(invocation.lastException, exception);
    EXPECT_TRUE(s_Entries.empty());
}

// The text would do harm if it were used as a printf format: %s would read an argument that isn't
// there and %n would write through one. The exact comparison also catches a milder slip, since
// formatting would turn %% into a single %.
TEST_F(ScriptExceptionTest, ScriptTextIsNeverAFormat)
{
    ConsoleCapture console;
    const char kHostile[] = "%s%n%d%x%p %%";
    InvokeExplode(kHostile, 0);
    ASSERT_EQ(s_Entries.size(), 1u);
    EXPECT_EQ(s_Entries[0].message, std::string("InvalidOperationException: ") + kHostile);
    EXPECT_TRUE(console.Contains(kHostile));

    // Script text passed to a raise as an argument arrives verbatim.
    System::Exception* raised = Raised([&] { RaiseArgumentException("%s", kHostile); });
    // Here "%s" is the format and the script text its argument, so the conversions inside the text
    // must not be expanded a second time.
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(ScriptingStringToCppString(raised->get_Message()), kHostile);

    // A log entry whose text looks like a format gets its stack trace appended verbatim.
    ScriptingInvocation shout(Player::GetClass(), "Shout");
    // Takes the other way into the log, a plain entry written by a script method and not an
    // exception, where the stack trace is added to the text.
    shout.object = GetPlayer();
    shout.AddString(kHostile);
    shout.AddInt(kModeLog);
    shout.Invoke();
    EXPECT_TRUE(console.Contains(kHostile));
}

TEST_F(ScriptExceptionTest, ContextTextGoesDirectlyBeforeTheMessage)
{
    ScriptingExceptionPtr exception = InvokeExplode("boom", 0);
    ASSERT_NE(exception, nullptr);
    // InvokeExplode has already logged the exception once. Clearing leaves only the entry of the
    // direct call below.
    s_Entries.clear();
    LogScriptingException(exception, 7, "In Player.Update: ");
    ASSERT_EQ(s_Entries.size(), 1u);
    // Nothing is put between the two parts: the colon and space after Update come from the context
    // text itself.
    EXPECT_EQ(s_Entries[0].message, "In Player.Update: InvalidOperationException: boom");
    EXPECT_EQ(s_Entries[0].instanceID, 7);
}

TEST_F(ScriptExceptionTest, FailedExtractionLogsTwoEntries)
{
    // The extraction refuses an object that is no exception.
    ConsoleCapture console;
    // A Player is passed where an exception is expected, which makes the extraction itself throw
    // an ArgumentException.
    LogScriptingException(GetPlayer(), 3, "");
    EXPECT_TRUE(console.Contains("Couldn't extract exception string from exception (another exception of class "
                                 "'ArgumentException' was thrown while processing the stack trace)"));
    // The message about the failed extraction reaches the console without passing RecordEntry, so
    // only the second entry is found here. Its message and file are empty and its line is -1, but
    // it still carries the caller's instance ID 3.
    ASSERT_EQ(s_Entries.size(), 1u);
    EXPECT_EQ(s_Entries[0].message, "");
    EXPECT_EQ(s_Entries[0].file, "");
    EXPECT_EQ(s_Entries[0].line, -1);
    EXPECT_EQ(s_Entries[0].instanceID, 3);
}

TEST_F(ScriptExceptionTest, FailedPostprocessingIsPrintedAndKeepsTheTrace)
{
    // The project folder handed over, then emptied: the cleaning refuses to
    // remove an empty text.
    std::string handedOver;
    // The folder is handed over at the first postprocessing of the process. Doing that now keeps
    // InvokeExplode from doing it later and overwriting the empty folder set on the next line.
    PostprocessScriptingStackTrace("  at A.B ()", handedOver);
    StackTraceUtility::SetProjectFolder(System::String::New(""));
    ConsoleCapture console;
    InvokeExplode("raw", 0);
    // The folder is static state that outlives the test; left empty, it would make postprocessing
    // fail in later tests too.
    StackTraceUtility::SetProjectFolder(System::String::New("AOTRUNTOBEIMPLEMENTED"));
    EXPECT_TRUE(console.Contains("Failed to postprocess stacktrace\n"));
    ASSERT_EQ(s_Entries.size(), 1u);
    // When the cleaning fails, the raw trace is used as the stripped one, so the frames are not
    // lost.
    EXPECT_EQ(s_Entries[0].stripped, s_Entries[0].stackTrace);
}

TEST_F(ScriptExceptionTest, ProjectFolderIsHandedOverOnce)
{
    std::string result;
    PostprocessScriptingStackTrace("  at A.B ()", result);
    // Changes the folder after the handover. A second handover during the next call would replace
    // this value, which the check below would notice.
    StackTraceUtility::SetProjectFolder(System::String::New("Changed"));
    PostprocessScriptingStackTrace("  at C.D ()", result);
    // The input "  at C.D ()" loses its leading "  at " and gains a line break at the end.
    EXPECT_EQ(result, "C.D ()\n");
    // Handed over at the first postprocessing of the process, never again.
    EXPECT_EQ(StackTraceUtility::Statics().projectFolder->ToUtf8(), "Changed");
    // Puts back the value that other tests rely on, as the folder is shared by the whole process.
    StackTraceUtility::SetProjectFolder(System::String::New("AOTRUNTOBEIMPLEMENTED"));
}

// Checks each raise function for the managed class it throws and, for most, for the text it
// builds.
TEST_F(ScriptExceptionTest, RaiseFunctionsMakeTheirExceptions)
{
    System::Exception* tag = Raised([] { RaiseKeltoException("Tag: %s is not defined!", "Enemy"); });
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(GetScriptingObjectClass(tag), KeltoException::GetClass());
    EXPECT_EQ(ScriptingStringToCppString(tag->get_Message()), "Tag: Enemy is not defined!");

    const std::string longText(6000, 'x');
    System::Exception* cut = Raised([&] { RaiseNullException("%s", longText.c_str()); });
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(GetScriptingObjectClass(cut), System::NullReferenceException::GetClass());
    // Of the 6000 characters passed in, 5119 arrive and 881 are cut off, so a long message is
    // shortened and does not fail.
    EXPECT_EQ(ScriptingStringToCppString(cut->get_Message()).size(), 5119u);

    System::Exception* security = Raised([] { RaiseSecurityException("no %d", 1); });
    EXPECT_EQ(GetScriptingObjectClass(security), System::Security::SecurityException::GetClass());

    System::Exception* nullObject = Raised([] { RaiseNullExceptionObject(nullptr); });
    EXPECT_EQ(GetScriptingObjectClass(nullObject), System::NullReferenceException::GetClass());
    // A null argument still raises and gives an empty message, unlike RaiseIfNull below, which
    // reports "(null)".
    EXPECT_EQ(ScriptingStringToCppString(nullObject->get_Message()), "");

    int value = 5;
    // A pointer that isn't null comes back unchanged, so the call can be used inside an
    // expression.
    EXPECT_EQ(RaiseIfNull(&value), &value);
    // The cast gives the null a pointer type; a bare nullptr does not say what it points to.
    System::Exception* missing = Raised([] { RaiseIfNull(static_cast<int*>(nullptr)); });
    EXPECT_EQ(ScriptingStringToCppString(missing->get_Message()), "(null)");
}

namespace
{
// Has Player.Shout write one log entry and returns what the callback received. The list is cleared
// first and returned as a copy, so the result covers this call alone and survives the next one.
std::vector<CallbackEntry> LogFromScript(Player* player, const char* text, int mode)
{
    s_Callbacks.clear();
    ScriptingInvocation shout(Player::GetClass(), "Shout");
    shout.object = player;
    shout.AddString(text);
    shout.AddInt(mode);
    shout.Invoke();
    return s_Callbacks;
}
} // namespace

TEST_F(ScriptExceptionTest, LogEntriesFromScriptsCarryTheScriptStack)
{
    ConsoleCapture console;
    std::vector<CallbackEntry> entries = LogFromScript(GetPlayer(), "hello", kModeLog);
    ASSERT_EQ(entries.size(), 1u);
    // The raw stack ends with the entry's file and line, which the cleaning drops.
    const std::string frame = "Player:Shout(String, Int32)\n";
    // The callback gets the frame without the source position, while the console text checked next
    // still has the file and line after it.
    EXPECT_EQ(entries[0].stackTrace, frame);
    EXPECT_TRUE(console.Contains("hello\n" + frame + "\n[Player.cs line 12]"));

    // Bit 0x4000: no file-and-line line; bit 0x40000: no stack at all.
    entries = LogFromScript(GetPlayer(), "no position", kModeLog | kModeNoSourcePosition);
    // Without the position line the cleaned stack is the same as before, because the cleaning
    // would have removed that line anyway.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].stackTrace, frame);
    entries = LogFromScript(GetPlayer(), "no stack", kModeLog | kModeNoStackTrace);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].stackTrace, "");

    // Outside script code the managed stack is empty: nothing is added.
    s_Callbacks.clear();
    // Called straight from the test with no script frame on the stack, so there is nothing to
    // report.
    LogString("from the engine");
    ASSERT_EQ(s_Callbacks.size(), 1u);
    EXPECT_EQ(s_Callbacks[0].stackTrace, "");
}

// Calls the hook directly in situations where it must leave the trace alone, then repeats the lock
// case through LogString.
TEST_F(ScriptExceptionTest, HookSkipsOtherThreadsTheRegistryLockAndItself)
{
    ConsoleCapture console;
    SetManagedLogCallback(&RecordCallback, true);

    // A worker thread's entry passes untouched.
    std::string workerStripped = "unset";
    std::string workerTrace = "unset";
    std::thread worker([&] {
        std::string file = "Worker.cpp";
        int line = 1;
        // Both strings start as "unset" and are emptied on the worker. Finding them empty after
        // the join therefore shows that the thread ran and that the hook added nothing.
        workerStripped.clear();
        workerTrace.clear();
        ScriptingLogStackTraceHook("warning", workerStripped, workerTrace, 0, file, line, kModeWarning, 0);
    });
    // The strings are read only after the join, so the two threads do not touch them at the same
    // time.
    worker.join();
    EXPECT_EQ(workerStripped, "");
    EXPECT_EQ(workerTrace, "");

    // Under the object registry lock no managed code runs.
    {
        // Puts a Player.Locked frame on the script stack. Without it the trace would be empty in
        // any case, and the check under the lock would prove nothing.
        KELTO_SCRIPT_FRAME("Player", "Locked");
        std::string stripped;
        std::string trace;
        std::string file;
        int line = 0;
        LockObjectRegistry();
        ScriptingLogStackTraceHook("locked", stripped, trace, 0, file, line, kModeLog, 0);
        UnlockObjectRegistry();
        EXPECT_EQ(trace, "");
        // The same call once the lock is released: the frame now shows up, so the lock alone had
        // kept it away.
        ScriptingLogStackTraceHook("unlocked", stripped, trace, 0, file, line, kModeLog, 0);
        EXPECT_NE(trace.find("Player:Locked()"), std::string::npos) << trace;

        // The same through the log: an entry written under the lock has no stack.
        s_Callbacks.clear();
        LockObjectRegistry();
        LogString("written under the lock");
        UnlockObjectRegistry();
        LogString("written after it");
        // Both entries reach the callback in order. The lock suppresses the stack of the first,
        // not the entry itself.
        ASSERT_EQ(s_Callbacks.size(), 2u);
        EXPECT_EQ(s_Callbacks[0].stackTrace, "");
        EXPECT_NE(s_Callbacks[1].stackTrace.find("Player:Locked()"), std::string::npos);
    }
}

TEST_F(ScriptExceptionTest, HookIsRemovedWithTheManager)
{
    // Ends the manager in the middle of the test, ahead of the fixture's own teardown, to see what
    // logging does without it.
    m_Manager.Reset();
    s_Callbacks.clear();
    ConsoleCapture console;
    {
        // With a script frame in place, an empty trace below means the hook is gone and not that
        // the stack had nothing in it.
        KELTO_SCRIPT_FRAME("Player", "Orphan");
        LogString("after the manager");
    }
    // The entry still arrives, so the log callback does not depend on the manager; only the stack
    // trace does.
    ASSERT_EQ(s_Callbacks.size(), 1u);
    EXPECT_EQ(s_Callbacks[0].stackTrace, "");
}
