#pragma once
// A description of pixel memory owned by somebody else (a texture's mip level,
// a decode buffer, an upload buffer). The default one is all zero: an empty
// image. An image with width 0, height 0 or null pixels is empty.

#include "Runtime/Image/PixelFormat.h"

#include <cstdint>

struct ImageReference
{
    ImageReference() = default;
    // Stores the five values unchanged; no checks.
    ImageReference(int32_t inWidth, int32_t inHeight, int32_t inRowBytes, const PixelFormat& inFormat,
                   uint8_t* inPixels)
        : width(inWidth), height(inHeight), rowBytes(inRowBytes), format(inFormat), pixels(inPixels)
    {
    }

    bool IsEmpty() const { return width <= 0 || height <= 0 || pixels == nullptr; }
    // Rows hold at least their pixels (rowBytes >= width x bytes per pixel).
    bool RowsHoldTheirPixels() const
    {
        return int64_t(rowBytes) >= int64_t(width) * format.GetBytesPerPixel();
    }

    int32_t width = 0;    // pixels per row
    int32_t height = 0;   // rows
    int32_t rowBytes = 0; // start of one row to the start of the next, >= width x bytes per pixel
    PixelFormat format;
    uint8_t* pixels = nullptr; // first byte of the first row; not owned, may be null
};

// Mirrors the rows in place (row 0 becomes row height-1). Nothing happens for
// an empty or one-row image; bytes of a row beyond width x bytes per pixel
// stay. Pixels are swapped in 16-bit units for half layouts, 32-bit units for
// float layouts and whole pixels of 1 to 4 bytes for integer layouts (3-byte
// pixels byte by byte); other layouts are left unchanged.
void FlipImageVertically(ImageReference& image);
