/*
 * Keeps one process-wide pointer to the active state record and filters glUseProgram through it; a
 * program change made elsewhere must be followed by InvalidateProgramCacheGLES, or the next needed
 * switch may be skipped.
 */
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES.h"

#include "Platform/Gles/GlesFunctions.h"

namespace
{
DeviceStateGLES* s_Active = nullptr;
} // namespace

void SetActiveDeviceStateGLES(DeviceStateGLES* state)
{
    s_Active = state;
}

DeviceStateGLES* GetActiveDeviceStateGLES()
{
    return s_Active;
}

void UseProgramCached(uint32_t program)
{
    if (s_Active && s_Active->currentProgram == program)
        return;
    Gl().glUseProgram(program);
    if (s_Active)
        s_Active->currentProgram = program;
}

void InvalidateProgramCacheGLES()
{
    if (s_Active)
        s_Active->currentProgram = DeviceStateGLES::kUnknownProgram;
}

void SetPrimitiveTypeGLES(int type)
{
    if (s_Active)
        s_Active->primitiveType = type;
}
