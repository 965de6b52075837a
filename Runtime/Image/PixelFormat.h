#pragma once
// PixelFormat: the image blitter's description of one uncompressed pixel
// layout - bits per pixel, component kind, and a mask per channel. A plain
// value record, copied freely; two layouts are equal when their flags and
// masks are (the derived channel bytes are not compared). Pure functions,
// any thread.

#include <cstdint>

// Bits of PixelFormat::flags above the bits-per-pixel field (bits 0-15).
enum PixelFormatFlags : uint32_t
{
    kPixelFormatBitsMask = 0xFFFFu,
    kPixelFormatIntensity = 0x08000000u, // blueMask holds the luminance mask
    kPixelFormatColorMasks = 0x10000000u, // red, green, blue and alpha masks
    kPixelFormatFloat = 0x20000000u,     // components are 32-bit floats
    kPixelFormatHalf = 0x40000000u,      // components are 16-bit halves
    kPixelFormatInteger = 0x80000000u,   // unsigned integer components packed by mask
};

struct PixelFormat
{
    uint32_t flags = 0;
    // Integer layouts: the channel's bits in the pixel read as one
    // little-endian integer (0: absent). Float and half layouts: one bit k,
    // "component k" of the pixel.
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0; // the luminance mask in intensity layouts
    uint32_t alphaMask = 0;
    // Per channel in the order blue (luminance), green, red, alpha: the width
    // of the mask from its lowest to its highest bit, and the index of its
    // highest bit (255 when absent). All zero in a default record.
    uint8_t channelBits[4] = {0, 0, 0, 0};
    uint8_t channelTopBit[4] = {0, 0, 0, 0};

    int GetBitsPerPixel() const { return int(flags & kPixelFormatBitsMask); }
    int GetBytesPerPixel() const { return int((flags & kPixelFormatBitsMask) >> 3); }
    bool IsInteger() const { return (flags & kPixelFormatInteger) != 0; }
    bool IsFloat() const { return (flags & kPixelFormatFloat) != 0; }
    bool IsHalf() const { return (flags & kPixelFormatHalf) != 0; }
    bool IsIntensity() const { return (flags & kPixelFormatIntensity) != 0; }
};

// Indices into channelBits and channelTopBit.
enum PixelChannel : int
{
    kPixelChannelBlue = 0, // luminance in intensity layouts
    kPixelChannelGreen = 1,
    kPixelChannelRed = 2,
    kPixelChannelAlpha = 3,
};

inline bool PixelFormatEquals(const PixelFormat& a, const PixelFormat& b)
{
    return a.flags == b.flags && a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask &&
           a.alphaMask == b.alphaMask;
}

// Width (lowest to highest set bit, holes included) and highest bit of a
// mask; (0, 255) for 0.
void ComputeChannelBits(uint32_t mask, uint8_t& width, uint8_t& topBit);

// flags = bitsPerPixel | kindFlag | kPixelFormatColorMasks; the channel bytes
// derived from the masks.
PixelFormat MakeMaskPixelFormat(uint32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                uint32_t alphaMask, uint32_t kindFlag);
// An integer intensity layout: luminance and alpha masks.
PixelFormat MakeIntensityPixelFormat(uint32_t bitsPerPixel, uint32_t luminanceMask, uint32_t alphaMask);

// The layout of an uncompressed texture format (Alpha8, ARGB4444, RGB24,
// RGBA32, ARGB32, ARGBFloat, RGB565, BGR24, RGBA4444, BGRA32, RGBAHalf); the
// all-zero layout for every other value.
PixelFormat GetPixelFormatForTextureFormat(int32_t format);
// True for the eleven formats above.
bool HasPixelFormat(int32_t format);

// The 8-bit luminance layout no texture format uses (flags 0x88000008).
PixelFormat GetL8PixelFormat();
