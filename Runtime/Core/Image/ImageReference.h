#pragma once
// A description of pixel memory owned by somebody else (a texture's mip level,
// a decode buffer, an upload buffer). The default one is all zero: an empty
// image. An image with width 0, height 0 or null pixels is empty.

#include "Runtime/Core/Image/PixelFormat.h"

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

    int32_t width = 0;    // pixels per row
    int32_t height = 0;   // rows
    int32_t rowBytes = 0; // start of one row to the start of the next, ≥ width · bytes per pixel
    PixelFormat format;
    uint8_t* pixels = nullptr; // first byte of the first row; not owned, may be null
};
