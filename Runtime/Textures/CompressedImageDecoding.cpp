#include "Runtime/Textures/CompressedImageDecoding.h"

#include "Runtime/Textures/DXTDecoding.h"

#include <cstring>

namespace
{
// Blocks left to right, top to bottom; partial blocks at the right and
// bottom edges are clipped.
void DecodeDXTImage(int32_t format, const uint8_t* source, int width, int height, uint8_t* destination)
{
    const int blockBytes = GetDXTBlockBytes(format);
    uint8_t texels[64];
    for (int by = 0; by < height; by += 4)
    {
        for (int bx = 0; bx < width; bx += 4)
        {
            DecodeDXTBlock(format, source, texels);
            source += blockBytes;
            const int columns = width - bx < 4 ? width - bx : 4;
            for (int row = 0; row < 4 && by + row < height; ++row)
                std::memcpy(destination + (size_t(by + row) * size_t(width) + size_t(bx)) * 4, texels + row * 16,
                            size_t(columns) * 4);
        }
    }
}
} // namespace

bool DecodeCompressedImageToRGBA32(int32_t format, const uint8_t* source, int width, int height,
                                   uint8_t* destination)
{
    if (!source || !destination || width <= 0 || height <= 0)
        return false;
    if (IsDXTTextureFormat(format))
    {
        DecodeDXTImage(format, source, width, height, destination);
        return true;
    }
    // The PVRTC and ETC decoders are still to come.
    return false;
}
