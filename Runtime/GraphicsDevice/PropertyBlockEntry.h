#pragma once
// A renderer's custom property values as the device receives them
// (GfxDevice::SetMaterialProperties): entries describing each value, and one
// flat float buffer holding every entry's values back to back.

#include <cstddef>
#include <cstdint>

struct PropertyBlockEntry
{
    int32_t name = -1;           // FastPropertyName index
    uint8_t rows = 1;            // 1 for floats and vectors, 4 for matrices
    uint8_t columns = 1;         // 1 for floats and textures, 4 for vectors and matrices
    uint8_t textureDimension = 0; // 0, or the texture's dimension for a texture entry
    uint8_t padding = 0;
    int32_t arraySize = 1;       // values of rows x columns
    int32_t offset = 0;          // index of the first float in the buffer
};

static_assert(sizeof(PropertyBlockEntry) == 16);

// A borrowed view of a property block; the device copies what it needs.
struct PropertyBlockView
{
    const PropertyBlockEntry* entries = nullptr;
    size_t entryCount = 0;
    const float* values = nullptr;
    size_t valueCount = 0;
};
