// The row routines that work many pixels at a time, at every vector level
// (scalar only, SSE2, the best the processor has), against the blitter's
// arithmetic written pixel by pixel: random images of odd sizes, widths
// that are no multiple of the vector widths, rows with padding.
#include "Runtime/Image/Blit.h"
#include "Runtime/Image/BlitPlan_Local.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/Tests/BlitReference.h"
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <vector>

namespace
{
struct Size
{
    int width, height;
};
// 1x1, a few odd sizes, and widths on both sides of 4, 8 and 16 pixels.
constexpr Size kSizes[] = {{1, 1}, {3, 5}, {17, 9}, {7, 2}, {8, 3}, {9, 1}, {15, 2}, {16, 2}, {31, 3}, {45, 4}, {100, 2}};
constexpr int kLevels[] = {kBlitVectorNone, kBlitVectorSse2, kBlitVectorBest};
// Bytes after each row, so that row starts are not aligned.
constexpr int kRowPadding = 6;

// Restores the vector level when the test ends, whatever its result.
struct VectorLevelScope
{
    int previous;
    explicit VectorLevelScope(int level) : previous(SetBlitVectorLevel(level)) {}
    ~VectorLevelScope() { SetBlitVectorLevel(previous); }
};

std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

using BlitReference::kARGB1555;
using BlitReference::Tex;

// Destination rows hold their pixels, then padding that must stay 0xEE.
std::vector<uint8_t> BlitAtLevel(int level, const PixelFormat& to, int dw, int dh, const PixelFormat& from, int sw,
                                 int sh, std::vector<uint8_t>& source, int mode)
{
    const VectorLevelScope scope(level);
    const int rowBytes = dw * to.GetBytesPerPixel() + kRowPadding;
    std::vector<uint8_t> destination(size_t(rowBytes) * dh, 0xEE);
    Blit(ImageReference(dw, dh, rowBytes, to, destination.data()),
         ImageReference(sw, sh, sw * from.GetBytesPerPixel() + kRowPadding, from, source.data()), mode);
    return destination;
}

// The expected destination of a conversion by the reference, padding included.
std::vector<uint8_t> ConvertedByReference(const PixelFormat& to, const PixelFormat& from, int width, int height,
                                          const std::vector<uint8_t>& source)
{
    const int sb = from.GetBytesPerPixel(), db = to.GetBytesPerPixel();
    const bool dedicated = FindKnownBlitLayout(from) > kBlitLayoutL8 && FindKnownBlitLayout(to) > kBlitLayoutL8;
    const int sourceRow = width * sb + kRowPadding, destinationRow = width * db + kRowPadding;
    std::vector<uint8_t> expected(size_t(destinationRow) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t p = BlitReference::ReadPixel(&source[size_t(y) * sourceRow + size_t(x) * sb], sb);
            BlitReference::WritePixel(&expected[size_t(y) * destinationRow + size_t(x) * db], db,
                                      BlitReference::ConvertPixel(p, from, to, dedicated));
        }
    return expected;
}
} // namespace

// Every pair with a routine that converts several pixels at a time, and the
// pairs around them that share its code.
TEST(BlitKernels, ConversionsGiveTheReferenceBytesAtEveryVectorLevel)
{
    const struct
    {
        int32_t from, to;
    } pairs[] = {
        {kTexFormatBGRA32, kTexFormatRGB565},   {kTexFormatRGB565, kTexFormatBGRA32},
        {kTexFormatARGB4444, kTexFormatBGRA32}, {kTexFormatBGR24, kTexFormatBGRA32},
        {kTexFormatRGBA32, kTexFormatBGRA32},   {kTexFormatARGB32, kTexFormatRGBA32},
        {kTexFormatRGBA32, kTexFormatRGB565},   {kTexFormatRGBA32, kTexFormatARGB4444},
        {kTexFormatRGBA32, kTexFormatRGBA4444}, {kTexFormatBGRA32, kTexFormatARGB4444},
        {kTexFormatRGB24, kTexFormatRGBA32},    {kTexFormatRGBA32, kTexFormatRGB24},
    };
    std::mt19937 random(87);
    for (const auto& pair : pairs)
    {
        const PixelFormat from = Tex(pair.from), to = Tex(pair.to);
        for (const Size size : kSizes)
        {
            std::vector<uint8_t> source = RandomBytes(
                random, size_t(size.width * from.GetBytesPerPixel() + kRowPadding) * size.height);
            const std::vector<uint8_t> expected = ConvertedByReference(to, from, size.width, size.height, source);
            for (const int level : kLevels)
            {
                EXPECT_EQ(BlitAtLevel(level, to, size.width, size.height, from, size.width, size.height, source,
                                      kBlitNoScale),
                          expected)
                    << "format " << pair.from << " to " << pair.to << ", " << size.width << "x" << size.height
                    << ", vector level " << level;
            }
        }
    }
}

namespace
{
// The halving rule of a layout: the dedicated layouts filter their raw
// fields with their own weights (ARGB1555 copies alpha); the others filter
// each whole-byte channel with 16-bit weights.
BlitReference::HalvingRule HalvingRuleOf(const PixelFormat& layout)
{
    switch (FindKnownBlitLayout(layout))
    {
    case kBlitLayoutRGB565: return {{0xF800, 0x7E0, 0x1F}, 5, 0};
    case kBlitLayoutRGB888: return {{0xFF0000, 0xFF00, 0xFF}, 8, 0};
    case kBlitLayoutARGB1555: return {{0x7C00, 0x3E0, 0x1F}, 5, 0x8000};
    case kBlitLayoutARGB4444: return {{0xF00, 0xF0, 0xF, 0xF000}, 4, 0};
    case kBlitLayoutARGB8888: return {{0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, 8, 0};
    default: break;
    }
    BlitReference::HalvingRule rule;
    for (const uint32_t mask : {layout.IsIntensity() ? 0u : layout.redMask, layout.IsIntensity() ? 0u : layout.greenMask,
                                layout.blueMask, layout.alphaMask})
    {
        if (mask != 0)
            rule.fields.push_back(mask);
    }
    return rule;
}
} // namespace

// The 2:1 reduction (every mip level) of each layout with a halving routine,
// and of RGB24 beside them; destination sizes as the conversions' sizes.
TEST(BlitKernels, HalvingGivesTheReferenceBytesAtEveryVectorLevel)
{
    const struct
    {
        const char* name;
        PixelFormat layout;
    } layouts[] = {
        {"BGRA32", Tex(kTexFormatBGRA32)},     {"RGBA32", Tex(kTexFormatRGBA32)},   {"ARGB32", Tex(kTexFormatARGB32)},
        {"RGB565", Tex(kTexFormatRGB565)},     {"ARGB4444", Tex(kTexFormatARGB4444)}, {"ARGB1555", kARGB1555},
        {"Alpha8", Tex(kTexFormatAlpha8)},     {"L8", GetL8PixelFormat()},          {"RGB24", Tex(kTexFormatRGB24)},
        {"BGR24", Tex(kTexFormatBGR24)},
    };
    std::mt19937 random(2);
    for (const auto& entry : layouts)
    {
        const int bpp = entry.layout.GetBytesPerPixel();
        const BlitReference::HalvingRule rule = HalvingRuleOf(entry.layout);
        ASSERT_FALSE(rule.fields.empty()) << entry.name;
        for (const Size size : kSizes)
        {
            const int sw = 2 * size.width, sh = 2 * size.height;
            const int sourceRow = sw * bpp + kRowPadding;
            std::vector<uint8_t> source = RandomBytes(random, size_t(sourceRow) * sh);
            const std::vector<uint8_t> packed = BlitReference::Halve(rule, bpp, source, sourceRow, size.width, size.height);
            // The reference's rows, spread onto the padded destination rows.
            const int rowBytes = size.width * bpp + kRowPadding;
            std::vector<uint8_t> expected(size_t(rowBytes) * size.height, 0xEE);
            for (int y = 0; y < size.height; ++y)
                std::copy_n(&packed[size_t(y) * size.width * bpp], size_t(size.width) * bpp, &expected[size_t(y) * rowBytes]);
            for (const int level : kLevels)
            {
                EXPECT_EQ(BlitAtLevel(level, entry.layout, size.width, size.height, entry.layout, sw, sh, source,
                                      kBlitScaleBilinear),
                          expected)
                    << entry.name << " to " << size.width << "x" << size.height << ", vector level " << level;
            }
        }
    }
}
