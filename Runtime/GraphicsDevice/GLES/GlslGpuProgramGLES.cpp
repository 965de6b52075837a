/*
 * Builds a GL program from combined GLSL text, makes extra copies of it with fog code patched in
 * on demand, and applies the program with its values, textures and fog settings. The constructor
 * splits the text and links variant 0, from the binary cache if possible, otherwise from source.
 * GetFogVariant later patches the kept source and links one further variant per fog mode, sharing
 * the base program's attribute locations and parameters. ApplyWithFog picks a variant that already
 * exists and reads one packed value buffer in a fixed order: plain values, constant block members,
 * then texture bindings.
 */
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"

#include "Platform/Gles/GlesFunctions.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/CreateGpuProgram.h"
#include "Runtime/GraphicsDevice/GLES/ConstantBuffersGLES.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GraphicsDevice/GLES/FogPatchGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslCompileGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslSourceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslUniformsGLES.h"
#include "Runtime/GraphicsDevice/GLES/ProgramBinaryCacheGLES.h"
#include "Runtime/GraphicsDevice/GpuProgramCreateOutput.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/CurrentShaderName.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// exp2(-(x * density * 1.2011224)^2) = exp(-(x * density)^2): the square root
// of log2(e); and log2(e) itself for the plain exponential.
const float kExp2FogScale = 1.2011224f;
const float kExpFogScale = 1.442695f;
// Fog ranges no wider than this are treated as empty, which avoids dividing by a value near zero.
const float kMinLinearFogRange = 0.0001f;

const char* ShaderName()
{
    return GetCurrentShaderName().c_str();
}

// Zeroing the name makes a repeated call do nothing.
void DeleteShader(uint32_t& shader)
{
    if (shader)
        Gl().glDeleteShader(shader);
    shader = 0;
}
} // namespace

// The program is marked unsupported before any work and cleared only on the last line, so each
// early return after that leaves it unsupported. Empty text returns before the marking and creates
// no GL program.
GlslGpuProgramGLES::GlslGpuProgramGLES(const std::string& text, GpuProgramCreateOutput& output)
{
    m_ProgramType = kProgramTypeGLSL;
    output.perFogParams = true;
    if (text.empty())
        return;
    SetNotSupported();
    ChannelBindings& channels = output.GetOrCreateChannels();
    if (!Create(text, channels))
    {
        ConsolePrintf("Warning: Creation of shader '%s' failed.", ShaderName());
        return;
    }
    GpuProgramParameters& parameters = output.GetOrCreateParams();
    BindProgramUniformsGLES(m_Variants[0].program, parameters, output.GetUsedProperties());
    AllocateUniformValueCache(m_Variants[0].cache, parameters, -1, -1);
    // Can be checked only after the uniforms are bound, since that step fills the texture list.
    // The linked program is kept and is deleted by the destructor.
    if (int(parameters.GetTextureParams().size()) > g_GraphicsCaps.maxTextureImageUnits)
    {
        ConsolePrintf("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.",
                      ShaderName());
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    for (Variant& variant : m_Variants)
    {
        DeleteVariant(variant);
        FreeUniformValueCache(variant.cache);
    }
}

// Does nothing because ApplyWithFog does the work: it chooses the fog variant and has to report
// which mode it used.
void GlslGpuProgramGLES::ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*)
{
}

// GL only flags a shader for deletion while it is attached, so deleting the shaders first is fine;
// they go away with the program. The names end up zero, and a zero program is how the other
// methods see that a variant is not built.
void GlslGpuProgramGLES::DeleteVariant(Variant& variant)
{
    DeleteShader(variant.vertexShader);
    DeleteShader(variant.fragmentShader);
    if (variant.program)
        Gl().glDeleteProgram(variant.program);
    variant.program = 0;
}

bool GlslGpuProgramGLES::Create(const std::string& text, ChannelBindings& channels)
{
    Variant& variant = m_Variants[0];
    variant.program = Gl().glCreateProgram();
    std::string vertex, fragment;
    SplitGlslStages(text, vertex, fragment);
    if (!CompileAndLinkGlslProgram(0, vertex, fragment, channels))
    {
        PrintGlslErrorsGLES(variant.program, kGlslProgram, nullptr);
        return false;
    }
    // Kept only on success, so an empty m_SourceText tells GetFogVariant that there is no base
    // program to patch. The texts are stored without fog code or added precision lines.
    m_VertexText = std::move(vertex);
    m_SourceText = std::move(fragment);
    return true;
}

// The cache path comes from the exact texts passed in, so a fog variant is looked up by its
// patched source. A missing or rejected binary falls back to compiling, and the fresh result is
// then stored for the next run.
bool GlslGpuProgramGLES::CompileAndLinkGlslProgram(int variant, const std::string& vertex,
                                                   const std::string& fragment, ChannelBindings& channels)
{
    if (!g_GraphicsCaps.hasProgramBinaryCache)
        return CompileAndLinkFromText(variant, vertex, fragment, channels);
    const std::string path = GetProgramBinaryCachePath(vertex, fragment);
    if (LoadFromCache(variant, path, vertex, channels))
        return true;
    if (!CompileAndLinkFromText(variant, vertex, fragment, channels))
        return false;
    StoreProgramBinaryGLES(m_Variants[variant].program, path);
    return true;
}

bool GlslGpuProgramGLES::LoadFromCache(int variant, const std::string& path, const std::string& vertex,
                                       ChannelBindings& channels)
{
    uint32_t format = 0;
    std::vector<uint8_t> binary;
    if (!ReadProgramBinaryFile(path, format, binary))
        return false;
    const uint32_t program = m_Variants[variant].program;
    // Needed on a cache hit too: for variant 0 this call also records in channels which mesh data
    // feeds each component, which the binary cannot supply. Other variants copy the locations of
    // variant 0, so the same vertex layout fits them all.
    if (variant == 0)
    {
        if (!BindAttributeLocationsGLES(vertex, channels, program))
            return false;
    }
    else
        CopyAttributeLocationsGLES(program, m_Variants[0].program);
    return UploadProgramBinaryGLES(program, format, binary);
}

// Each shader name goes into the variant as soon as it exists, so after a failure at any step
// DeleteVariant can release what was made. Attribute locations are set before glLinkProgram, as
// later bindings would not affect that link.
bool GlslGpuProgramGLES::CompileAndLinkFromText(int variant, const std::string& vertex,
                                                const std::string& fragment, ChannelBindings& channels)
{
    GlesFunctions& gl = Gl();
    Variant& target = m_Variants[variant];
    if (g_GraphicsCaps.maxVertexTextureUnits == 0 && UsesVertexTextures(vertex))
    {
        ErrorString(FormatString("GLES20: %s:\n", ShaderName()));
        ErrorString("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }
    target.vertexShader = gl.glCreateShader(GL_VERTEX_SHADER);
    // A failed binding by name is logged; compiling still shows whether the
    // program can work.
    if (variant == 0)
        BindAttributeLocationsGLES(vertex, channels, target.program);
    else
        CopyAttributeLocationsGLES(target.program, m_Variants[0].program);
    if (!CompileShaderGLES(target.vertexShader, kGlslVertexShader, vertex.c_str()))
        return false;

    // Precision is added to a local copy; the cache path and the source kept for fog patching use
    // the text without it.
    const std::string fragmentSource = AddFragmentPrecision(fragment, g_GraphicsCaps.highpFragmentPrecision);
    target.fragmentShader = gl.glCreateShader(GL_FRAGMENT_SHADER);
    if (!CompileShaderGLES(target.fragmentShader, kGlslFragmentShader, fragmentSource.c_str()))
        return false;

    gl.glAttachShader(target.program, target.vertexShader);
    gl.glAttachShader(target.program, target.fragmentShader);
    gl.glLinkProgram(target.program);
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(target.program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        PrintGlslErrorsGLES(target.program, kGlslProgram, nullptr);
        return false;
    }
    return true;
}

// The fog mode is also the index into m_Variants. The first request for a mode builds its variant,
// and later ones return at once. A failure is remembered, so patching and compiling are tried once
// per mode, and kFogDisabled tells the caller to use the base program.
int GlslGpuProgramGLES::GetFogVariant(int fogMode, GpuProgramParameters& parameters, ChannelBindings& channels)
{
    if (fogMode <= kFogDisabled || fogMode >= kFogModeCount)
        return kFogDisabled;
    Variant& variant = m_Variants[fogMode];
    if (variant.failed || m_SourceText.empty())
        return kFogDisabled;
    if (variant.program)
        return fogMode;

    // The patch edits its arguments in place, so it gets copies and the originals stay usable for
    // the other fog modes.
    std::string vertex = m_VertexText;
    std::string fragment = m_SourceText;
    if (!PatchFogIntoShaderSource(vertex, fragment, fogMode, HasVaryingsForFullFog(vertex)))
    {
        ConsolePrintf("failed to patch fog code into shader");
        variant.failed = true;
        return kFogDisabled;
    }
    GlesFunctions& gl = Gl();
    variant.program = gl.glCreateProgram();
    if (!CompileAndLinkGlslProgram(fogMode, vertex, fragment, channels))
    {
        // Resets the program name to zero, so ApplyWithFog cannot pick the half-built variant.
        DeleteVariant(variant);
        variant.failed = true;
        return kFogDisabled;
    }
    // Uses the same parameters object as the base program, because ApplyWithFog reads one value
    // buffer for whichever variant it picks. The value cache is allocated only after the variant's
    // uniforms have been added and finalized.
    BindProgramUniformsGLES(variant.program, parameters, nullptr);
    // A location is -1 when the linked program does not use that uniform; ApplyWithFog tests for
    // this before setting it.
    variant.fogParamsLocation = gl.glGetUniformLocation(variant.program, "_kelto_FogParams");
    variant.fogColorLocation = gl.glGetUniformLocation(variant.program, "_kelto_FogColor");
    parameters.Finalize();
    AllocateUniformValueCache(variant.cache, parameters, variant.fogParamsLocation, variant.fogColorLocation);
    return fogMode;
}

void GlslGpuProgramGLES::ApplyConstantBufferValues(const GpuProgramParameters& parameters, const uint8_t*& cursor)
{
    // The value buffer holds the block members' values after the others;
    // they go to the device's uniform buffers (when it has them), and the
    // cursor must pass them before the textures in any case.
    const DeviceStateGLES* state = GetActiveDeviceStateGLES();
    ConstantBuffersGLES* buffers = state ? state->constantBuffers : nullptr;
    for (const GpuProgramParameters::ConstantBuffer& block : parameters.GetConstantBuffers())
    {
        // An index of -1 means there is nowhere to write, but the members below are still read so
        // that the cursor moves on.
        const int index = buffers ? buffers->FindAndBind(block.nameID, block.bindIndex, block.size) : -1;
        for (const GpuProgramParameters::ValueParameter& member : block.valueParams)
        {
            // A single vector takes four floats in the buffer whatever its width. One with three
            // columns moves the cursor 16 bytes but uploads 12.
            if (member.rows == 1 && member.arraySize == 1)
            {
                float vector[4];
                std::memcpy(vector, cursor, sizeof(vector));
                cursor += sizeof(vector);
                if (index >= 0)
                    buffers->SetData(index, member.location, vector, int(member.columns * sizeof(float)));
                continue;
            }
            int32_t count = 0;
            std::memcpy(&count, cursor, sizeof(count));
            cursor += sizeof(count);
            // Anything larger is stored as a count followed by that many floats. The clamp keeps
            // the copy inside the local array, and floats that were not sent stay zero.
            count = std::max(0, std::min<int32_t>(count, GpuProgramParameters::kMaxArrayFloats));
            float values[GpuProgramParameters::kMaxArrayFloats] = {};
            std::memcpy(values, cursor, size_t(count) * sizeof(float));
            cursor += size_t(count) * sizeof(float);
            if (index < 0)
                continue;
            // The source columns are also four floats apart: floats 0 to 2, 4 to 6 and 8 to 10 go
            // to byte offsets 0, 16 and 32 from the member. Writing three floats at a time leaves
            // the padding untouched.
            if (member.rows == 3 && member.columns == 3)
            {
                // Block layout: each column padded to four floats.
                for (int column = 0; column < 3; ++column)
                    buffers->SetData(index, member.location + column * 16, values + column * 4, 3 * sizeof(float));
            }
            else
                buffers->SetData(index, member.location, values, int(count * sizeof(float)));
        }
    }
}

// Returns the fog mode really used, which is kFogDisabled when the wanted variant has not been
// built; nothing is compiled here, so GetFogVariant has to run first. With null values the program
// and fog are still set, but constant blocks and textures are left alone.
int GlslGpuProgramGLES::ApplyWithFog(const GpuProgramParameters& parameters, const uint8_t* values)
{
    if (!m_Variants[0].program)
        return kFogDisabled;
    const DeviceStateGLES* state = GetActiveDeviceStateGLES();
    int mode = state ? state->fog.mode : kFogDisabled;
    if (mode <= kFogDisabled || mode >= kFogModeCount || !m_Variants[mode].program)
        mode = kFogDisabled;
    Variant& variant = m_Variants[mode];
    // Must come before the uniform calls below, since GL writes uniforms to the program in use.
    UseProgramCached(variant.program);

    const uint8_t* cursor = values;
    // Takes the address of cursor so that it can move past the plain values; the constant blocks
    // are read from where it stops.
    ApplyValueParametersGLES(variant.cache, parameters, nullptr, values ? &cursor : nullptr);
    if (values)
    {
        ApplyConstantBufferValues(parameters, cursor);
        for (const GpuProgramParameters::TextureParameter& texture : parameters.GetTextureParams())
        {
            // Copied out byte by byte because the cursor need not be aligned for the record.
            TextureBindingRecord binding;
            std::memcpy(&binding, cursor, sizeof(binding));
            cursor += sizeof(binding);
            ApplyTextureBinding(texture.unit, texture.unit, binding);
        }
    }

    if (mode >= kFogLinear && state)
    {
        const GfxFogParams& fog = state->fog;
        if (variant.fogColorLocation != -1)
            SetUniformCached(variant.cache, false, variant.fogColorLocation, fog.color, 4);
        // x scales distance for squared exponential fog and y for plain exponential fog; a density
        // of 0.01 gives about 0.0120 and 0.0144. z and w stay zero unless the mode is linear.
        float fogParams[4] = {fog.density * kExp2FogScale, fog.density * kExpFogScale, 0.0f, 0.0f};
        if (mode == kFogLinear)
        {
            const float range = fog.end - fog.start;
            // For start 10 and end 60 the scale is 0.02, so z is -0.02 and w is 1.2; distance * z
            // + w is then 1 at 10 and 0 at 60. The absolute value lets a range with end before
            // start through, while an empty range makes both terms zero.
            const float scale = std::fabs(range) > kMinLinearFogRange ? 1.0f / range : 0.0f;
            fogParams[2] = -scale;
            fogParams[3] = fog.end * scale;
        }
        if (variant.fogParamsLocation != -1)
            SetUniformCached(variant.cache, false, variant.fogParamsLocation, fogParams, 4);
    }
    return mode;
}

// Null text is treated as empty and gives an object without a GL program, for which ApplyWithFog
// returns at once.
GpuProgram* CreateGlslGpuProgramGLES(const char* text, GpuProgramCreateOutput& output)
{
    return new GlslGpuProgramGLES(text ? text : "", output);
}

// One creation function serves all three renderers, because the build steps read their differences
// from g_GraphicsCaps at run time.
void RegisterGlslProgramFactoryGLES()
{
    RegisterGpuProgramFactory(kGfxRendererGLES20, &CreateGlslGpuProgramGLES);
    RegisterGpuProgramFactory(kGfxRendererGLES20Alt, &CreateGlslGpuProgramGLES);
    RegisterGpuProgramFactory(kGfxRendererGLES30, &CreateGlslGpuProgramGLES);
}
