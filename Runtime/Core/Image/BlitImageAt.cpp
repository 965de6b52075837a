/*
 * Clips the source rectangle against the destination, checks that both images share a usable
 * layout, then copies the overlap row by row. The overlap is tested before the formats, so
 * mismatched images that do not touch log nothing.
 */
#include "Runtime/Core/Image/BlitImageAt.h"

#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/Core/Image/ImageReference.h"
#include "Runtime/Core/Log/Log.h"

#include <cstddef>
#include <cstring>

namespace
{
// Widened to 64 bits because a width of 536870912 at 4 bytes already exceeds an int.
bool RowsHoldTheirPixels(const ImageReference& image)
{
    return int64_t(image.rowBytes) >= int64_t(image.width) * image.format.GetBytesPerPixel();
}
} // namespace

void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source)
{
    if (destination.IsEmpty() || source.IsEmpty())
        return;
    RectInt overlap;
    if (!IntersectRectInt(RectInt{0, 0, destination.width, destination.height}, RectInt{x, y, source.width, source.height},
                          overlap))
        return;

    // Same-layout row copies only, until the texture image blitter (which
    // converts between layouts) takes this over.
    const int bytesPerPixel = destination.format.GetBytesPerPixel();
    // Two default formats compare equal but have 0 bytes per pixel, hence the second test.
    if (!PixelFormatEquals(destination.format, source.format) || bytesPerPixel == 0)
    {
        ErrorString("BlitImageAt: the images have different or unknown pixel formats; nothing copied");
        return;
    }
    if (!RowsHoldTheirPixels(destination) || !RowsHoldTheirPixels(source))
    {
        ErrorString("BlitImageAt: row bytes smaller than a row of pixels; nothing copied");
        return;
    }

    const size_t rowSpan = size_t(overlap.width) * bytesPerPixel;
    uint8_t* to = destination.pixels + ptrdiff_t(overlap.y) * destination.rowBytes + ptrdiff_t(overlap.x) * bytesPerPixel;
    // The overlap is in destination coordinates, so subtracting (x, y) gives the source position:
    // with x = -3 and overlap.x = 0, copying starts at source column 3.
    const uint8_t* from = source.pixels + ptrdiff_t(overlap.y - y) * source.rowBytes +
                          ptrdiff_t(overlap.x - x) * bytesPerPixel;
    for (int row = 0; row < overlap.height; ++row)
        std::memmove(to + ptrdiff_t(row) * destination.rowBytes, from + ptrdiff_t(row) * source.rowBytes, rowSpan);
}
