#pragma once
// CustomPropertyBlock: property values one renderer applies on top of its
// materials (colours, floats, vectors, matrices, textures) without changing
// the shared materials. Entries (PropertyBlockEntry) describe each value; one
// flat float buffer holds every entry's values back to back, so renderers
// with equal blocks hash equal. A name may occur more than once: look-ups
// take the first entry. A texture entry holds its texture ID bit for bit in
// its one float.
//
// In linear colour space colours are stored converted to linear and read
// back converted to gamma. Main thread only; the device receives a copy
// (GfxDevice::SetMaterialProperties via GetView).

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/PropertyBlockEntry.h"

#include <cstddef>

class CustomPropertyBlock
{
public:
    CustomPropertyBlock() = default;
    // Borrows the descriptors (never freed by the block) and copies the floats.
    CustomPropertyBlock(const PropertyBlockEntry* descriptorsBegin, const PropertyBlockEntry* descriptorsEnd,
                        const float* valuesBegin, const float* valuesEnd);

    // Views descriptors without owning them.
    void AdoptDescriptors(PropertyBlockEntry* begin, PropertyBlockEntry* end);

    // An entry of rows x columns x arraySize floats copied from data.
    void AddProperty(int name, const float* data, int rows, int columns, int arraySize);
    void AddPropertyFloat(int name, float value);
    void AddPropertyVector(int name, const float value[4]);
    void AddPropertyMatrix(int name, const float value[16]);
    void AddPropertyColor(int name, const ColorRGBA& color);
    void AddPropertyTexture(int name, TextureDimension dimension, TextureID texture);

    // Component index of the first entry of name, which must be 1 x columns;
    // a mismatch logs "The material property is different from already stored
    // property." and changes nothing; no entry adds a 1 x columns entry of
    // zeros but the component.
    void ReplacePropertyComponent(int name, int columns, int index, float value);
    void ReplacePropertyFloat(int name, float value);
    void ReplacePropertyColorComponent(int name, int columns, int index, float value);

    // The first floats of an entry of name with these rows and columns, or null.
    const float* FindValues(int name, int rows, int columns) const;
    const float* FindFloat(int name) const { return FindValues(name, 1, 1); }
    const float* FindVector(int name) const { return FindValues(name, 1, 4); }
    bool GetColor(int name, ColorRGBA& out) const;

    void Clear();
    bool IsEmpty() const { return m_Descriptors.empty(); }
    const DynamicArray<PropertyBlockEntry>& GetDescriptors() const { return m_Descriptors; }
    const DynamicArray<float>& GetValues() const { return m_Values; }
    // What SetMaterialProperties takes.
    PropertyBlockView GetView() const;

private:
    const PropertyBlockEntry* FindEntry(int name) const;
    // Appends an entry whose floats follow the buffer's; null on failure.
    float* AppendEntry(int name, int rows, int columns, int arraySize, int textureDimension);

    DynamicArray<PropertyBlockEntry> m_Descriptors{kMemDynamicArray};
    DynamicArray<float> m_Values{kMemDynamicArray};
};
