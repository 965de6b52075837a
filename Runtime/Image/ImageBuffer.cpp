/*
 * Sizes, allocates and frees the pixel array behind the image fields it inherits.
 */
#include "Runtime/Image/ImageBuffer.h"

#include <cstddef>

ImageBuffer::ImageBuffer(int32_t inWidth, int32_t inHeight, const PixelFormat& inFormat)
{
    width = inWidth;
    height = inHeight;
    rowBytes = inWidth * inFormat.GetBytesPerPixel();
    format = inFormat;
    if (inWidth > 0 && inHeight > 0)
        pixels = new uint8_t[size_t(GetAllocatedBytes())];
}

ImageBuffer::~ImageBuffer() { delete[] pixels; }

int64_t ImageBuffer::GetAllocatedBytes() const
{
    // Widened before the multiply, so large images are sized in 64 bits.
    return int64_t(rowBytes) * height + format.GetBytesPerPixel();
}
