/*
 * Clips the placed source against the destination, then builds two views of equal size over the
 * shared area. The views point into the callers' pixels, so nothing is copied until Blit runs on
 * them.
 */
#include "Runtime/Image/CopyImageRect.h"

#include "Runtime/Image/Blit.h"
#include "Runtime/Image/ImageReference.h"

#include "Runtime/Core/Geometry/RectInt.h"

#include <cstddef>

void CopyImageRect(const ImageReference& destination, int x, int y, const ImageReference& source)
{
    if (destination.IsEmpty() || source.IsEmpty())
        return;
    if (!destination.RowsHoldTheirPixels() || !source.RowsHoldTheirPixels())
        return;
    RectInt overlap;
    if (!IntersectRectInt(RectInt{0, 0, destination.width, destination.height}, RectInt{x, y, source.width, source.height},
                          overlap))
        return;
    const int destinationBytes = destination.format.GetBytesPerPixel();
    const int sourceBytes = source.format.GetBytesPerPixel();
    // Offset by whole rows first, then by pixels; rowBytes stays that of the full image, so the
    // view steps correctly.
    const ImageReference to(overlap.width, overlap.height, destination.rowBytes, destination.format,
                            destination.pixels + ptrdiff_t(overlap.y) * destination.rowBytes +
                                ptrdiff_t(overlap.x) * destinationBytes);
    // Back in source coordinates: with x = -3 the overlap starts at 0, so reading starts at column
    // 3.
    const ImageReference from(overlap.width, overlap.height, source.rowBytes, source.format,
                              source.pixels + ptrdiff_t(overlap.y - y) * source.rowBytes +
                                  ptrdiff_t(overlap.x - x) * sourceBytes);
    Blit(to, from, kBlitNoScale);
}
