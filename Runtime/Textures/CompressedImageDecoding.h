#pragma once
// Software decoding of compressed texture images into RGBA32.

#include <cstdint>

// Decodes one compressed image of width x height texels (edges multiples of
// the format's block size) into packed RGBA32 pixels at destination. False
// when the format has no decoder; no software decoder exists yet, so every
// format answers false and callers skip the work.
bool DecodeCompressedImageToRGBA32(int32_t format, const uint8_t* source, int width, int height,
                                   uint8_t* destination);
