/*
 * Keeps texture pixels in one CPU byte vector and does region uploads, readbacks, fills and mipmap
 * filtering directly on it. A descriptor gives the constructor the format, sizes and counts, and
 * the storage is sized from them once. After that ImageData finds an image through ImageOffset,
 * while RowBytes and ImageBytes measure rows and images with the block sizes from
 * GetPixelFormatInfo. ImageData checks no index, so ReplaceRegion, GetBytes and FillImage test
 * level and slice before they ask it for a pointer.
 */
#include "Platform/Metal/MetalTexture.h"

#include <algorithm>
#include <cstring>

namespace Mtl
{
// These sizes decide both how much storage a texture gets and how its rows are stepped, so a
// format must be listed here before a texture can hold pixels of it.
PixelFormatInfo GetPixelFormatInfo(int format)
{
    switch (format)
    {
    case 1: case 10: case 11: case 253: return {1, 1, 1};
    case 20: case 25: case 40: case 41: case 42: return {1, 1, 2};
    case 53: case 55: case 65: case 70: case 71: case 80: case 81: case 90: case 92: case 252: return {1, 1, 4};
    case 103: case 105: case 115: case 123: return {1, 1, 8};
    case 125: return {1, 1, 16};
    // PVRTC: 2 bits per pixel in 8x4 blocks, 4 bits in 4x4 blocks.
    case 160: case 161: case 162: case 163: return {8, 4, 8};
    case 164: case 165: case 166: case 167: return {4, 4, 8};
    // EAC and ETC2: 4x4 blocks.
    case 170: case 172: case 180: case 181: case 182: case 183: return {4, 4, 8};
    case 174: case 176: case 178: case 179: return {4, 4, 16};
    // Block sides stay 1 for an unknown format, so RowBytes and ImageBytes can still divide by
    // them and both give 0.
    default: return {};
    }
}

size_t RowBytes(int pixelFormat, int width)
{
    const PixelFormatInfo info = GetPixelFormatInfo(pixelFormat);
    // Rounds up to whole blocks: 12 pixels in 8-pixel blocks give (12 + 7) / 8 = 2 blocks, 16
    // bytes at 8 bytes per block.
    return size_t((width + info.blockWidth - 1) / info.blockWidth) * size_t(info.bytesPerBlock);
}

size_t ImageBytes(int pixelFormat, int width, int height)
{
    const PixelFormatInfo info = GetPixelFormatInfo(pixelFormat);
    // Height rounds up the same way: a 10x6 image of format 180 has 3 blocks per row (24 bytes)
    // and 2 block rows, so 48 bytes.
    return RowBytes(pixelFormat, width) * size_t((height + info.blockHeight - 1) / info.blockHeight);
}

TextureDescriptor* TextureDescriptor::Texture2D(int pixelFormat, int width, int height, bool mipmapped)
{
    TextureDescriptor* d = new TextureDescriptor();
    d->pixelFormat = pixelFormat;
    d->width = width;
    d->height = height;
    int levels = 1;
    // Counts until both sides have shifted down to 0, so the longer side decides: 8x4 goes through
    // 4x2 and 2x1 to 1x1, which makes 4 levels.
    while (mipmapped && (width >> levels) + (height >> levels) > 0)
        ++levels;
    d->mipmapLevelCount = levels;
    return d;
}

// Copies field by field into a new object that the caller owns; a field added to the descriptor
// must be added here too, or the copy keeps its default.
TextureDescriptor* TextureDescriptor::Copy() const
{
    TextureDescriptor* d = new TextureDescriptor();
    d->textureType = textureType;
    d->pixelFormat = pixelFormat;
    d->width = width;
    d->height = height;
    d->depth = depth;
    d->mipmapLevelCount = mipmapLevelCount;
    d->sampleCount = sampleCount;
    d->arrayLength = arrayLength;
    return d;
}

Texture::Texture(const TextureDescriptor& d)
    : Object("MTLTexture"), m_Type(d.textureType), m_PixelFormat(d.pixelFormat), m_Width(d.width),
      m_Height(d.height), m_Depth(d.textureType == kTextureType3D ? d.depth : 1), m_Levels(d.mipmapLevelCount),
      m_Samples(d.sampleCount), m_Slices(d.textureType == kTextureTypeCube ? 6 : d.arrayLength)
{
    // m_Levels is one past the last level, so ImageOffset sums all levels and returns the total
    // size. The new bytes start as zero.
    m_Storage.resize(ImageOffset(m_Levels, 0, 0));
}

// Sides halve per level, rounding down, but stop at 1: an 8x2 texture is 2x1 at level 2.
int Texture::LevelWidth(int level) const { return std::max(1, m_Width >> level); }
int Texture::LevelHeight(int level) const { return std::max(1, m_Height >> level); }
int Texture::LevelDepth(int level) const { return std::max(1, m_Depth >> level); }

// Images are stored level by level; inside a level slice by slice, then
// depth slice by depth slice.
size_t Texture::ImageOffset(int level, int slice, int depthSlice) const
{
    // With format 70, 8x4 and 2 levels, level 0 takes 128 bytes, so level 1 starts at 128 and the
    // storage ends at 160.
    size_t offset = 0;
    for (int i = 0; i < level; ++i)
        offset += ImageBytes(m_PixelFormat, LevelWidth(i), LevelHeight(i)) * size_t(LevelDepth(i)) * size_t(m_Slices);
    if (level < m_Levels)
    {
        const size_t image = ImageBytes(m_PixelFormat, LevelWidth(level), LevelHeight(level));
        offset += image * (size_t(slice) * size_t(LevelDepth(level)) + size_t(depthSlice));
    }
    return offset;
}

uint8_t* Texture::ImageData(int level, int slice, int depthSlice)
{
    return m_Storage.data() + ImageOffset(level, slice, depthSlice);
}

const uint8_t* Texture::ImageData(int level, int slice, int depthSlice) const
{
    return m_Storage.data() + ImageOffset(level, slice, depthSlice);
}

void Texture::SetLabel(const std::string& label)
{
    m_Label = label;
    LogCallf("setLabel: %s", label.c_str());
}

void Texture::ReplaceRegion(const Region& region, int level, int slice, const void* bytes, size_t bytesPerRow,
                            size_t bytesPerImage)
{
    LogCallf("replaceRegion:(%d,%d,%d %dx%dx%d) mipmapLevel:%d slice:%d bytesPerRow:%zu", region.origin.x,
             region.origin.y, region.origin.z, region.size.width, region.size.height, region.size.depth, level, slice,
             bytesPerRow);
    const PixelFormatInfo info = GetPixelFormatInfo(m_PixelFormat);
    const Origin& o = region.origin;
    const Size& s = region.size;
    // Origins must sit on block borders because whole blocks are copied. Sizes need not: in a
    // level 6 pixels wide, x 4 with width 2 is the second 4-pixel block.
    if (info.bytesPerBlock == 0 || level < 0 || level >= m_Levels || slice < 0 || slice >= m_Slices || o.x < 0 ||
        o.y < 0 || o.z < 0 || s.width <= 0 || s.height <= 0 || o.x + s.width > LevelWidth(level) ||
        o.y + s.height > LevelHeight(level) || o.z + s.depth > LevelDepth(level) || o.x % info.blockWidth ||
        o.y % info.blockHeight || !bytes)
    {
        LogCall("replaceRegion refused: outside the texture");
        return;
    }
    const size_t rowLength = RowBytes(m_PixelFormat, s.width);
    const size_t sourceRow = bytesPerRow ? bytesPerRow : rowLength;
    const int blockRows = (s.height + info.blockHeight - 1) / info.blockHeight;
    // Falls back to the source's own row step, so padding given by bytesPerRow also counts in the
    // distance between depth slices.
    const size_t sourceImage = bytesPerImage ? bytesPerImage : sourceRow * size_t(blockRows);
    // Source and level step by different row lengths, while rowLength bytes are copied per row;
    // source padding is skipped and blocks beside the region keep their contents.
    const size_t levelRow = RowBytes(m_PixelFormat, LevelWidth(level));
    const size_t xOffset = size_t(o.x / info.blockWidth) * size_t(info.bytesPerBlock);
    for (int z = 0; z < s.depth; ++z)
    {
        uint8_t* image = ImageData(level, slice, o.z + z);
        const uint8_t* source = static_cast<const uint8_t*>(bytes) + size_t(z) * sourceImage;
        for (int row = 0; row < blockRows; ++row)
            std::memcpy(image + size_t(o.y / info.blockHeight + row) * levelRow + xOffset, source + size_t(row) * sourceRow,
                        rowLength);
    }
}

void Texture::GetBytes(void* destination, size_t bytesPerRow, const Region& region, int level, int slice) const
{
    LogCallf("getBytes:(%d,%d %dx%d) mipmapLevel:%d", region.origin.x, region.origin.y, region.size.width,
             region.size.height, level);
    const PixelFormatInfo info = GetPixelFormatInfo(m_PixelFormat);
    const Origin& o = region.origin;
    const Size& s = region.size;
    // Formats with wider blocks are not read back, and a failed check leaves destination
    // untouched. One depth slice is read, the one at o.z; the region's depth is not used.
    if (info.blockWidth != 1 || info.bytesPerBlock == 0 || level < 0 || level >= m_Levels || slice < 0 ||
        slice >= m_Slices || o.x < 0 || o.y < 0 || o.z < 0 || o.z >= LevelDepth(level) ||
        o.x + s.width > LevelWidth(level) || o.y + s.height > LevelHeight(level))
        return;
    const size_t levelRow = RowBytes(m_PixelFormat, LevelWidth(level));
    const uint8_t* image = ImageData(level, slice, o.z);
    // bytesPerRow is taken as given; 0 does not mean tight rows here as it does in ReplaceRegion.
    for (int row = 0; row < s.height; ++row)
        std::memcpy(static_cast<uint8_t*>(destination) + size_t(row) * bytesPerRow,
                    image + size_t(o.y + row) * levelRow + size_t(o.x) * size_t(info.bytesPerBlock),
                    size_t(s.width) * size_t(info.bytesPerBlock));
}

void Texture::FillImage(int level, int slice, const void* pixel, size_t pixelBytes)
{
    // With pixelBytes 0 the loop below would never advance.
    if (level < 0 || level >= m_Levels || slice < 0 || slice >= m_Slices || pixelBytes == 0)
        return;
    uint8_t* image = ImageData(level, slice);
    const size_t bytes = ImageBytes(m_PixelFormat, LevelWidth(level), LevelHeight(level));
    for (size_t i = 0; i + pixelBytes <= bytes; i += pixelBytes)
        std::memcpy(image + i, pixel, pixelBytes);
}

void Texture::GenerateMipmaps()
{
    const PixelFormatInfo info = GetPixelFormatInfo(m_PixelFormat);
    // In these formats each byte is filtered as a channel of its own, so bytesPerBlock serves as
    // the channel count.
    const bool bytes8 = m_PixelFormat == 1 || m_PixelFormat == 10 || m_PixelFormat == 11 || m_PixelFormat == 70 ||
                        m_PixelFormat == 71 || m_PixelFormat == 80 || m_PixelFormat == 81;
    if (!bytes8)
        return;
    const int channels = info.bytesPerBlock;
    // Levels must be made in rising order, as each one reads the level written just before it.
    for (int slice = 0; slice < m_Slices; ++slice)
        for (int level = 1; level < m_Levels; ++level)
        {
            const uint8_t* up = ImageData(level - 1, slice);
            uint8_t* down = ImageData(level, slice);
            const int upWidth = LevelWidth(level - 1), upHeight = LevelHeight(level - 1);
            for (int y = 0; y < LevelHeight(level); ++y)
                for (int x = 0; x < LevelWidth(level); ++x)
                    for (int c = 0; c < channels; ++c)
                    {
                        int sum = 0;
                        for (int dy = 0; dy < 2; ++dy)
                            for (int dx = 0; dx < 2; ++dx)
                            {
                                // The clamp matters once a side has reached 1: going from 4x1 to
                                // 2x1, row 0 is read twice and the sum still has four terms.
                                const int sx = std::min(x * 2 + dx, upWidth - 1);
                                const int sy = std::min(y * 2 + dy, upHeight - 1);
                                sum += up[(size_t(sy) * size_t(upWidth) + size_t(sx)) * size_t(channels) + size_t(c)];
                            }
                        // Adding 2 rounds to nearest, with halves going up: a sum of 6 gives 2, a
                        // sum of 5 gives 1.
                        down[(size_t(y) * size_t(LevelWidth(level)) + size_t(x)) * size_t(channels) + size_t(c)] =
                            uint8_t((sum + 2) / 4);
                    }
        }
}
} // namespace Mtl
