#pragma once
// Fake Metal textures: storage in CPU memory, one image per slice (cube
// faces are slices 0..5), level and depth slice. Multisampled textures keep
// one value per pixel (nothing is rasterised, so all samples are equal).

#include "Platform/Metal/MetalObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Mtl
{
// Texture types and the pixel formats the engine uses.
enum : int
{
    kTextureType2D = 2,
    kTextureType2DMultisample = 4,
    kTextureTypeCube = 5,
    kTextureType3D = 7,
};

struct Origin
{
    int x = 0, y = 0, z = 0;
};
struct Size
{
    int width = 0, height = 0, depth = 1;
};
struct Region
{
    Origin origin;
    Size size;
};

// Layout of a pixel format: block size in pixels and bytes per block (1x1
// blocks for plain formats). bytesPerBlock 0: unknown format.
struct PixelFormatInfo
{
    int blockWidth = 1;
    int blockHeight = 1;
    int bytesPerBlock = 0;
};
PixelFormatInfo GetPixelFormatInfo(int pixelFormat);
// Bytes of one row of blocks, and of a whole image of that size.
size_t RowBytes(int pixelFormat, int width);
size_t ImageBytes(int pixelFormat, int width, int height);

class TextureDescriptor : public Object
{
public:
    TextureDescriptor() : Object("MTLTextureDescriptor") {}
    // "texture2DDescriptorWithPixelFormat:width:height:mipmapped:".
    static TextureDescriptor* Texture2D(int pixelFormat, int width, int height, bool mipmapped);
    // "copyWithZone:".
    TextureDescriptor* Copy() const;

    int textureType = kTextureType2D;
    int pixelFormat = 70;
    int width = 1;
    int height = 1;
    int depth = 1;
    int mipmapLevelCount = 1;
    int sampleCount = 1;
    int arrayLength = 1;
};

class Texture : public Object
{
public:
    explicit Texture(const TextureDescriptor& descriptor);

    int GetTextureType() const { return m_Type; }
    int GetPixelFormat() const { return m_PixelFormat; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetDepth() const { return m_Depth; }
    int GetMipmapLevelCount() const { return m_Levels; }
    int GetSampleCount() const { return m_Samples; }
    int GetSliceCount() const { return m_Slices; }
    const std::string& GetLabel() const { return m_Label; }
    void SetLabel(const std::string& label);

    // "replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:bytesPerImage:";
    // bytesPerRow 0 means tightly packed rows. Regions outside the level are
    // refused (logged, nothing written).
    void ReplaceRegion(const Region& region, int level, int slice, const void* bytes, size_t bytesPerRow,
                       size_t bytesPerImage);
    // "getBytes:bytesPerRow:fromRegion:mipmapLevel:" for a slice.
    void GetBytes(void* destination, size_t bytesPerRow, const Region& region, int level, int slice = 0) const;

    // The stored bytes of one image (level, slice, depth slice), rows tightly
    // packed; direct access for the fake's clears, blits and tests.
    uint8_t* ImageData(int level, int slice, int depthSlice = 0);
    const uint8_t* ImageData(int level, int slice, int depthSlice = 0) const;
    int LevelWidth(int level) const;
    int LevelHeight(int level) const;
    int LevelDepth(int level) const;

    // Fills an image with one pixel value (clear load actions).
    void FillImage(int level, int slice, const void* pixel, size_t pixelBytes);
    // Box-filters each level from the one above (plain formats with 1..4
    // byte channels only; others keep their contents).
    void GenerateMipmaps();

private:
    size_t ImageOffset(int level, int slice, int depthSlice) const;

    int m_Type;
    int m_PixelFormat;
    int m_Width;
    int m_Height;
    int m_Depth;
    int m_Levels;
    int m_Samples;
    int m_Slices;
    std::string m_Label;
    std::vector<uint8_t> m_Storage;
};
} // namespace Mtl
