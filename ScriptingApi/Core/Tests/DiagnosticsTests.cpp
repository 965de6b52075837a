// KeltoEngine.Debug, StackTraceUtility, KeltoException and the catcher of
// unhandled exceptions, with the engine's log and exception paths.
#include "ScriptingApi/Core/Tests/ObjectApiTestFixture.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Gizmos.h"
#include "ScriptingApi/Core/KeltoException.h"
#include "ScriptingApi/Core/StackTraceUtility.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <string>
#include <vector>

using namespace Aotrun;
using ApiTest::RaisedMessage;
using KeltoEngine::Debug;
using KeltoEngine::ScriptStackFrame;
using KeltoEngine::StackTraceUtility;

namespace
{
// One delivery of the log callback, copied into owned strings so that a test can still read it
// after the logging call has returned.
struct LoggedEntry
{
    std::string message;
    std::string strippedStackTrace;
    LogType type;
};
// At file scope because the callback is a plain function pointer with no argument for the caller's
// own data. SetUp empties it, so one test does not see the entries of another.
std::vector<LoggedEntry> s_Logged;

// Both texts must be non-null, since each is turned into a std::string here.
void RecordEntry(const char* message, const char* stackTrace, LogType type)
{
    s_Logged.push_back({message, stackTrace, type});
}

// A null reference gives "<null>", which keeps it apart from an empty string in comparisons and
// failure output.
std::string Utf8(const Ref<System::String>& text) { return text ? text->ToUtf8() : std::string("<null>"); }

ScriptStackFrame Frame(const char* nameSpace, const char* type, const char* method,
                       std::vector<std::string> parameters = {}, const char* file = "", int32_t line = 0)
{
    ScriptStackFrame frame;
    frame.typeNamespace = nameSpace;
    frame.typeName = type;
    frame.methodName = method;
    frame.parameterTypeNames = std::move(parameters);
    frame.fileName = file;
    frame.line = line;
    return frame;
}

// Fills the fields directly instead of throwing, so the stack text is exactly what the test passes
// in. A null message is kept as null, but stack is not checked, so callers pass "" when there is
// no trace.
Ref<System::Exception> MakeException(RtClass* klass, const char* message, Ref<System::Exception> inner,
                                     const char* stack)
{
    Ref<System::Exception> exception = Cast<System::Exception>(CreateInstance(klass));
    exception->m_Message = message ? System::String::New(message) : nullptr;
    exception->m_InnerException = inner;
    exception->m_StackTrace = System::String::New(stack);
    return exception;
}
} // namespace

class DiagnosticsTest : public ObjectApiTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the callback is installed, so whatever it logs does not
        // reach s_Logged.
        ObjectApiTest::SetUp();
        s_Logged.clear();
        SetManagedLogCallback(&RecordEntry, false);
    }
    void TearDown() override
    {
        // The callback goes first, so messages logged while the base class tears down are not
        // recorded.
        SetManagedLogCallback(nullptr, false);
        ObjectApiTest::TearDown();
    }

    // Constructed with the fixture object, hence before SetUp. Its text explains a wrong entry
    // count in the script exception test.
    ConsoleCapture m_Console;
};

TEST_F(DiagnosticsTest, LogLevelsAndNullMessages)
{
    // With a single argument, Log and LogError turn null into the text "Null". LogWarning, and
    // LogError with a context, raise for the same input, as checked further down.
    Debug::Log(nullptr);
    Debug::LogError(nullptr);
    Debug::LogWarning("careful"_s);
    ASSERT_EQ(s_Logged.size(), 3u);
    EXPECT_EQ(s_Logged[0].message, "Null");
    EXPECT_EQ(s_Logged[0].type, LogType::Log);
    EXPECT_EQ(s_Logged[1].message, "Null");
    EXPECT_EQ(s_Logged[1].type, LogType::Error);
    EXPECT_EQ(s_Logged[2].type, LogType::Warning);

    // Emptied so that the check after the two raising calls proves that neither logged anything
    // before it raised.
    s_Logged.clear();
    // rfind with position 0 can only match at the very start, so a result of 0 means "starts
    // with". The rest of the message is left open, here and in the other tests.
    EXPECT_EQ(RaisedMessage([] { Debug::LogWarning(nullptr); }).rfind("NullReferenceException", 0), 0u);
    EXPECT_EQ(RaisedMessage([] { Debug::LogError(nullptr, nullptr); }).rfind("NullReferenceException", 0), 0u);
    EXPECT_TRUE(s_Logged.empty());

    // Any level other than 0 and 1 is an error, logged at the binding's place.
    ConsoleCapture console;
    // Calls the binding by its registered name, past the Debug methods, to hand it a level of 5.
    KELTO_ICALL(void (*)(int32_t, System::String*, System::Object*),
                "KeltoEngine.Debug::Internal_Log(System.Int32,System.String,KeltoEngine.Object)")(
        5, "five"_s.Get(), nullptr);
    ASSERT_EQ(s_Logged.size(), 1u);
    EXPECT_EQ(s_Logged[0].type, LogType::Error);
    // The native source place is part of the console text, so moving the logging statement in the
    // binding changes the number expected here.
    EXPECT_EQ(console.Count("Filename: Runtime/Scripting/Bindings/DebugBindings Line: 56"), 1) << console.Text();
    // The drawing calls only have to return quietly: the entry count must still be 1 after all of
    // them.
    Debug::DrawRay(KeltoEngine::Vector3(0, 0, 0), KeltoEngine::Vector3(1, 0, 0));
    KeltoEngine::Gizmos::DrawLine(KeltoEngine::Vector3(0, 0, 0), KeltoEngine::Vector3(1, 0, 0));
    KeltoEngine::Gizmos::DrawWireCube(KeltoEngine::Vector3(0, 0, 0), KeltoEngine::Vector3(1, 1, 1));
    KeltoEngine::Gizmos::DrawIcon(KeltoEngine::Vector3(0, 0, 0), "icon"_s);
    KeltoEngine::Gizmos::set_color(KeltoEngine::Color::get_white());
    KeltoEngine::Gizmos::set_matrix(KeltoEngine::Matrix4x4());
    EXPECT_EQ(s_Logged.size(), 1u);
}

TEST_F(DiagnosticsTest, AMessageLoggedFromAScriptCarriesTheScriptStack)
{
    Kelto::GameObject& native = MakeObject("Speaker");
    Ref<ApiTest::Receiver> receiver = AddScript<ApiTest::Receiver>(native);
    // Going through an invocation puts Shout on the script stack, and that frame is what the
    // logged trace must show.
    ScriptingInvocation invocation(FindScriptingMethod(ApiTest::Receiver::GetClass(), "Shout", 0));
    invocation.object = receiver.Get();
    invocation.Invoke();
    ASSERT_EQ(s_Logged.size(), 1u);
    EXPECT_EQ(s_Logged[0].message, "shout");
    // Frames of a logged message have a colon between type and method, while the exception trace
    // in the next test has a dot and a space before the parentheses.
    EXPECT_NE(s_Logged[0].strippedStackTrace.find("Tests.Receiver:Shout()"), std::string::npos)
        << s_Logged[0].strippedStackTrace;
    // The logging call's own frames are left out, so the reader's first line is the script that
    // logged.
    EXPECT_EQ(s_Logged[0].strippedStackTrace.find("Debug"), std::string::npos) << s_Logged[0].strippedStackTrace;
}

TEST_F(DiagnosticsTest, AScriptExceptionIsLoggedOnceWithItsStrippedStackAndTheFrameGoesOn)
{
    // The entry counts below depend on this mode, so the test stops here if it is off.
    ASSERT_TRUE(AreScriptExceptionsHandedOnAsUnhandled());
    Kelto::GameObject& native = MakeObject("Bomb");
    Ref<ApiTest::Receiver> receiver = AddScript<ApiTest::Receiver>(native);
    ScriptingInvocation invocation(FindScriptingMethod(ApiTest::Receiver::GetClass(), "Explode", 0));
    invocation.object = receiver.Get();
    invocation.objectInstanceIDContextForException = native.GetInstanceID();
    // A raising script method gives a null result instead of letting the exception out, which is
    // why the statements after this one run at all.
    EXPECT_EQ(invocation.Invoke(), nullptr);
    ASSERT_EQ(s_Logged.size(), 1u) << m_Console.Text();
    EXPECT_EQ(s_Logged[0].type, LogType::Exception);
    EXPECT_EQ(s_Logged[0].message, "InvalidOperationException: boom");
    // The trace names the line of the fixture source that raises, so shifting Explode in that file
    // means updating the 61.
    EXPECT_EQ(s_Logged[0].strippedStackTrace.rfind(
                  "Tests.Receiver.Explode () (at ScriptingApi/Core/Tests/ObjectApiTestFixture.cpp:61)\n", 0),
              0u)
        << s_Logged[0].strippedStackTrace;
    EXPECT_EQ(s_Logged[0].strippedStackTrace.find("[0x"), std::string::npos);

    // Nothing has logged this one: the catcher does.
    s_Logged.clear();
    // An exception with one cause gives two entries, the outer one first and then the cause. The
    // extraction into strings tested further down goes the other way and starts at the innermost.
    Ref<System::Exception> lost = MakeException(System::InvalidOperationException::GetClass(), "lost",
                                                MakeException(System::ArgumentException::GetClass(), "cause", nullptr, ""),
                                                "");
    ScriptingUnhandledExceptionNotification(lost.Get());
    ASSERT_EQ(s_Logged.size(), 2u);
    EXPECT_EQ(s_Logged[0].message.rfind("Unhandled Exception: ", 0), 0u) << s_Logged[0].message;
    EXPECT_EQ(s_Logged[1].message.rfind("Inner Exception: ", 0), 0u) << s_Logged[1].message;
}

TEST_F(DiagnosticsTest, LogExceptionWritesOneExceptionEntryForTheContext)
{
    // The stack is in the raw runtime form. The leading "at", the offset and the unknown file name
    // all go, which leaves "A.B.C ()" as the first line.
    Ref<System::Exception> exception =
        MakeException(KeltoEngine::KeltoException::GetClass(), "misuse", nullptr, "  at A.B.C () [0x00000] in <filename unknown>:0");
    Debug::LogException(exception);
    ASSERT_EQ(s_Logged.size(), 1u);
    EXPECT_EQ(s_Logged[0].type, LogType::Exception);
    EXPECT_EQ(s_Logged[0].message, "KeltoException: misuse");
    EXPECT_EQ(s_Logged[0].strippedStackTrace.rfind("A.B.C ()\n", 0), 0u) << s_Logged[0].strippedStackTrace;
}

TEST_F(DiagnosticsTest, FrameFormatting)
{
    // The folder is cut from the front of file names: "/project/Assets/Player.cs" is shown as
    // "Assets/Player.cs", while the path on C: lies outside it and stays whole.
    StackTraceUtility::SetProjectFolder("/project/"_s);
    // A frame lacking its declaring type or its method is skipped altogether, so the six frames
    // below give four lines.
    ScriptStackFrame noType = Frame("", "Ghost", "Walk");
    noType.hasDeclaringType = false;
    ScriptStackFrame noMethod = Frame("", "Ghost", "Walk");
    noMethod.hasMethod = false;
    const KeltoEngine::ScriptStackTrace trace = {
        Frame("Game", "Player", "Fire", {"Int32", "Vector3"}, "/project/Assets/Player.cs", 42),
        noType,
        noMethod,
        Frame("", "Helper", "Run"),
        Frame("KeltoEngine", "Debug", "Log", {"Object"}, "/engine/Debug.cs", 7),
        Frame("Other", "Thing", "Do", {}, "C:/elsewhere/Thing.cs", 3),
    };
    EXPECT_EQ(Utf8(StackTraceUtility::FormatStackFrames(trace)),
              "Game.Player:Fire(Int32, Vector3) (at Assets/Player.cs:42)\n"
              "Helper:Run()\n"
              "KeltoEngine.Debug:Log(Object)\n"
              "Other.Thing:Do() (at C:/elsewhere/Thing.cs:3)\n");
    // The folder is static state that outlives the test, so it must not stay at "/project/".
    StackTraceUtility::SetProjectFolder("AOTRUNTOBEIMPLEMENTED"_s);
}

TEST_F(DiagnosticsTest, ExceptionTextWalksTheChainInnermostFirst)
{
    // The chain is built from the inside out, because each exception takes its cause as an
    // argument.
    Ref<System::Exception> innermost =
        MakeException(System::ArgumentException::GetClass(), "bad value", nullptr, "  at C.Inner ()");
    // A message of blanks counts as no message: the rethrow line for this one is the bare class
    // name, whereas the outer one reads "KeltoException: outer".
    Ref<System::Exception> middle = MakeException(System::InvalidOperationException::GetClass(), "  ", innermost,
                                                  "  at B.Middle ()");
    Ref<System::Exception> outer =
        MakeException(KeltoEngine::KeltoException::GetClass(), "outer", middle, "  at A.Outer ()");
    Ref<System::String> message;
    Ref<System::String> stackTrace;
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, stackTrace);
    // The message comes from the innermost exception alone. Those around it appear only as
    // "Rethrow as" lines in the stack text, each placed before its own frames.
    EXPECT_EQ(Utf8(message), "ArgumentException: bad value");
    EXPECT_EQ(Utf8(stackTrace).rfind("  at C.Inner ()\nRethrow as InvalidOperationException\n  at B.Middle ()\n"
                                     "Rethrow as KeltoException: outer\n  at A.Outer ()\n",
                                     0),
              0u)
        << Utf8(stackTrace);

    // Null and an object that is no exception are both refused with an ArgumentException.
    EXPECT_EQ(RaisedMessage([&] { StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, message, stackTrace); })
                  .rfind("ArgumentException", 0),
              0u);
    EXPECT_EQ(RaisedMessage([&] {
                  StackTraceUtility::ExtractStringFromExceptionInternal("text"_s, message, stackTrace);
              }).rfind("ArgumentException", 0),
              0u);
    // Here message and stack are joined into one text, with a line break between them.
    EXPECT_EQ(Utf8(StackTraceUtility::ExceptionToText(innermost)).rfind("ArgumentException: bad value\n  at C.Inner ()", 0),
              0u);
}

TEST_F(DiagnosticsTest, StackTextCleaning)
{
    StackTraceUtility::SetProjectFolder("AOTRUNTOBEIMPLEMENTED"_s);
    // Null input gives an empty string and not a null reference, which Utf8 would show as
    // "<null>".
    EXPECT_EQ(Utf8(StackTraceUtility::PostprocessStacktrace(nullptr, true)), "");
    // The first line has the project folder text directly before "Assets\\Player.cs", so cutting
    // the folder leaves a relative path, and the backslash becomes a slash.
    const char* const raw = "  at Game.Player.Fire (System.Int32) [0x00012] in AOTRUNTOBEIMPLEMENTEDAssets\\Player.cs:42\n"
                            "  at Game.Helper.Run () [0x00000] in <filename unknown>:0\n"
                            "(wrapper managed-to-native) Some.Thing\n"
                            "System.Collections.Generic.List:ForEach(Action) (at List.cs:1)\n"
                            "System.Linq.Enumerable:Select() (at Enumerable.cs:2)\n"
                            "KeltoEngine.Debug:Log(Object)\n"
                            "[a bracketed note]\n"
                            "Game.Main:Start()\n"
                            "System.Reflection.MethodBase:Invoke(Object)\n"
                            "Game.Never:Shown()\n";
    // With strip on, the wrapper, Debug and bracketed lines vanish. Of the two neighbouring System
    // lines only the second stays, without its place. The reflection call ends the trace, so
    // Game.Never is not reached.
    EXPECT_EQ(Utf8(StackTraceUtility::PostprocessStacktrace(System::String::New(raw), true)),
              "Game.Player.Fire (System.Int32) (at Assets/Player.cs:42)\n"
              "Game.Helper.Run ()\n"
              "System.Linq.Enumerable:Select()\n"
              "Game.Main:Start()\n");
    // Without strip: no stop, no collapsing, brackets kept.
    const std::string kept = Utf8(StackTraceUtility::PostprocessStacktrace(System::String::New(raw), false));
    EXPECT_NE(kept.find("Game.Never:Shown()"), std::string::npos);
    EXPECT_NE(kept.find("[a bracketed note]"), std::string::npos);
    EXPECT_NE(kept.find("System.Collections.Generic.List:ForEach(Action) (at List.cs:1)"), std::string::npos);
}

TEST_F(DiagnosticsTest, KeltoExceptionCarriesTheEnginesMessage)
{
    Ref<KeltoEngine::KeltoException> plain = New<KeltoEngine::KeltoException>();
    EXPECT_EQ(Utf8(plain->get_Message()), KeltoEngine::KeltoException::kDefaultMessage);
    // The value is too large for a signed 32-bit integer, so the cast makes it negative. Both
    // constructors set the same code, with or without a message.
    EXPECT_EQ(plain->m_HResult, static_cast<int32_t>(0x80004003u));
    Ref<KeltoEngine::KeltoException> withMessage = New<KeltoEngine::KeltoException>(Ref<System::String>("why"_s));
    EXPECT_EQ(Utf8(withMessage->get_Message()), "why");
    EXPECT_EQ(withMessage->m_HResult, static_cast<int32_t>(0x80004003u));
    // Raised by the engine with a formatted message.
    EXPECT_EQ(RaisedMessage([] { KeltoEngine::GameObject::FindWithTag("Ghost"_s); }), "KeltoException: Tag: Ghost is not defined!");
}
