#pragma once
// PixelImage: a view of one uncompressed image described by its texture
// format (a mip level, a face, a decode buffer, a readback buffer). Copying
// copies the view, never the pixels. A view holds pixels only when the
// pointer is not null, both edges are positive and the format is one the
// blitter reads (Alpha8, ARGB4444, RGB24, RGBA32, ARGB32, ARGBFloat, RGB565,
// BGR24, RGBA4444, BGRA32, RGBAHalf); otherwise every operation treats it as
// empty. Pure operations on memory handed in; any thread.

#include "Runtime/Image/TextureFormat.h"

#include <cstddef>
#include <cstdint>

struct ImageReference;

class PixelImage
{
public:
    PixelImage() = default;
    // Stores the values; the pointer only under the rule above.
    PixelImage(int32_t width, int32_t height, int32_t rowBytes, int32_t format, uint8_t* pixels);

    int32_t GetFormat() const { return m_Format; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetPixels() const { return m_Pixels; }
    bool IsEmpty() const { return m_Pixels == nullptr; }
    // The blitter's description of the view.
    ImageReference AsImageReference() const;

    // Blit (this, source, mode): 0 copies the common top-left area, 1 scales
    // nearest, 2 bilinearly; formats are converted. Nothing for an empty view
    // on either side.
    void BlitFrom(const PixelImage& source, int mode) const;
    void FlipVertically() const;
    // The source with its row 0, column 0 at (x, y), clipped to both, without
    // scaling (the graphics back ends assemble upload images with it).
    void CopyInto(int x, int y, const PixelImage& source) const;
    // A view of the rectangle clipped to this view (negative results become
    // 0); an empty view gives an empty view of the same format.
    PixelImage GetSubImage(int x, int y, int width, int height) const;

protected:
    uint32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Pixels = nullptr; // not owned
};

// Fills levels 1 upward of a mip chain whose level 0 is in place, each level
// scaled bilinearly from the one before and stored right behind it. With a
// depth of 2 or more, pairs of slices are scaled and averaged byte by byte
// (an odd last slice takes no part). Uncompressed formats only.
void GenerateMipMaps(uint8_t* pixels, int width, int height, int depth, int32_t format);
// Fills the part of the view outside its top-left usedWidth x usedHeight
// rectangle by stretching the image's last column and last row (both used
// sizes at least 1), so sampling at the image edge picks up no garbage.
void PadImageEdges(const PixelImage& view, int usedWidth, int usedHeight);
// Copies a block-compressed image (4 x 4 blocks of 8 or 16 bytes) into the
// top-left corner of a larger one of the same format; with zeroFill the rest
// of the destination is set to zero. PVRTC images and ASTC images whose
// blocks are not 4 x 4 are not laid out in such blocks: they are refused
// (false, nothing written).
bool CopyBlockImage(int32_t format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                    int destinationWidth, int destinationHeight, bool zeroFill);
// Bytes a block-compressed image of that size takes as whole 4 x 4 blocks
// (what CopyBlockImage reads); 0 for formats not laid out in such blocks.
size_t CalculateBlockImageSize(int32_t format, int width, int height);
// Turns DXT1 blocks into DXT5 blocks (an opaque alpha block in front of each)
// in a destination whose block rows are (destinationWidth + 3) / 4 x 16 bytes apart.
void ConvertDXT1ToDXT5Blocks(const uint8_t* source, int width, int height, uint8_t* destination,
                             int destinationWidth);
