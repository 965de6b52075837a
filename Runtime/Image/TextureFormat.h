#pragma once
// TextureFormat: the fixed numbering of pixel encodings that texture files
// store ("m_TextureFormat"), scripts pass and the graphics back ends receive,
// with the facts kept per value and the size formulas for one image and for a
// mip chain. Values not listed are invalid. Pure functions, any thread.

#include <cstdint>

enum TextureFormat : int32_t
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6, // four 32-bit floats
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlpha16 = 9, // one 16-bit value per pixel; the blitter cannot read it
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRGBAHalf = 17, // four 16-bit half floats
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC1_RGB = 34,
    kTexFormatATC_RGB = 35,
    kTexFormatATC_RGBA = 36,
    // 38, 39 and 40 are valid compressed values without a name, a size, a
    // decoder or an upload path here.
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_4x4 = 48,
    kTexFormatASTC_5x5 = 49,
    kTexFormatASTC_6x6 = 50,
    kTexFormatASTC_8x8 = 51,
    kTexFormatASTC_10x10 = 52,
    kTexFormatASTC_12x12 = 53,
    // A second set with the same six block sizes, treated exactly like 48-53.
    kTexFormatASTC_4x4_SET2 = 54,
    kTexFormatASTC_5x5_SET2 = 55,
    kTexFormatASTC_6x6_SET2 = 56,
    kTexFormatASTC_8x8_SET2 = 57,
    kTexFormatASTC_10x10_SET2 = 58,
    kTexFormatASTC_12x12_SET2 = 59,
};

// The largest bytes-per-pixel value; owned pixel images keep this many bytes
// of reserve behind their pixels.
constexpr int kMaxBytesPerPixel = 16;

// 0 for compressed and invalid values.
int GetBytesPerPixel(int32_t format);
// width x bytes per pixel.
int GetRowBytes(int width, int32_t format);
// True for 1-14, 17, 30-36, 38-47 and 48-59. The texture loader reports
// "TextureFormat is invalid!" for the others.
bool IsValidTextureFormat(int32_t format);
// True for 10-12, 30-36, 38-47 and 48-59.
bool IsCompressedTextureFormat(int32_t format);
// The edge a texture region must start and end on: 4 for the DXT, ETC1, ATC,
// EAC and ETC2 values; 1 for all others (PVRTC and ASTC included).
int GetTextureFormatBlockSize(int32_t format);
// The smallest edge a mip level of the format is stored with: 16 for 2-bit
// PVRTC, 8 for 4-bit PVRTC, 4 for DXT, ETC1, ATC, EAC and ETC2, else 1.
int GetMinimumTextureSize(int32_t format);
// Bytes of one image (one mip level of one face). 0 for 38-40 and for
// invalid values.
uint32_t CalculateImageSize(int width, int height, int32_t format);
// As CalculateImageSize, with RGB24 and BGR24 counted at 4 bytes per pixel
// (what the device holds them in).
uint32_t CalculateDeviceImageSize(int width, int height, int32_t format);
// 1 plus the index of the highest set bit of the largest edge; 0 when all
// three are 0.
int CalculateMipCount(int width, int height, int depth);
// Bytes of the levels 0 .. mipCount-1 (each edge halved per level, at least
// 1); 0 when width or height is 0 or mipCount is not positive. Sizes that do
// not fit 32 bits wrap; callers that take sizes from outside use
// CalculateMipChainSize64.
uint32_t CalculateMipChainSize(int width, int height, int32_t format, int mipCount);
uint32_t CalculateFullMipChainSize(int width, int height, int32_t format);
// The same sums in 64 bits, for size checks.
uint64_t CalculateMipChainSize64(int width, int height, int32_t format, int mipCount);
