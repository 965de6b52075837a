#pragma once
// GlesEntryPoints: the optional GL entry points both GLES devices call
// through, each null when the driver lacks it. Two instances exist: the 2.0
// device fills one from extension names, the 3.0 device one from core
// functions; the device makes its own the active one and every GLES caller
// goes through g_GlesEntryPoints.
//
// The entry points come from the one GL table (Platform/Gles) by name, so the
// table's modes (no-op answers, recording) reach these calls too.
//
// GL thread only.

#include "Platform/Gles/GlesFunctions.h"

struct GlesEntryPoints
{
    // 1-23: shared by both devices.
    decltype(GlesFunctions::glPushGroupMarkerEXT) pushGroupMarker;
    decltype(GlesFunctions::glPopGroupMarkerEXT) popGroupMarker;
    decltype(GlesFunctions::glGenQueries) genQueries;
    decltype(GlesFunctions::glDeleteQueries) deleteQueries;
    decltype(GlesFunctions::glBeginQuery) beginQuery;
    decltype(GlesFunctions::glEndQuery) endQuery;
    decltype(GlesFunctions::glGetQueryObjectuiv) getQueryObjectuiv;
    decltype(GlesFunctions::glGetProgramBinary) getProgramBinary;
    decltype(GlesFunctions::glProgramBinary) programBinary;
    decltype(GlesFunctions::glGetActiveUniformBlockiv) getActiveUniformBlockiv;
    decltype(GlesFunctions::glGetActiveUniformBlockName) getActiveUniformBlockName;
    decltype(GlesFunctions::glUniformBlockBinding) uniformBlockBinding;
    decltype(GlesFunctions::glGetActiveUniformsiv) getActiveUniformsiv;
    decltype(GlesFunctions::glBindBufferBase) bindBufferBase;
    decltype(GlesFunctions::glMapBufferRange) mapBufferRange;
    decltype(GlesFunctions::glUnmapBuffer) unmapBuffer;
    decltype(GlesFunctions::glFlushMappedBufferRange) flushMappedBufferRange;
    decltype(GlesFunctions::glRenderbufferStorageMultisample) renderbufferStorageMultisample;
    decltype(GlesFunctions::glAlphaFuncQCOM) alphaFuncQCOM;
    decltype(GlesFunctions::glDebugMessageControlKHR) debugMessageControl;
    decltype(GlesFunctions::glDebugMessageCallbackKHR) debugMessageCallback;
    decltype(GlesFunctions::glQueryCounterEXT) queryCounter;
    decltype(GlesFunctions::glGetQueryObjectui64vEXT) getQueryObjectui64v;

    // Only the 2.0 device fills these (null on the 3.0 device).
    decltype(GlesFunctions::glDiscardFramebufferEXT) discardFramebuffer;
    decltype(GlesFunctions::glMapBufferOES) mapBuffer;
    decltype(GlesFunctions::glDrawBuffersNV) drawBuffers;
    decltype(GlesFunctions::glResolveMultisampleFramebufferAPPLE) resolveMultisampleFramebuffer;
    decltype(GlesFunctions::glFramebufferTexture2DMultisampleIMG) framebufferTexture2DMultisample;
};

// The active table; null until a device loaded one.
extern GlesEntryPoints* g_GlesEntryPoints;
// The two instances.
GlesEntryPoints& GetGlesEntryPointsGLES20();
GlesEntryPoints& GetGlesEntryPointsGLES30();

// The GL function called name in the table in force, or null when the
// context lacks it (or the name is unknown).
void* LoadGLEntryPoint(const char* name);
// The first found of name, then name with "KHR", "OES", "EXT" and "NV"
// appended.
void* LoadGLEntryPointSuffixed(const char* name);

// Fills the members every device fills the same way: the group markers, the
// QCOM alpha test, debug output (the KHR names, else the plain names) and the
// timer queries (EXT, else NV). Also points the capability helpers'
// extension look-up (HasGLExtension) at the current context.
void LoadGlesEntryPoints(GlesEntryPoints& table);
// The 2.0 device's table: LoadGlesEntryPoints, queries and buffer mapping by
// suffixed names, program binaries from the OES names, framebuffer discard,
// OES buffer mapping and NV draw buffers; the uniform-block members and the
// multisample members null (the device's multisample set-up fills those).
// Becomes the active table.
void LoadEntryPointsGLES20();
// The 3.0 device's table: LoadGlesEntryPoints and the ES 3.0 core functions.
// Becomes the active table.
void LoadES3EntryPoints();
