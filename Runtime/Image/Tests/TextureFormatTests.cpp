/*
 * Pins down the size formulas and per-value facts of the texture formats, and the channel layouts
 * that PixelFormat derives from them. Most tests are tables of a format value and its expected
 * results, run through one loop. The tables include values outside the enumeration, such as -1, 15
 * and 60, because the functions take a plain integer and must answer for those too.
 */
#include "Runtime/Image/PixelFormat.h"
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

TEST(TextureFormat, ImageSizesFollowEachFormatsLayout)
{
    const struct
    {
        int width, height;
        int32_t format;
        uint32_t size;
    } cases[] = {
        {1, 1, kTexFormatDXT1, 8},
        {5, 5, kTexFormatDXT5, 64},
        {1, 1, kTexFormatPVRTC_RGB2, 32},
        {1, 1, kTexFormatPVRTC_RGB4, 32},
        {32, 16, kTexFormatPVRTC_RGBA2, 128},
        {6, 6, kTexFormatETC1_RGB, 18},
        {2, 2, kTexFormatETC2_RGBA8, 16},
        {5, 5, kTexFormatASTC_4x4, 64},
        {13, 13, kTexFormatASTC_12x12_SET2, 64},
        {3, 2, kTexFormatRGB24, 18},
        {3, 2, kTexFormatARGBFloat, 96},
        {16, 16, 39, 0}, // valid, compressed, no formula here
        {16, 16, 15, 0}, // invalid
        {16, 16, 60, 0},
        {-4, 4, kTexFormatRGBA32, 0},
    };
    // Some of the sums: DXT5 at 5 x 5 needs 2 x 2 blocks of 16 bytes = 64. PVRTC_RGBA2 at 32 x 16
    // is 16 x 64 bits = 128 bytes. ETC1 at 6 x 6 is 6 x 24 bits = 18 bytes. ASTC 12x12 at 13 x 13
    // needs 2 x 2 blocks = 64 bytes.
    for (const auto& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.size) << c.width << "x" << c.height << " format " << c.format;
    // The 24-bit formats count as 4 bytes per pixel on the device, 6 x 4 = 24 instead of 18;
    // RGB565 keeps its 2 bytes.
    EXPECT_EQ(CalculateDeviceImageSize(3, 2, kTexFormatRGB24), 24u);
    EXPECT_EQ(CalculateDeviceImageSize(3, 2, kTexFormatBGR24), 24u);
    EXPECT_EQ(CalculateDeviceImageSize(3, 2, kTexFormatRGB565), 12u);
}

TEST(TextureFormat, MipCountsAndChainSizes)
{
    EXPECT_EQ(CalculateMipCount(256, 1, 1), 9);
    EXPECT_EQ(CalculateMipCount(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipCount(0, 0, 0), 0);
    // The largest edge decides, and 100 needs 7 bits. In the next case it is the depth, 16, that
    // gives 5.
    EXPECT_EQ(CalculateMipCount(100, 60, 1), 7);
    EXPECT_EQ(CalculateMipCount(4, 4, 16), 5);

    EXPECT_EQ(CalculateMipChainSize(4, 1, kTexFormatRGBA32, 3), 28u); // 16 + 8 + 4
    EXPECT_EQ(CalculateMipChainSize(4, 1, kTexFormatRGBA32, 0), 0u);
    EXPECT_EQ(CalculateMipChainSize(0, 4, kTexFormatRGBA32, 3), 0u);
    // 1024 + 256 + 64 + 16 + 4.
    EXPECT_EQ(CalculateFullMipChainSize(16, 16, kTexFormatRGBA32), 1364u);
    // The 2 x 2 and 1 x 1 levels still take a whole 8-byte block each, so the tail of the chain
    // does not shrink below that.
    EXPECT_EQ(CalculateFullMipChainSize(8, 8, kTexFormatDXT1), 32u + 8 + 8 + 8);
    // Level 0 alone is 10000 x 10000 x 16 = 1600000000 bytes. Fourteen levels are the full chain,
    // because 10000 lies between 2^13 and 2^14.
    EXPECT_EQ(CalculateMipChainSize64(10000, 10000, kTexFormatARGBFloat, 14), 2133325968ull);
}

TEST(TextureFormat, FactsPerValue)
{
    const struct
    {
        int32_t format;
        int bytes;
        bool valid, compressed;
        int block, minimum;
    } cases[] = {
        {0, 0, false, false, 1, 1},
        {kTexFormatAlpha8, 1, true, false, 1, 1},
        {kTexFormatARGBFloat, 16, true, false, 1, 1},
        {kTexFormatAlpha16, 2, true, false, 1, 1},
        {kTexFormatDXT1, 0, true, true, 4, 4},
        {15, 0, false, false, 1, 1},
        {kTexFormatRGBAHalf, 8, true, false, 1, 1},
        {kTexFormatPVRTC_RGBA2, 0, true, true, 1, 16},
        {kTexFormatPVRTC_RGB4, 0, true, true, 1, 8},
        {kTexFormatATC_RGBA, 0, true, true, 4, 4},
        {37, 0, false, false, 1, 1},
        {38, 0, true, true, 1, 1},
        {kTexFormatEAC_RG_SIGNED, 0, true, true, 4, 4},
        {kTexFormatETC2_RGBA8, 0, true, true, 4, 4},
        {kTexFormatASTC_6x6, 0, true, true, 1, 1},
        {kTexFormatASTC_12x12_SET2, 0, true, true, 1, 1},
        {60, 0, false, false, 1, 1},
        {-1, 0, false, false, 1, 1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetBytesPerPixel(c.format), c.bytes) << c.format;
        EXPECT_EQ(IsValidTextureFormat(c.format), c.valid) << c.format;
        EXPECT_EQ(IsCompressedTextureFormat(c.format), c.compressed) << c.format;
        // Block size and minimum size are separate facts: both PVRTC rows expect a block of 1 but
        // a minimum of 16 or 8.
        EXPECT_EQ(GetTextureFormatBlockSize(c.format), c.block) << c.format;
        EXPECT_EQ(GetMinimumTextureSize(c.format), c.minimum) << c.format;
    }
    EXPECT_EQ(GetRowBytes(7, kTexFormatRGB24), 21);
}

TEST(PixelFormat, ChannelWidthAndTopBitOfAMask)
{
    // The width spans from the lowest to the highest set bit, gaps included: 0x500 has bits 8 and
    // 10 and gives 3, 0x505 has bits 0 to 10 and gives 11. An empty mask gives width 0 and the
    // marker 255 as its top bit.
    const struct
    {
        uint32_t mask;
        int width, top;
    } cases[] = {{0x7E0, 6, 10}, {0x8000, 1, 15}, {0x8, 1, 3}, {0, 0, 255}, {0x500, 3, 10}, {0x505, 11, 10}, {0xFF000000u, 8, 31}};
    for (const auto& c : cases)
    {
        uint8_t width = 0, top = 0;
        ComputeChannelBits(c.mask, width, top);
        EXPECT_EQ(width, c.width) << std::hex << c.mask;
        EXPECT_EQ(top, c.top) << std::hex << c.mask;
    }
}

TEST(PixelFormat, LayoutsOfTheTextureFormats)
{
    const PixelFormat rgb565 = GetPixelFormatForTextureFormat(kTexFormatRGB565);
    EXPECT_EQ(rgb565.flags, 0x90000010u);
    EXPECT_EQ(rgb565.channelBits[kPixelChannelGreen], 6);
    EXPECT_EQ(rgb565.channelTopBit[kPixelChannelRed], 15);
    // RGB565 has no alpha, so the channel carries the same 255 that an empty mask gives.
    EXPECT_EQ(rgb565.channelTopBit[kPixelChannelAlpha], 255);

    const PixelFormat alpha8 = GetPixelFormatForTextureFormat(kTexFormatAlpha8);
    EXPECT_EQ(alpha8.flags, 0x88000008u);
    EXPECT_EQ(alpha8.blueMask, 0u);
    EXPECT_EQ(alpha8.alphaMask, 0xFFu);
    // Alpha8 and L8 have equal flags; only the masks tell them apart, so code must not distinguish
    // the two by flags.
    EXPECT_EQ(GetL8PixelFormat().flags, 0x88000008u);
    EXPECT_EQ(GetL8PixelFormat().blueMask, 0xFFu);

    const PixelFormat argbFloat = GetPixelFormatForTextureFormat(kTexFormatARGBFloat);
    EXPECT_EQ(argbFloat.flags, 0x30000080u);
    // In this float layout the field does not hold the top bit of a 32-bit channel: alpha, the
    // first channel, has 0 and blue, the last, has 3.
    EXPECT_EQ(argbFloat.channelTopBit[kPixelChannelAlpha], 0);
    EXPECT_EQ(argbFloat.channelTopBit[kPixelChannelBlue], 3);
    EXPECT_EQ(GetPixelFormatForTextureFormat(kTexFormatRGBAHalf).flags, 0x50000040u);

    // Compressed and invalid values have the all-zero layout.
    const PixelFormat none = GetPixelFormatForTextureFormat(kTexFormatDXT5);
    EXPECT_EQ(none.flags, 0u);
    EXPECT_EQ(none.redMask | none.greenMask | none.blueMask | none.alphaMask, 0u);
    EXPECT_EQ(none.GetBytesPerPixel(), 0);
    // Alpha16 is a valid format of 2 bytes per pixel and still has no layout, so a non-zero
    // GetBytesPerPixel does not imply HasPixelFormat.
    EXPECT_FALSE(HasPixelFormat(kTexFormatAlpha16));
    EXPECT_TRUE(HasPixelFormat(kTexFormatBGRA32));

    // The derived bytes take no part in equality.
    PixelFormat changed = GetPixelFormatForTextureFormat(kTexFormatBGRA32);
    changed.channelBits[0] = 3;
    changed.channelTopBit[3] = 1;
    EXPECT_TRUE(PixelFormatEquals(changed, GetPixelFormatForTextureFormat(kTexFormatBGRA32)));
    // Both formats take 4 bytes per pixel; the order of the channels alone makes them unequal.
    EXPECT_FALSE(PixelFormatEquals(GetPixelFormatForTextureFormat(kTexFormatRGBA32),
                                   GetPixelFormatForTextureFormat(kTexFormatARGB32)));
}
