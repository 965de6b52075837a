#pragma once
// The GLES devices' caches of generated fixed-function code: linked
// programs, vertex shaders and fragment shaders, each keyed by the fields of
// FixedFunctionStateGLES its text depends on, so a vertex shader is shared by
// every alpha test and a fragment shader by every lighting set-up. Entries
// live until ClearFixedFunctionCachesGLES20 (context loss, device shutdown).
// A shader that fails to compile is cached all the same (its errors are
// printed once).
//
// GL thread only; module level, unlocked.

#include <cstddef>

struct FixedFunctionInputsGLES;
struct FixedFunctionStateGLES;
class FixedFunctionProgramGLES;

// The program for key, generated as GLSL version (200 or 300), compiled and
// linked on the first request. Never null. The caches hold one version: a
// request for another first clears them (deleting their GL objects).
FixedFunctionProgramGLES* GetFixedFunctionProgramGLES20(const FixedFunctionStateGLES& key, int version);
// The same for the key BuildFixedFunctionStateGLES makes of inputs and
// fogMode. Inputs equal to the last call's (every field the key reads)
// answer the last program without building the key.
FixedFunctionProgramGLES* GetFixedFunctionProgramGLES20(const FixedFunctionInputsGLES& inputs, int fogMode,
                                                        int version);

// Forgets every entry. With deleteGLObjects the shaders and programs are
// deleted (the context is alive); without, their names belong to a lost
// context and are dropped without GL calls. The program records are freed
// either way.
void ClearFixedFunctionCachesGLES20(bool deleteGLObjects);

struct FixedFunctionCacheSizesGLES20
{
    size_t programs = 0;
    size_t vertexShaders = 0;
    size_t fragmentShaders = 0;
};
FixedFunctionCacheSizesGLES20 GetFixedFunctionCacheSizesGLES20();
