/*
 * Checks Blit against three kinds of answer: a table of tiny images with their bytes written out,
 * the mask rule of BlitReference applied to one pixel at a time, and the general bilinear row
 * routine called directly. The table pins the rules themselves, such as truncation, sample
 * positions and the handling of alpha. The random images then hold the quicker routines to a
 * slower one, at widths that leave pixels over after groups of four or eight. The generators have
 * fixed seeds, so a mismatch comes back on the next run.
 */
#include "Runtime/Image/Blit.h"
#include "Runtime/Image/BlitPlan_Local.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/Tests/BlitReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <random>
#include <vector>

namespace
{
using BlitReference::kARGB1555;
using BlitReference::Tex;

// Pixel bytes are listed in memory order, so the 16-bit pixel 0x8421 is written {0x21, 0x84}.
// Neither image has row padding: source must hold exactly width * height * bytes per pixel, and
// expected the same for the destination.
struct BlitCase
{
    const char* name;
    PixelFormat sourceFormat;
    int sourceWidth, sourceHeight;
    std::vector<uint8_t> source;
    PixelFormat destinationFormat;
    int destinationWidth, destinationHeight;
    // In the table 0 copies without scaling, 1 scales to the nearest pixel and 2 filters
    // bilinearly. Mode 2 falls back to nearest when the two layouts differ.
    int mode;
    std::vector<uint8_t> expected; // the whole destination; untouched bytes stay 0xEE
};

// Returns the whole destination and not just the area that was written, so a case also fails when
// Blit writes a byte it should have left alone.
std::vector<uint8_t> RunBlit(const BlitCase& c)
{
    // The case is const; the copy provides the non-const bytes that the ImageReference is built
    // from.
    std::vector<uint8_t> source = c.source;
    const int destinationRow = c.destinationWidth * c.destinationFormat.GetBytesPerPixel();
    // 0xEE marks bytes nobody wrote. The case that copies a 4x4 image into an 8x2 one relies on
    // it: the right half of each row must still read 0xEE.
    std::vector<uint8_t> destination(size_t(destinationRow) * c.destinationHeight, 0xEE);
    const ImageReference from(c.sourceWidth, c.sourceHeight, c.sourceWidth * c.sourceFormat.GetBytesPerPixel(),
                              c.sourceFormat, source.data());
    const ImageReference to(c.destinationWidth, c.destinationHeight, destinationRow, c.destinationFormat,
                            destination.data());
    Blit(to, from, c.mode);
    return destination;
}
} // namespace

// Conversion by channel masks, the dedicated routines' alpha replication,
// luminance, and the sample positions of nearest and bilinear scaling.
TEST(Blit, ConvertsAndScalesAsTheTableSays)
{
    // Alpha8 has an alpha mask and no colour masks. RGB24 into it therefore gives 0xFF, the opaque
    // value for a source without alpha, while Alpha8 into RGBA32 leaves the colours at zero.
    const PixelFormat a8 = Tex(kTexFormatAlpha8), rgba = Tex(kTexFormatRGBA32), bgra = Tex(kTexFormatBGRA32);
    // Colours widen by shifting in zeros: RGB565 white becomes 0xF8, 0xFC, 0xF8 and not 0xFF.
    // Filtering between 0x0000 and 0xFFFF at the halfway point gives 31 * 16 / 32 = 15 for red and
    // blue and 63 * 16 / 32 = 31 for green, which packs to 0x7BEF.
    const PixelFormat rgb24 = Tex(kTexFormatRGB24), rgb565 = Tex(kTexFormatRGB565);
    // These two show the difference between a dedicated pair and the general masks. ARGB4444 into
    // BGRA32 repeats the alpha bits, so 0xF becomes 0xFF and 0x8 becomes 0x88; RGBA4444 into
    // RGBA32 only shifts them, so 0xF becomes 0xF0.
    const PixelFormat argb4444 = Tex(kTexFormatARGB4444), rgba4444 = Tex(kTexFormatRGBA4444);
    // Into L8 the colours are weighed and the result truncated, which is why white ends at 254.
    // Out of L8 the one value goes to all three colours and alpha becomes opaque.
    const PixelFormat l8 = GetL8PixelFormat();
    // Sample positions are 16.16 fixed point. Enlarging 2 pixels to 4 steps by 0x10000 / 3 =
    // 0x5555, so the last sample lies at 0xFFFF, just short of pixel 1, and gives 254. Enlarging
    // to 3 steps by 0x8000 and lands on pixel 1 exactly, giving 255. Shrinking 4 to 2 steps by
    // 0x20000 from 0x8000, halfway between pixels 0 and 1, then 2 and 3: (0 + 100) / 2 = 50 and
    // (200 + 50) / 2 = 125.
    const BlitCase cases[] = {
        {"ARGB4444 white into BGRA32: alpha replicated, colours shifted", argb4444, 1, 1, {0xFF, 0xFF}, bgra, 1, 1, 0,
         {0xF0, 0xF0, 0xF0, 0xFF}},
        {"ARGB4444 0x8421 into BGRA32", argb4444, 1, 1, {0x21, 0x84}, bgra, 1, 1, 0, {0x10, 0x20, 0x40, 0x88}},
        {"RGBA4444 white into RGBA32: no replication between unknown layouts", rgba4444, 1, 1, {0xFF, 0xFF}, rgba, 1, 1,
         0, {0xF0, 0xF0, 0xF0, 0xF0}},
        {"ARGB1555 alpha bit into ARGB4444 gives 0xF", kARGB1555, 1, 1, {0x00, 0xFC}, argb4444, 1, 1, 0, {0x00, 0xFF}},
        {"ARGB1555 without alpha bit into BGRA32", kARGB1555, 1, 1, {0xE0, 0x03}, bgra, 1, 1, 0, {0x00, 0xF8, 0x00, 0x00}},
        {"RGB565 white into BGRA32: shifted, opaque", rgb565, 1, 1, {0xFF, 0xFF}, bgra, 1, 1, 0, {0xF8, 0xFC, 0xF8, 0xFF}},
        {"BGRA32 into RGB565 truncates", bgra, 1, 1, {0xFF, 0x80, 0x07, 0x55}, rgb565, 1, 1, 0, {0x1F, 0x04}},
        {"BGRA32 into ARGB4444 keeps the top alpha bits", bgra, 1, 1, {0x12, 0x34, 0x56, 0x9A}, argb4444, 1, 1, 0,
         {0x31, 0x95}},
        {"RGB24 into Alpha8 is opaque (no luminance slot)", rgb24, 1, 1, {0x10, 0x20, 0x30}, a8, 1, 1, 0, {0xFF}},
        {"Alpha8 into RGBA32 keeps only alpha", a8, 1, 1, {0x7F}, rgba, 1, 1, 0, {0, 0, 0, 0x7F}},
        {"RGBA32 white into L8 is luminance 254", rgba, 1, 1, {0xFF, 0xFF, 0xFF, 0xFF}, l8, 1, 1, 0, {0xFE}},
        {"RGB24 into L8 weighs the channels", rgb24, 1, 1, {100, 50, 200}, l8, 1, 1, 0, {80}},
        {"L8 into RGBA32 copies luminance into the colours", l8, 1, 1, {0x80}, rgba, 1, 1, 0, {0x80, 0x80, 0x80, 0xFF}},
        {"RGBA32 into RGB24 drops alpha", rgba, 1, 1, {1, 2, 3, 4}, rgb24, 1, 1, 0, {1, 2, 3}},
        {"equal layouts and sizes copy bytes whatever the mode", rgba, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, rgba, 2, 1, 2,
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"mode 0 copies the common top-left area only", a8, 4, 4,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, a8, 8, 2, 0,
         {0, 1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 4, 5, 6, 7, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"nearest 4 to 2 samples pixel centres 1 and 3", a8, 4, 1, {10, 20, 30, 40}, a8, 2, 1, 1, {20, 40}},
        {"nearest with conversion", rgba, 4, 1, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, rgb24, 2, 1, 1,
         {1, 2, 3, 9, 10, 11}},
        {"bilinear with different layouts scales nearest", rgba, 4, 1,
         {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, bgra, 2, 1, 2, {3, 2, 1, 4, 11, 10, 9, 12}},
        {"dedicated nearest with conversion", bgra, 4, 1, {0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0}, rgb565,
         2, 1, 2, {0x1F, 0x00, 0xE0, 0x07}},
        {"bilinear 2 to 4: positions 0, 0x5555, 0xAAAA, 0xFFFF", a8, 2, 1, {0, 255}, a8, 4, 1, 2, {0, 84, 169, 254}},
        {"bilinear 2 to 3 ends on the last source pixel", a8, 2, 1, {0, 255}, a8, 3, 1, 2, {0, 127, 255}},
        {"bilinear 4 to 2 samples halfway between pairs", a8, 4, 1, {0, 100, 200, 50}, a8, 2, 1, 2, {50, 125}},
        {"bilinear rows 2 to 3", a8, 1, 2, {0, 255}, a8, 1, 3, 2, {0, 127, 255}},
        {"general 4-byte bilinear", rgba, 4, 1,
         {0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 50, 50, 50, 50}, rgba, 2, 1, 2,
         {50, 50, 50, 50, 125, 125, 125, 125}},
        {"dedicated ARGB8888 bilinear", bgra, 4, 1, {0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 50, 50, 50, 50},
         bgra, 2, 1, 2, {50, 50, 50, 50, 125, 125, 125, 125}},
        {"dedicated RGB565 bilinear uses 5-bit weights", rgb565, 2, 1, {0x00, 0x00, 0xFF, 0xFF}, rgb565, 3, 1, 2,
         {0x00, 0x00, 0xEF, 0x7B, 0xFF, 0xFF}},
        {"dedicated ARGB4444 bilinear uses 4-bit weights", argb4444, 2, 1, {0x00, 0x00, 0xFF, 0xFF}, argb4444, 3, 1, 2,
         {0x00, 0x00, 0x77, 0x77, 0xFF, 0xFF}},
        {"dedicated ARGB1555 bilinear copies alpha from the first pixel", kARGB1555, 2, 1, {0x00, 0x80, 0x00, 0x7C},
         kARGB1555, 3, 1, 2, {0x00, 0x80, 0x00, 0xBC, 0x00, 0x7C}},
        {"dedicated RGB888 bilinear", Tex(kTexFormatBGR24), 2, 1, {0, 0, 0, 255, 255, 255}, Tex(kTexFormatBGR24), 3, 1,
         2, {0, 0, 0, 127, 127, 127, 255, 255, 255}},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the name tells
    // which one failed.
    for (const BlitCase& c : cases)
        EXPECT_EQ(RunBlit(c), c.expected) << c.name;
}

// Runs each ordered pair of different layouts from kBlitLayoutRGB332 up, once at equal size and
// once at half the width, over the same 64 random pixels.
TEST(Blit, DedicatedConversionsMatchTheMaskRuleWithAlphaReplication)
{
    // The reference: the mask rule, a narrower alpha widened by repetition.
    const auto reference = [](uint32_t p, const PixelFormat& s, const PixelFormat& d) {
        // The final true turns on alpha repetition. Without it a 4-bit alpha of 0x8 would be
        // expected as 0x80, where the dedicated routines give 0x88.
        return BlitReference::ConvertPixel(p, s, d, true);
    };
    std::mt19937 random(51);
    for (int s = kBlitLayoutRGB332; s < kBlitKnownLayoutCount; ++s)
        for (int d = kBlitLayoutRGB332; d < kBlitKnownLayoutCount; ++d)
        {
            // With equal layouts there is nothing to convert, so the mask rule has nothing to
            // check.
            if (s == d)
                continue;
            const PixelFormat& from = GetKnownBlitLayout(s);
            const PixelFormat& to = GetKnownBlitLayout(d);
            const int sb = from.GetBytesPerPixel(), db = to.GetBytesPerPixel();
            std::vector<uint8_t> source(size_t(sb) * 64);
            for (uint8_t& byte : source)
                byte = uint8_t(random());
            for (int mode : {kBlitNoScale, kBlitScaleNearest})
            {
                // Halving the width makes nearest scaling skip pixels, so the conversion is also
                // tested when source pixels are not read one after another.
                const int width = mode == kBlitNoScale ? 64 : 32;
                std::vector<uint8_t> destination(size_t(db) * width);
                Blit(ImageReference(width, 1, db * width, to, destination.data()),
                     ImageReference(64, 1, sb * 64, from, source.data()), mode);
                for (int k = 0; k < width; ++k)
                {
                    // Nearest scaling samples at pixel centres. From 64 to 32, destination pixel k
                    // covers source pixels 2k and 2k + 1 and takes the second: 0 reads 1, and 31
                    // reads 63, the last one.
                    const int index = mode == kBlitNoScale ? k : 2 * k + 1;
                    // Both must start at zero: memcpy fills only the low bytes of a layout
                    // narrower than 4 bytes, on a little-endian processor, and the rest takes part
                    // in the comparison.
                    uint32_t p = 0, got = 0;
                    std::memcpy(&p, &source[size_t(index) * sb], size_t(sb));
                    std::memcpy(&got, &destination[size_t(k) * db], size_t(db));
                    ASSERT_EQ(got, reference(p, from, to)) << "layouts " << s << " to " << d << " mode " << mode
                                                           << " pixel " << k;
                }
            }
        }
}

// Each call has one defect that must make Blit return before it writes. All share one destination,
// so a single comparison at the end covers the four.
TEST(Blit, IgnoresEmptyImagesAndShortRows)
{
    std::vector<uint8_t> source(16, 7), destination(16, 0xEE);
    const PixelFormat rgba = Tex(kTexFormatRGBA32);
    // A source without pixel memory.
    Blit(ImageReference(2, 2, 8, rgba, destination.data()), ImageReference(2, 2, 8, rgba, nullptr), kBlitNoScale);
    // A source of width zero, with valid memory and row size.
    Blit(ImageReference(2, 2, 8, rgba, destination.data()), ImageReference(0, 2, 8, rgba, source.data()), kBlitNoScale);
    // Two 4-byte pixels need rows of 8 bytes; here the source claims 4. The next call has the same
    // fault on the destination side, in a scaling mode.
    Blit(ImageReference(2, 2, 8, rgba, destination.data()), ImageReference(2, 2, 4, rgba, source.data()), kBlitNoScale);
    Blit(ImageReference(2, 2, 4, rgba, destination.data()), ImageReference(2, 2, 8, rgba, source.data()), 1);
    EXPECT_EQ(destination, std::vector<uint8_t>(16, 0xEE));
}

namespace
{
// The general per-channel bilinear routine driven row by row as Blit does:
// the reference for the faster routines.
std::vector<uint8_t> GeneralBilinear(const PixelFormat& layout, std::vector<uint8_t>& source, int sw, int sh, int dw,
                                     int dh)
{
    // One value serves both images, as source and destination share the layout. Rows are packed,
    // so callers must pass a source of sw * sh * bpp bytes.
    const int bpp = layout.GetBytesPerPixel();
    std::vector<uint8_t> general(size_t(dw) * dh * bpp);
    BlitPlan plan;
    BuildBlitPlan(plan, layout, layout, kBlitKindBilinear);
    // Set after BuildBlitPlan so that the general routine is the one that runs, while the plan's
    // other contents stay as built for this layout.
    plan.row = GetGeneralBilinearRow(bpp, false);
    // Shrinking steps by the size ratio; enlarging spreads the samples from the first source pixel
    // to the last. For 7 to 3 the step is 0x25555, for 3 to 7 it is 0x20000 / 6 = 0x5555. The max
    // avoids a division by zero for one destination pixel. The 64-bit type keeps the shift by 16
    // from overflowing for large widths.
    const int64_t xStep = dw < sw ? (int64_t(sw) << 16) / dw : ((int64_t(sw) << 16) - 0x10000) / std::max(dw - 1, 1);
    // Half a step less half a pixel puts the first sample at the centre of the area it stands for:
    // 7 to 3 starts at 0x12AAA - 0x8000 = 0xAAAA. A shrinking step is at least 0x10000, so the
    // start is never negative.
    const int64_t xStart = dw < sw ? (xStep >> 1) - 0x8000 : 0;
    const int64_t yStep = dh < sh ? (int64_t(sh) << 16) / dh : ((int64_t(sh) << 16) - 0x10000) / std::max(dh - 1, 1);
    int64_t y = dh < sh ? (yStep >> 1) - 0x8000 : 0;
    for (int row = 0; row < dh; ++row, y += yStep)
    {
        BlitRowArgs args;
        args.destination = general.data() + size_t(row) * dw * bpp;
        // The high part of y picks the upper row, and the low 16 bits become the weight of the row
        // below.
        args.source = source.data() + size_t(y >> 16) * sw * bpp;
        // On the last source row the row is paired with itself, because there is none below it.
        // Going from 2 rows to 5, the last y is 0x10000, which is row 1 with fraction 0.
        args.nextSource = (y >> 16) + 1 < sh ? args.source + sw * bpp : args.source;
        args.count = dw;
        args.xStart = xStart;
        args.xStep = xStep;
        args.yFraction = uint32_t(y) & 0xFFFF;
        args.lastSourceColumn = sw - 1;
        plan.row(plan, args);
    }
    return general;
}

std::vector<uint8_t> RandomImageBytes(std::mt19937& random, size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}
} // namespace

// The sizes cover shrinking by an uneven ratio, enlarging, and an exact 2:1 reduction.
TEST(Blit, WholeByteBilinearMatchesTheGeneralRoutine)
{
    // RGBA32 and RGB24 take the byte-by-byte routine; it must give what the
    // general per-channel routine gives.
    std::mt19937 random(7);
    for (int32_t format : {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB24})
    {
        const PixelFormat layout = Tex(format);
        ASSERT_TRUE(HasOnlyWholeByteChannels(layout)) << format;
        const int bpp = layout.GetBytesPerPixel();
        for (const auto& [sw, sh, dw, dh] : {std::array<int, 4>{7, 5, 3, 2}, {3, 2, 7, 5}, {8, 8, 4, 4}})
        {
            std::vector<uint8_t> source = RandomImageBytes(random, size_t(sw) * sh * bpp);
            std::vector<uint8_t> fast(size_t(dw) * dh * bpp);
            const ImageReference from(sw, sh, sw * bpp, layout, source.data());
            Blit(ImageReference(dw, dh, dw * bpp, layout, fast.data()), from, kBlitScaleBilinear);
            EXPECT_EQ(fast, GeneralBilinear(layout, source, sw, sh, dw, dh))
                << "format " << format << " " << sw << "x" << sh << " to " << dw << "x" << dh;
        }
    }
    // The other side of the predicate: RGB565 has fields of 5 and 6 bits, and Alpha8 is expected
    // to be refused too, though its one channel fills a byte.
    EXPECT_FALSE(HasOnlyWholeByteChannels(Tex(kTexFormatRGB565)));
    EXPECT_FALSE(HasOnlyWholeByteChannels(Tex(kTexFormatAlpha8)));
}

// Halving a 4-byte image (every mip level) takes four pixels at a time; it
// must give the general routine's bytes, tail pixels and last rows included,
// for the dedicated BGRA32 layout and the whole-byte ones alike.
TEST(Blit, HalvingReductionMatchesTheGeneralRoutine)
{
    std::mt19937 random(11);
    for (int32_t format : {kTexFormatBGRA32, kTexFormatRGBA32, kTexFormatARGB32})
    {
        const PixelFormat layout = Tex(format);
        // In groups of four, 13 leaves one pixel over and 18 leaves two; width 4 leaves none and
        // width 1 never fills a group.
        for (const auto& [dw, dh] : {std::array<int, 2>{1, 1}, {4, 2}, {13, 3}, {18, 5}})
        {
            const int sw = dw * 2, sh = dh * 2;
            std::vector<uint8_t> source = RandomImageBytes(random, size_t(sw) * sh * 4);
            std::vector<uint8_t> fast(size_t(dw) * dh * 4);
            Blit(ImageReference(dw, dh, dw * 4, layout, fast.data()), ImageReference(sw, sh, sw * 4, layout, source.data()),
                 kBlitScaleBilinear);
            // BGRA32 can be compared although its own filter uses 8-bit weights: at 2:1 each
            // weight is exactly one half, so either precision gives (a + b) / 2 truncated, for
            // example 75 from 100 and 51.
            EXPECT_EQ(fast, GeneralBilinear(layout, source, sw, sh, dw, dh)) << "format " << format << " to " << dw << "x" << dh;
        }
    }
}

// Conversions that take several pixels at a time give each pixel what the
// per-pixel rule gives, whatever the row length (the tail included).
TEST(Blit, WideConversionsMatchThePixelRule)
{
    std::mt19937 random(5);
    const PixelFormat bgra = Tex(kTexFormatBGRA32), rgba = Tex(kTexFormatRGBA32), argb = Tex(kTexFormatARGB32);
    const PixelFormat rgb565 = Tex(kTexFormatRGB565);
    // Widths below, at and just past 4 and 8, then 17 and 33, which leave one pixel over.
    for (int width : {1, 3, 4, 7, 8, 9, 17, 33})
    {
        SCOPED_TRACE(width);
        const int height = 3;
        std::vector<uint8_t> source = RandomImageBytes(random, size_t(width) * height * 4);
        const size_t pixels = size_t(width) * height;

        // BGRA32 (bytes b, g, r, a) into RGB565: the top bits of each colour.
        std::vector<uint8_t> packed(pixels * 2);
        Blit(ImageReference(width, height, width * 2, rgb565, packed.data()),
             ImageReference(width, height, width * 4, bgra, source.data()), kBlitNoScale);
        for (size_t i = 0; i < pixels; ++i)
        {
            const uint8_t* p = &source[i * 4];
            // Bytes FF 80 07 give red 0, green 32 and blue 31, so 32 << 5 | 31 = 0x041F. The
            // fourth byte, alpha, plays no part.
            const uint32_t expected = (uint32_t(p[2] >> 3) << 11) | (uint32_t(p[1] >> 2) << 5) | uint32_t(p[0] >> 3);
            ASSERT_EQ(uint32_t(packed[i * 2] | (packed[i * 2 + 1] << 8)), expected) << "pixel " << i;
        }

        // Byte orders through the general masks: RGBA32 into BGRA32 and ARGB32.
        const struct
        {
            PixelFormat destination;
            std::array<int, 4> from; // destination byte i is source byte from[i]
        } swizzles[] = {{bgra, {2, 1, 0, 3}}, {argb, {3, 0, 1, 2}}};
        for (const auto& swizzle : swizzles)
        {
            std::vector<uint8_t> converted(pixels * 4);
            Blit(ImageReference(width, height, width * 4, swizzle.destination, converted.data()),
                 ImageReference(width, height, width * 4, rgba, source.data()), kBlitNoScale);
            // i / 4 * 4 is the first byte of the pixel that byte i belongs to. For BGRA32, byte 6
            // is in the pixel starting at 4 and from[2] is 0, so it must equal source byte 4.
            for (size_t i = 0; i < pixels * 4; ++i)
                ASSERT_EQ(converted[i], source[i / 4 * 4 + size_t(swizzle.from[i % 4])]) << "byte " << i;
        }
    }
}
