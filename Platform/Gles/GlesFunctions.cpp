#include "Platform/Gles/GlesFunctions.h"

#include <EGL/egl.h>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <type_traits>

namespace
{
struct Requirement
{
    int version;           // 2 or 3; 0 for an extension
    const char* extension; // null for core
};
#define KELTO_GL_ES2 Requirement{2, nullptr}
#define KELTO_GL_ES3 Requirement{3, nullptr}
#define KELTO_GL_EXT(name) Requirement{0, name}

template <class T>
T Zero()
{
    if constexpr (!std::is_void_v<T>)
        return T{};
}

template <class... T>
void Discard(const T&...)
{
}

// The no-op table: every function answers its type's zero.
namespace NoOp
{
#define KELTO_GL_FUNCTION(ReturnType, name, parameters, arguments, requirement) \
    ReturnType GL_APIENTRY name parameters { Discard arguments; return Zero<ReturnType>(); }
#include "Platform/Gles/GlesFunctionList.h"
#undef KELTO_GL_FUNCTION
} // namespace NoOp

GlesFunctions MakeNoOpTable()
{
    GlesFunctions table;
#define KELTO_GL_FUNCTION(ReturnType, name, parameters, arguments, requirement) table.name = &NoOp::name;
#include "Platform/Gles/GlesFunctionList.h"
#undef KELTO_GL_FUNCTION
    return table;
}

GlesFunctions s_NoOpTable = MakeNoOpTable();
GlesFunctions s_RecordingTable;
GlesFunctions* s_RealTable = nullptr; // the current context's
const std::string* s_RealExtensions = nullptr;
GlesMode s_Mode = GlesMode::Real;
bool s_Recording = false;
bool s_CheckErrors = false;
GlesFunctions* s_RecordTarget = &s_NoOpTable;
std::mutex s_CallsMutex;
std::vector<GlesCall> s_Calls;

void AppendArgument(std::string& out, const void* value)
{
    char text[32];
    if (value)
        std::snprintf(text, sizeof(text), "%p", value);
    out += value ? text : "null";
}

void AppendArgument(std::string& out, float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    out += text;
}

template <class T>
void AppendArgument(std::string& out, T value)
{
    if constexpr (std::is_pointer_v<T>)
        AppendArgument(out, static_cast<const void*>(value));
    else if constexpr (std::is_floating_point_v<T>)
        AppendArgument(out, float(value));
    else if constexpr (std::is_signed_v<T>)
        out += std::to_string(static_cast<long long>(value));
    else
        out += std::to_string(static_cast<unsigned long long>(value));
}

template <class... T>
std::string FormatArguments(T... values)
{
    std::string out = "(";
    bool first = true;
    ((out += first ? "" : ", ", first = false, AppendArgument(out, values)), ...);
    return out + ")";
}

void Record(const char* name, std::string arguments)
{
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    s_Calls.push_back(GlesCall{name, std::move(arguments), 0});
}

void RecordError()
{
    if (!s_CheckErrors || !s_RecordTarget->glGetError)
        return;
    const unsigned error = s_RecordTarget->glGetError();
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    if (!s_Calls.empty())
        s_Calls.back().error = error;
}

template <class ReturnType, class Call>
ReturnType CallRecorded(Call call)
{
    if constexpr (std::is_void_v<ReturnType>)
    {
        call();
        RecordError();
    }
    else
    {
        ReturnType result = call();
        RecordError();
        return result;
    }
}

// Recording wrappers: log, then call the wrapped table.
namespace Recording
{
#define KELTO_GL_FUNCTION(ReturnType, name, parameters, arguments, requirement)                \
    ReturnType GL_APIENTRY name parameters                                                    \
    {                                                                                        \
        Record(#name, FormatArguments arguments);                                            \
        return CallRecorded<ReturnType>([&] { return s_RecordTarget->name arguments; });     \
    }
#include "Platform/Gles/GlesFunctionList.h"
#undef KELTO_GL_FUNCTION
} // namespace Recording

void Refresh()
{
    GlesFunctions* target = s_Mode == GlesMode::NoOp || !s_RealTable ? &s_NoOpTable : s_RealTable;
    if (!s_Recording)
    {
        g_GlesFunctions = target;
        return;
    }
    s_RecordTarget = target;
#define KELTO_GL_FUNCTION(ReturnType, name, parameters, arguments, requirement) \
    s_RecordingTable.name = target->name ? &Recording::name : nullptr;
#include "Platform/Gles/GlesFunctionList.h"
#undef KELTO_GL_FUNCTION
    g_GlesFunctions = &s_RecordingTable;
}

bool HasWord(const std::string& list, const char* word)
{
    const size_t length = std::strlen(word);
    if (length == 0)
        return false;
    for (size_t at = list.find(word); at != std::string::npos; at = list.find(word, at + 1))
    {
        const bool startOk = at == 0 || list[at - 1] == ' ';
        const bool endOk = at + length == list.size() || list[at + length] == ' ';
        if (startOk && endOk)
            return true;
    }
    return false;
}

// The program image first (as the platform's loader does), then libGLESv2
// itself in case the program does not link it, then EGL.
void* LookUp(const char* name)
{
    static std::once_flag s_Once;
    static void* s_Program = nullptr;
    static void* s_Library = nullptr;
    std::call_once(s_Once, [] {
        s_Program = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
        s_Library = dlopen("libGLESv2.so.2", RTLD_LAZY | RTLD_LOCAL);
    });
    void* address = s_Program ? dlsym(s_Program, name) : nullptr;
    if (!address && s_Library)
        address = dlsym(s_Library, name);
    if (!address)
        address = reinterpret_cast<void*>(eglGetProcAddress(name));
    return address;
}
} // namespace

GlesFunctions* g_GlesFunctions = &s_NoOpTable;

void LoadGlesFunctions(int api, GlesFunctions& table, std::string& extensions)
{
    extensions.clear();
    using GetStringFunction = const GLubyte*(GL_APIENTRY*)(GLenum);
    if (auto getString = reinterpret_cast<GetStringFunction>(LookUp("glGetString")))
        if (const GLubyte* text = getString(GL_EXTENSIONS))
            extensions = reinterpret_cast<const char*>(text);
    // eglGetProcAddress answers every name, so the gate decides, not the
    // look-up.
    const auto resolve = [&](const char* name, Requirement requirement) -> void* {
        if (requirement.extension ? !HasWord(extensions, requirement.extension) : requirement.version > api)
            return nullptr;
        return LookUp(name);
    };
#define KELTO_GL_FUNCTION(ReturnType, name, parameters, arguments, requirement) \
    table.name = reinterpret_cast<decltype(table.name)>(resolve(#name, requirement));
#include "Platform/Gles/GlesFunctionList.h"
#undef KELTO_GL_FUNCTION
}

void SetCurrentRealGlesFunctions(GlesFunctions* functions, const std::string* extensions)
{
    s_RealTable = functions;
    s_RealExtensions = extensions;
    Refresh();
}

void SetGlesMode(GlesMode mode)
{
    s_Mode = mode;
    Refresh();
}

GlesMode GetGlesMode()
{
    return s_Mode;
}

bool GlesHasExtension(const char* name)
{
    return s_Mode == GlesMode::Real && s_RealExtensions && HasWord(*s_RealExtensions, name);
}

void StartGlesRecording(bool checkErrors)
{
    s_Recording = true;
    s_CheckErrors = checkErrors;
    Refresh();
}

void StopGlesRecording()
{
    s_Recording = false;
    Refresh();
}

bool IsGlesRecording()
{
    return s_Recording;
}

std::vector<GlesCall> GetGlesCalls()
{
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    return s_Calls;
}

size_t CountGlesCalls(const char* name)
{
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    size_t count = 0;
    for (const GlesCall& call : s_Calls)
        count += std::strcmp(call.name, name) == 0;
    return count;
}

void ClearGlesCalls()
{
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    s_Calls.clear();
}
