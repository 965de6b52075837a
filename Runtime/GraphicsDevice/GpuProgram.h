#pragma once
// GpuProgram: the base of every compiled GPU program a device makes
// (GfxDevice::CreateGpuProgram) and destroys (GfxDevice::DestroyGpuProgram,
// through the virtual destructor). The GLSL program of the GLES devices
// derives through GpuProgramGL, the Metal program directly.

#include "Runtime/GraphicsDevice/GraphicsDeviceFwd.h"

#include <cstdint>

// How a back end implements a program (GetImplType).
enum GpuProgramImplType : int32_t
{
    kGpuProgramImplNone = 0,
    kGpuProgramImplMetal = 3,
};

class GpuProgram
{
public:
    // Program type -1, supported, implementation kind 0.
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // Sends the values of a value buffer (GpuProgramParameters::PrepareValues)
    // to the program. The GLES programs do nothing here: their devices send
    // the values themselves.
    virtual void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* values) = 0;
    // False once the program was found unusable on this device.
    virtual bool IsSupported() const { return !m_NotSupported; }

    // The back end's program type: 6 a GLSL program on OpenGL ES; the Metal
    // program its stage (1 vertex, 2 fragment); -1 until set.
    int32_t GetProgramType() const { return m_ProgramType; }
    int32_t GetImplType() const { return m_ImplType; }
    void SetNotSupported() { m_NotSupported = true; }

protected:
    int32_t m_ProgramType = -1;
    bool m_NotSupported = false;
    bool m_SecondFlag = false; // carried for back ends; the base never reads it
    int32_t m_ImplType = kGpuProgramImplNone;
};
