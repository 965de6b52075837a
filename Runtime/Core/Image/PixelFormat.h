#pragma once
// The image blitter's description of one uncompressed pixel layout. Only the
// record and its bytes-per-pixel value live here; the per-texture-format
// layouts and the converting blitter belong to the texture code.

#include <cstdint>

struct PixelFormat
{
    // Bits 0-15: bits per pixel; bit 27 intensity layout, bit 28 colour-mask
    // layout, bit 29 float, bit 30 half, bit 31 integer components.
    uint32_t flags = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0; // the luminance mask in intensity layouts
    uint32_t alphaMask = 0;
    // Per channel in the order blue (luminance), green, red, alpha: the width
    // of the mask and the index of its highest bit (255 when absent).
    uint8_t channelBits[4] = {0, 0, 0, 0};
    uint8_t channelTopBit[4] = {0, 0, 0, 0};

    int GetBytesPerPixel() const { return int((flags & 0xFFFFu) >> 3); }
};

// Equal flags and masks; the derived channel bytes are not compared.
inline bool PixelFormatEquals(const PixelFormat& a, const PixelFormat& b)
{
    return a.flags == b.flags && a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask &&
           a.alphaMask == b.alphaMask;
}
