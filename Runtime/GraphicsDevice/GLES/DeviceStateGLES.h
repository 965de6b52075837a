#pragma once
// DeviceStateGLES: the part of a GLES device's state record that the shared
// GLES code reads and writes: the GL program in use, the primitive type of
// the draw about to be issued, the fog the device was last given and the
// device's uniform buffers. Each GLES device keeps one and names it active
// while it lives; the shared code acts on the active record.
//
// GL thread only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

class ConstantBuffersGLES;

struct DeviceStateGLES
{
    enum : uint32_t
    {
        kUnknownProgram = 0xFFFFFFFFu, // forces the next glUseProgram through
    };

    uint32_t currentProgram = kUnknownProgram;
    int32_t primitiveType = kPrimitiveTriangles;
    // Mode 0 after DisableFog, -1 while unknown (InvalidateState).
    GfxFogParams fog;
    // The 3.0 device's uniform buffers; null on the 2.0 device.
    ConstantBuffersGLES* constantBuffers = nullptr;
};

// The live device's record (null: none). The device sets it while it lives.
void SetActiveDeviceStateGLES(DeviceStateGLES* state);
DeviceStateGLES* GetActiveDeviceStateGLES();

// glUseProgram(program) unless program is the active record's current one.
// Without an active record the call always goes to GL.
void UseProgramCached(uint32_t program);
// Forgets which program GL uses (after code outside the device touched GL).
void InvalidateProgramCacheGLES();
// Records the topology of the draw about to be issued (GfxPrimitiveType).
void SetPrimitiveTypeGLES(int type);
