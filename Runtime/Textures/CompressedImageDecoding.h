#pragma once
// Software decoding of compressed texture images into RGBA32.

#include <cstdint>

// Decodes one compressed image of width x height texels (edges multiples of
// the format's block size; DXT images may end in partial blocks, which are
// clipped) into packed RGBA32 pixels at destination. False when the format
// has no decoder: only DXT1, DXT3 and DXT5 have one so far.
bool DecodeCompressedImageToRGBA32(int32_t format, const uint8_t* source, int width, int height,
                                   uint8_t* destination);
