#pragma once
// What a recorded display list needs to bring property values up to date when
// it is replayed: for every value written from a global property, a built-in
// device value or a default, a patch record saying where the value sits in the
// recorded bytes and where its current value comes from. The program value
// preparation (GpuProgramParameters::PrepareValues) and the property-value
// helpers append to it while a display list is recorded; the recording
// client's contexts own one each. Values read from a material's own property
// sheet are constant and get no patch.

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/GraphicsDevice/GraphicsDeviceFwd.h"

#include <cstdint>

// A 4-, 16-, 64- or 8-byte value.
struct PatchRecord
{
    int32_t nameID;
    // The live value (a global property's storage or a built-in device value);
    // null when the property did not exist when the value was recorded.
    const void* source;
    int64_t position; // in the recorded bytes
};

struct TexturePatchRecord
{
    enum : uint32_t
    {
        kPatchBinding = 1 << 0, // the 18-byte texture binding at position
        kPatchMatrix = 1 << 1,  // the 64-byte texture matrix at position + 20
    };

    int32_t nameID;
    int32_t matrixNameID; // -1 none
    Shadewright::TexEnv* texEnv;
    int32_t dimension;
    int64_t position;
    uint32_t flags;
};

static_assert(sizeof(PatchRecord) == 24 && sizeof(TexturePatchRecord) == 40);

struct GfxPatchRecorder
{
    DynamicArray<PatchRecord> floats{kMemDynamicArray};
    DynamicArray<PatchRecord> vectors{kMemDynamicArray};
    DynamicArray<PatchRecord> matrices{kMemDynamicArray};
    DynamicArray<PatchRecord> buffers{kMemDynamicArray}; // 64-bit values
    DynamicArray<TexturePatchRecord> textures{kMemDynamicArray};

    // Empties the five lists, keeping their storage.
    void Clear();
    size_t GetPatchCount() const;
};
