// The frame formatting and the cleaning share their texts: the cleaning turns
// the runtime's own frame lines ("at X.Y.Z (A) [0x00000] in file:12") into
// the formatted shape ("X.Y.Z (A) (at file:12)").
#include "ScriptingApi/Core/StackTraceUtility.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Text/StringBuilder.h"

#include <cstring>

namespace KeltoEngine
{
using namespace Aotrun;
using System::String;
using System::Text::StringBuilder;

namespace
{
// Frame formatting.
const char kNamespaceSeparator[] = ".";
const char kTypeMethodSeparator[] = ":";
const char kParametersOpen[] = "(";
const char kParameterSeparator[] = ", ";
const char kClosing[] = ")";
const char kLocationOpen[] = " (at ";
const char kLineBreak[] = "\n";
// Frames of this class carry no location: log calls point at their callers.
const char kLocationlessClass[] = "Debug";
const char kLocationlessNamespace[] = "KeltoEngine";

// Exception text.
const char kTypeMessageSeparator[] = ": ";
const char kRethrowPrefix[] = "Rethrow as ";
const char kNullExceptionMessage[] = "ExtractStringFromExceptionInternal called with a null exception";
const char kNotAnExceptionMessage[] = "ExtractStringFromExceptionInternal called with an object that is no exception";

// Cleaning.
const char kSkipMarker[] = "(wrapper";
// Spelled with the colon of the formatted shape. It also begins with "System.", so
// PostprocessStacktrace has to test it before the framework prefixes.
const char kStopMarker[] = "System.Reflection.MethodBase:Invoke";
const char kFrameworkCut[] = " (at ";
// Searched for anywhere in a line and not closed by a parenthesis, so "KeltoEngine.Debug:Log" also
// covers longer method names that begin with Log.
const char* const kSkippedTexts[] = {"KeltoEngine.Debug:Log", "KeltoEngine.Debug:Internal_Log",
                                     "KeltoEngine.StackTraceUtility:"};
const char kBracketLineOpen[] = "[";
const char kBracketLineClose[] = "]";
// Three characters long; the cleaning removes it by that count, so the two must change together.
const char kFramePrefix[] = "at ";
const char kOffsetOpen[] = "[0x";
const char kUnknownLocation[] = "  in <filename unknown>:0";
// Five characters long, a length the cleaning relies on. The two leading spaces are the ones left
// on either side of a removed "[0x...]" block.
const char kLocationMarker[] = "  in ";
// Both spellings are listed because lines are tested before their "at " is removed. The closing
// dot keeps a class such as "Systematic" from matching.
const char* const kFrameworkPrefixes[] = {"System.",    "Aotrun.",    "KeltoScript.",
                                          "at System.", "at Aotrun.", "at KeltoScript."};

Ref<String> Text(const char* utf8) { return String::New(utf8); }

Ref<String> ProjectFolder() { return StackTraceUtility::Statics().projectFolder; }

// Recognises a frame of this class by its class pointer when the runtime supplies the method,
// otherwise by the full class name. A frame with neither is not a utility frame and ends the
// skipping in CaptureCallerFrames.
bool IsUtilityFrame(const AotrunStackFrame& frame)
{
    if (frame.method)
        return frame.method->klass == StackTraceUtility::GetClass();
    return frame.className && std::strcmp(frame.className, "KeltoEngine.StackTraceUtility") == 0;
}

// Fills a frame from method metadata when there is some, else from the bare names. Neither path
// sets a file name or line, so frames described here are formatted without a location.
ScriptStackFrame DescribeFrame(const AotrunStackFrame& frame)
{
    ScriptStackFrame described;
    if (frame.method)
    {
        const RtClass* type = frame.method->klass;
        described.hasDeclaringType = type != nullptr;
        if (type)
        {
            described.typeNamespace = type->nameSpace ? type->nameSpace : "";
            described.typeName = type->name ? type->name : "";
        }
        described.methodName = frame.method->name ? frame.method->name : "";
        // A parameter whose type has no name still adds an empty entry, which keeps the number of
        // commas equal to the parameter count less one.
        for (const RtType* parameter : frame.method->parameters)
            described.parameterTypeNames.push_back(parameter && parameter->klass && parameter->klass->name
                                                       ? parameter->klass->name
                                                       : "");
        return described;
    }
    // Without metadata the parameter types are unknown, so such a frame prints "()". A missing
    // class or method name clears its flag, and FormatStackFrames then leaves the frame out.
    described.hasMethod = frame.methodName != nullptr;
    described.hasDeclaringType = frame.className != nullptr;
    const std::string className = frame.className ? frame.className : "";
    // The last dot divides namespace from class: "KeltoEngine.Debug" gives "KeltoEngine" and
    // "Debug". A name without a dot is a class in no namespace.
    const size_t dot = className.rfind('.');
    described.typeNamespace = dot == std::string::npos ? std::string() : className.substr(0, dot);
    described.typeName = dot == std::string::npos ? className : className.substr(dot + 1);
    described.methodName = frame.methodName ? frame.methodName : "";
    return described;
}

bool IsBlank(Ref<String> text) { return text.Get() == nullptr || text->Trim()->get_Length() == 0; }
} // namespace

void StackTraceUtility::cctor() { Statics().projectFolder = Text(""); }

void StackTraceUtility::SetProjectFolder(Ref<String> folder) { Statics().projectFolder = folder; }

// Skips frames of this class only while they are at the top of the stack; one found deeper, below
// other code, is kept. If the stack is empty or holds nothing else, the trace is empty.
ScriptStackTrace StackTraceUtility::CaptureCallerFrames()
{
    const std::vector<AotrunStackFrame> frames = aotrun_get_stack_frames();
    size_t first = 0;
    while (first < frames.size() && IsUtilityFrame(frames[first]))
        ++first;
    ScriptStackTrace trace;
    for (size_t i = first; i < frames.size(); ++i)
        trace.push_back(DescribeFrame(frames[i]));
    return trace;
}

Ref<String> StackTraceUtility::ExtractStackTrace() { return FormatStackFrames(CaptureCallerFrames()); }

// Writes one line per usable frame and ends each with a line break, so callers can append further
// text directly. An empty trace gives an empty string.
Ref<String> StackTraceUtility::FormatStackFrames(const ScriptStackTrace& trace)
{
    Ref<StringBuilder> builder = New<StringBuilder>(int32_t{255});
    Ref<String> projectFolder = ProjectFolder();
    for (const ScriptStackFrame& frame : trace)
    {
        if (!frame.hasMethod || !frame.hasDeclaringType)
            continue;
        if (!frame.typeNamespace.empty())
        {
            builder->Append(frame.typeNamespace.c_str());
            builder->Append(kNamespaceSeparator);
        }
        builder->Append(frame.typeName.c_str());
        builder->Append(kTypeMethodSeparator);
        builder->Append(frame.methodName.c_str());
        builder->Append(kParametersOpen);
        for (size_t i = 0; i < frame.parameterTypeNames.size(); ++i)
        {
            if (i)
                builder->Append(kParameterSeparator);
            builder->Append(frame.parameterTypeNames[i].c_str());
        }
        builder->Append(kClosing);
        // Class and namespace must both match, so a script's own Debug class in another namespace
        // keeps its location.
        const bool locationless = frame.typeName == kLocationlessClass && frame.typeNamespace == kLocationlessNamespace;
        if (!frame.fileName.empty() && !locationless)
        {
            Ref<String> file = Text(frame.fileName.c_str());
            // Cuts the folder only at the start of the path: with folder "/proj/",
            // "/proj/Assets/A.cs" becomes "Assets/A.cs". The null test is needed because
            // SetProjectFolder stores whatever it is given.
            if (projectFolder && projectFolder->get_Length() > 0 && file->StartsWith(projectFolder))
                file = file->Substring(projectFolder->get_Length());
            builder->Append(kLocationOpen);
            builder->Append(file.Get());
            builder->Append(kTypeMethodSeparator);
            builder->Append(frame.line);
            builder->Append(kClosing);
        }
        builder->Append(kLineBreak);
    }
    return builder->ToString();
}

// Walks the chain from the outermost exception inwards. Each pass puts its text in front of the
// trace and overwrites message, which is why the innermost exception ends up first in the trace
// and alone in the message.
void StackTraceUtility::ExtractStringFromExceptionInternal(Ref<System::Object> exceptiono, Ref<String>& message,
                                                           Ref<String>& stackTrace)
{
    if (exceptiono.Get() == nullptr)
        Raise<System::ArgumentException>(kNullExceptionMessage);
    Ref<System::Exception> exception = As<System::Exception>(exceptiono);
    if (!exception)
        Raise<System::ArgumentException>(kNotAnExceptionMessage);

    // This trace serves only to size the builder; the text itself is gathered in the loop below.
    Ref<String> outerTrace = exception->get_StackTrace();
    Ref<StringBuilder> builder =
        New<StringBuilder>(outerTrace.Get() == nullptr ? int32_t{512} : outerTrace->get_Length() * 2);
    message = Text("");
    Ref<String> trace = Text("");
    // For A wrapping B, the first pass leaves "Rethrow as A: a", a break and A's frames. The
    // second puts B's frames and a break before that, and message becomes "B: b".
    for (Ref<System::Exception> current = exception; current; current = current->get_InnerException())
    {
        Ref<String> ownTrace = current->get_StackTrace();
        trace = trace->get_Length() == 0 ? ownTrace : String::Concat(ownTrace, Text(kLineBreak), trace);
        Ref<String> text = Text(current->GetRtClass()->name);
        Ref<String> ownMessage = current->get_Message();
        if (!IsBlank(ownMessage))
            text = String::Concat(text, Text(kTypeMessageSeparator), ownMessage);
        message = text;
        // Tested per exception so that the innermost one, which was not a rethrow, gets no such
        // line.
        if (current->get_InnerException())
            trace = String::Concat(String::Concat(Text(kRethrowPrefix), text, Text(kLineBreak)), trace);
    }
    builder->Append(trace.Get());
    builder->Append(kLineBreak);
    // An exception's own trace stops where it was caught, so the frames that led to this call are
    // added after it. CaptureCallerFrames leaves out this method and ExceptionToText.
    builder->Append(FormatStackFrames(CaptureCallerFrames()).Get());
    stackTrace = builder->ToString();
}

Ref<String> StackTraceUtility::ExceptionToText(Ref<System::Object> exception)
{
    Ref<String> message;
    Ref<String> stackTrace;
    ExtractStringFromExceptionInternal(exception, message, stackTrace);
    return String::Concat(message, Text(kLineBreak), stackTrace);
}

bool StackTraceUtility::IsFrameworkFrameLine(Ref<String> line)
{
    for (const char* prefix : kFrameworkPrefixes)
        if (line->StartsWith(Text(prefix)))
            return true;
    return false;
}

// Works line by line: first come the tests that drop a line, then the rewriting of what remains.
// The tests compare the original spelling, so they have to stay ahead of the rewriting.
Ref<String> StackTraceUtility::PostprocessStacktrace(Ref<String> oldString, bool stripEngineInternalInformation)
{
    if (oldString.Get() == nullptr)
        return Text("");
    Ref<Array<String>> lines = oldString->Split(u'\n');
    Ref<StringBuilder> builder = New<StringBuilder>(oldString->get_Length());
    const int32_t count = lines->get_Length();
    // Trimmed in a pass of its own because the loop below looks ahead to the next line, which must
    // already be without its indentation.
    for (int32_t i = 0; i < count; ++i)
        lines[i] = lines[i]->Trim();
    for (int32_t j = 0; j < count; ++j)
    {
        Ref<String> line = lines[j];
        if (line->get_Length() == 0 || line[0] == u'\n')
            continue;
        if (line->StartsWith(Text(kSkipMarker)))
            continue;
        // Ends the whole loop: this line and those after it, the engine's side of the call, are
        // left out.
        if (stripEngineInternalInformation && line->StartsWith(Text(kStopMarker)))
            break;
        // Collapses a run of framework lines to its last one, the one next to the script's code.
        // Of three "System." lines before a script frame, the first two are dropped and the third
        // stays. The index test guards the look at line j + 1.
        if (stripEngineInternalInformation && j < count - 1 && IsFrameworkFrameLine(line))
        {
            if (IsFrameworkFrameLine(lines[j + 1]))
                continue;
            const int32_t cut = line->IndexOf(Text(kFrameworkCut));
            if (cut != -1)
                line = line->Substring(0, cut);
        }
        bool skipped = false;
        for (const char* text : kSkippedTexts)
            skipped = skipped || line->IndexOf(Text(text)) != -1;
        if (skipped)
            continue;
        // Drops lines that are enclosed in brackets as a whole; an offset block inside a frame
        // line is handled further down.
        if (stripEngineInternalInformation && line->StartsWith(Text(kBracketLineOpen)) &&
            line->EndsWith(Text(kBracketLineClose)))
            continue;
        if (line->StartsWith(Text(kFramePrefix)))
            line = line->Remove(0, 3);
        // The closing bracket is sought from the offset onwards, so the one in "int[]" is not
        // taken. "X.Y (int[] a) [0x00012] in /p/A.cs:7" loses nine characters and becomes "X.Y
        // (int[] a)  in /p/A.cs:7".
        const int32_t open = line->IndexOf(Text(kOffsetOpen));
        const int32_t close = open == -1 ? -1 : line->IndexOf(Text(kBracketLineClose), open);
        if (open != -1 && close > open)
            line = line->Remove(open, close - open + 1);
        // Must come before the location step, which would otherwise turn this text into a location
        // of its own.
        line = line->Replace(Text(kUnknownLocation), Text(""));
        line = line->Replace(ProjectFolder(), Text(""));
        line = line->Replace(u'\\', u'/');
        // The last match is used because the location ends the line. "X.Y (int[] a)  in /p/A.cs:7"
        // becomes "X.Y (int[] a) (at /p/A.cs:7)".
        const int32_t location = line->LastIndexOf(Text(kLocationMarker));
        if (location != -1)
        {
            line = line->Remove(location, 5);
            line = line->Insert(location, Text(kLocationOpen));
            line = String::Concat(line, Text(kClosing));
        }
        builder->Append(line.Get());
        builder->Append(kLineBreak);
    }
    return builder->ToString();
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::StackTraceUtility, "KeltoEngine", "KeltoEngine", "StackTraceUtility") { c.Sealed(); }
