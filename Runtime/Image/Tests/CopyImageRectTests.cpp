/*
 * Checks CopyImageRect, which places a source image at a position in a destination and clips what
 * falls outside. TestImage supplies memory with a recognisable byte pattern and optional row
 * padding, and ExpectedBlit works out the result one pixel at a time. The tests compare the
 * destination's whole memory or chosen pixels, so stray writes into padding or neighbouring pixels
 * show up. Other cases cover positions without overlap, images without pixels, a change of layout
 * and rows too short for their width.
 */
#include "Runtime/Image/CopyImageRect.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
const PixelFormat kRGBA32 = GetPixelFormatForTextureFormat(kTexFormatRGBA32);
const PixelFormat kARGB32 = GetPixelFormatForTextureFormat(kTexFormatARGB32);
const PixelFormat kRGB24 = GetPixelFormatForTextureFormat(kTexFormatRGB24);

// Pixel memory whose rows may carry padding; every byte starts as `fill`
// plus its offset so that moved bytes are recognisable.
struct TestImage
{
    // ref points into bytes, so bytes must not be resized afterwards, and the ref of a copied
    // TestImage would still point at the first one's memory.
    TestImage(int width, int height, const PixelFormat& format, int padding, uint8_t fill)
        : bytes(size_t(width * format.GetBytesPerPixel() + padding) * height)
    {
        // The pattern wraps at 256. Destinations start at 0 and most sources at 100, so the same
        // offset holds different values in the two.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(fill + i);
        ref = ImageReference(width, height, width * format.GetBytesPerPixel() + padding, format, bytes.data());
    }
    // Does no range check; x and y must lie inside the image.
    const uint8_t* Pixel(int x, int y) const { return &bytes[size_t(y) * ref.rowBytes + x * ref.format.GetBytesPerPixel()]; }

    std::vector<uint8_t> bytes;
    ImageReference ref;
};

// Expected destination after placing source at (x, y).
std::vector<uint8_t> ExpectedBlit(const TestImage& destination, const TestImage& source, int x, int y)
{
    // Starting from the present bytes means padding and uncovered pixels are expected unchanged.
    // It must therefore run before the copy under test. Pixels are moved without conversion, so
    // both images need the same layout.
    std::vector<uint8_t> expected = destination.bytes;
    const int bpp = destination.ref.format.GetBytesPerPixel();
    for (int sy = 0; sy < source.ref.height; ++sy)
        for (int sx = 0; sx < source.ref.width; ++sx)
        {
            const int dx = x + sx, dy = y + sy;
            // At x = -2 the source columns 0 and 1 fall outside, and column 2 lands on destination
            // column 0.
            if (dx < 0 || dy < 0 || dx >= destination.ref.width || dy >= destination.ref.height)
                continue;
            for (int b = 0; b < bpp; ++b)
                expected[size_t(dy) * destination.ref.rowBytes + dx * bpp + b] = source.Pixel(sx, sy)[b];
        }
    return expected;
}
} // namespace

TEST(CopyImageRect, CopiesTheOverlapClippedToTheDestination)
{
    const struct
    {
        // In order: over the top-left corner, fully inside, over the bottom-right corner (2x3
        // pixels remain), wider than the destination, an exact fit, past all four sides, and the
        // last pixel alone.
        int x, y, sourceWidth, sourceHeight;
    } cases[] = {
        {-2, -2, 4, 4}, {2, 3, 4, 4}, {6, 5, 4, 4}, {-3, 4, 12, 2}, {0, 0, 8, 8}, {-1, -1, 10, 10}, {7, 7, 1, 1},
    };
    for (const PixelFormat& format : {kRGBA32, kRGB24})
        for (const auto& c : cases)
        {
            // The paddings of 5 and 3 differ, so stepping one image by the other's row size gives
            // wrong bytes.
            TestImage destination(8, 8, format, 5, 0);
            const TestImage source(c.sourceWidth, c.sourceHeight, format, 3, 100);
            const std::vector<uint8_t> expected = ExpectedBlit(destination, source, c.x, c.y);
            CopyImageRect(destination.ref, c.x, c.y, source.ref);
            EXPECT_EQ(destination.bytes, expected) << c.x << ", " << c.y << " bpp " << format.GetBytesPerPixel();
        }
}

TEST(CopyImageRect, SourceAtMinusTwoPutsItsLowerRightCornerTopLeft)
{
    TestImage destination(8, 8, kRGBA32, 0, 0);
    const TestImage source(4, 4, kRGBA32, 0, 100);
    CopyImageRect(destination.ref, -2, -2, source.ref);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(std::memcmp(destination.Pixel(x, y), source.Pixel(x + 2, y + 2), 4), 0) << x << ", " << y;
    // Just outside the 2x2 overlap the fill pattern must survive: pixel (2, 0) starts at byte 2 *
    // 4 = 8, and pixel (0, 2) at byte 2 * 32 = 64.
    EXPECT_EQ(*destination.Pixel(2, 0), uint8_t(8));
    EXPECT_EQ(*destination.Pixel(0, 2), uint8_t(2 * 32));
}

TEST(CopyImageRect, NothingHappensWithoutOverlapOrPixels)
{
    TestImage destination(8, 8, kRGBA32, 0, 0);
    const std::vector<uint8_t> before = destination.bytes;
    const TestImage source(4, 4, kRGBA32, 0, 100);
    // The first four positions only touch an edge: 8 is one past the last column, and a 4-pixel
    // source at -4 ends at column -1.
    for (const auto& [x, y] : {std::pair{8, 0}, {0, 8}, {-4, 0}, {0, -4}, {100, -100}})
        CopyImageRect(destination.ref, x, y, source.ref);
    CopyImageRect(destination.ref, 0, 0, ImageReference());
    // Valid size and row bytes with a null pointer, so the size alone cannot reveal that there is
    // nothing to copy.
    ImageReference noPixels = source.ref;
    noPixels.pixels = nullptr;
    CopyImageRect(destination.ref, 0, 0, noPixels);
    CopyImageRect(ImageReference(), 0, 0, source.ref);
    EXPECT_EQ(destination.bytes, before);
}

TEST(CopyImageRect, ConvertsTheLayoutAndRefusesShortRows)
{
    TestImage destination(4, 4, kRGBA32, 0, 0);
    TestImage argb(2, 2, kARGB32, 0, 0);
    for (int i = 0; i < 4; ++i)
    {
        const uint8_t pixel[4] = {uint8_t(0xA0 + i), uint8_t(0x10 + i), uint8_t(0x20 + i), uint8_t(0x30 + i)};
        // The image has two pixels per row and no padding, so index i is column i % 2 of row i /
        // 2.
        std::memcpy(argb.bytes.data() + 4 * i, pixel, 4); // A, R, G, B in memory
    }
    CopyImageRect(destination.ref, 1, 2, argb.ref);
    for (int i = 0; i < 4; ++i)
    {
        const uint8_t expected[4] = {uint8_t(0x10 + i), uint8_t(0x20 + i), uint8_t(0x30 + i), uint8_t(0xA0 + i)};
        // Placed at (1, 2), pixel 3 arrives at (2, 3), with its alpha moved from the first byte to
        // the last.
        EXPECT_EQ(std::memcmp(destination.Pixel(1 + i % 2, 2 + i / 2), expected, 4), 0) << i;
    }

    const std::vector<uint8_t> before = destination.bytes;
    TestImage shortRows(4, 4, kRGBA32, 0, 100);
    // Four RGBA32 pixels need 16 bytes per row. Only the stated row size is cut to 12; the memory
    // behind it keeps its full 64 bytes.
    shortRows.ref.rowBytes = 12;
    CopyImageRect(destination.ref, 0, 0, shortRows.ref);
    CopyImageRect(shortRows.ref, 0, 0, destination.ref);
    EXPECT_EQ(destination.bytes, before);
}
