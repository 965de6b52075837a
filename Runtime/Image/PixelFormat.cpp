/*
 * Builds PixelFormat records from channel masks and maps texture format numbers to them. Both Make
 * functions store flags and masks first and then let FillChannelBytes derive each channel's width
 * and top bit through ComputeChannelBits. The texture format lookup is a fixed table over these
 * builders, with an all-zero record as its answer for other values.
 */
#include "Runtime/Image/PixelFormat.h"

#include "Runtime/Image/TextureFormat.h"

namespace
{
// Reads the masks, so it must run after they are set, and again if a mask changes.
void FillChannelBytes(PixelFormat& format)
{
    ComputeChannelBits(format.blueMask, format.channelBits[kPixelChannelBlue], format.channelTopBit[kPixelChannelBlue]);
    ComputeChannelBits(format.greenMask, format.channelBits[kPixelChannelGreen],
                       format.channelTopBit[kPixelChannelGreen]);
    ComputeChannelBits(format.redMask, format.channelBits[kPixelChannelRed], format.channelTopBit[kPixelChannelRed]);
    ComputeChannelBits(format.alphaMask, format.channelBits[kPixelChannelAlpha],
                       format.channelTopBit[kPixelChannelAlpha]);
}

// Index of the lowest (highest) set bit of a non-zero mask by halving searches.
int LowestSetBit(uint32_t m)
{
    int bit = 0;
    // Whenever the low half is empty it is shifted out and counted: 0xF00 passes 16, drops 8 bits
    // at shift 8, and ends at 8.
    for (int shift = 16; shift > 0; shift >>= 1)
    {
        if ((m & ((1u << shift) - 1)) == 0)
        {
            m >>= shift;
            bit += shift;
        }
    }
    return bit;
}

int HighestSetBit(uint32_t m)
{
    int bit = 0;
    // Keeps the upper half whenever it holds a bit: 0x7E0 becomes 7 at shift 8 and 1 at shift 2,
    // giving 10.
    for (int shift = 16; shift > 0; shift >>= 1)
    {
        if (m >> shift)
        {
            m >>= shift;
            bit += shift;
        }
    }
    return bit;
}
} // namespace

void ComputeChannelBits(uint32_t mask, uint8_t& width, uint8_t& topBit)
{
    // The searches need a set bit; LowestSetBit would report 31 for 0.
    if (mask == 0)
    {
        width = 0;
        topBit = 255;
        return;
    }
    const int low = LowestSetBit(mask);
    const int high = HighestSetBit(mask);
    // The green mask of RGB565, 0x7E0, runs from bit 5 to bit 10: width 6, top bit 10.
    width = uint8_t(high - low + 1);
    topBit = uint8_t(high);
}

PixelFormat MakeMaskPixelFormat(uint32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                uint32_t alphaMask, uint32_t kindFlag)
{
    PixelFormat format;
    format.flags = bitsPerPixel | kindFlag | kPixelFormatColorMasks;
    format.redMask = redMask;
    format.greenMask = greenMask;
    format.blueMask = blueMask;
    format.alphaMask = alphaMask;
    FillChannelBytes(format);
    return format;
}

PixelFormat MakeIntensityPixelFormat(uint32_t bitsPerPixel, uint32_t luminanceMask, uint32_t alphaMask)
{
    // Red and green masks stay 0, so those channels are recorded as absent.
    PixelFormat format;
    format.flags = bitsPerPixel | kPixelFormatInteger | kPixelFormatIntensity;
    format.blueMask = luminanceMask;
    format.alphaMask = alphaMask;
    FillChannelBytes(format);
    return format;
}

bool HasPixelFormat(int32_t format)
{
    // The range test relies on the enumeration order. It must accept exactly the formats the
    // switch below handles, because PixelImage keeps its pointer on this answer and then takes its
    // layout from that switch.
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGR24) || format == kTexFormatRGBA4444 ||
           format == kTexFormatBGRA32 || format == kTexFormatRGBAHalf;
}

PixelFormat GetPixelFormatForTextureFormat(int32_t format)
{
    constexpr uint32_t kInt = kPixelFormatInteger;
    switch (format)
    {
    case kTexFormatAlpha8:
        return MakeIntensityPixelFormat(8, 0, 0xFF);
    case kTexFormatARGB4444:
        return MakeMaskPixelFormat(16, 0xF00, 0xF0, 0xF, 0xF000, kInt);
    case kTexFormatRGB24:
        return MakeMaskPixelFormat(24, 0xFF, 0xFF00, 0xFF0000, 0, kInt);
    case kTexFormatRGBA32:
        return MakeMaskPixelFormat(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, kInt);
    case kTexFormatARGB32:
        return MakeMaskPixelFormat(32, 0xFF00, 0xFF0000, 0xFF000000u, 0xFF, kInt);
    case kTexFormatARGBFloat:
        // These masks number components, not bits of the pixel: alpha is the first float, red the
        // second.
        return MakeMaskPixelFormat(128, 1u << 1, 1u << 2, 1u << 3, 1u << 0, kPixelFormatFloat);
    case kTexFormatRGB565:
        return MakeMaskPixelFormat(16, 0xF800, 0x7E0, 0x1F, 0, kInt);
    case kTexFormatBGR24:
        return MakeMaskPixelFormat(24, 0xFF0000, 0xFF00, 0xFF, 0, kInt);
    case kTexFormatRGBA4444:
        return MakeMaskPixelFormat(16, 0xF000, 0xF00, 0xF0, 0xF, kInt);
    case kTexFormatBGRA32:
        return MakeMaskPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, kInt);
    case kTexFormatRGBAHalf:
        return MakeMaskPixelFormat(64, 1u << 0, 1u << 1, 1u << 2, 1u << 3, kPixelFormatHalf);
    default:
        return PixelFormat();
    }
}

PixelFormat GetL8PixelFormat() { return MakeIntensityPixelFormat(8, 0xFF, 0); }
