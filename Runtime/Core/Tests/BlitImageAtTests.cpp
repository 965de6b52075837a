/*
 * Checks BlitImageAt on small images whose bytes follow a counting pattern, so that a misplaced
 * byte shows up. The main test compares whole buffers, padding included, with a slow
 * pixel-by-pixel model; the others check one hand-computed placement, the calls that must change
 * nothing, and the refusals, whose messages are read through a console capture.
 */
#include "Runtime/Core/Image/BlitImageAt.h"
#include "Runtime/Core/Image/ImageReference.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
PixelFormat IntegerFormat(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    PixelFormat format;
    format.flags = 0x80000000u | 0x10000000u | bits;
    format.redMask = r;
    format.greenMask = g;
    format.blueMask = b;
    format.alphaMask = a;
    return format;
}

// The two 32-bit formats have equal pixel sizes and differ only in their masks, so a refusal
// between them cannot come from the size.
const PixelFormat kRGBA32 = IntegerFormat(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
const PixelFormat kARGB32 = IntegerFormat(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF);
const PixelFormat kRGB24 = IntegerFormat(24, 0xFF, 0xFF00, 0xFF0000, 0);

// Pixel memory whose rows may carry padding; every byte starts as `fill`
// plus its offset so that moved bytes are recognisable.
struct TestImage
{
    // ref points into bytes, so a copied TestImage would still refer to the memory of the first.
    // The pattern wraps after 256 bytes.
    TestImage(int width, int height, const PixelFormat& format, int padding, uint8_t fill)
        : bytes(size_t(width * format.GetBytesPerPixel() + padding) * height)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(fill + i);
        ref = ImageReference(width, height, width * format.GetBytesPerPixel() + padding, format, bytes.data());
    }
    const uint8_t* Pixel(int x, int y) const { return &bytes[size_t(y) * ref.rowBytes + x * ref.format.GetBytesPerPixel()]; }

    std::vector<uint8_t> bytes;
    ImageReference ref;
};

// Expected destination after placing source at (x, y).
std::vector<uint8_t> ExpectedBlit(const TestImage& destination, const TestImage& source, int x, int y)
{
    // Starting from the present destination makes padding and uncovered pixels part of the
    // expectation: they must stay as they are.
    std::vector<uint8_t> expected = destination.bytes;
    const int bpp = destination.ref.format.GetBytesPerPixel();
    for (int sy = 0; sy < source.ref.height; ++sy)
        for (int sx = 0; sx < source.ref.width; ++sx)
        {
            const int dx = x + sx, dy = y + sy;
            if (dx < 0 || dy < 0 || dx >= destination.ref.width || dy >= destination.ref.height)
                continue;
            for (int b = 0; b < bpp; ++b)
                expected[size_t(dy) * destination.ref.rowBytes + dx * bpp + b] = source.Pixel(sx, sy)[b];
        }
    return expected;
}
} // namespace

TEST(BlitImageAt, CopiesTheOverlapClippedToTheDestination)
{
    // The placements overhang the top left, the bottom right, left and right at once, and all four
    // sides; the rest fit exactly or hit only the last pixel. At (6, 5), for instance, 2 by 3
    // pixels of the source remain.
    const struct
    {
        int x, y, sourceWidth, sourceHeight;
    } cases[] = {
        {-2, -2, 4, 4}, {2, 3, 4, 4}, {6, 5, 4, 4}, {-3, 4, 12, 2}, {0, 0, 8, 8}, {-1, -1, 10, 10}, {7, 7, 1, 1},
    };
    for (const PixelFormat& format : {kRGBA32, kRGB24})
        for (const auto& c : cases)
        {
            // The paddings differ so that the row sizes do too: in 32 bits an 8-pixel destination
            // row has 37 bytes and a 4-pixel source row 19. Using one stride for both images would
            // fail.
            TestImage destination(8, 8, format, 5, 0);
            const TestImage source(c.sourceWidth, c.sourceHeight, format, 3, 100);
            const std::vector<uint8_t> expected = ExpectedBlit(destination, source, c.x, c.y);
            BlitImageAt(destination.ref, c.x, c.y, source.ref);
            EXPECT_EQ(destination.bytes, expected) << c.x << ", " << c.y << " bpp " << format.GetBytesPerPixel();
        }
}

TEST(BlitImageAt, SourceAtMinusTwoPutsItsLowerRightCornerTopLeft)
{
    TestImage destination(8, 8, kRGBA32, 0, 0);
    const TestImage source(4, 4, kRGBA32, 0, 100);
    BlitImageAt(destination.ref, -2, -2, source.ref);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(std::memcmp(destination.Pixel(x, y), source.Pixel(x + 2, y + 2), 4), 0) << x << ", " << y;
    // The nearest pixels outside the copied 2 by 2 block keep their pattern. With fill 0 a byte
    // equals its offset: 2 pixels of 4 bytes is 8, and 2 rows of 32 bytes is 64.
    EXPECT_EQ(*destination.Pixel(2, 0), uint8_t(8));
    EXPECT_EQ(*destination.Pixel(0, 2), uint8_t(2 * 32));
}

TEST(BlitImageAt, NothingHappensWithoutOverlapOrPixels)
{
    TestImage destination(8, 8, kRGBA32, 0, 0);
    const std::vector<uint8_t> before = destination.bytes;
    const TestImage source(4, 4, kRGBA32, 0, 100);
    // The first four positions only touch an edge: a source 4 wide at x = -4 ends in column -1,
    // and x = 8 is one past the last column.
    for (const auto& [x, y] : {std::pair{8, 0}, {0, 8}, {-4, 0}, {0, -4}, {100, -100}})
        BlitImageAt(destination.ref, x, y, source.ref);
    BlitImageAt(destination.ref, 0, 0, ImageReference());
    // Size and format stay valid, so only the null pixel pointer can stop this copy.
    ImageReference noPixels = source.ref;
    noPixels.pixels = nullptr;
    BlitImageAt(destination.ref, 0, 0, noPixels);
    BlitImageAt(ImageReference(), 0, 0, source.ref);
    EXPECT_EQ(destination.bytes, before);
}

TEST(BlitImageAt, RefusesDifferentFormatsAndShortRows)
{
    TestImage destination(8, 8, kRGBA32, 0, 0);
    const std::vector<uint8_t> before = destination.bytes;
    const TestImage argb(4, 4, kARGB32, 0, 100);
    const TestImage rgb(4, 4, kRGB24, 0, 100);
    TestImage shortRows(4, 4, kRGBA32, 0, 100);
    // Four pixels of 4 bytes need 16, so 12 is too short even though the format matches.
    shortRows.ref.rowBytes = 12;

    ConsoleCapture console;
    BlitImageAt(destination.ref, 1, 1, argb.ref);
    BlitImageAt(destination.ref, 1, 1, rgb.ref);
    // The capture has collected both calls, so each of them must have logged once.
    EXPECT_EQ(console.Count("different or unknown pixel formats"), 2);
    BlitImageAt(destination.ref, 1, 1, shortRows.ref);
    EXPECT_EQ(console.Count("row bytes smaller than a row of pixels"), 1);
    // Compared once after all three calls: a refusal must come before any byte is written.
    EXPECT_EQ(destination.bytes, before);
}
