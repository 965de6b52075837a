#pragma once
// How the OpenGL ES 2.0 device sends each texture format code to GL: the
// upload table, the fallback decision for formats the GPU lacks, level sizes
// and the CPU conversion between uncompressed layouts.
//
// GL thread only (the fallback decision writes to the console).

#include "Runtime/Image/PixelFormat.h"

#include <cstdint>

struct UploadFormatGLES20
{
    int format = 0;            // the code the data goes to GL in
    bool isCompressed = false; // sent with glCompressedTexImage2D
    bool decompress = false;   // decoded on the CPU first
};

// The texture's own format when GL knows it and the GPU supports it,
// otherwise the fallback (a decoded compressed format warns once per call).
UploadFormatGLES20 GetUploadFormatGLES20(int format);
bool IsCompressedTextureFormatGLES20(int format);
// GL format (linear or sRGB column), GL type and internal format of an
// uncompressed code; 0 when GL has none.
uint32_t UploadGLFormatGLES20(int format, bool srgb);
uint32_t UploadGLTypeGLES20(int format);
uint32_t UploadGLInternalFormatGLES20(int format, bool srgb);
// Internal format and byte size of one compressed level.
void CompressedLevelSizeGLES20(int format, bool srgb, int width, int height, uint32_t& internalFormat, int& size);
// Bytes of one width x height image in a format (blocks for compressed
// formats, PVRTC with its minimum sizes); 0 for unknown formats.
int TextureLevelSizeGLES20(int format, int width, int height);
// The texture area's layout of an uncompressed integer format; false (all
// zero) for formats the converter cannot read or write (compressed, float).
bool TexturePixelFormatGLES20(int format, PixelFormat& out);
// Converts width x height pixels between two integer layouts with the
// texture area's blitter (no scaling).
void ConvertPixelsGLES20(const uint8_t* source, int sourceRowBytes, const PixelFormat& sourceFormat,
                         uint8_t* destination, int destinationRowBytes, const PixelFormat& destinationFormat,
                         int width, int height);
