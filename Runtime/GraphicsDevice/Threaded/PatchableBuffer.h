#pragma once
// PatchableBuffer: recorded command bytes with a table of the places whose
// values come from shader properties (global or built-in) and must be brought
// up to date before each replay. Values are resolved through the material
// system's lookups in GfxDeviceServices; without them a patch keeps its
// recorded value (a matrix without a property becomes the identity).

#include <cstdint>
#include <vector>

class GfxCommandReader;
class GfxCommandWriter;
namespace Shadewright
{
class TexEnv;
}

// A 4-, 16-, 64- or 8-byte value. source: the live value (a global property's
// or a built-in device value's storage), null when the property did not exist
// while recording. position: offset of the value in the bytes.
struct DisplayListPatch
{
    int32_t nameID;
    const void* source;
    int64_t position;
};

struct DisplayListTexturePatch
{
    enum : uint32_t
    {
        kPatchBinding = 1 << 0, // the first 18 bytes of the texture record
        kPatchMatrix = 1 << 1,  // the 64-byte matrix at position + 20
    };
    int32_t nameID;
    int32_t matrixNameID; // -1: none
    Shadewright::TexEnv* texEnv;
    int32_t dimension;
    int64_t position; // of the 24-byte per-draw texture record
    uint32_t flags;
};

struct DisplayListPatchLists
{
    std::vector<DisplayListPatch> floats;
    std::vector<DisplayListPatch> vectors;
    std::vector<DisplayListPatch> matrices;
    std::vector<DisplayListPatch> buffers; // 64-bit values
    std::vector<DisplayListTexturePatch> textures;

    void Clear();
};

class PatchableBuffer
{
public:
    std::vector<uint8_t>& GetBytes() { return m_Bytes; }
    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }
    DisplayListPatchLists& GetPatches() { return m_Patches; }
    const DisplayListPatchLists& GetPatches() const { return m_Patches; }

    // Appends size bytes; returns where they start.
    int AppendBytes(const void* bytes, uint32_t size);
    // Writes the current value of every patch into the bytes.
    void ApplyPatches();
    // Writes the current values as stream values (float [A4 4], vector
    // [A4 16], matrix [A4 64], texture binding [A8 24], texture matrix
    // [A4 64], 64-bit [A8 8]); no counts, the reader uses this table's.
    void WritePatchValues(GfxCommandWriter& writer) const;
    // On the worker: reads those values and stores them at their positions.
    void ReadPatchValues(GfxCommandReader& reader);

private:
    void Store(int64_t position, const void* value, uint32_t size);
    void StoreBinding(int64_t position, const uint8_t* record);

    std::vector<uint8_t> m_Bytes;
    DisplayListPatchLists m_Patches;
};
