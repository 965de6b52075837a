/*
 * Carries exceptions between native and managed code. The raise functions format a message and
 * throw a managed exception; LogScriptingException goes the other way, turning an exception into
 * text through ExtractScriptingExceptionInfo and PostprocessScriptingStackTrace and passing it to
 * the replaceable log output. ScriptingLogStackTraceHook uses the same postprocessing to give log
 * entries a managed stack trace. The managed helpers can throw themselves, so each invoke collects
 * a nested exception and deals with it on the spot.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Runtime/Scripting/ScriptingExceptions_Local.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/Exception.h"
#include "Platform/Aotrun/String.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/Object.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{
constexpr size_t kRaiseMessageBufferSize = 5120;
const char kExceptionFileText[] = "currently not available on aotrun";

std::atomic<ScriptingLogOutputFunction> s_LogOutput{&LogOutput};
// Set by the first PostprocessScriptingStackTrace call on whichever thread and not cleared again,
// so the handover is tried once, even if its method is absent or throws.
std::atomic<bool> s_ProjectFolderHandedOver{false};
// The exception this thread logged last: handed on as unhandled right after,
// the managed catcher must not log it a second time. Compared, never read.
thread_local const System::Object* t_LastLoggedException = nullptr;
std::atomic<bool> s_HandOnAsUnhandled{true};
// Set while the stack-trace hook runs on this thread: entries logged by the
// managed code it calls get no managed stack trace.
thread_local bool t_InsideStackTraceHook = false;

// The message of a raise: printf into the fixed buffer, cut to 5119 bytes.
struct RaiseMessage
{
    char text[kRaiseMessageBufferSize];

    void Format(const char* format, va_list args)
    {
        // A negative result means a formatting error, after which the buffer's content can't be
        // relied on, so the message becomes empty.
        if (std::vsnprintf(text, sizeof(text), format, args) < 0)
            text[0] = '\0';
    }
};

[[noreturn]] void RaiseNamed(ScriptingImage* image, const char* nameSpace, const char* name, const char* message)
{
    aotrun_raise_exception(aotrun_exception_from_name_msg(image, nameSpace, name, message));
}

// The member pointer selects one method of the manager's common classes. Without a manager a
// default ScriptingMethod comes back, so callers test IsNull before invoking.
ScriptingMethod CommonMethod(ScriptingMethod CommonScriptingClasses::*member)
{
    const ScriptingManager* manager = GetScriptingManager();
    return manager ? manager->GetCommonClasses().*member : ScriptingMethod{};
}

bool IsManagedException(ScriptingObjectPtr object)
{
    return object && ScriptingClassIsSubclassOf(GetScriptingObjectClass(object), System::Exception::GetClass());
}

std::string StringResultToCppString(ScriptingObjectPtr result)
{
    // An invoke result is typed only as an object, so its class is checked before the cast.
    // System.String is sealed, so the exact comparison misses no string; null or another class
    // gives empty text.
    if (!result || GetScriptingObjectClass(result) != System::String::GetClass())
        return std::string();
    return ScriptingStringToCppString(static_cast<ScriptingStringPtr>(result));
}

// Without the engine's StackTraceUtility the exception describes itself.
void DescribeExceptionItself(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    info.message = Aotrun::DescribeException(exception);
    // The cast below holds only for classes derived from System.Exception; for others the stack
    // trace stays empty.
    if (IsManagedException(exception))
        info.stackTrace = ScriptingStringToCppString(static_cast<System::Exception*>(exception)->get_StackTrace());
}
} // namespace

void SetScriptingExceptionLogOutput(ScriptingLogOutputFunction output)
{
    // Null brings back LogOutput, so the stored pointer is never null and LogScriptingException
    // can call it untested.
    s_LogOutput.store(output ? output : &LogOutput);
}

void RaiseKeltoException(const char* format, ...)
{
    const ScriptingManager* manager = GetScriptingManager();
    RaiseMessage message;
    va_list args;
    va_start(args, format);
    message.Format(format, args);
    // Has to come before RaiseNamed, which doesn't return, so nothing placed after it would run.
    va_end(args);
    // The class is sought in the manager's image 0, not in the core library as for the other
    // raises; without a manager the image passed is null.
    RaiseNamed(manager ? manager->GetScriptingImage(0) : nullptr, "KeltoEngine", "KeltoException", message.text);
}

void RaiseNullException(const char* format, ...)
{
    RaiseMessage message;
    va_list args;
    va_start(args, format);
    message.Format(format, args);
    va_end(args);
    RaiseNamed(GetScriptingCorlibImage(), "System", "NullReferenceException", message.text);
}

void RaiseArgumentException(const char* format, ...)
{
    RaiseMessage message;
    va_list args;
    va_start(args, format);
    message.Format(format, args);
    va_end(args);
    RaiseNamed(GetScriptingCorlibImage(), "System", "ArgumentException", message.text);
}

void RaiseArgumentOutOfRangeException(const char* format, ...)
{
    RaiseMessage message;
    va_list args;
    va_start(args, format);
    message.Format(format, args);
    va_end(args);
    RaiseNamed(GetScriptingCorlibImage(), "System", "ArgumentOutOfRangeException", message.text);
}

void RaiseSecurityException(const char* format, ...)
{
    RaiseMessage message;
    va_list args;
    va_start(args, format);
    message.Format(format, args);
    va_end(args);
    RaiseNamed(GetScriptingCorlibImage(), "System.Security", "SecurityException", message.text);
}

void RaiseNullExceptionObject(ScriptingObjectPtr reference)
{
    // A wrapper that was linked to an engine object whose object is gone: say
    // so, naming its class, rather than leave a script author with an empty
    // message about an object their code plainly holds.
    if (reference && aotrun_object_get_instance_id(reference) != 0 && !Aotrun::IsEngineObjectAlive(reference))
    {
        // The formatted string is a temporary that lives to the end of this full expression, so
        // its c_str() stays valid throughout the call.
        RaiseNamed(GetScriptingCorlibImage(), "System", "NullReferenceException",
                   FormatString("The object of type '%s' has been destroyed, but a script still uses it: test the "
                                "reference (if (target)) before using it, or keep the object alive.",
                                reference->GetRtClass()->name)
                       .c_str());
    }
    // Reached for a null reference, a wrapper whose instance ID is 0 or an object still alive,
    // since the raise above doesn't return.
    RaiseNamed(GetScriptingCorlibImage(), "System", "NullReferenceException", "");
}

void ExtractScriptingExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    // Clears what the caller passed in, so the early return after a nested exception leaves
    // defaults and not the text of an earlier exception.
    info = ScriptingExceptionInfo{};
    ScriptingMethod extract = CommonMethod(&CommonScriptingClasses::stackTraceUtility_ExtractStringFromExceptionInternal);
    if (extract.IsNull())
    {
        DescribeExceptionItself(exception, info);
    }
    else
    {
        ScriptingStringPtr message = nullptr;
        ScriptingStringPtr stackTrace = nullptr;
        // The exception goes in as itself, the two results as addresses of local pointers for the
        // managed method to fill. Either may still be null afterwards, hence the separate tests.
        void* arguments[3] = {exception, &message, &stackTrace};
        ScriptingExceptionPtr nested = nullptr;
        ScriptingRuntimeInvoke(extract, nullptr, arguments, &nested);
        if (nested)
        {
            const char* className = GetScriptingClassName(GetScriptingObjectClass(nested));
            ErrorString(std::string("Couldn't extract exception string from exception (another exception of class '") +
                        (className ? className : "") + "' was thrown while processing the stack trace)");
            return;
        }
        if (message)
            info.message = ScriptingStringToCppString(message);
        if (stackTrace)
            info.stackTrace = ScriptingStringToCppString(stackTrace);
    }
    // Postprocessing leaves its result untouched when its method is absent or throws; with this
    // copy made first, the stripped trace then equals the full one.
    info.strippedStackTrace = info.stackTrace;
    PostprocessScriptingStackTrace(info.stackTrace, info.strippedStackTrace);
    // No source position is worked out for an exception: the log output receives error number 0, a
    // fixed text as file and -1 as line.
    info.errorNumber = 0;
    info.file = kExceptionFileText;
    info.line = -1;
}

void LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* contextText)
{
    ScriptingExceptionInfo info;
    ExtractScriptingExceptionInfo(exception, info);
    // The context is put directly in front, with no separator: "Update: " and "Boom" are logged as
    // "Update: Boom".
    if (contextText && *contextText)
        info.message = contextText + info.message;
    // The text pointers belong to the local info and are valid only during this call, so an output
    // that keeps them must copy.
    s_LogOutput.load()(info.message.c_str(), info.strippedStackTrace.c_str(), info.stackTrace.c_str(),
                       info.errorNumber, info.file.c_str(), info.line, kModeManagedException, contextInstanceID, 0);
    // Recorded last because the extraction above can itself log a nested exception through this
    // function, which would otherwise leave that one as the last logged.
    t_LastLoggedException = exception;
}

void PostprocessScriptingStackTrace(const std::string& stackTrace, std::string& result)
{
    // The exchange sets the flag before the managed call. If that call throws,
    // LogScriptingException comes back here through ExtractScriptingExceptionInfo, finds the flag
    // set and doesn't repeat the handover, which ends the recursion.
    if (!s_ProjectFolderHandedOver.exchange(true))
    {
        ScriptingMethod setProjectFolder = CommonMethod(&CommonScriptingClasses::stackTraceUtility_SetProjectFolder);
        if (!setProjectFolder.IsNull())
        {
            void* arguments[1] = {CreateScriptingString("AOTRUNTOBEIMPLEMENTED")};
            ScriptingExceptionPtr nested = nullptr;
            ScriptingRuntimeInvoke(setProjectFolder, nullptr, arguments, &nested);
            if (nested)
                LogScriptingException(nested, 0, "");
        }
    }

    ScriptingMethod postprocess = CommonMethod(&CommonScriptingClasses::stackTraceUtility_PostprocessStacktrace);
    if (postprocess.IsNull())
        return;
    bool stripEngineFrames = true;
    // The string is passed as a reference but the bool by its address, so the local must outlive
    // the invoke.
    void* arguments[2] = {CreateScriptingString(stackTrace), &stripEngineFrames};
    ScriptingExceptionPtr nested = nullptr;
    ScriptingObjectPtr processed = ScriptingRuntimeInvoke(postprocess, nullptr, arguments, &nested);
    if (nested)
    {
        ConsolePrintf("Failed to postprocess stacktrace\n");
        return;
    }
    result = StringResultToCppString(processed);
}

// Replaces both traces only once a managed trace that isn't empty has been obtained; each earlier
// return leaves the caller's strings as they were. The file and line are read, not changed.
void ScriptingLogStackTraceHook(const std::string&, std::string& strippedStackTrace, std::string& stackTrace, int,
                                std::string& file, int& line, int mode, int)
{
    if (!Thread::CurrentThreadIsMainThread() || !IsCurrentThreadAttachedToScripting() ||
        (mode & kModeNoStackTrace) != 0)
        return;
    // Managed code must not run under the registry lock (it may need the
    // lock's owner elsewhere, or log again under it), nor re-enter the hook.
    if (t_InsideStackTraceHook || IsObjectRegistryLockedByCurrentThread())
        return;
    t_InsideStackTraceHook = true;
    struct LeaveHook
    {
        // Running in a destructor, the reset covers every return below, so a failed extraction
        // can't leave the hook switched off for this thread.
        ~LeaveHook() { t_InsideStackTraceHook = false; }
    } leave;

    ScriptingClass* utility = FindScriptingClass("KeltoEngine.dll", "KeltoEngine", "StackTraceUtility");
    ScriptingMethod extract = FindScriptingMethod(utility, "ExtractStackTrace", 0);
    if (extract.IsNull())
        return;
    ScriptingExceptionPtr nested = nullptr;
    ScriptingObjectPtr extracted = ScriptingRuntimeInvoke(extract, nullptr, nullptr, &nested);
    if (nested)
    {
        ConsolePrintf("Failed to extract aotrun stacktrace from Log message\n");
        return;
    }
    std::string trace = StringResultToCppString(extracted);
    if (trace.empty())
        return;
    if ((mode & kModeNoSourcePosition) == 0)
        trace += "\n[" + file + " line " + std::to_string(line) + "]";
    stackTrace = trace;
    strippedStackTrace = trace;
    PostprocessScriptingStackTrace(stackTrace, strippedStackTrace);
}

void SetScriptExceptionsHandedOnAsUnhandled(bool handOn) { s_HandOnAsUnhandled.store(handOn); }
bool AreScriptExceptionsHandedOnAsUnhandled() { return s_HandOnAsUnhandled.load(); }

bool WasScriptingExceptionLoggedLast(ScriptingExceptionPtr exception)
{
    // Compares identity, and only with what the calling thread logged. The null test matters on a
    // thread that has logged none yet: its stored pointer is null and would match a null
    // exception.
    return exception && exception == t_LastLoggedException;
}
