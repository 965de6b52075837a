#pragma once
// KeltoEngine.StackTraceUtility: the formatter of script call stacks and
// exception chains. The engine calls SetProjectFolder, ExtractStackTrace,
// ExtractStringFromExceptionInternal and PostprocessStacktrace by name (their
// names and parameter lists are fixed) to attach a script stack to log
// entries and logged exceptions.
//
// A formatted frame reads "Namespace.Class:Method(ParamType, ParamType)",
// followed by " (at file:line)" when the frame knows its source file, one
// frame per line, innermost first.
//
// Thread: any attached thread; the project folder is written once by the
// engine on the main thread before any postprocessing.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KeltoEngine
{
using Aotrun::Ref;

// One frame of a stack trace as the runtime describes it.
struct ScriptStackFrame
{
    bool hasMethod = true;
    bool hasDeclaringType = true;
    std::string typeNamespace; // may be empty
    std::string typeName;
    std::string methodName;
    std::vector<std::string> parameterTypeNames; // names, not full names
    std::string fileName; // empty without source information
    int32_t line = 0;
};
using ScriptStackTrace = std::vector<ScriptStackFrame>;

class StackTraceUtility : public System::Object
{
    KELTO_MANAGED_CLASS(StackTraceUtility, System::Object)

    // The prefix cut from source paths; "" until the engine sets it.
    KELTO_METHOD(public_static, void, SetProjectFolder, (Ref<System::String> folder));
    // The calling script stack, without this method's own frame.
    KELTO_METHOD(public_static, Ref<System::String>, ExtractStackTrace, ());
    // message: the innermost exception's "Type: message" (the type alone for
    // a blank message); stackTrace: the frames of the innermost exception
    // first, each outer exception introduced by "Rethrow as " and its text,
    // then the frames of the caller. A null or non-exception object raises
    // ArgumentException.
    KELTO_METHOD(public_static, void, ExtractStringFromExceptionInternal,
                 (Ref<System::Object> exceptiono, Ref<System::String>& message, Ref<System::String>& stackTrace));
    // Stack text cleaned for display; strip also drops the engine's invoke
    // frames and collapses class-library frames. Null gives "".
    KELTO_METHOD(public_static, Ref<System::String>, PostprocessStacktrace,
                 (Ref<System::String> oldString, bool stripEngineInternalInformation));
    // The message, a line break and the stack text of the exception.
    KELTO_METHOD(public_static, Ref<System::String>, ExceptionToText, (Ref<System::Object> exception));
    // The line starts with a class-library namespace (with or without the
    // runtime's "at " frame prefix).
    KELTO_METHOD(public_static, bool, IsFrameworkFrameLine, (Ref<System::String> line));

    // The frames formatted as above.
    static Ref<System::String> FormatStackFrames(const ScriptStackTrace& trace);
    // The calling thread's script frames, innermost first, without the
    // frames of this class's own methods at the top.
    static ScriptStackTrace CaptureCallerFrames();

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Ref<System::String>, projectFolder);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
};
} // namespace KeltoEngine
