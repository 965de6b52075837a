/*
 * Checks the size and row layout of an ImageBuffer and the in-place row swap of
 * FlipImageVertically. The flip tests wrap a plain byte vector in an ImageReference, flip it and
 * compare the result with a copy taken beforehand.
 */
#include "Runtime/Image/ImageBuffer.h"
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Bytes 0, 1, 2, ... so that every moved byte is recognisable.
std::vector<uint8_t> CountingBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i);
    return bytes;
}
} // namespace

TEST(ImageBuffer, PacksRowsAndOwnsOneExtraPixel)
{
    const ImageBuffer buffer(3, 2, GetPixelFormatForTextureFormat(kTexFormatRGB24));
    EXPECT_EQ(buffer.rowBytes, 9);
    // Two rows of 9 bytes make 18, and the spare pixel adds 3 more.
    EXPECT_EQ(buffer.GetAllocatedBytes(), 21);
    EXPECT_NE(buffer.pixels, nullptr);
    const ImageBuffer empty(0, 2, GetPixelFormatForTextureFormat(kTexFormatRGB24));
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(FlipImageVertically, LeavesDegenerateImagesAlone)
{
    std::vector<uint8_t> bytes = CountingBytes(64);
    const std::vector<uint8_t> before = bytes;
    const PixelFormat rgba = GetPixelFormatForTextureFormat(kTexFormatRGBA32);
    ImageReference oneRow(4, 1, 16, rgba, bytes.data());
    ImageReference noWidth(0, 4, 16, rgba, bytes.data());
    ImageReference noPixels(4, 4, 16, rgba, nullptr);
    // Here size and pixels are usable and only the pixel format is left at its default.
    ImageReference noKind(4, 4, 16, PixelFormat(), bytes.data());
    for (ImageReference* image : {&oneRow, &noWidth, &noPixels, &noKind})
        FlipImageVertically(*image);
    EXPECT_EQ(bytes, before);
}

TEST(FlipImageVertically, SwapsRowsAndKeepsRowPadding)
{
    const struct
    {
        int32_t format;
        int width, height, padding;
    } cases[] = {
        {kTexFormatRGBA32, 2, 3, 5}, {kTexFormatRGB24, 3, 4, 0}, {kTexFormatARGBFloat, 2, 2, 4},
        {kTexFormatRGBAHalf, 1, 5, 2}, {kTexFormatAlpha8, 7, 2, 1}, {kTexFormatRGB565, 3, 3, 2},
    };
    for (const auto& c : cases)
    {
        const PixelFormat format = GetPixelFormatForTextureFormat(c.format);
        const int span = c.width * format.GetBytesPerPixel();
        const int rowBytes = span + c.padding;
        // The largest case, ARGBFloat, takes 2 x (32 + 4) = 72 bytes, so the counting values never
        // wrap at 256 and each byte in a case is unique.
        std::vector<uint8_t> bytes = CountingBytes(size_t(rowBytes) * c.height);
        const std::vector<uint8_t> before = bytes;
        ImageReference image(c.width, c.height, rowBytes, format, bytes.data());
        FlipImageVertically(image);
        for (int y = 0; y < c.height; ++y)
        {
            const uint8_t* row = &bytes[size_t(y) * rowBytes];
            // With an odd height the middle row is its own partner: for height 3, row 1 is
            // compared with row 3 - 1 - 1 = 1.
            EXPECT_EQ(std::memcmp(row, &before[size_t(c.height - 1 - y) * rowBytes], span), 0)
                << "format " << c.format << " row " << y;
            // Padding is compared with the same row y, not the mirrored one, so a flip that
            // swapped whole rows of rowBytes would fail here.
            EXPECT_EQ(std::memcmp(row + span, &before[size_t(y) * rowBytes + span], c.padding), 0)
                << "padding moved, format " << c.format << " row " << y;
        }
    }
}
