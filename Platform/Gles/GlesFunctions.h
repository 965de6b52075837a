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
// function does nothing and answers zero), each optionally wrapped by
// recording (every call logged with its arguments and counted, optionally
// followed by glGetError).
//
// The GL headers come in without prototypes: calling a GL function directly
// does not compile, only through the table.
//
// Threads: GL calls belong to the thread whose context is current; the mode
// and recording functions are called on that thread too.

#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstddef>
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

// Whole-word look-up in the current context's extension string (false in
// NoOp mode or without a current context).
bool GlesHasExtension(const char* name);

// Recording wraps whatever table is in force; functions missing there stay
// null. checkErrors: after each call glGetError is asked and kept with it.
void StartGlesRecording(bool checkErrors = false);
void StopGlesRecording();
bool IsGlesRecording();

struct GlesCall
{
    const char* name;
    std::string arguments; // "(a, b, c)": integers in decimal, floats %g, pointers 0x... or null
    unsigned error;        // glGetError after the call, 0 unless checked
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
