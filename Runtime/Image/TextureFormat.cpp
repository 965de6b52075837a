/*
 * Answers questions about a texture format value: its validity, bytes per pixel, block edge, and
 * the size of an image or mip chain. The size functions all end in ImageSize64, which picks a
 * formula by format family; the 32-bit versions cut its result down. Uncompressed formats are
 * sized from the byte table, whose zeros also make unknown values come out as size 0. Apart from
 * constant tables there is no state.
 */
#include "Runtime/Image/TextureFormat.h"

#include <algorithm>

namespace
{
// Bytes per pixel of values 0..59; 0 for compressed and invalid values.
constexpr uint8_t kBytesPerPixel[60] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2, // 0-9
    0, 0, 0, 2, 4, 0, 0, 8, 0, 0,  // 10-19
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 50-59
};

bool IsASTC(int32_t format) { return format >= kTexFormatASTC_4x4 && format <= kTexFormatASTC_12x12_SET2; }

// Valid only for values that pass IsASTC; a smaller one would give a negative index. The remainder
// folds the second set onto the first: 59 - 48 = 11, and 11 % 6 = 5 selects edge 12.
int ASTCBlockEdge(int32_t format)
{
    static constexpr int kEdges[6] = {4, 5, 6, 8, 10, 12};
    return kEdges[(format - kTexFormatASTC_4x4) % 6];
}

// The image size in 64 bits: no formula overflows there for int edges.
uint64_t ImageSize64(int width, int height, int32_t format)
{
    // Must come before the casts, which would turn a negative edge into a huge unsigned one.
    if (width < 0 || height < 0)
        return 0;
    const uint64_t w = uint64_t(width);
    const uint64_t h = uint64_t(height);
    // Partial blocks count as whole ones: 5 x 5 gives 2 x 2 = 4 blocks.
    const uint64_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB:
        return blocks * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA:
        return blocks * 16;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // Computed in bits and rounded up to bytes. Height counts as at least 8 and width as at
        // least 16, so 1 x 1 gives 8 x 32 bits = 32 bytes.
        return (std::max<uint64_t>(h, 8) * (w < 16 ? 32 : w * 2) + 7) / 8;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return (std::max<uint64_t>(h, 8) * (w < 8 ? 32 : w * 4) + 7) / 8;
    case kTexFormatETC1_RGB:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        // 4 bits per pixel with each edge raised to at least 4; the group below uses 8 bits, so 2
        // x 2 there gives 4 x 32 bits = 16 bytes.
        return (std::max<uint64_t>(h, 4) * (w < 4 ? 16 : w * 4) + 7) / 8;
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_SIGNED:
    case kTexFormatETC2_RGBA8:
        return (std::max<uint64_t>(h, 4) * (w < 4 ? 32 : w * 8) + 7) / 8;
    case 38:
    case 39:
    case 40:
        return 0;
    default:
        break;
    }
    // Has to precede the per-pixel formula, because the byte table holds 0 for ASTC and the size
    // would come out as 0.
    if (IsASTC(format))
    {
        const uint64_t n = uint64_t(ASTCBlockEdge(format));
        return ((w + n - 1) / n) * ((h + n - 1) / n) * 16;
    }
    return h * w * uint64_t(GetBytesPerPixel(format));
}
} // namespace

int GetBytesPerPixel(int32_t format)
{
    // The entries are single bytes, so sizeof equals their number, 60. The range check keeps -1
    // and 60 from indexing outside the table.
    return format >= 0 && format < int32_t(sizeof(kBytesPerPixel)) ? kBytesPerPixel[format] : 0;
}

int GetRowBytes(int width, int32_t format) { return width * GetBytesPerPixel(format); }

bool IsValidTextureFormat(int32_t format)
{
    return (format >= 1 && format <= 14) || format == kTexFormatRGBAHalf || (format >= 30 && format <= 36) ||
           (format >= 38 && format <= 59);
}

bool IsCompressedTextureFormat(int32_t format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= 30 && format <= 36) ||
           (format >= 38 && format <= 59);
}

int GetTextureFormatBlockSize(int32_t format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatETC1_RGB:
    case kTexFormatATC_RGB:
    case kTexFormatATC_RGBA:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
    case kTexFormatETC2_RGBA8:
        return 4;
    default:
        return 1;
    }
}

int GetMinimumTextureSize(int32_t format)
{
    switch (format)
    {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        return 16;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return 8;
    default:
        // For the remaining block formats the smallest stored edge is one block, 4; everything
        // else gives 1.
        return GetTextureFormatBlockSize(format);
    }
}

uint32_t CalculateImageSize(int width, int height, int32_t format)
{
    return uint32_t(ImageSize64(width, height, format));
}

uint32_t CalculateDeviceImageSize(int width, int height, int32_t format)
{
    if (format == kTexFormatRGB24 || format == kTexFormatBGR24)
        format = kTexFormatARGB32;
    return CalculateImageSize(width, height, format);
}

int CalculateMipCount(int width, int height, int depth)
{
    // The 0 in the list makes negative edges count as 0, so the cast never sees a negative value.
    const uint32_t largest = uint32_t(std::max({width, height, depth, 0}));
    int count = 0;
    // 100 runs through 100, 50, 25, 12, 6, 3, 1 and counts 7 levels.
    for (uint32_t v = largest; v != 0; v >>= 1)
        ++count;
    return count;
}

uint64_t CalculateMipChainSize64(int width, int height, int32_t format, int mipCount)
{
    // Without this a zero or negative edge would be raised to 1 by the max below and counted as a
    // real pixel.
    if (width <= 0 || height <= 0 || mipCount <= 0)
        return 0;
    uint64_t total = 0;
    for (int i = 0; i < mipCount; ++i)
    {
        // Shifting a 32-bit int by 32 or more is undefined. From level 31 on every int edge has
        // reached 1 anyway, so the result is the same.
        const int w = i < 31 ? std::max(width >> i, 1) : 1;
        const int h = i < 31 ? std::max(height >> i, 1) : 1;
        total += ImageSize64(w, h, format);
    }
    return total;
}

uint32_t CalculateMipChainSize(int width, int height, int32_t format, int mipCount)
{
    return uint32_t(CalculateMipChainSize64(width, height, format, mipCount));
}

uint32_t CalculateFullMipChainSize(int width, int height, int32_t format)
{
    // Depth is given as 1, so the chain ends where the larger of width and height reaches 1.
    return CalculateMipChainSize(width, height, format, CalculateMipCount(width, height, 1));
}
