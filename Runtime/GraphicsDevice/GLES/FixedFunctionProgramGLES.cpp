/*
 * Links one vertex and one fragment shader into a GL program and gathers, once, what draws need
 * from it: sampler units, the parameter list, the instance matrix mask and the value cache. Create
 * works in a fixed order, since uniforms can be read only from a linked program and the cache is
 * allocated from the finalized parameter list. ApplyValues then makes the program current and
 * sends values through that cache.
 */
#include "Runtime/GraphicsDevice/GLES/FixedFunctionProgramGLES.h"

#include "Platform/Gles/GlesFunctions.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GLES/ConstantBuffersGLES.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GraphicsDevice/GLES/DrawPreparationGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslCompileGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslUniformsGLES.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <cstdio>

namespace
{
const int kSamplerCount = 8;
} // namespace

FixedFunctionProgramGLES::FixedFunctionProgramGLES(uint32_t vertexShader, uint32_t fragmentShader)
    : m_VertexShader(vertexShader), m_FragmentShader(fragmentShader)
{
}

FixedFunctionProgramGLES::~FixedFunctionProgramGLES()
{
    if (m_Program)
        Gl().glDeleteProgram(m_Program);
    // Also reached after a failed link, when the cache was never allocated.
    FreeUniformValueCache(m_ValueCache);
}

FixedFunctionProgramGLES* FixedFunctionProgramGLES::Create(uint32_t vertexShader, uint32_t fragmentShader)
{
    FixedFunctionProgramGLES* made = KELTO_NEW(FixedFunctionProgramGLES, kMemShader)(vertexShader, fragmentShader);
    GlesFunctions& gl = Gl();
    const GLuint program = gl.glCreateProgram();
    // Attribute bindings take effect only at the next link, so this has to come before
    // glLinkProgram.
    BindFixedAttributeLocationsGLES(program);
    gl.glAttachShader(program, vertexShader);
    gl.glAttachShader(program, fragmentShader);
    gl.glLinkProgram(program);
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        PrintGlslErrorsGLES(program, kGlslProgram, nullptr);
        gl.glDeleteProgram(program);
        return made;
    }
    made->m_Program = program;
    // glUniform1i writes to the current program, so the sampler loop below depends on this call.
    UseProgramCached(program);
    DiscoverProgramUniformsGLES(program, made->m_Parameters, nullptr, false);
    // Sampler units are stored in the program object, so setting them once after the link is
    // enough: u_sampler3 reads unit 3. Location -1 means the linked program has no such active
    // uniform.
    for (int unit = 0; unit < kSamplerCount; ++unit)
    {
        char name[24];
        std::snprintf(name, sizeof(name), "u_sampler%d", unit);
        const GLint location = gl.glGetUniformLocation(program, name);
        if (location != -1)
            gl.glUniform1i(location, unit);
    }
    if (IsGfxDeviceCreated())
    {
        GfxDevice& device = GetRealGfxDevice();
        for (const GpuProgramParameters::ConstantBuffer& buffer : made->m_Parameters.GetConstantBuffers())
            device.RegisterConstantBuffer(buffer.nameID, buffer.size);
    }
    made->m_Parameters.FinalizeIfNeeded();
    made->m_UsedInstanceMatrices = UsedInstanceMatricesGLES(made->m_Parameters.GetBuiltinParams());
    AllocateUniformValueCache(made->m_ValueCache, made->m_Parameters, -1, -1);
    return made;
}

void FixedFunctionProgramGLES::Destroy(FixedFunctionProgramGLES* program)
{
    if (program)
        KELTO_DELETE(program, kMemShader);
}

void FixedFunctionProgramGLES::ApplyValues(const BuiltinShaderParamValues& values, ConstantBuffersGLES* constantBuffers)
{
    UseProgramCached(m_Program);
    if (g_GraphicsCaps.usesUniformBuffers && constantBuffers)
        constantBuffers->ResetBindings();
    // Empty after a failed link, because Create returned before discovery.
    if (!m_Parameters.GetValueParams().empty())
        ApplyValueParametersGLES(m_ValueCache, m_Parameters, &values, nullptr);
}
