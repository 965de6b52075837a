/*
 * Compiles Metal shader source into programs and feeds their parameters to the GPU at draw time. A
 * program keeps its source text and one function per fog mode: slot 0 is looked up at creation,
 * the others when first asked for, by patching the source and compiling again, with slot 0 as the
 * fallback. ApplyGpuProgram reads a packed value buffer strictly in order, first the loose values,
 * then those of the constant buffers, then the texture records, so its layout must match the
 * parameter lists exactly. ApplyBuiltinValues uses the same writer with the built-in block as its
 * source.
 */
#include "Runtime/GraphicsDevice/Metal/GpuProgramMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/HalfConversionTable.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/Metal/ConstantBufferRingMetal.h"
#include "Runtime/GraphicsDevice/Metal/FogPatchMetal.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"

#include <cstdint>
#include <cstring>

namespace
{
const char kTranslatedEntryPoint[] = "xlatMtlMain";
// The text after the 8-character header and its line break.
const size_t kHeaderSkip = 9;

// The console cuts lines at this length.
const size_t kMaxConsoleLine = 1023;

// Prints the text in pieces, one call per line, because a whole shader in one call would be cut.
// Empty lines are left out.
void PrintSourceLines(const char* text)
{
    const char* line = text;
    while (*line)
    {
        const char* end = std::strchr(line, '\n');
        const size_t length = end ? size_t(end - line) : std::strlen(line);
        if (length > 0)
            ConsolePrintf("%.*s\n", int(length < kMaxConsoleLine ? length : kMaxConsoleLine), line);
        if (!end)
            break;
        line = end + 1;
    }
}

// Truncation toward zero, saturated: values out of range (and NaN) must not
// make the conversion undefined.
int32_t TruncateToInt32(float value)
{
    // Only NaN differs from itself.
    if (!(value == value))
        return 0;
    // As a float this constant rounds up to 2147483648, so the test catches everything that does
    // not fit; the next smaller float, 2147483520, converts normally.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

const char* AfterHeader(const std::string& source)
{
    // Text no longer than the header gives an empty string instead of a pointer beyond its end.
    // The result points into source, which must stay alive and unchanged while it is used.
    return source.size() > kHeaderSkip ? source.c_str() + kHeaderSkip : "";
}
} // namespace

// Returns a reference the caller owns and must adopt, or null on failure.
Mtl::Library* CompileMetalLibrary(const char* text)
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    // Without a graphics device, the one from the Metal platform layer is used, so compiling does
    // not depend on the device existing.
    Mtl::Device* metal = device ? device->GetMetalDeviceObject() : Mtl::GetMetalDevice();
    if (!metal)
        return nullptr;
    Mtl::Error error;
    Mtl::Library* library = metal->NewLibraryWithSource(text, &error);
    // A library can come with a message, such as warnings. It is then logged together with the
    // source, and the library is still returned.
    if (!library || !error.localizedDescription.empty())
    {
        ConsolePrintf("%s\n%s\n\n",
                      error.localizedDescription.empty() ? "<unknown>" : error.localizedDescription.c_str(),
                      error.localizedFailureReason.c_str());
        PrintSourceLines(text);
    }
    return library;
}

GpuProgramMetal::GpuProgramMetal(int stage) : m_Stage(stage)
{
    m_ImplType = kGpuProgramImplMetal;
    m_ProgramType = stage == 1 ? 1 : 2;
}

GpuProgramMetal::~GpuProgramMetal()
{
    // The device must drop what it holds under this pointer before the pointer goes stale. At
    // teardown there may be no device left to tell.
    if (GfxDeviceMetal* device = GetGfxDeviceMetal())
        device->ForgetProgramMetal(this);
}

// Expects text that starts with the 8-character header, which selects the stage: "metal_vs" means
// 1, anything else 2. Failure still returns a program, marked as not supported, where the two
// creators below return null.
GpuProgramMetal* GpuProgramMetal::Create(const char* text)
{
    GpuProgramMetal* program = new GpuProgramMetal(StartsWith(text, "metal_vs") ? 1 : 2);
    // Kept with its header, because the fog variants are built from this text and skip the header
    // in the same way.
    program->m_Source = text;
    auto library = Mtl::Strong<Mtl::Library>::Adopt(CompileMetalLibrary(AfterHeader(program->m_Source)));
    if (!library || !program->GetMetalFunction(library.get(), kTranslatedEntryPoint, 0))
        program->SetNotSupported();
    return program;
}

GpuProgramMetal* GpuProgramMetal::CreateFromSource(int stage, const char* text, const char* entryPoint)
{
    GpuProgramMetal* program = new GpuProgramMetal(stage);
    program->m_Source = text;
    auto library = Mtl::Strong<Mtl::Library>::Adopt(CompileMetalLibrary(text));
    if (!library || !program->GetMetalFunction(library.get(), entryPoint, 0))
    {
        delete program;
        return nullptr;
    }
    return program;
}

// The library stays the caller's: it is neither adopted nor released here. Its source is copied so
// the program has a text to patch for fog.
GpuProgramMetal* GpuProgramMetal::CreateFromLibrary(int stage, Mtl::Library* library, const char* entryPoint)
{
    GpuProgramMetal* program = new GpuProgramMetal(stage);
    if (!library || !program->GetMetalFunction(library, entryPoint, 0))
    {
        delete program;
        return nullptr;
    }
    program->m_Source = library->GetSource();
    return program;
}

bool GpuProgramMetal::GetMetalFunction(Mtl::Library* library, const char* name, int fogMode)
{
    // Overwrites the slot even when the name isn't found, leaving it null. The index is not
    // checked, so fogMode must be 0 to 3.
    m_Functions[fogMode] = Mtl::Strong<Mtl::Function>::Adopt(library->NewFunctionWithName(name));
    if (!m_Functions[fogMode])
        ConsolePrintf("Metal: Failed to get shader entry point '%s'\n", name);
    return bool(m_Functions[fogMode]);
}

// A plain lookup that never compiles: null means the mode is out of range or its function has not
// been built.
Mtl::Function* GpuProgramMetal::GetFunction(int fogMode) const
{
    return fogMode >= 0 && fogMode < 4 ? m_Functions[fogMode].get() : nullptr;
}

Mtl::Function* GpuProgramMetal::GetFunctionForFog(int fogMode)
{
    // Mode 0, modes out of range and modes that failed before all use the unpatched function. A
    // failure of mode 2 sets bit 4 in the mask.
    if (fogMode <= 0 || fogMode >= 4 || (m_FailedFogModes & (1 << fogMode)))
        return m_Functions[0].get();
    if (m_Functions[fogMode])
        return m_Functions[fogMode].get();
    return GetFogVariant(fogMode);
}

Mtl::Function* GpuProgramMetal::GetFogVariant(int fogMode)
{
    // Patches a copy, so that m_Source stays untouched for the other modes. The vertex patch
    // depends on the fog mode, the fragment patch does not.
    std::string patched = m_Source;
    const bool ok = m_Stage == 1 ? PatchVertexFogMetal(patched, fogMode) : PatchFragmentFogMetal(patched);
    if (ok)
    {
        auto library = Mtl::Strong<Mtl::Library>::Adopt(CompileMetalLibrary(AfterHeader(patched)));
        if (library && GetMetalFunction(library.get(), kTranslatedEntryPoint, fogMode))
            return m_Functions[fogMode].get();
    }
    // Remembered so that a variant that cannot be built is not patched and compiled again at every
    // request.
    m_FailedFogModes |= 1 << fogMode;
    return m_Functions[0].get();
}

namespace
{
// Bytes a value parameter takes in a value buffer (a vector or float 16, a
// matrix its count and floats).
size_t ValueSizeInBuffer(const GpuProgramParameters::ValueParameter& parameter, const uint8_t* at)
{
    if (parameter.rows == 1)
        return GpuProgramParameters::kVectorValueSize;
    int32_t count = 0;
    // Copied bytewise because the buffer is packed and the count may not be aligned. A count of 16
    // gives 4 + 64 = 68 bytes.
    std::memcpy(&count, at, sizeof(count));
    count = count < 0 ? 0 : count > GpuProgramParameters::kMaxArrayFloats ? GpuProgramParameters::kMaxArrayFloats : count;
    return sizeof(int32_t) + sizeof(float) * size_t(count);
}

// Writes the first constant buffer's values from the value buffer (values)
// or the built-in block (builtins); returns where the value buffer's
// texture records start.
const uint8_t* WriteConstantBufferMtl(const UniformBlockMetal& destination, const GpuProgramParameters& parameters,
                                      const uint8_t* values, const BuiltinShaderParamValues* builtins)
{
    const uint8_t* cursor = values;
    // The loose values come first in the buffer and aren't written here, but their sizes have to
    // be stepped over to reach the constant buffers.
    if (cursor)
        for (const GpuProgramParameters::ValueParameter& parameter : parameters.GetValueParams())
            cursor += ValueSizeInBuffer(parameter, cursor);
    const auto& buffers = parameters.GetConstantBuffers();
    // Every buffer is walked although only the first is written: the cursor must pass all their
    // values to arrive at the texture records.
    for (size_t b = 0; b < buffers.size(); ++b)
    {
        for (const GpuProgramParameters::ValueParameter& parameter : buffers[b].valueParams)
        {
            const float* source = nullptr;
            int count = 0;
            float scratch[16] = {};
            if (cursor)
            {
                const size_t size = ValueSizeInBuffer(parameter, cursor);
                if (parameter.rows == 1)
                {
                    // A vector takes 16 bytes in the buffer whatever its width; columns tells how
                    // many of its components are written.
                    std::memcpy(scratch, cursor, 16);
                    count = parameter.columns;
                }
                else
                {
                    std::memcpy(scratch, cursor + 4, size - 4);
                    count = 16;
                }
                source = scratch;
                cursor += size;
            }
            else if (builtins)
            {
                // The low 30 bits of nameID index the built-in tables. An index beyond the table
                // leaves source null, and the parameter is skipped.
                const int index = int(uint32_t(parameter.nameID) & 0x3FFFFFFFu);
                if (parameter.rows == 1 && index < kShaderVecCount)
                    source = &builtins->vectors[index].x, count = parameter.columns;
                else if (parameter.rows != 1 && index < kShaderMatCount)
                    source = builtins->matrices[index].GetPtr(), count = 16;
            }
            if (b == 0 && source)
                WriteMetalUniform(destination, parameter.type, parameter.location, source, count > 16 ? 16 : count);
        }
    }
    return cursor;
}
} // namespace

void GpuProgramMetal::ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* values)
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (!device)
        return;
    // With no constant buffers the block is never written to, so the device isn't asked for one.
    // The walk still runs to find the texture records.
    const UniformBlockMetal destination =
        parameters.GetConstantBuffers().empty() ? UniformBlockMetal() : device->GetStageUniformsMetal(m_Stage);
    const uint8_t* cursor = WriteConstantBufferMtl(destination, parameters, values, nullptr);
    if (!cursor)
        return;
    for (const GpuProgramParameters::TextureParameter& texture : parameters.GetTextureParams())
    {
        TextureBindingRecord record;
        // Copied out because the record may lie at an unaligned address in the byte buffer.
        std::memcpy(&record, cursor, sizeof(record));
        cursor += sizeof(record);
        const bool fragment = m_Stage == kShaderFragment;
        device->SetTexture(ShaderType(m_Stage), texture.unit, texture.samplerUnit, record.texture,
                           record.GetDimension(), fragment ? record.mipBias : 0.0f);
        // Texture transforms are passed on for the fragment stage only, and only for units 0 to 7.
        if (fragment && texture.unit >= 0 && texture.unit < 8)
            device->SetTextureTransform(texture.unit, record.GetDimension(), record.GetTexGenMode(),
                                        record.IsIdentityMatrix(), record.matrix);
    }
}

void GpuProgramMetal::ApplyBuiltinValues(const GpuProgramParameters& parameters, const BuiltinShaderParamValues& values)
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (!device || parameters.GetConstantBuffers().empty())
        return;
    WriteConstantBufferMtl(device->GetStageUniformsMetal(m_Stage), parameters, nullptr, &values);
}

GpuProgram* CreateGpuProgramMetal(const char* text, GpuProgramCreateOutput&)
{
    return GpuProgramMetal::Create(text);
}

void WriteMetalUniform(const UniformBlockMetal& block, int type, int offset, const float* source, int count)
{
    // These widths must match what the unchecked overload writes per type: 2 bytes for 3 and 4, 1
    // for 2, and 4 for the rest.
    const size_t componentBytes = type == 3 || type == 4 ? 2 : type == 2 ? 1 : 4;
    // A write that does not fit is dropped whole, not shortened. At offset 56 of a 64-byte block,
    // three floats need 12 bytes but 8 remain, so nothing is written.
    if (!block.data || offset < 0 || count < 0 || size_t(offset) > block.size ||
        componentBytes * size_t(count) > block.size - size_t(offset))
        return;
    WriteMetalUniform(block.data, type, offset, source, count);
}

// Makes no range check: the caller must guarantee room for count components from offset on.
// Components are packed without gaps, and memcpy is used because the address may not suit the
// type.
void WriteMetalUniform(uint8_t* destination, int type, int offset, const float* source, int count)
{
    uint8_t* at = destination + offset;
    for (int i = 0; i < count; ++i)
    {
        switch (type)
        {
        case 0: std::memcpy(at + 4 * i, &source[i], 4); break;
        case 3:
        {
            const uint16_t half = FloatToHalf(source[i]);
            std::memcpy(at + 2 * i, &half, 2);
            break;
        }
        case 4:
        {
            const int16_t value = int16_t(TruncateToInt32(source[i]));
            std::memcpy(at + 2 * i, &value, 2);
            break;
        }
        case 2: at[i] = source[i] != 0.0f ? 1 : 0; break;
        // Every remaining type is written as a 32-bit integer, truncated toward zero, so 2.9
        // becomes 2 and -2.9 becomes -2.
        default:
        {
            const int32_t value = TruncateToInt32(source[i]);
            std::memcpy(at + 4 * i, &value, 4);
            break;
        }
        }
    }
}
