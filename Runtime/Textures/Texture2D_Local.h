#pragma once
// Helpers shared by the Texture2D sources (textures area only).

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <vector>

// The next power of two of v (v itself for 0 and 1).
int NextPowerOfTwo(int v);
// Valid and with a size here: 38-40 are refused like invalid values.
bool IsLoadableTextureFormat(int32_t format);

// Bits of the after-load mode that Texture2D tests.
constexpr int32_t kAwakeThreadedBit = 2;        // read on the loading thread, being integrated
constexpr int32_t kAwakeCreatedFromCodeBit = 4; // created from code

// The bytes of a compressed level of width x height as whole blocks (what
// block copies and decoders read): the stored level itself, or, for formats
// that store small or unaligned levels in fewer bytes, a zero-padded copy in
// scratch.
const uint8_t* GetLevelAsWholeBlocks(int32_t format, const uint8_t* level, int width, int height,
                                     std::vector<uint8_t>& scratch);
