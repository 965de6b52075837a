// Mip generation, edge padding and block-image copies (declared in PixelImage.h).
#include "Runtime/Image/PixelImage.h"

#include "Runtime/Image/Blit.h"

#include "Runtime/Core/Memory/Memory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{
// Bytes of one 4 x 4 block; 0 for formats that are not laid out in such blocks.
int FourByFourBlockBytes(int32_t format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC1_RGB:
    case kTexFormatATC_RGB:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        return 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA:
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_SIGNED:
    case kTexFormatETC2_RGBA8:
    case kTexFormatASTC_4x4:
    case kTexFormatASTC_4x4_SET2:
        return 16;
    default:
        return 0;
    }
}

// Averages other into destination in place, rounding down: 255 and 0 give 127. The sum is taken as
// unsigned, so two large bytes do not wrap before the shift.
void AverageBytes(uint8_t* destination, const uint8_t* other, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        destination[i] = uint8_t((unsigned(destination[i]) + unsigned(other[i])) >> 1);
}
} // namespace

void GenerateMipMaps(uint8_t* pixels, int width, int height, int depth, int32_t format)
{
    // An image with an empty edge has no levels: the halved edges would not be.
    if (!pixels || width <= 0 || height <= 0 || depth <= 0)
        return;
    const int mipCount = CalculateMipCount(width, height, depth);
    const int bpp = GetBytesPerPixel(format);
    if (bpp == 0 || mipCount < 2)
        return;
    uint8_t* scratch = nullptr;
    uint8_t* current = pixels;
    // Level 0 is already there, so a chain of mipCount levels needs one reduction fewer.
    for (int level = 0; level < mipCount - 1; ++level)
    {
        // The next level starts right behind all slices of this one: 8 x 8 x 1 at 4 bytes per
        // pixel puts it 256 bytes further on. Starting the product with ptrdiff_t keeps it from
        // being computed in int.
        uint8_t* next = current + ptrdiff_t(bpp) * width * height * depth;
        // Each edge halves on its own and stops at 1, so 8 x 2 goes to 4 x 1, 2 x 1 and 1 x 1.
        const int nextWidth = std::max(1, width / 2);
        const int nextHeight = std::max(1, height / 2);
        const int nextDepth = std::max(1, depth / 2);
        if (depth < 2)
        {
            const PixelImage to(nextWidth, nextHeight, nextWidth * bpp, format, next);
            to.BlitFrom(PixelImage(width, height, width * bpp, format, current), kBlitScaleBilinear);
        }
        else
        {
            const size_t sliceBytes = size_t(width) * height * bpp;
            const size_t nextSliceBytes = size_t(nextWidth) * nextHeight * bpp;
            // The first reduction is the largest: one scratch slice serves every level.
            if (!scratch)
                scratch = static_cast<uint8_t*>(KELTO_MALLOC(kMemTempAlloc, size_t(bpp) + nextSliceBytes));
            // Slice n of the next level comes from slices 2n and 2n + 1. Depth 5 gives two slices,
            // from 0 + 1 and 2 + 3.
            for (int slice = 0; slice < nextDepth; ++slice)
            {
                const PixelImage first(width, height, width * bpp, format, current + sliceBytes * (2 * slice));
                const PixelImage second(width, height, width * bpp, format, current + sliceBytes * (2 * slice + 1));
                const PixelImage to(nextWidth, nextHeight, nextWidth * bpp, format, next + nextSliceBytes * slice);
                // The first slice is reduced straight into its final place and the second into
                // scratch; the average then merges scratch into the destination, so no second
                // temporary is needed.
                to.BlitFrom(first, kBlitScaleBilinear);
                PixelImage(nextWidth, nextHeight, nextWidth * bpp, format, scratch).BlitFrom(second, kBlitScaleBilinear);
                AverageBytes(next + nextSliceBytes * slice, scratch, nextSliceBytes);
            }
        }
        // The level just written becomes the source of the next pass. Pointer and edges have to
        // move together, since the offset of the following level is computed from them.
        current = next;
        width = nextWidth;
        height = nextHeight;
        depth = nextDepth;
    }
    KELTO_FREE(kMemTempAlloc, scratch);
}

void PadImageEdges(const PixelImage& view, int usedWidth, int usedHeight)
{
    if (view.IsEmpty())
        return;
    const int width = view.GetWidth();
    const int height = view.GetHeight();
    // Used sizes beyond the view are cut to it, which leaves nothing to pad in that direction.
    const int uw = std::min(usedWidth, width);
    const int uh = std::min(usedHeight, height);
    // The loops below read pixel uw - 1 and row uh - 1, so both must be at least 1.
    if (uw < 1 || uh < 1)
        return;
    const int bpp = GetBytesPerPixel(view.GetFormat());
    uint8_t* pixels = view.GetPixels();
    const ptrdiff_t rowBytes = view.GetRowBytes();
    // Right of the used columns, each used row repeats its own last used pixel: with width 4 and
    // uw 2, pixels 2 and 3 become copies of pixel 1.
    for (int y = 0; y < uh; ++y)
    {
        uint8_t* row = pixels + rowBytes * y;
        for (int x = uw; x < width; ++x)
            std::memcpy(row + ptrdiff_t(x) * bpp, row + ptrdiff_t(uw - 1) * bpp, size_t(bpp));
    }
    const uint8_t* lastRow = pixels + rowBytes * (uh - 1);
    // Rows below the used area copy the last used row, and their right part repeats that row's
    // pixel uw - 1, so the bottom right corner takes the colour of the used rectangle's corner.
    for (int y = uh; y < height; ++y)
    {
        uint8_t* row = pixels + rowBytes * y;
        std::memcpy(row, lastRow, size_t(uw) * bpp);
        for (int x = uw; x < width; ++x)
            std::memcpy(row + ptrdiff_t(x) * bpp, lastRow + ptrdiff_t(uw - 1) * bpp, size_t(bpp));
    }
}

bool CopyBlockImage(int32_t format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                    int destinationWidth, int destinationHeight, bool zeroFill)
{
    const int blockBytes = FourByFourBlockBytes(format);
    // Zero edges are accepted: an empty source with zeroFill clears the whole destination and
    // still returns true.
    if (blockBytes == 0 || !source || !destination || sourceWidth < 0 || sourceHeight < 0 || destinationWidth < 0 ||
        destinationHeight < 0)
        return false;
    // Partial blocks count as whole ones: width 5 takes 2 blocks, 16 bytes a row with 8-byte
    // blocks.
    const size_t destinationRow = size_t(blockBytes) * ((size_t(destinationWidth) + 3) / 4);
    const size_t sourceRow = size_t(blockBytes) * ((size_t(sourceWidth) + 3) / 4);
    const size_t destinationRows = (size_t(destinationHeight) + 3) / 4;
    // Rows and bytes are limited to the smaller image, so a source larger than the destination is
    // cropped at whole blocks.
    const size_t copiedRows = std::min((size_t(sourceHeight) + 3) / 4, destinationRows);
    const size_t copiedBytes = std::min(sourceRow, destinationRow);
    for (size_t row = 0; row < copiedRows; ++row)
    {
        uint8_t* to = destination + row * destinationRow;
        std::memcpy(to, source + row * sourceRow, copiedBytes);
        if (zeroFill)
            std::memset(to + copiedBytes, 0, destinationRow - copiedBytes);
    }
    // The loop cleared only the tails of copied rows; the block rows below the source are cleared
    // here in one go, as destination rows are packed.
    if (zeroFill && destinationRows > copiedRows)
        std::memset(destination + copiedRows * destinationRow, 0, (destinationRows - copiedRows) * destinationRow);
    return true;
}

size_t CalculateBlockImageSize(int32_t format, int width, int height)
{
    if (width < 0 || height < 0)
        return 0;
    // 5 x 5 in DXT1 is 8 x 2 x 2 = 32 bytes. A format without 4 x 4 blocks makes the first factor,
    // and so the result, 0.
    return size_t(FourByFourBlockBytes(format)) * ((size_t(width) + 3) / 4) * ((size_t(height) + 3) / 4);
}

void ConvertDXT1ToDXT5Blocks(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth)
{
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    // Only the destination has a row pitch; the source is read as packed blocks. Width 6 into
    // destinationWidth 12 writes 2 of the 3 blocks in each 48-byte row and leaves the third as it
    // was.
    const size_t destinationRow = size_t((destinationWidth + 3) / 4) * 16;
    for (int by = 0; by < blocksHigh; ++by)
    {
        uint8_t* to = destination + destinationRow * by;
        for (int bx = 0; bx < blocksWide; ++bx, source += 8, to += 16)
        {
            // All ones sets both alpha endpoints to 255 and every index to 7, which DXT5 decodes
            // as 255 when the endpoints are equal. The colour block follows in the second 8 bytes.
            std::memset(to, 0xFF, 8);
            std::memcpy(to + 8, source, 8);
        }
    }
}
