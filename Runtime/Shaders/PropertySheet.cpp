/*
 * Stores shader property values by name ID, one ordered map per kind, and answers plain reads of
 * that one sheet. Setters insert or overwrite, and an absent float, vector or buffer reads as a
 * shared zero. Float arrays share one buffer: the map holds only offset and count, so growing an
 * array moves it to the end and compaction later drops the floats left behind. Texture entries own
 * their environments and point into the vector map, which is why copying and destroying a sheet
 * handle them one by one.
 */
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/PropertySheet_Local.h"

#include "Runtime/Shaders/TexEnv.h"

#include <cstring>

namespace Shadewright
{
PropertySheet::PropertySheet() = default;

// m_TexEnvs is missing from the initializers because its entries hold pointers into the source
// sheet. The float buffer is copied whole, unreferenced floats included, so the copied offsets
// stay right.
PropertySheet::PropertySheet(const PropertySheet& other)
    : m_Floats(other.m_Floats),
      m_Vectors(other.m_Vectors),
      m_FloatArrays(other.m_FloatArrays),
      m_FloatBuffer(other.m_FloatBuffer),
      m_LiveFloats(other.m_LiveFloats),
      m_ColorNames(other.m_ColorNames),
      m_Buffers(other.m_Buffers)
{
    for (const auto& source : other.m_TexEnvs)
    {
        TexEnv* env = new TexEnv(*source.value->texEnv);
        env->SetOwnerSheet(this);
        TexEnvEntry& entry = m_TexEnvs.Insert(source.key, TexEnvEntry{});
        entry.texEnv = env;
        // The new entry's slots are empty and m_Vectors is already copied, so this finds the
        // copied derived vectors and points at them.
        UpdateTextureDerivedValues(source.key, entry);
        const float* from[2] = {other.GetScaleOffsetVector(*source.value), other.GetTexelSizeVector(*source.value)};
        float* to[2] = {GetScaleOffsetVector(entry), GetTexelSizeVector(entry)};
        for (int i = 0; i < 2; ++i)
        {
            // The pointers are equal when the derived name is a built-in: both sheets then resolve
            // to the same device vector.
            if (from[i] && to[i] && from[i] != to[i])
                std::memcpy(to[i], from[i], 4 * sizeof(float));
        }
        // The copy must write its UV-scale changes into its own sheet, not
        // into the source's (which may go away first).
        if (env->GetScaleOffsetVector())
            env->SetScaleOffsetVector(to[0]);
    }
}

PropertySheet::~PropertySheet()
{
    // PropertyMap frees its chunks without destroying values, so the owned environments must be
    // deleted here.
    for (const auto& entry : m_TexEnvs)
        delete entry.value->texEnv;
}

void PropertySheet::SetFloat(int name, float value)
{
    // Insert uses its second argument only for a new name; the assignment overwrites an existing
    // one.
    m_Floats.Insert(name, value) = value;
}

void PropertySheet::SetVector(int name, const float value[4])
{
    SetVectorXYZW(name, value[0], value[1], value[2], value[3]);
}

void PropertySheet::SetVectorXYZW(int name, float x, float y, float z, float w)
{
    const Vector4f value(x, y, z, w);
    m_Vectors.Insert(name, value) = value;
}

void PropertySheet::SetVectorComponent(int name, int component, float value)
{
    // Tested before Insert, so a bad component does not add the name.
    if (component < 0 || component > 3)
        return;
    m_Vectors.Insert(name, kZeroVector)[component] = value;
}

void PropertySheet::SetFloatArray(int name, int count, const float* values)
{
    if (count < 0)
        count = 0;
    bool inserted = false;
    // The offset is provisional; a new array gets its final one after the resize.
    FloatArrayRange& range = m_FloatArrays.Insert(name, FloatArrayRange{int32_t(m_FloatBuffer.size()), 0}, &inserted);
    const bool moves = !inserted && range.count < count;
    if (inserted || moves)
    {
        // A new place at the end; a moved array leaves its old floats behind.
        if (!m_FloatBuffer.resize_uninitialized(m_FloatBuffer.size() + size_t(count)))
            return;
        range.offset = int32_t(m_FloatBuffer.size()) - count;
    }
    // Needs the old range.count (0 for a new name), so it must run before the count is replaced.
    // Setting one array to 4, 3, 4, 3, 4 floats grows the buffer to 12 with 4 live; 8 unreferenced
    // exceeds 4, so it is compacted.
    m_LiveFloats = m_LiveFloats - size_t(range.count) + size_t(count);
    range.count = count;
    if (count != 0 && values)
        std::memcpy(m_FloatBuffer.data() + range.offset, values, size_t(count) * sizeof(float));
    // Only moves leave floats behind for good: compacting then keeps the
    // buffer within twice what is referenced when sizes alternate.
    if (moves && m_FloatBuffer.size() - m_LiveFloats > m_LiveFloats)
        CompactFloatBuffer();
}

void PropertySheet::CompactFloatBuffer()
{
    DynamicArray<float> compacted(kMemDynamicArray);
    // Must fail before the loop, which rewrites offsets that would no longer match the old buffer.
    if (!compacted.reserve(m_LiveFloats))
        return;
    // Arrays end up in name ID order, and the unused tails of shrunk arrays are dropped too.
    for (const auto& entry : m_FloatArrays)
    {
        FloatArrayRange& range = *entry.value;
        const int32_t offset = int32_t(compacted.size());
        compacted.insert(compacted.end(), m_FloatBuffer.data() + range.offset,
                         m_FloatBuffer.data() + range.offset + range.count);
        range.offset = offset;
    }
    m_FloatBuffer = std::move(compacted);
}

void PropertySheet::AddColorProperty(int name)
{
    m_ColorNames.Insert(name, 1);
}

void PropertySheet::SetBuffer(int name, uint64_t handle)
{
    // Handle 0 keeps its entry: HasProperty still reports the name, while GetBufferValue treats it
    // as unset.
    m_Buffers.Insert(name, handle) = handle;
}

const float& PropertySheet::GetFloat(int name) const
{
    const float* value = m_Floats.Find(name);
    return value ? *value : kZeroFloat;
}

const Vector4f& PropertySheet::GetVector(int name) const
{
    const Vector4f* value = m_Vectors.Find(name);
    return value ? *value : kZeroVector;
}

const uint64_t& PropertySheet::GetBuffer(int name) const
{
    const uint64_t* value = m_Buffers.Find(name);
    return value ? *value : kZeroBuffer;
}

const float* PropertySheet::GetFloatArray(int name, int& count) const
{
    const FloatArrayRange* range = m_FloatArrays.Find(name);
    if (!range)
    {
        count = 0;
        return nullptr;
    }
    count = range->count;
    return m_FloatBuffer.data() + range->offset;
}

TexEnv* PropertySheet::GetTexEnv(int name) const
{
    const TexEnvEntry* entry = m_TexEnvs.Find(name);
    return entry ? entry->texEnv : nullptr;
}

const PropertySheet::TexEnvEntry* PropertySheet::GetTexEnvEntry(int name) const
{
    return m_TexEnvs.Find(name);
}

bool PropertySheet::IsColorProperty(int name) const
{
    return m_ColorNames.Find(name) != nullptr;
}

bool PropertySheet::HasProperty(int name) const
{
    return m_Floats.Find(name) || m_Vectors.Find(name) || m_FloatArrays.Find(name) || m_TexEnvs.Find(name) ||
           m_Buffers.Find(name);
}

size_t PropertySheet::GetMemorySize() const
{
    // One float and one vector add 8 + 20 = 28 bytes. Unreferenced floats count too, since the
    // buffer's full size is used.
    return sizeof(*this) + 8 * (m_Floats.size() + m_ColorNames.size()) + 20 * m_Vectors.size() +
           12 * (m_FloatArrays.size() + m_Buffers.size()) + 28 * m_TexEnvs.size() + 4 * m_FloatBuffer.size();
}
} // namespace Shadewright
