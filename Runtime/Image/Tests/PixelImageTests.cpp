/*
 * Checks PixelImage views, the owning PixelImageBuffer and the helpers that build mip chains, pad
 * edges and copy compressed blocks. The view tests lay a PixelImage over a byte vector, so results
 * can be read straight from that vector. Targets are often prefilled with 0xEE, which makes a
 * write outside the expected range visible. Expected values are small enough to be worked out by
 * hand.
 */
#include "Runtime/Image/PixelImage.h"
#include "Runtime/Image/PixelImageBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(PixelImage, ViewsHoldPixelsOnlyForBlitterFormats)
{
    std::vector<uint8_t> bytes(64, 9);
    const struct
    {
        int width, height;
        int32_t format;
        uint8_t* pixels;
        bool holds;
    } cases[] = {
        {4, 4, kTexFormatRGBA32, bytes.data(), true}, {4, 4, kTexFormatRGBA32, nullptr, false},
        {0, 4, kTexFormatRGBA32, bytes.data(), false}, {4, -1, kTexFormatAlpha8, bytes.data(), false},
        {4, 4, kTexFormatDXT1, bytes.data(), false},  {4, 4, kTexFormatAlpha16, bytes.data(), false},
        {2, 2, kTexFormatRGBAHalf, bytes.data(), true},
    };
    for (const auto& c : cases)
    {
        const PixelImage view(c.width, c.height, c.width * 4, c.format, c.pixels);
        // Emptiness does not erase the size: the DXT1 view holds no pixels but still reports the
        // width it was given.
        EXPECT_EQ(!view.IsEmpty(), c.holds) << c.width << "x" << c.height << " format " << c.format;
        EXPECT_EQ(view.GetWidth(), c.width);
    }
    // Blits into or from an empty view do nothing.
    std::vector<uint8_t> other(64, 1);
    const PixelImage dxt(4, 4, 16, kTexFormatDXT1, bytes.data());
    const PixelImage rgba(4, 4, 16, kTexFormatRGBA32, other.data());
    // The two vectors have different fills, 9 and 1, so a copy in either direction would change
    // one of them.
    rgba.BlitFrom(dxt, 0);
    dxt.BlitFrom(rgba, 0);
    EXPECT_EQ(bytes, std::vector<uint8_t>(64, 9));
    EXPECT_EQ(other, std::vector<uint8_t>(64, 1));
}

TEST(PixelImage, SubImagesAreClipped)
{
    std::vector<uint8_t> bytes(8 * 4 * 4);
    const PixelImage view(8, 4, 32, kTexFormatRGBA32, bytes.data());
    // The negative x is moved to 0 without shortening the width: 10 is then cut to the 8 columns
    // available, not to 5. Height 100 is cut to the 4 - 2 = 2 rows left. The view shares the
    // parent's memory and row stride, so its pixels start 2 x 32 = 64 bytes in.
    const PixelImage sub = view.GetSubImage(-5, 2, 10, 100);
    EXPECT_EQ(sub.GetWidth(), 8);
    EXPECT_EQ(sub.GetHeight(), 2);
    EXPECT_EQ(sub.GetRowBytes(), 32);
    EXPECT_EQ(sub.GetPixels(), bytes.data() + 64);
    const PixelImage inner = view.GetSubImage(3, 1, 2, 2);
    // One row of 32 bytes plus 3 pixels of 4 bytes.
    EXPECT_EQ(inner.GetPixels(), bytes.data() + 32 + 12);
    // A start beyond the right edge, 9 in a width of 8, leaves a width of 0 rather than a negative
    // one.
    EXPECT_EQ(view.GetSubImage(9, 0, 4, 4).GetWidth(), 0);
    EXPECT_TRUE(view.GetSubImage(9, 0, 4, 4).IsEmpty());
    EXPECT_EQ(view.GetSubImage(0, 0, -3, 2).GetWidth(), 0);
    // The parent has no pixels because DXT5 is not a blitter format. The sub-image keeps that
    // format but drops the requested size to 0.
    const PixelImage empty = PixelImage(4, 4, 16, kTexFormatDXT5, bytes.data()).GetSubImage(0, 0, 2, 2);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetFormat(), kTexFormatDXT5);
    EXPECT_EQ(empty.GetWidth(), 0);
}

TEST(PixelImage, CopyIntoConvertsAndClips)
{
    std::vector<uint8_t> target(4 * 4 * 4, 0xEE);
    const PixelImage destination(4, 4, 16, kTexFormatRGBA32, target.data());
    std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; // 2 x 2 RGB24
    // At (3, -1) source row 0 falls above the target and source column 1 falls to the right of it,
    // so a single pixel remains. It is the first pixel of the second source row, at byte 6, with
    // the values 7, 8, 9. RGB24 has no alpha, so the converted pixel gets 0xFF.
    destination.CopyInto(3, -1, PixelImage(2, 2, 6, kTexFormatRGB24, source.data()));
    const uint8_t expected[4] = {7, 8, 9, 0xFF}; // source (0, 1) lands on (3, 0)
    EXPECT_EQ(std::memcmp(&target[12], expected, 4), 0);
    for (size_t i = 0; i < target.size(); ++i)
    {
        // Bytes 12 to 15 are column 3 of row 0; the rest must keep the fill.
        if (i < 12 || i >= 16)
        {
            ASSERT_EQ(target[i], 0xEE) << i;
        }
    }
}

TEST(PixelImageBuffer, AllocationSizesAndReuse)
{
    const PixelImageBuffer rgb(3, 2, kTexFormatRGB24);
    EXPECT_EQ(rgb.GetRowBytes(), 9);
    // Two rows of 9 bytes plus the 16 bytes of reserve. An image without pixels gets no reserve
    // either, as the zero capacity below shows.
    EXPECT_EQ(rgb.GetCapacity(), 34);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(rgb.GetPixels()) % 16, 0u);
    EXPECT_EQ(PixelImageBuffer(0, 2, kTexFormatRGB24).GetCapacity(), 0);
    EXPECT_TRUE(PixelImageBuffer(4, 4, kTexFormatETC1_RGB).IsEmpty());

    PixelImageBuffer buffer(4, 4, kTexFormatRGBA32);
    const uint8_t* first = buffer.GetPixels();
    // With false as the last argument a smaller image stays in the existing memory, so the pointer
    // is unchanged while the row stride shrinks to 2 x 4 = 8.
    buffer.SetSize(2, 2, kTexFormatRGBA32, false);
    EXPECT_EQ(buffer.GetPixels(), first);
    EXPECT_EQ(buffer.GetRowBytes(), 8);
    // With true the capacity drops to exactly what the smaller image needs, 24 bytes.
    buffer.SetSize(2, 1, kTexFormatRGBA32, true);
    EXPECT_EQ(buffer.GetCapacity(), 2 * 4 + 16);
    // Passing false does not prevent growth: 16400 bytes do not fit into 24, so the capacity has
    // to rise.
    buffer.SetSize(64, 64, kTexFormatRGBA32, false);
    EXPECT_EQ(buffer.GetCapacity(), 64 * 64 * 4 + 16);
}

TEST(PixelImageBuffer, ReformatConvertsThroughTheBlitter)
{
    PixelImageBuffer buffer(2, 1, kTexFormatRGBA32);
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(buffer.GetPixels(), pixels, 8);
    const uint8_t* before = buffer.GetPixels();
    // Same size and format: the memory must stay where it is, so pointers taken earlier remain
    // usable.
    buffer.Reformat(2, 1, kTexFormatRGBA32, 0);
    EXPECT_EQ(buffer.GetPixels(), before);
    buffer.Reformat(2, 1, kTexFormatARGB32, 0);
    const uint8_t argb[8] = {4, 1, 2, 3, 8, 5, 6, 7};
    EXPECT_EQ(buffer.GetFormat(), kTexFormatARGB32);
    EXPECT_EQ(std::memcmp(buffer.GetPixels(), argb, 8), 0);
    // Only the size changes here. The one remaining pixel must be the second of the two, 8, 5, 6,
    // 7, and not their average, which would start with 6.
    buffer.Reformat(1, 1, kTexFormatARGB32, 1);
    EXPECT_EQ(std::memcmp(buffer.GetPixels(), argb + 4, 4), 0);
}

TEST(MipChainHelpers, GenerateMipMapsWritesLevelsBehindLevelZero)
{
    // 4 x 1 RGBA32: levels 2 x 1 and 1 x 1 right behind level 0.
    std::vector<uint8_t> chain(28, 0xEE);
    const uint8_t level0[16] = {0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 40, 40, 40, 40};
    std::memcpy(chain.data(), level0, 16);
    // Each level is made from the one before: (0 + 100) / 2 = 50 and (200 + 40) / 2 = 120 for
    // level 1, then (50 + 120) / 2 = 85 for level 2. The chain is 16 + 8 + 4 = 28 bytes without
    // gaps.
    GenerateMipMaps(chain.data(), 4, 1, 1, kTexFormatRGBA32);
    const std::vector<uint8_t> expected = {0,  0,  0,  0,  100, 100, 100, 100, 200, 200, 200, 200, 40, 40,
                                           40, 40, 50, 50, 50, 50, 120, 120, 120, 120, 85,  85,  85,  85};
    EXPECT_EQ(chain, expected);

    // 2 x 2 x 2 volumes average the two scaled slices byte by byte.
    std::vector<uint8_t> volume(8 + 1, 0xEE);
    const uint8_t slices[8] = {10, 20, 30, 40, 50, 60, 70, 81};
    std::memcpy(volume.data(), slices, 8);
    GenerateMipMaps(volume.data(), 2, 2, 2, kTexFormatAlpha8);
    // The first slice averages 100 / 4 = 25 and the second 261 / 4 = 65 after rounding down; their
    // mean is 45. The result lies directly behind the 8 bytes of level 0.
    EXPECT_EQ(volume[8], uint8_t((25 + 65) / 2));
}

TEST(MipChainHelpers, PadImageEdgesStretchesTheLastColumnAndRow)
{
    std::vector<uint8_t> bytes(8 * 8, 0);
    // The 5 x 3 used area gets distinct values from 1 to 25, so a zero left anywhere after padding
    // marks a pixel that was not filled.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            bytes[size_t(y) * 8 + x] = uint8_t(10 * y + x + 1);
    PadImageEdges(PixelImage(8, 8, 8, kTexFormatAlpha8, bytes.data()), 5, 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Pixels outside the used area take the nearest used one: (7, 6) expects the value of
            // (4, 2), which is 25.
            const int sx = x < 5 ? x : 4, sy = y < 3 ? y : 2;
            EXPECT_EQ(bytes[size_t(y) * 8 + x], uint8_t(10 * sy + sx + 1)) << x << ", " << y;
        }
}

TEST(MipChainHelpers, BlockImageCopies)
{
    // 6 x 6 DXT5 (two block rows of 32 bytes) into 8 x 8 (rows of 32 bytes).
    std::vector<uint8_t> source(64);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i + 1);
    std::vector<uint8_t> destination(64, 0xEE);
    // An edge of 6 rounds up to two blocks, the same as an edge of 8. Both images are therefore 2
    // x 2 blocks of 16 bytes, and the copy covers the destination completely.
    EXPECT_TRUE(CopyBlockImage(kTexFormatDXT5, source.data(), 6, 6, destination.data(), 8, 8, true));
    EXPECT_EQ(destination, source);

    // 4 x 4 DXT1 into 8 x 8 with zero fill: one block copied, three zero.
    std::vector<uint8_t> block(8, 0x5A), dxt1(32, 0xEE);
    EXPECT_TRUE(CopyBlockImage(kTexFormatDXT1, block.data(), 4, 4, dxt1.data(), 8, 8, true));
    EXPECT_EQ(std::vector<uint8_t>(dxt1.begin(), dxt1.begin() + 8), block);
    EXPECT_EQ(std::vector<uint8_t>(dxt1.begin() + 8, dxt1.end()), std::vector<uint8_t>(24, 0));
    // Without zero fill the rest stays.
    std::vector<uint8_t> kept(32, 0xEE);
    // ETC2_RGB also has 8-byte blocks, so byte 8 is the first one behind the copied block.
    EXPECT_TRUE(CopyBlockImage(kTexFormatETC2_RGB, block.data(), 4, 4, kept.data(), 8, 8, false));
    EXPECT_EQ(kept[8], 0xEE);

    // Not laid out in 4 x 4 blocks: refused, nothing written.
    std::vector<uint8_t> untouched(64, 0xEE);
    for (int32_t format : {kTexFormatPVRTC_RGB4, kTexFormatASTC_5x5, kTexFormatASTC_12x12_SET2, kTexFormatRGBA32})
        EXPECT_FALSE(CopyBlockImage(format, source.data(), 4, 4, untouched.data(), 8, 8, true)) << format;
    EXPECT_EQ(untouched, std::vector<uint8_t>(64, 0xEE));
    // ASTC as such is not refused: the 4 x 4 variant has the block grid this copy needs.
    EXPECT_TRUE(CopyBlockImage(kTexFormatASTC_4x4, source.data(), 4, 4, untouched.data(), 8, 8, true));
}

TEST(MipChainHelpers, DXT1BlocksGainAnOpaqueAlphaBlock)
{
    std::vector<uint8_t> source(16);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i);
    std::vector<uint8_t> destination(64, 0xEE); // 8 x 8 destination, 2 x 2 blocks
    // An 8 x 4 source is one row of two DXT1 blocks, 16 bytes. Each becomes a 16-byte DXT5 block:
    // eight 0xFF alpha bytes, then the 8 source bytes unchanged.
    ConvertDXT1ToDXT5Blocks(source.data(), 8, 4, destination.data(), 8);
    for (int block = 0; block < 2; ++block)
    {
        EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 16 * block, destination.begin() + 16 * block + 8),
                  std::vector<uint8_t>(8, 0xFF));
        EXPECT_EQ(std::memcmp(&destination[16 * block + 8], &source[8 * block], 8), 0);
    }
    // The two converted blocks fill the first 32 bytes; the second block row of the destination
    // has no source and stays as it was.
    EXPECT_EQ(destination[32], 0xEE);
}
