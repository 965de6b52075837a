#pragma once
// Texture uploads of the OpenGL ES 3.0 device: 2D (with leading levels
// skipped), rectangles of 2D levels, cube maps and 3D textures. Each format
// goes to GL unchanged, converted on the CPU (codes 5 and 8) or as
// compressed blocks; compressed formats the GPU lacks are decoded to 8-bit
// RGBA through the device services' decoder (TextureFormatsGLES30.h).
//
// Uploads never read past dataSize: a level that does not fit logs an error
// and the upload ends there (the texture keeps the levels sent so far). The
// bytes given to GL are recorded under the texture ID in the external
// allocation registry.
//
// GL thread only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;

// What one per-level writer sent.
struct UploadedLevelsGLES30
{
    int levels = 0; // levels given to GL
    int bytes = 0;  // bytes given to GL
};

void UploadTexture2DGLES30(GfxDevice& device, TextureID texture, TextureDimension dimension, const uint8_t* data,
                           int dataSize, int width, int height, int format, int mipCount, int skipLevels,
                           int colorSpace);
void UploadTextureSubData2DGLES30(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                                  int mipLevel, int x, int y, int width, int height, int format, int colorSpace);
// Six faces of size x size pixels, faceDataSize bytes apart.
void UploadTextureCubeGLES30(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                             int faceDataSize, int size, int format, int mipCount, int colorSpace);
void UploadTexture3DGLES30(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize, int width,
                           int height, int depth, int format, int mipCount);

// The texture's GL name, made (glGenTextures) and entered in the
// native-texture map when it has none or 0.
uint32_t EnsureTextureNameGLES30(TextureID texture);

// Per-level writers on target, levelCount levels from width x height
// (halving), reading at most dataSize bytes of data.
UploadedLevelsGLES30 UploadDecompressedLevelsGLES30(uint32_t target, int format, bool srgb, int width, int height,
                                                    int levelCount, const uint8_t* data, int dataSize);
UploadedLevelsGLES30 UploadCompressedLevelsGLES30(uint32_t target, int format, bool srgb, int width, int height,
                                                  int levelCount, const uint8_t* data, int dataSize);
UploadedLevelsGLES30 UploadConvertedLevelsGLES30(uint32_t target, int format, int conversionTarget, bool srgb,
                                                 int width, int height, int levelCount, const uint8_t* data,
                                                 int dataSize);
UploadedLevelsGLES30 UploadPlainLevelsGLES30(uint32_t target, int format, bool srgb, int width, int height,
                                             int levelCount, const uint8_t* data, int dataSize);
