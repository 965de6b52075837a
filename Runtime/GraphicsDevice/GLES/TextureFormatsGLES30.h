#pragma once
// How the OpenGL ES 3.0 device sends each texture format code (0..59) to
// GL: unchanged (plain), converted on the CPU to another code first, or as
// compressed blocks; a compressed format the GPU lacks is decoded to 8-bit
// RGBA instead.
//
// Pure look-ups, any thread.

#include <cstdint>

enum class TextureUploadKindGLES30 : uint8_t
{
    None = 0,
    Plain = 1,
    Convert = 2,
    Compressed = 3,
};

struct TextureFormatRowGLES30
{
    TextureUploadKindGLES30 kind;
    uint32_t linearInternalFormat;
    uint32_t srgbInternalFormat; // 0: none
    uint32_t format;
    uint32_t type;
    int32_t conversionTarget; // Convert rows: the code the data is converted to
};

// The row of a format code; all zero outside the table.
const TextureFormatRowGLES30& GetTextureFormatRowGLES30(int format);
// Codes 10-12, 30-36 and 41-59.
bool IsCompressedFormatGLES30(int format);
// The sRGB column for colour space 1 or 2 when the code (or its conversion
// target) is 3, 4, 10, 11 or 12 and the row has one; else the linear one.
uint32_t TextureInternalFormatGLES30(int format, int colorSpace);
bool UsesSRGBGLES30(int format, int colorSpace);
// "PVRTC", "DXT", "ETC1", "ATC", "ETC2", "EAC", else "UNKNOWN".
const char* CompressedFormatFamilyName(int format);
