// Value-buffer preparation: reading every parameter's value from a property
// sheet through the materials' lookups, and the patches of recorded lists.

#include "Runtime/GraphicsDevice/GpuProgramParameters.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxPatchRecorder.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"

#include <algorithm>
#include <cstring>

namespace
{
// Source codes of the property lookups.
enum ValueSource : int
{
    kSourceSheet = 0,
    kSourceGlobalSheet = 1,
    kSourceBuiltin = 2,
    // Neither patched by IsPatchable nor reported as unresolved, which sets it apart from a
    // default.
    kSourceNoName = 3,
    // Every lookup helper stores this before calling its service, so a service that is not
    // installed leaves the value marked as a default.
    kSourceDefault = 4,
};

const float kZeros[GpuProgramParameters::kMaxArrayFloats] = {};
// Stands in for a matrix or array without a value; only the first count floats of it are copied.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Needs static storage because LookupBuffer hands out its address.
const uint64_t kZeroBuffer = 0;

// Values that a replayed list must read again: everything not owned by the
// sheet itself (and named).
bool IsPatchable(int source)
{
    return source == kSourceGlobalSheet || source == kSourceBuiltin || source == kSourceDefault;
}

// Byte offset from bufferStart, which can lie before the buffer being filled, so one recording can
// span several value buffers.
int64_t PositionOf(const uint8_t* value, const uint8_t* bufferStart)
{
    return int64_t(value - bufferStart);
}

// Queues a patch only for sources that IsPatchable accepts, so callers pass every value without
// checking its source first.
void AddPatch(DynamicArray<PatchRecord>& list, int nameID, int source, const void* value, const uint8_t* at,
              const uint8_t* bufferStart)
{
    if (!IsPatchable(source))
        return;
    PatchRecord patch;
    patch.nameID = nameID;
    // A default has no source storage to read again, so its patch carries null and not the address
    // of the shared fallback constant.
    patch.source = source == kSourceDefault ? nullptr : value;
    patch.position = PositionOf(at, bufferStart);
    list.push_back(patch);
}

// Never returns null: without a service or a value the caller gets kZeros, which is long enough
// for the four floats of a vector.
const float* LookupVector(const Shadewright::PropertySheet* sheet, int nameID, bool single, int& source)
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    auto lookup = single ? services.getFloatValue : services.getVectorValue;
    source = kSourceDefault;
    const float* value = lookup ? lookup(sheet, nameID, source) : nullptr;
    return value ? value : kZeros;
}

const float* LookupArray(const Shadewright::PropertySheet* sheet, int nameID, int wanted, int& count, int& source)
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    source = kSourceDefault;
    count = 0;
    const float* value = services.getValueArray ? services.getValueArray(sheet, nameID, wanted, count, source)
                                                : nullptr;
    if (!value)
    {
        // The service's count is replaced here, so a missing 4x4 matrix gives 16 floats and a
        // wanted count above 16 stays within kIdentity.
        count = std::min(wanted, 16);
        return kIdentity;
    }
    return value;
}

const uint64_t* LookupBuffer(const Shadewright::PropertySheet* sheet, int nameID, int& source)
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    source = kSourceDefault;
    const uint64_t* value = services.getBufferValue ? services.getBufferValue(sheet, nameID, source) : nullptr;
    return value ? value : &kZeroBuffer;
}

void PrepareTexture(const Shadewright::PropertySheet* sheet, const GpuProgramParameters::TextureParameter& texture,
                    TextureBindingRecord& record, Shadewright::TexEnv*& texEnv, int& source)
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    source = kSourceDefault;
    texEnv = services.getTexEnv ? services.getTexEnv(sheet, texture.nameID, texture.dimension, source) : nullptr;
    // Resetting first means a texture that was not found still yields a complete record, holding
    // just its name ID and dimension bits.
    record = TextureBindingRecord();
    record.nameID = texture.nameID;
    record.flags = uint16_t(texture.dimension & TextureBindingRecord::kDimensionMask);
    if (texEnv && services.prepareTexEnvData)
        services.prepareTexEnvData(texEnv, texture.nameID, -1, sheet, record);
}

// The value parameters of one list. Returns the new write position.
uint8_t* WriteValueParams(const DynamicArray<GpuProgramParameters::ValueParameter>& list,
                          const Shadewright::PropertySheet* sheet, uint8_t* out, const uint8_t* bufferStart,
                          GfxPatchRecorder* recorder)
{
    for (const GpuProgramParameters::ValueParameter& parameter : list)
    {
        int source = kSourceDefault;
        if (parameter.rows == 1 && parameter.arraySize < 2)
        {
            const bool single = parameter.columns == 1;
            const float* value = LookupVector(sheet, parameter.nameID, single, source);
            // For a single float only value[0] is read, since the lookup promises no more than
            // one; the other three slots are zero, so 0.5 is written as 0.5, 0, 0, 0.
            float written[4] = {value[0], 0, 0, 0};
            if (!single)
                std::memcpy(written, value, sizeof(written));
            std::memcpy(out, written, sizeof(written));
            if (recorder)
                AddPatch(single ? recorder->floats : recorder->vectors, parameter.nameID, source, value, out,
                         bufferStart);
            out += sizeof(written);
            continue;
        }
        const int wanted = parameter.arraySize * parameter.rows * parameter.columns;
        int count = 0;
        const float* values = LookupArray(sheet, parameter.nameID, wanted, count, source);
        // The value buffer holds at most 16 floats per parameter.
        count = std::clamp(count, 0, int(GpuProgramParameters::kMaxArrayFloats));
        const int32_t written = count;
        std::memcpy(out, &written, sizeof(written));
        out += sizeof(written);
        std::memcpy(out, values, size_t(count) * sizeof(float));
        // Here out is already past the count, so the patch addresses the first float. A 4x4 matrix
        // starting at offset 16 has its count at 16, its patch position at 20 and the next
        // parameter at 84.
        if (recorder)
            AddPatch(recorder->matrices, parameter.nameID, source, values, out, bufferStart);
        out += size_t(count) * sizeof(float);
    }
    return out;
}
} // namespace

uint8_t* GpuProgramParameters::PrepareValues(const Shadewright::PropertySheet* sheet, uint8_t* buffer,
                                             const uint8_t* bufferStart, GfxPatchRecorder* recorder,
                                             bool* unresolved)
{
    // Finalising sorts the lists, and list order is the buffer layout, so it has to happen before
    // the first byte is written.
    FinalizeIfNeeded();
    uint8_t* out = WriteValueParams(m_ValueParams, sheet, buffer, bufferStart, recorder);
    for (const ConstantBuffer& constantBuffer : m_ConstantBuffers)
        out = WriteValueParams(constantBuffer.valueParams, sheet, out, bufferStart, recorder);

    for (const TextureParameter& texture : m_TextureParams)
    {
        TextureBindingRecord record;
        Shadewright::TexEnv* texEnv = nullptr;
        int source = kSourceDefault;
        PrepareTexture(sheet, texture, record, texEnv, source);
        std::memcpy(out, &record, sizeof(record));
        if (recorder && IsPatchable(source))
        {
            TexturePatchRecord patch;
            patch.nameID = texture.nameID;
            patch.matrixNameID = -1;
            patch.texEnv = texEnv;
            patch.dimension = texture.dimension;
            // Taken before out advances, so the position is the start of this texture's record.
            patch.position = PositionOf(out, bufferStart);
            patch.flags = TexturePatchRecord::kPatchBinding;
            recorder->textures.push_back(patch);
        }
        // Only ever set to true, so the caller must clear it beforehand; this check works without
        // a recorder too.
        if (source == kSourceDefault && unresolved)
            *unresolved = true;
        out += sizeof(record);
    }

    for (uint64_t bufferParam : m_BufferParams)
    {
        // The low 32 bits are the name ID and the cast drops the location above them: (3 << 32) |
        // 7 gives 7.
        const int nameID = int32_t(uint32_t(bufferParam));
        int source = kSourceDefault;
        const uint64_t* value = LookupBuffer(sheet, nameID, source);
        // Copied bytewise because out may not be 8-byte aligned: after a single 4x4 matrix it
        // stands at offset 68.
        std::memcpy(out, value, sizeof(*value));
        if (recorder)
            AddPatch(recorder->buffers, nameID, source, value, out, bufferStart);
        out += sizeof(*value);
    }
    // Arrays take only as many floats as were written, so the end depends on the counts met along
    // the way.
    return out;
}
