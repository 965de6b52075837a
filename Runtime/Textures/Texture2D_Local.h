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

// The bytes of a compressed level stored at width x height, enough for a
// block copy or decoder reading it as readWidth x readHeight (whole blocks,
// a size raised to the format's minimum): the stored level itself, or, when
// it holds fewer bytes, a zero-padded copy in scratch.
const uint8_t* GetLevelAsWholeBlocks(int32_t format, const uint8_t* level, int width, int height, int readWidth,
                                     int readHeight, std::vector<uint8_t>& scratch);
