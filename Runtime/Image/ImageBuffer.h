#pragma once
// ImageBuffer: an ImageReference over pixels it allocates itself (the
// blitter's intermediate images). Rows are packed; the allocation (global
// array allocator) holds one more pixel behind the last row. Not copyable.

#include "Runtime/Image/ImageReference.h"

class ImageBuffer : public ImageReference
{
public:
    // Contents undefined until written. A negative or zero edge allocates nothing.
    ImageBuffer(int32_t width, int32_t height, const PixelFormat& format);
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // rowBytes x height plus one pixel.
    int64_t GetAllocatedBytes() const;
};
