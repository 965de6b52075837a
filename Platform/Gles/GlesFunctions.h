#pragma once
// The one table through which every GL ES call goes. Members are named like
// the GL functions and are null when the entry point is missing on the
// current context (an ES 3.0 function on an ES 2.0 context, an extension
// the driver does not report): callers test before use.
//
//   Gl().glClear(GL_COLOR_BUFFER_BIT);
//
// The table in force follows the mode: Real (the current context's entry
// points, resolved by dlsym in the program and libGLESv2, then by
// eglGetProcAddress, gated by version and extension string), NoOp (every
// function does nothing and answers zero, or what a script says), each
// optionally wrapped by recording (every call logged with its arguments and
// counted, optionally followed by glGetError).
//
// The GL headers come in without prototypes: calling a GL function directly
// does not compile, only through the table.
//
// Threads: GL calls belong to the thread whose context is current; the mode,
// script, profile and recording functions are called on that thread too.

#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct GlesFunctions
{
#define KELTO_GL_FUNCTION(ReturnType, name, parameters, arguments, requirement) ReturnType(GL_APIENTRY* name) parameters;
#include "Platform/Gles/GlesFunctionList.h"
#undef KELTO_GL_FUNCTION
};

extern GlesFunctions* g_GlesFunctions;
inline GlesFunctions& Gl()
{
    return *g_GlesFunctions;
}

enum class GlesMode
{
    Real,
    NoOp,
};

void SetGlesMode(GlesMode mode);
GlesMode GetGlesMode();

// Whole-word look-up in the extension string of the table in force: the
// current context's in Real mode (false without one), the script's in NoOp
// mode.
bool GlesHasExtension(const char* name);

// The function called name, for code that looks GL functions up by name: a
// forwarder that calls through the table in force at call time, so the
// modes, the profile and recording apply to it as to Gl(). Null when name is
// not in the table or the table in force lacks it now. The address stays
// valid for the process.
void* GetGlesEntryPoint(const char* name);

// --- No-op answers. The no-op table does nothing and answers zero, except
// what the script in force says. Without a script (or after a reset) every
// function is present.
struct GlesNoOpScript
{
    // 2: the ES 3.0 functions are missing, as on an ES 2.0 context.
    int api = 3;
    // glGetString answers by name (GL_RENDERER, GL_VERSION, ...); names not
    // listed answer null. With GL_EXTENSIONS listed, an extension function is
    // present only when one of its extensions is in that string.
    std::map<unsigned, std::string> strings;
    // glGetIntegerv answers by parameter: the values written in order;
    // parameters not listed write nothing.
    std::map<unsigned, std::vector<int>> integers;
    // Functions missing whatever the rest says, by name.
    std::vector<std::string> missing;
};
void SetGlesNoOpScript(const GlesNoOpScript& script);
void ResetGlesNoOpScript();

// --- GPU profile: identity strings that glGetString answers in place of the
// driver's, in every mode, so that code reading the GPU's identity (vendor
// workarounds, the program binary cache) can be run as on another GPU while
// Mesa draws. Empty fields keep the driver's answer.
struct GlesGpuProfile
{
    std::string renderer; // GL_RENDERER
    std::string vendor;   // GL_VENDOR
    std::string version;  // GL_VERSION
};
void SetGlesGpuProfile(const GlesGpuProfile& profile);
const GlesGpuProfile& GetGlesGpuProfile();

// --- Recording wraps whatever table is in force; functions missing there
// stay null. checkErrors: after each call glGetError is asked and kept with
// it.
void StartGlesRecording(bool checkErrors = false);
void StopGlesRecording();
bool IsGlesRecording();

struct GlesCall
{
    const char* name;
    // "(a, b, c)": integers in decimal, floats %g, input strings quoted,
    // other pointers 0x... or null; the value arrays of glUniform*v and
    // glUniformMatrix*fv as "[v0, v1, ...]" (count x components values).
    std::string arguments;
    unsigned error; // glGetError after the call, 0 unless checked
};
std::vector<GlesCall> GetGlesCalls();
size_t CountGlesCalls(const char* name);
void ClearGlesCalls();

// Kit-internal: the context layer installs the real table of the context it
// makes current (null: no context).
void SetCurrentRealGlesFunctions(GlesFunctions* functions, const std::string* extensions);
// Fills table for a context of api (2 or 3) that is current now; extensions
// receives its extension string.
void LoadGlesFunctions(int api, GlesFunctions& table, std::string& extensions);
