/*
 * Keeps a block of recorded bytes together with lists of the places in it whose values have to be
 * looked up anew at playback. ApplyPatches resolves the values and writes them straight into the
 * bytes. To play back on the other side of a command stream, WritePatchValues resolves and sends
 * only the values, and ReadPatchValues stores them into a buffer that has the same patch lists.
 * Nothing in the stream says where a value belongs, so both sides must walk identical lists in the
 * same order.
 */
#include "Runtime/GraphicsDevice/Threaded/PatchableBuffer.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandReader.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandWriter.h"

#include <cstring>

namespace
{
constexpr uint32_t kBindingBytes = 16;        // texture ID, name, mip bias, reserved
constexpr uint32_t kBindingFlagsOffset = 16;  // the 16-bit flags word
constexpr uint32_t kTextureMatrixOffset = 20;
constexpr uint16_t kRecordedFlagBits = TextureBindingRecord::kIdentityMatrix;

const float kPatchIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The resolvers share one order: a direct source pointer wins, then a lookup by name, and if
// neither gives a value the default set on entry stays, zero here and identity for matrices. The
// output is therefore always written.
void ResolveFloat(const DisplayListPatch& patch, float& out)
{
    out = 0.0f;
    if (patch.source)
    {
        std::memcpy(&out, patch.source, 4);
        return;
    }
    int source = 4;
    if (const auto lookup = GetGfxDeviceServices().getFloatValue)
        if (const float* value = lookup(nullptr, patch.nameID, source))
            out = *value;
}

void ResolveVector(const DisplayListPatch& patch, float out[4])
{
    std::memset(out, 0, 16);
    if (patch.source)
    {
        std::memcpy(out, patch.source, 16);
        return;
    }
    int source = 4;
    if (const auto lookup = GetGfxDeviceServices().getVectorValue)
        if (const float* value = lookup(nullptr, patch.nameID, source))
            std::memcpy(out, value, 16);
}

void ResolveMatrix(const DisplayListPatch& patch, float out[16])
{
    std::memcpy(out, kPatchIdentity, 64);
    if (patch.source)
    {
        std::memcpy(out, patch.source, 64);
        return;
    }
    int source = 4;
    int count = 0;
    if (const auto lookup = GetGfxDeviceServices().getValueArray)
    {
        const float* value = lookup(nullptr, patch.nameID, 16, count, source);
        // An array of fewer than 16 floats would be read past its end, so it is ignored and the
        // identity stays.
        if (value && count >= 16)
            std::memcpy(out, value, 64);
    }
}

void ResolveBuffer(const DisplayListPatch& patch, uint64_t& out)
{
    out = 0;
    if (patch.source)
    {
        std::memcpy(&out, patch.source, 8);
        return;
    }
    int source = 4;
    if (const auto lookup = GetGfxDeviceServices().getBufferValue)
        if (const uint64_t* value = lookup(nullptr, patch.nameID, source))
            out = *value;
}

// The environment's current binding and matrix; false when the material
// system cannot say (the recorded values stay).
bool ResolveTexture(const DisplayListTexturePatch& patch, TextureBindingRecord& record)
{
    const auto prepare = GetGfxDeviceServices().prepareTexEnvData;
    if (!patch.texEnv || !prepare)
        return false;
    prepare(patch.texEnv, patch.nameID, patch.matrixNameID, nullptr, record);
    return true;
}
} // namespace

void DisplayListPatchLists::Clear()
{
    floats.clear();
    vectors.clear();
    matrices.clear();
    buffers.clear();
    textures.clear();
}

// Returns an offset and not a pointer, because growing the vector can move the bytes: appending 16
// to 100 bytes returns 100. For the same reason the source must not lie inside this buffer.
int PatchableBuffer::AppendBytes(const void* bytes, uint32_t size)
{
    const int position = static_cast<int>(m_Bytes.size());
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    m_Bytes.insert(m_Bytes.end(), source, source + size);
    return position;
}

// The sign is tested before the cast: -1 as unsigned plus a size of 4 wraps around to 3 and would
// pass the range test.
void PatchableBuffer::Store(int64_t position, const void* value, uint32_t size)
{
    // A patch outside the bytes is a broken table of our own: skip it.
    if (position < 0 || static_cast<uint64_t>(position) + size > m_Bytes.size())
        return;
    std::memcpy(m_Bytes.data() + position, value, size);
}

// Replaces a binding but keeps the recorded state of the kRecordedFlagBits. The first copy stops
// just short of the flags word, so the recorded flags can still be read from the target
// afterwards. If the kept bit were 0x1, recorded flags 0x5 and current flags 0x2 would give 0x3.
void PatchableBuffer::StoreBinding(int64_t position, const uint8_t* record)
{
    if (position < 0 || static_cast<uint64_t>(position) + kBindingFlagsOffset + 2 > m_Bytes.size())
        return;
    uint8_t* target = m_Bytes.data() + position;
    std::memcpy(target, record, kBindingBytes);
    uint16_t recorded = 0;
    uint16_t current = 0;
    std::memcpy(&recorded, target + kBindingFlagsOffset, 2);
    std::memcpy(&current, record + kBindingFlagsOffset, 2);
    const uint16_t flags = static_cast<uint16_t>((current & ~kRecordedFlagBits) | (recorded & kRecordedFlagBits));
    std::memcpy(target + kBindingFlagsOffset, &flags, 2);
}

// Overwrites the bytes in place and can be repeated, since the values are resolved again on each
// call. A texture that cannot be resolved keeps what the bytes already hold.
void PatchableBuffer::ApplyPatches()
{
    for (const DisplayListPatch& patch : m_Patches.floats)
    {
        float value;
        ResolveFloat(patch, value);
        Store(patch.position, &value, 4);
    }
    for (const DisplayListPatch& patch : m_Patches.vectors)
    {
        float value[4];
        ResolveVector(patch, value);
        Store(patch.position, value, 16);
    }
    for (const DisplayListPatch& patch : m_Patches.matrices)
    {
        float value[16];
        ResolveMatrix(patch, value);
        Store(patch.position, value, 64);
    }
    for (const DisplayListTexturePatch& patch : m_Patches.textures)
    {
        TextureBindingRecord record;
        if (!ResolveTexture(patch, record))
            continue;
        if (patch.flags & DisplayListTexturePatch::kPatchBinding)
            StoreBinding(patch.position, reinterpret_cast<const uint8_t*>(&record));
        if (patch.flags & DisplayListTexturePatch::kPatchMatrix)
            Store(patch.position + kTextureMatrixOffset, record.matrix, 64);
    }
    for (const DisplayListPatch& patch : m_Patches.buffers)
    {
        uint64_t value;
        ResolveBuffer(patch, value);
        Store(patch.position, &value, 8);
    }
}

// Sends floats, vectors, matrices, textures and buffers in that order, with the sizes and
// alignments ReadPatchValues expects. Any change here needs the same change there, or later values
// land in the wrong places.
void PatchableBuffer::WritePatchValues(GfxCommandWriter& writer) const
{
    for (const DisplayListPatch& patch : m_Patches.floats)
    {
        float value;
        ResolveFloat(patch, value);
        writer.WriteValue(&value, 4, 4);
    }
    for (const DisplayListPatch& patch : m_Patches.vectors)
    {
        float value[4];
        ResolveVector(patch, value);
        writer.WriteValue(value, 16, 4);
    }
    for (const DisplayListPatch& patch : m_Patches.matrices)
    {
        float value[16];
        ResolveMatrix(patch, value);
        writer.WriteValue(value, 64, 4);
    }
    for (const DisplayListTexturePatch& patch : m_Patches.textures)
    {
        // Without a resolution the recorded values travel, so both sides
        // stay in step.
        TextureBindingRecord record;
        // The binding and the matrix are checked separately: at position 100 the first needs 124
        // bytes in the buffer, the second 184.
        if (!ResolveTexture(patch, record) && patch.position >= 0 &&
            static_cast<uint64_t>(patch.position) + 24 <= m_Bytes.size())
        {
            std::memcpy(static_cast<void*>(&record), m_Bytes.data() + patch.position, 24);
            if (static_cast<uint64_t>(patch.position) + kTextureMatrixOffset + 64 <= m_Bytes.size())
                std::memcpy(record.matrix, m_Bytes.data() + patch.position + kTextureMatrixOffset, 64);
        }
        if (patch.flags & DisplayListTexturePatch::kPatchBinding)
            writer.WriteValue(&record, 24, 8);
        if (patch.flags & DisplayListTexturePatch::kPatchMatrix)
            writer.WriteValue(record.matrix, 64, 4);
    }
    for (const DisplayListPatch& patch : m_Patches.buffers)
    {
        uint64_t value;
        ResolveBuffer(patch, value);
        writer.WriteValue(&value, 8, 8);
    }
}

// The receiving half of WritePatchValues. The lookups were done by the writer, so no resolver runs
// here, and a value the reader cannot deliver leaves the old bytes in place.
void PatchableBuffer::ReadPatchValues(GfxCommandReader& reader)
{
    for (const DisplayListPatch& patch : m_Patches.floats)
        if (const void* value = reader.ReadValue(4, 4))
            Store(patch.position, value, 4);
    for (const DisplayListPatch& patch : m_Patches.vectors)
        if (const void* value = reader.ReadValue(16, 4))
            Store(patch.position, value, 16);
    for (const DisplayListPatch& patch : m_Patches.matrices)
        if (const void* value = reader.ReadValue(64, 4))
            Store(patch.position, value, 64);
    for (const DisplayListTexturePatch& patch : m_Patches.textures)
    {
        // The flags decide which parts were sent, so they must be tested exactly as the writer
        // tests them. Of the 24 bytes read, StoreBinding uses the first 18.
        if (patch.flags & DisplayListTexturePatch::kPatchBinding)
            if (const void* value = reader.ReadValue(24, 8))
                StoreBinding(patch.position, static_cast<const uint8_t*>(value));
        if (patch.flags & DisplayListTexturePatch::kPatchMatrix)
            if (const void* value = reader.ReadValue(64, 4))
                Store(patch.position + kTextureMatrixOffset, value, 64);
    }
    for (const DisplayListPatch& patch : m_Patches.buffers)
        if (const void* value = reader.ReadValue(8, 8))
            Store(patch.position, value, 8);
}
