#pragma once
// Texture uploads and image readback of the OpenGL ES 2.0 device. Every
// upload picks the format the data can go to GL in (TextureFormatsGLES20.h),
// converting or decoding on the CPU when the GPU lacks the texture's own.
// Uploads never read past dataSize: a level that does not fit logs an error
// and ends the upload there.
//
// GL thread only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;
struct ImageReference;

// Uploads mipCount levels (width and height halving) of a 2D texture,
// leaving out the first skipLevels and every level above maxTextureSize (the
// rest move up). Records the source bytes under the texture ID in the
// external allocation registry.
void UploadTexture2DGLES20(GfxDevice& device, TextureID texture, TextureDimension dimension, const uint8_t* data,
                           int dataSize, int width, int height, int format, int mipCount, int skipLevels,
                           int colorSpace);
// One rectangle of one level of a texture that already has a GL name.
void UploadTextureSubData2DGLES20(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                                  int mipLevel, int x, int y, int width, int height, int format, int colorSpace);
// Six faces of size x size pixels, faceDataSize bytes apart, each with
// mipCount levels.
void UploadTextureCubeGLES20(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                             int faceDataSize, int size, int format, int mipCount, int colorSpace);
// Reads a rectangle of the current target into the image at (destinationX,
// destinationY). Images in Alpha8, RGB24, RGBA32, ARGB32 or RGB565 layout
// only; false for others, on a GL error or an incomplete framebuffer.
bool ReadbackImageGLES20(const ImageReference& image, int x, int y, int width, int height, int destinationX,
                         int destinationY);
// The registry key of a texture's upload record.
const void* TextureMemoryKeyGLES20(TextureID texture);
