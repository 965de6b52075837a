#pragma once
// FixedFunctionProgramGLES: a linked program of one generated vertex and
// fragment shader pair (FixedFunctionShadersGLES.h). The GLES devices cache
// one per fixed-function key and apply it before draws without a user
// program. The shaders belong to the device's shader caches; the program
// owns only its GL program, its uniform value cache and its parameter list.
//
// A pair that does not link leaves a program of name 0 with an empty
// parameter list (the link log printed once); applying it changes nothing
// but the current program.
//
// GL thread only.

#include "Runtime/GraphicsDevice/GLES/UniformValueCache.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"

#include <cstdint>

class ConstantBuffersGLES;
struct BuiltinShaderParamValues;

class FixedFunctionProgramGLES
{
public:
    // Links the two compiled shaders: every fixed attribute location bound,
    // uniforms discovered, "u_sampler<i>" set to unit i, uniform blocks
    // announced to the device. Never null.
    static FixedFunctionProgramGLES* Create(uint32_t vertexShader, uint32_t fragmentShader);
    // Deletes the GL program (not the shaders) and frees the object; null is
    // ignored.
    static void Destroy(FixedFunctionProgramGLES* program);

    // Makes the program current and sends every value parameter from the
    // built-in values (uniform buffers: the bindings of buffers are reset
    // first).
    void ApplyValues(const BuiltinShaderParamValues& values, ConstantBuffersGLES* constantBuffers);

    // Drops the GL program name without deleting it (it belonged to a lost
    // context).
    void ForgetProgram() { m_Program = 0; }

    uint32_t GetProgram() const { return m_Program; }
    uint32_t GetVertexShader() const { return m_VertexShader; }
    uint32_t GetFragmentShader() const { return m_FragmentShader; }
    GpuProgramParameters& GetParameters() { return m_Parameters; }
    const GpuProgramParameters& GetParameters() const { return m_Parameters; }
    UniformValueCache& GetValueCache() { return m_ValueCache; }
    // Bit i: per-draw matrix i of the built-in list has a location (read
    // once after linking so draws need not scan the list).
    uint32_t GetUsedInstanceMatrices() const { return m_UsedInstanceMatrices; }

    // Through Create and Destroy only (public for the labelled allocator).
    FixedFunctionProgramGLES(uint32_t vertexShader, uint32_t fragmentShader);
    ~FixedFunctionProgramGLES();
    FixedFunctionProgramGLES(const FixedFunctionProgramGLES&) = delete;
    FixedFunctionProgramGLES& operator=(const FixedFunctionProgramGLES&) = delete;

private:

    UniformValueCache m_ValueCache;
    uint32_t m_Program = 0;
    uint32_t m_VertexShader;
    uint32_t m_FragmentShader;
    uint32_t m_UsedInstanceMatrices = 0;
    GpuProgramParameters m_Parameters;
};
