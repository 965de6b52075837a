/*
 * Stores shader property overrides as descriptors plus one flat float buffer. The adders end in
 * AppendEntry, which grows the buffer, records the offset in a new descriptor and returns the
 * place to fill. Look-ups scan the descriptors in order and turn an offset into a pointer into
 * m_Values, so such a pointer must not be kept across a call that adds entries. Colours are
 * converted on the way in and back on the way out, so the buffer itself holds what the device
 * reads.
 */
#include "Runtime/Shaders/CustomPropertyBlock.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"

#include <cstring>

namespace
{
const char kShapeMismatch[] = "The material property is different from already stored property.";

bool IsLinearColorSpace()
{
    return GetShaderActiveColorSpace() == 1;
}
} // namespace

CustomPropertyBlock::CustomPropertyBlock(const PropertyBlockEntry* descriptorsBegin,
                                         const PropertyBlockEntry* descriptorsEnd, const float* valuesBegin,
                                         const float* valuesEnd)
{
    // The casts only meet the parameter type of AdoptDescriptors; nothing is written through the
    // pointers here.
    AdoptDescriptors(const_cast<PropertyBlockEntry*>(descriptorsBegin),
                     const_cast<PropertyBlockEntry*>(descriptorsEnd));
    m_Values.assign(valuesBegin, valuesEnd);
}

void CustomPropertyBlock::AdoptDescriptors(PropertyBlockEntry* begin, PropertyBlockEntry* end)
{
    m_Descriptors.assign_external(begin, end);
}

float* CustomPropertyBlock::AppendEntry(int name, int rows, int columns, int arraySize, int textureDimension)
{
    // Negative sizes are refused before the casts to size_t, which would turn -1 into a huge
    // count.
    if (rows < 0 || columns < 0 || arraySize < 0)
        return nullptr;
    const size_t count = size_t(rows) * size_t(columns) * size_t(arraySize);
    const size_t offset = m_Values.size();
    // The floats are reserved first and left unset, so the caller must fill them. If the
    // descriptor cannot be added afterwards, the buffer shrinks back to offset and no stray floats
    // remain.
    if (!m_Values.resize_uninitialized(offset + count, false))
        return nullptr;
    PropertyBlockEntry entry;
    entry.name = name;
    // Rows and columns are kept in eight bits each, so a shape must stay within 255 on either
    // axis.
    entry.rows = uint8_t(rows);
    entry.columns = uint8_t(columns);
    entry.textureDimension = uint8_t(textureDimension);
    entry.arraySize = arraySize;
    // The offset counts floats, not bytes. After a float and a vector the buffer holds 5 floats,
    // so the next entry starts at offset 5.
    entry.offset = int32_t(offset);
    // Borrowed descriptors are first copied into memory of the block's own.
    if (!m_Descriptors.push_back(entry))
    {
        m_Values.resize_uninitialized(offset, false);
        return nullptr;
    }
    return m_Values.data() + offset;
}

void CustomPropertyBlock::AddProperty(int name, const float* data, int rows, int columns, int arraySize)
{
    float* values = AppendEntry(name, rows, columns, arraySize, 0);
    const size_t count = size_t(rows) * size_t(columns) * size_t(arraySize);
    if (values && count != 0)
        std::memcpy(values, data, count * sizeof(float));
}

void CustomPropertyBlock::AddPropertyFloat(int name, float value)
{
    AddProperty(name, &value, 1, 1, 1);
}

void CustomPropertyBlock::AddPropertyVector(int name, const float value[4])
{
    AddProperty(name, value, 1, 4, 1);
}

void CustomPropertyBlock::AddPropertyMatrix(int name, const float value[16])
{
    AddProperty(name, value, 4, 4, 1);
}

void CustomPropertyBlock::AddPropertyColor(int name, const ColorRGBA& color)
{
    const ColorRGBA stored = IsLinearColorSpace() ? GammaToLinearSpace(color) : color;
    AddProperty(name, stored.GetPtr(), 1, 4, 1);
}

void CustomPropertyBlock::AddPropertyTexture(int name, TextureDimension dimension, TextureID texture)
{
    float bits;
    static_assert(sizeof(bits) == sizeof(texture.m_ID));
    // Copies the bit pattern; a numeric conversion to float could alter the ID.
    std::memcpy(&bits, &texture.m_ID, sizeof(bits));
    AddProperty(name, &bits, 1, 1, 1);
    // AddProperty records dimension 0, so the new last entry is marked afterwards. The name check
    // keeps a failed append from marking a last entry of another name.
    if (!m_Descriptors.empty() && m_Descriptors.back().name == name)
        m_Descriptors.back().textureDimension = uint8_t(dimension);
}

const PropertyBlockEntry* CustomPropertyBlock::FindEntry(int name) const
{
    for (const PropertyBlockEntry& entry : m_Descriptors)
    {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

void CustomPropertyBlock::ReplacePropertyComponent(int name, int columns, int index, float value)
{
    if (index < 0 || index >= columns)
        return;
    if (const PropertyBlockEntry* entry = FindEntry(name))
    {
        if (entry->rows != 1 || entry->columns != columns || entry->arraySize != 1)
        {
            ErrorString(kShapeMismatch);
            return;
        }
        // Overwrites in place: descriptor, offset and the other components stay as they are.
        m_Values[size_t(entry->offset) + size_t(index)] = value;
        return;
    }
    if (float* values = AppendEntry(name, 1, columns, 1, 0))
    {
        // The appended floats are unset, so each one is written. With 4 columns, index 2 and value
        // 0.5 the entry becomes 0, 0, 0.5, 0.
        for (int i = 0; i < columns; ++i)
            values[i] = i == index ? value : 0.0f;
    }
}

void CustomPropertyBlock::ReplacePropertyFloat(int name, float value)
{
    ReplacePropertyComponent(name, 1, 0, value);
}

void CustomPropertyBlock::ReplacePropertyColorComponent(int name, int columns, int index, float value)
{
    ReplacePropertyComponent(name, columns, index, IsLinearColorSpace() ? GammaToLinearSpace(value) : value);
}

const float* CustomPropertyBlock::FindValues(int name, int rows, int columns) const
{
    for (const PropertyBlockEntry& entry : m_Descriptors)
    {
        // The shape is part of the match, unlike in FindEntry: a first entry of another shape is
        // passed over and a later one of the same name can be found. The array size is not
        // compared.
        if (entry.name == name && entry.rows == rows && entry.columns == columns)
            return m_Values.data() + entry.offset;
    }
    return nullptr;
}

bool CustomPropertyBlock::GetColor(int name, ColorRGBA& out) const
{
    const float* values = FindVector(name);
    if (!values)
        return false;
    const ColorRGBA stored(values[0], values[1], values[2], values[3]);
    out = IsLinearColorSpace() ? LinearToGammaSpace(stored) : stored;
    return true;
}

void CustomPropertyBlock::Clear()
{
    m_Descriptors.ClearAndFree();
    m_Values.clear();
}

PropertyBlockView CustomPropertyBlock::GetView() const
{
    PropertyBlockView view;
    // The view points into the block's own arrays, so it has to be used before the block changes
    // or goes away.
    view.entries = m_Descriptors.data();
    view.entryCount = m_Descriptors.size();
    view.values = m_Values.data();
    view.valueCount = m_Values.size();
    return view;
}
