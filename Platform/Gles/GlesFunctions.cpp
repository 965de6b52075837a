/*
 * Chooses the table that Gl() calls through and rebuilds it whenever one of its inputs changes.
 * The base is the current context's table or the no-op one; a profile layer that replaces
 * glGetString and a recording layer may then be stacked on top. The setters store their value in
 * file-level state and call RefreshGlesTable, which publishes the outermost layer in
 * g_GlesFunctions. Entry points are resolved by LoadGlesFunctions while the new context is
 * current, and look-ups by name hand out forwarders that follow later table changes.
 */
#include "Platform/Gles/GlesFunctions.h"

#include "Platform/Gles/GlesFunctions_Local.h"

#include <EGL/egl.h>

#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace
{
// Borrowed, like the extension string below: whoever installs them keeps both alive until they are
// replaced.
GlesFunctions* s_RealTable = nullptr; // the current context's
const std::string* s_RealExtensions = nullptr;
GlesMode s_Mode = GlesMode::Real;
bool s_Recording = false;
bool s_CheckErrors = false;
// Storage for the two wrapping layers, overwritten on refresh; g_GlesFunctions may point into
// either.
GlesFunctions s_RecordingTable;
GlesFunctions s_ProfileTable;
GlesGpuProfile s_Profile;
GlesFunctions* s_ProfileTarget = nullptr; // what the profile layer wraps

bool HasProfile()
{
    return !s_Profile.renderer.empty() || !s_Profile.vendor.empty() || !s_Profile.version.empty();
}

// Asks s_ProfileTarget and not Gl() for names the profile leaves empty: Gl() may lead back to this
// function and recurse without end. A profile answer points into s_Profile, so it lasts only until
// the next SetGlesGpuProfile.
const GLubyte* GL_APIENTRY ProfileGetString(GLenum name)
{
    const std::string* answer = name == GL_RENDERER ? &s_Profile.renderer
                                : name == GL_VENDOR ? &s_Profile.vendor
                                : name == GL_VERSION ? &s_Profile.version
                                                     : nullptr;
    if (answer && !answer->empty())
        return reinterpret_cast<const GLubyte*>(answer->c_str());
    return s_ProfileTarget->glGetString ? s_ProfileTarget->glGetString(name) : nullptr;
}

// Forwarders for look-ups by name: each calls the same function of the table
// in force when it runs.
namespace Forward
{
// The null test is repeated at call time because the table may have changed since the look-up; a
// function now missing answers zero.
#define KELTO_GL_FUNCTION(ReturnType, name, parameters, arguments, requirement) \
    ReturnType GL_APIENTRY name parameters                                      \
    {                                                                           \
        if (!Gl().name)                                                         \
            return GlesZero<ReturnType>();                                      \
        return Gl().name arguments;                                             \
    }
#include "Platform/Gles/GlesFunctionList.h"
#undef KELTO_GL_FUNCTION
} // namespace Forward

struct NamedEntryPoint
{
    const char* name;
    size_t offset; // of the member in GlesFunctions
    void* forwarder;
};
const NamedEntryPoint kNamedEntryPoints[] = {
#define KELTO_GL_FUNCTION(ReturnType, name, parameters, arguments, requirement) \
    {#name, offsetof(GlesFunctions, name), reinterpret_cast<void*>(&Forward::name)},
#include "Platform/Gles/GlesFunctionList.h"
#undef KELTO_GL_FUNCTION
};

// The program image first (as the platform's loader does), then libGLESv2
// itself in case the program does not link it, then EGL.
void* LookUp(const char* name)
{
    // The handles are never closed, so resolved addresses stay usable in the tables that hold
    // them.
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

// Starts at the no-op table, so Gl() has a target before any context exists.
GlesFunctions* g_GlesFunctions = GetGlesNoOpTable();

// Starts again from the base table each time, so layers never nest in themselves. With no-op mode,
// a profile and recording, a call passes s_RecordingTable, then s_ProfileTable, then the no-op
// functions; recording comes last so that it wraps the profile's glGetString too.
void RefreshGlesTable()
{
    GlesFunctions* target = s_Mode == GlesMode::NoOp || !s_RealTable ? GetGlesNoOpTable() : s_RealTable;
    if (HasProfile() && target->glGetString)
    {
        s_ProfileTarget = target;
        // A copy, so the override does not leak into the context's own table. It is a snapshot: a
        // change to the target needs another refresh.
        s_ProfileTable = *target;
        s_ProfileTable.glGetString = &ProfileGetString;
        target = &s_ProfileTable;
    }
    if (s_Recording)
    {
        MakeGlesRecordingTable(target, s_CheckErrors, s_RecordingTable);
        target = &s_RecordingTable;
    }
    g_GlesFunctions = target;
}

// Tries each occurrence until one is bounded by blanks or the string's ends. For GL_EXT_a in
// "GL_EXT_ab GL_EXT_a", the hit at 0 fails because b follows, and the hit at 10 matches.
bool GlesListHasWord(const std::string& list, const char* word)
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

bool IsGlesRequirementMet(const GlesRequirement& requirement, int api, const std::string& extensions)
{
    if (!requirement.extensions)
        return requirement.version <= api;
    const char* name = requirement.extensions;
    while (*name)
    {
        const char* end = std::strchr(name, ' ');
        const std::string word = end ? std::string(name, end) : std::string(name);
        if (GlesListHasWord(extensions, word.c_str()))
            return true;
        if (!end)
            break;
        name = end + 1;
    }
    return false;
}

// The extension string is read first because the gate below depends on it; if it cannot be read,
// the extension functions all end up null.
void LoadGlesFunctions(int api, GlesFunctions& table, std::string& extensions)
{
    extensions.clear();
    using GetStringFunction = const GLubyte*(GL_APIENTRY*)(GLenum);
    if (auto getString = reinterpret_cast<GetStringFunction>(LookUp("glGetString")))
        if (const GLubyte* text = getString(GL_EXTENSIONS))
            extensions = reinterpret_cast<const char*>(text);
    // eglGetProcAddress answers every name, so the gate decides, not the
    // look-up.
#define KELTO_GL_FUNCTION(ReturnType, name, parameters, arguments, requirement) \
    table.name = IsGlesRequirementMet(requirement, api, extensions)           \
                     ? reinterpret_cast<decltype(table.name)>(LookUp(#name))  \
                     : nullptr;
#include "Platform/Gles/GlesFunctionList.h"
#undef KELTO_GL_FUNCTION
}

void SetCurrentRealGlesFunctions(GlesFunctions* functions, const std::string* extensions)
{
    s_RealTable = functions;
    s_RealExtensions = extensions;
    RefreshGlesTable();
}

void SetGlesMode(GlesMode mode)
{
    s_Mode = mode;
    RefreshGlesTable();
}

GlesMode GetGlesMode()
{
    return s_Mode;
}

// Follows the mode, not the table: in Real mode without a context the answer is false, although
// Gl() then uses the no-op table.
bool GlesHasExtension(const char* name)
{
    if (s_Mode == GlesMode::NoOp)
    {
        const std::string* scripted = GetGlesNoOpExtensions();
        return scripted && GlesListHasWord(*scripted, name);
    }
    return s_RealExtensions && GlesListHasWord(*s_RealExtensions, name);
}

void* GetGlesEntryPoint(const char* name)
{
    if (!name)
        return nullptr;
    for (const NamedEntryPoint& entry : kNamedEntryPoints)
    {
        if (std::strcmp(entry.name, name) != 0)
            continue;
        void* present = nullptr;
        // Copies the member's bytes at its offset into a void*, just to test for null; the
        // forwarder is what gets returned.
        std::memcpy(&present, reinterpret_cast<const char*>(g_GlesFunctions) + entry.offset, sizeof(present));
        return present ? entry.forwarder : nullptr;
    }
    return nullptr;
}

void SetGlesGpuProfile(const GlesGpuProfile& profile)
{
    s_Profile = profile;
    RefreshGlesTable();
}

const GlesGpuProfile& GetGlesGpuProfile()
{
    return s_Profile;
}

// Calling this while already recording rebuilds the wrappers with the new checkErrors and does not
// stack a second layer.
void StartGlesRecording(bool checkErrors)
{
    s_Recording = true;
    s_CheckErrors = checkErrors;
    RefreshGlesTable();
}

void StopGlesRecording()
{
    s_Recording = false;
    RefreshGlesTable();
}

bool IsGlesRecording()
{
    return s_Recording;
}
