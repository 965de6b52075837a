/*
 * Fills two static tables of GL function pointers by name and publishes one of them through
 * g_GlesEntryPoints. Both device loaders follow the same path: clear the table, run the shared
 * LoadGlesEntryPoints, look up their own names, and set the active pointer last. A name that is
 * not found leaves its member null, so callers test a member before calling through it.
 */
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"

#include "Runtime/GraphicsDevice/CapabilityHelpers.h"

#include <string>

namespace
{
GlesEntryPoints s_TableGLES20;
GlesEntryPoints s_TableGLES30;

// Writes the member even when the look-up fails, which turns it null; LoadFirst relies on that for
// its test. The cast cannot check that the name fits the member's function type, so the two must
// be matched by hand.
template <class T>
void Load(T& member, const char* name)
{
    member = reinterpret_cast<T>(LoadGLEntryPoint(name));
}

template <class T>
void LoadFirst(T& member, const char* first, const char* second)
{
    Load(member, first);
    if (!member)
        Load(member, second);
}

template <class T>
void LoadSuffixed(T& member, const char* name)
{
    member = reinterpret_cast<T>(LoadGLEntryPointSuffixed(name));
}

// Goes through Gl() when called, not when registered, so the answer follows the table then in
// force. Returns null if that table has no glGetString.
const char* ExtensionString()
{
    return reinterpret_cast<const char*>(Gl().glGetString ? Gl().glGetString(GL_EXTENSIONS) : nullptr);
}
} // namespace

GlesEntryPoints* g_GlesEntryPoints = nullptr;

GlesEntryPoints& GetGlesEntryPointsGLES20()
{
    return s_TableGLES20;
}

GlesEntryPoints& GetGlesEntryPointsGLES30()
{
    return s_TableGLES30;
}

void* LoadGLEntryPoint(const char* name)
{
    return GetGlesEntryPoint(name);
}

// The plain name wins over any suffixed one. For glMapBufferRange the tries are glMapBufferRange,
// then glMapBufferRangeKHR, OES, EXT and NV, stopping at the first hit.
void* LoadGLEntryPointSuffixed(const char* name)
{
    if (void* found = LoadGLEntryPoint(name))
        return found;
    for (const char* suffix : {"KHR", "OES", "EXT", "NV"})
    {
        if (void* found = LoadGLEntryPoint((std::string(name) + suffix).c_str()))
            return found;
    }
    return nullptr;
}

void LoadGlesEntryPoints(GlesEntryPoints& table)
{
    SetGLExtensionStringQuery(&ExtensionString);
    Load(table.pushGroupMarker, "glPushGroupMarkerEXT");
    Load(table.popGroupMarker, "glPopGroupMarkerEXT");
    Load(table.alphaFuncQCOM, "glAlphaFuncQCOM");
    // The plain debug-output names only when neither KHR name exists.
    Load(table.debugMessageControl, "glDebugMessageControlKHR");
    Load(table.debugMessageCallback, "glDebugMessageCallbackKHR");
    // With just one KHR name present the other member stays null, so the pair never mixes KHR and
    // plain functions.
    if (!table.debugMessageControl && !table.debugMessageCallback)
    {
        Load(table.debugMessageControl, "glDebugMessageControl");
        Load(table.debugMessageCallback, "glDebugMessageCallback");
    }
    LoadFirst(table.queryCounter, "glQueryCounterEXT", "glQueryCounterNV");
    LoadFirst(table.getQueryObjectui64v, "glGetQueryObjectui64vEXT", "glGetQueryObjectui64vNV");
}

void LoadEntryPointsGLES20()
{
    GlesEntryPoints& table = s_TableGLES20;
    // Sets every member to null first, so whatever is not loaded below reads as missing. It also
    // wipes members filled from elsewhere, such as the multisample ones, so those must be set
    // after this call.
    table = GlesEntryPoints();
    LoadGlesEntryPoints(table);
    LoadSuffixed(table.genQueries, "glGenQueries");
    LoadSuffixed(table.deleteQueries, "glDeleteQueries");
    LoadSuffixed(table.beginQuery, "glBeginQuery");
    LoadSuffixed(table.endQuery, "glEndQuery");
    LoadSuffixed(table.getQueryObjectuiv, "glGetQueryObjectuiv");
    Load(table.getProgramBinary, "glGetProgramBinaryOES");
    Load(table.programBinary, "glProgramBinaryOES");
    LoadSuffixed(table.mapBufferRange, "glMapBufferRange");
    LoadSuffixed(table.flushMappedBufferRange, "glFlushMappedBufferRange");
    LoadSuffixed(table.unmapBuffer, "glUnmapBuffer");
    Load(table.discardFramebuffer, "glDiscardFramebufferEXT");
    Load(table.mapBuffer, "glMapBufferOES");
    Load(table.drawBuffers, "glDrawBuffersNV");
    g_GlesEntryPoints = &table;
}

void LoadES3EntryPoints()
{
    GlesEntryPoints& table = s_TableGLES30;
    table = GlesEntryPoints();
    LoadGlesEntryPoints(table);
    // Exact core names only: a function present just under a suffixed name stays null here, unlike
    // in the 2.0 table.
    Load(table.genQueries, "glGenQueries");
    Load(table.deleteQueries, "glDeleteQueries");
    Load(table.beginQuery, "glBeginQuery");
    Load(table.endQuery, "glEndQuery");
    Load(table.getQueryObjectuiv, "glGetQueryObjectuiv");
    Load(table.getProgramBinary, "glGetProgramBinary");
    Load(table.programBinary, "glProgramBinary");
    Load(table.getActiveUniformBlockiv, "glGetActiveUniformBlockiv");
    Load(table.getActiveUniformBlockName, "glGetActiveUniformBlockName");
    Load(table.uniformBlockBinding, "glUniformBlockBinding");
    Load(table.getActiveUniformsiv, "glGetActiveUniformsiv");
    Load(table.bindBufferBase, "glBindBufferBase");
    Load(table.mapBufferRange, "glMapBufferRange");
    Load(table.flushMappedBufferRange, "glFlushMappedBufferRange");
    Load(table.unmapBuffer, "glUnmapBuffer");
    Load(table.renderbufferStorageMultisample, "glRenderbufferStorageMultisample");
    g_GlesEntryPoints = &table;
}
