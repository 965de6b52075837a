#include "Runtime/Textures/CompressedImageDecoding.h"

bool DecodeCompressedImageToRGBA32(int32_t, const uint8_t*, int, int, uint8_t*)
{
    // The PVRTC, ETC2 and DXT decoders come with the software decoding of
    // compressed formats.
    return false;
}
