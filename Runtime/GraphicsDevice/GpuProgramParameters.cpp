/*
 * Collects the parameters of a GPU program and makes them findable by name ID. The Add functions
 * first offer vectors and matrices to the built-in instance parameters, then append the rest to
 * the global list or to a constant buffer's list, keeping a running total of value bytes. Each
 * such change marks the state as changed; Finalize then sorts the value lists and rebuilds the
 * packed keys that FindParam searches. Value parameters added since the last Finalize are
 * therefore not found by FindParam, while textures are searched directly in their own list.
 */
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/SortedIntSet.h"

#include <algorithm>

namespace
{
const int kGlobalList = -1;

int NameToID(const char* name)
{
    return FastPropertyName(name).index;
}

// Ordinary properties are the ones a material can hold; built-in values come
// from the device and are never recorded as used.
void MarkPropertyUsed(SortedIntSet* usedProperties, int nameID, int valueSize)
{
    // Kind bits in the ID mark a name that is not an ordinary property; -1 is no name at all.
    if (!usedProperties || nameID == -1 || (uint32_t(nameID) & FastPropertyName::kKindMask) != 0)
        return;
    // The bytes are added on first insertion only, so a property read by several parameters counts
    // once in the set.
    if (usedProperties->Insert(nameID).inserted)
        usedProperties->byteCount += valueSize;
}

// Packs position into bits 48-63, the buffer index into 32-47 and the name ID into 0-31. Position
// 2 of the global list (-1) with name ID 5 gives 0x0002FFFF00000005. The casts to unsigned keep a
// negative index or ID from spilling into the higher fields.
uint64_t MakeKey(size_t position, int constantBuffer, int nameID)
{
    return (uint64_t(position) << 48) | (uint64_t(uint16_t(constantBuffer)) << 32) | uint32_t(nameID);
}

int32_t KeyNameID(uint64_t key)
{
    return int32_t(uint32_t(key));
}

void SortByNameID(DynamicArray<GpuProgramParameters::ValueParameter>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.nameID < b.nameID; });
}

// Keys store positions, so the list must already be in its final order.
void AppendKeys(DynamicArray<uint64_t>& keys, const DynamicArray<GpuProgramParameters::ValueParameter>& list,
                int constantBuffer)
{
    for (size_t p = 0; p < list.size(); ++p)
        keys.push_back(MakeKey(p, constantBuffer, list[p].nameID));
}
} // namespace

GpuProgramParameters::GpuProgramParameters() = default;

// Resolves -1 to the global list and other values to a constant buffer added earlier. An unknown
// index is logged and gives null, on which the callers drop the parameter.
DynamicArray<GpuProgramParameters::ValueParameter>* GpuProgramParameters::FindList(int constantBuffer,
                                                                                  const char* name)
{
    if (constantBuffer == kGlobalList)
        return &m_ValueParams;
    if (constantBuffer >= 0 && size_t(constantBuffer) < m_ConstantBuffers.size())
        return &m_ConstantBuffers[constantBuffer].valueParams;
    ErrorString(FormatString("Shader parameter '%s' names constant buffer %d, which does not exist",
                             name ? name : "", constantBuffer));
    return nullptr;
}

int GpuProgramParameters::ConstantBufferNameID(int constantBuffer) const
{
    if (constantBuffer >= 0 && size_t(constantBuffer) < m_ConstantBuffers.size())
        return m_ConstantBuffers[constantBuffer].nameID;
    return -1;
}

void GpuProgramParameters::AddValueParam(DynamicArray<ValueParameter>& list, int nameID, int location,
                                         ShaderParamType type, int rows, int columns, int valueSize,
                                         SortedIntSet* usedProperties)
{
    ValueParameter parameter;
    parameter.nameID = nameID;
    parameter.location = location;
    parameter.arraySize = 1;
    parameter.type = type;
    parameter.rows = uint8_t(rows);
    parameter.columns = uint8_t(columns);
    // On a failed append the size, the state and the used set stay untouched, so they keep
    // describing what the list holds.
    if (!list.push_back(parameter))
        return;
    m_ValuesSize += valueSize;
    m_State = kStateChanged;
    MarkPropertyUsed(usedProperties, nameID, valueSize);
}

void GpuProgramParameters::AddVectorParam(int location, ShaderParamType type, int columns, const char* name,
                                          int constantBuffer, SortedIntSet* usedProperties)
{
    // A name accepted as a built-in instance value ends here: it takes no room in the value size
    // and is not marked as used.
    if (RegisterBuiltinInstanceVector(m_BuiltinParams, name, location, columns,
                                      ConstantBufferNameID(constantBuffer)))
        return;
    if (DynamicArray<ValueParameter>* list = FindList(constantBuffer, name))
        AddValueParam(*list, NameToID(name), location, type, 1, columns, kVectorValueSize, usedProperties);
}

void GpuProgramParameters::AddMatrixParam(int location, ShaderParamType type, const char* name, int rows,
                                          int columns, int constantBuffer, SortedIntSet* usedProperties)
{
    if (RegisterBuiltinInstanceMatrix(m_BuiltinParams, name, location, rows, columns,
                                      ConstantBufferNameID(constantBuffer)))
        return;
    if (DynamicArray<ValueParameter>* list = FindList(constantBuffer, name))
        AddValueParam(*list, NameToID(name), location, type, rows, columns, kMatrixValueSize, usedProperties);
}

void GpuProgramParameters::AddTextureParam(int unit, int samplerUnit, const char* name, TextureDimension dimension,
                                           SortedIntSet* usedProperties)
{
    const int nameID = NameToID(name);
    m_TextureParams.push_back(TextureParameter{nameID, unit, samplerUnit, int32_t(dimension)});
    m_ValuesSize += kTextureValueSize;
    m_State = kStateChanged;
    MarkPropertyUsed(usedProperties, nameID, kTextureValueSize);
}

void GpuProgramParameters::AddBufferParam(int location, const char* name, SortedIntSet* usedProperties)
{
    const int nameID = NameToID(name);
    // One 64-bit entry holds the location in the high half and the name ID in the low half; the
    // inner uint32_t cast stops a name ID of -1 from overwriting the location.
    if (!m_BufferParams.push_back((uint64_t(uint32_t(location)) << 32) | uint32_t(nameID)))
        return;
    m_ValuesSize += kBufferValueSize;
    m_State = kStateChanged;
    MarkPropertyUsed(usedProperties, nameID, kBufferValueSize);
}

int GpuProgramParameters::AddConstantBuffer(const char* name, int size, int bindIndex)
{
    ConstantBuffer buffer;
    buffer.nameID = NameToID(name);
    buffer.size = size;
    buffer.bindIndex = bindIndex;
    m_ConstantBuffers.push_back(std::move(buffer));
    m_State = kStateChanged;
    // The index returned is what AddVectorParam and AddMatrixParam take as constantBuffer, so the
    // buffer has to be added before its parameters.
    return int(m_ConstantBuffers.size()) - 1;
}

void GpuProgramParameters::ClearConstantBuffers()
{
    if (m_ConstantBuffers.empty())
        return;
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
    {
        // Takes back what AddValueParam added for these parameters; vectors are stored with one
        // row, which tells the two sizes apart.
        for (const ValueParameter& parameter : buffer.valueParams)
            m_ValuesSize -= parameter.rows == 1 ? kVectorValueSize : kMatrixValueSize;
    }
    m_ConstantBuffers.clear();
    m_State = kStateChanged;
}

// Does the sorting only after a change, so repeated calls are cheap.
void GpuProgramParameters::Finalize()
{
    if (m_State == kStateChanged)
    {
        m_SortedKeys.clear();
        // Sorting comes before AppendKeys, which records each parameter's place in the list.
        SortByNameID(m_ValueParams);
        AppendKeys(m_SortedKeys, m_ValueParams, kGlobalList);
        for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
        {
            SortByNameID(m_ConstantBuffers[i].valueParams);
            AppendKeys(m_SortedKeys, m_ConstantBuffers[i].valueParams, int(i));
        }
        // Compares name IDs alone and keeps the order of equal ones, so for a name present in
        // several lists the global entry stays first, followed by the buffers in index order.
        // Comparing whole keys would order by position instead.
        std::stable_sort(m_SortedKeys.begin(), m_SortedKeys.end(),
                         [](uint64_t a, uint64_t b) { return KeyNameID(a) < KeyNameID(b); });
    }
    m_State = kStateFinalized;
}

// Returns the first match, so a global parameter wins over one of the same name in a constant
// buffer. constantBuffer may be null; it is written only on success, with -1 for the global list.
const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindParam(int nameID, int* constantBuffer) const
{
    for (uint64_t key : m_SortedKeys)
    {
        if (KeyNameID(key) != nameID)
            continue;
        // Going through int16_t restores the sign: 0xFFFF becomes -1, the global list.
        const int buffer = int16_t(uint16_t(key >> 32));
        const size_t position = size_t(key >> 48);
        const DynamicArray<ValueParameter>* list = &m_ValueParams;
        if (buffer != kGlobalList)
        {
            // Keys can outlive the buffers they name, as after ClearConstantBuffers and before the
            // next Finalize.
            if (buffer < 0 || size_t(buffer) >= m_ConstantBuffers.size())
                return nullptr;
            list = &m_ConstantBuffers[buffer].valueParams;
        }
        if (position >= list->size())
            return nullptr; // keys older than the lists: finalise again
        if (constantBuffer)
            *constantBuffer = buffer;
        return &(*list)[position];
    }
    return nullptr;
}

// The dimension must match too, so one name can stand for textures of different dimensions.
const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(int nameID,
                                                                                    TextureDimension dimension) const
{
    for (const TextureParameter& parameter : m_TextureParams)
    {
        if (parameter.nameID == nameID && parameter.dimension == dimension)
            return &parameter;
    }
    return nullptr;
}
