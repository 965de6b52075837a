/*
 * Mirrors an image top to bottom in the caller's memory by swapping rows from the outside in.
 * FlipImageVertically turns the format into a swap unit, FlipRows moves one row pointer down and
 * one up, and SwapRowUnits exchanges the pixel bytes of each pair, leaving row padding alone.
 */
#include "Runtime/Image/ImageReference.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace
{
template<class Unit>
void SwapRowUnits(uint8_t* a, uint8_t* b, size_t spanBytes)
{
    const size_t count = spanBytes / sizeof(Unit);
    for (size_t i = 0; i < count; ++i)
    {
        Unit x, y;
        // Going through memcpy lets a row start at an address that is not aligned for Unit.
        std::memcpy(&x, a + i * sizeof(Unit), sizeof(Unit));
        std::memcpy(&y, b + i * sizeof(Unit), sizeof(Unit));
        std::memcpy(a + i * sizeof(Unit), &y, sizeof(Unit));
        std::memcpy(b + i * sizeof(Unit), &x, sizeof(Unit));
    }
}

template<class Unit>
void FlipRows(ImageReference& image, size_t spanBytes)
{
    uint8_t* top = image.pixels;
    uint8_t* bottom = image.pixels + ptrdiff_t(image.rowBytes) * (image.height - 1);
    // Height 5 swaps rows 0/4 and 1/3; the pointers then meet on row 2, which stays, and the loop
    // ends.
    while (top < bottom)
    {
        SwapRowUnits<Unit>(top, bottom, spanBytes);
        top += image.rowBytes;
        bottom -= image.rowBytes;
    }
}
} // namespace

void FlipImageVertically(ImageReference& image)
{
    if (image.IsEmpty() || int64_t(image.rowBytes) * (image.height - 1) <= 0)
        return;
    const int bytesPerPixel = image.format.GetBytesPerPixel();
    const size_t span = size_t(image.width) * size_t(bytesPerPixel);
    if (image.format.IsHalf())
        FlipRows<uint16_t>(image, span);
    else if (image.format.IsFloat())
        FlipRows<uint32_t>(image, span);
    else if (image.format.IsInteger())
    {
        switch (bytesPerPixel)
        {
        case 1:
        case 3:
            FlipRows<uint8_t>(image, span);
            break;
        case 2:
            FlipRows<uint16_t>(image, span);
            break;
        case 4:
            FlipRows<uint32_t>(image, span);
            break;
        default:
            break;
        }
    }
}
