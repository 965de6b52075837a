/*
 * Decides in which format code texture data goes to GL and supplies the values the GL calls need
 * for it. GetUploadFormatGLES20 comes first: it weighs the upload table against the GPU's
 * capabilities and returns the code to send and whether the data must be decoded. GL formats and
 * types are then looked up with that returned code, while source data is measured with the
 * texture's own code.
 */
#include "TextureFormatsGLES20.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/Image/Blit.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Core/Log/Log.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>
#include <cstring>

namespace
{
// In linear, srgb and type, 0 and -1 both mean that GL has no value, so readers test for greater
// than 0. A fallback of 0 ends up as RGBA32 (4).
struct UploadRow
{
    int32_t linear;
    int32_t srgb;
    int32_t type;
    int32_t fallback;
};

// One row per format code 0..36; codes above have no GL format and fall
// back to RGBA32.
constexpr int kUploadRows = 37;
// Indexed by format code, so the rows must stay in code order.
constexpr UploadRow kUploadTable[kUploadRows] = {
    {0, 0, 0, 0},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0},
    {GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 0},
    {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0},
    {-1, -1, -1, 4},
    {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_HALF_FLOAT_OES, 4},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0},
    {-1, -1, -1, 3},
    {-1, -1, -1, 1},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, -1, 0},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, -1, 0},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, -1, 0},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0},
    {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0},
    {-1, -1, -1, 0}, {-1, -1, -1, 0}, {-1, -1, -1, 0}, {-1, -1, -1, 0}, {-1, -1, -1, 0}, // 15..19
    {-1, -1, -1, 0}, {-1, -1, -1, 0}, {-1, -1, -1, 0}, {-1, -1, -1, 0}, {-1, -1, -1, 0}, // 20..24
    {-1, -1, -1, 0}, {-1, -1, -1, 0}, {-1, -1, -1, 0}, {-1, -1, -1, 0}, {-1, -1, -1, 0}, // 25..29
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, -1, -1, 0},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, -1, -1, 0},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, -1, -1, 0},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, -1, -1, 0},
    {GL_ETC1_RGB8_OES, -1, -1, 0},
    {GL_ATC_RGB_AMD, -1, -1, 0},
    {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, -1, -1, 0},
};

const UploadRow& Row(int format)
{
    // Fallback 4 lets codes outside the table, negative ones included, take the RGBA32 path
    // without a range check in the callers.
    static constexpr UploadRow kNone = {0, 0, 0, 4};
    return format >= 0 && format < kUploadRows ? kUploadTable[format] : kNone;
}

int BytesPerPixel(int format)
{
    switch (format)
    {
    case 1: return 1;
    case 2: case 7: case 9: case 13: return 2;
    case 3: case 8: return 3;
    case 4: case 5: case 14: return 4;
    case 6: return 16;
    case 17: return 8;
    default: return 0;
    }
}

int Blocks(int width, int height, int blockWidth, int blockHeight)
{
    // Rounds up, since a partly covered block is stored whole: 5 x 5 pixels in 4 x 4 blocks need 2
    // * 2 = 4 blocks.
    return ((width + blockWidth - 1) / blockWidth) * ((height + blockHeight - 1) / blockHeight);
}

int PvrtcSize(int format, int width, int height)
{
    // Sizes are in bits until the final division. Codes 30 and 31 count at least 16 x 8 pixels,
    // the other two 8 x 8, so a 4 x 4 level takes (8 * 32 + 7) / 8 = 32 bytes in both cases.
    if (format == 30 || format == 31)
        return (std::max(height, 8) * (width < 16 ? 32 : 2 * width) + 7) / 8;
    return (std::max(height, 8) * (width < 8 ? 32 : 4 * width) + 7) / 8;
}

} // namespace

bool IsCompressedTextureFormatGLES20(int format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 36) || (format >= 38 && format <= 59);
}

UploadFormatGLES20 GetUploadFormatGLES20(int format)
{
    UploadFormatGLES20 result;
    result.isCompressed = IsCompressedTextureFormatGLES20(format);
    // The range test comes first because it guards the index into the capability array.
    const bool supported = format >= 0 && format < kTextureFormatCapsCount && g_GraphicsCaps.supportsTextureFormat[format];
    if (Row(format).linear > 0 && supported)
    {
        result.format = format;
        return result;
    }
    // Reached when the table or the GPU rules the code out. An uncompressed code such as 8 just
    // gets its fallback 3; a compressed one such as 10 is decoded, and as its fallback is 0 the
    // result is 4.
    if (result.isCompressed)
    {
        result.isCompressed = false;
        result.decompress = true;
        // Codes 38 to 59 count as compressed but have no family name here, so they are marked for
        // decoding without a warning.
        const char* family = format >= 30 && format <= 33 ? "PVRTC"
                             : format >= 10 && format <= 12 ? "DXT"
                             : format == 34                 ? "ETC"
                             : format == 35 || format == 36 ? "ATC"
                                                            : nullptr;
        if (family)
            ConsolePrintf("WARNING: %s texture format is not supported, decompressing texture\n", family);
    }
    result.format = Row(format).fallback > 0 ? Row(format).fallback : 4;
    return result;
}

uint32_t UploadGLFormatGLES20(int format, bool srgb)
{
    const int32_t value = srgb ? Row(format).srgb : Row(format).linear;
    return value > 0 ? uint32_t(value) : 0;
}

uint32_t UploadGLTypeGLES20(int format)
{
    return Row(format).type > 0 ? uint32_t(Row(format).type) : 0;
}

uint32_t UploadGLInternalFormatGLES20(int format, bool srgb)
{
    // BGRA data goes to an RGBA texture.
    return format == 14 ? GL_RGBA : UploadGLFormatGLES20(format, srgb);
}

void CompressedLevelSizeGLES20(int format, bool srgb, int width, int height, uint32_t& internalFormat, int& size)
{
    internalFormat = UploadGLFormatGLES20(format, srgb);
    size = TextureLevelSizeGLES20(format, width, height);
}

int TextureLevelSizeGLES20(int format, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    switch (format)
    {
    case 10: case 34: case 35: case 41: case 42: case 45: case 46:
        return Blocks(width, height, 4, 4) * 8;
    case 11: case 12: case 36: case 43: case 44: case 47:
        return Blocks(width, height, 4, 4) * 16;
    case 30: case 31: case 32: case 33:
        return PvrtcSize(format, width, height);
    default:
        break;
    }
    // Two runs of six codes share the same block sizes, hence the modulo: 57 gives (57 - 48) % 6 =
    // 3, an 8 x 8 block. A block takes 16 bytes whatever its footprint.
    if (format >= 48 && format <= 59)
    {
        static constexpr int kAstcBlock[6] = {4, 5, 6, 8, 10, 12};
        const int block = kAstcBlock[(format - 48) % 6];
        return Blocks(width, height, block, block) * 16;
    }
    return width * height * BytesPerPixel(format);
}

bool TexturePixelFormatGLES20(int format, PixelFormat& out)
{
    out = GetPixelFormatForTextureFormat(format);
    if (out.IsInteger())
        return true;
    out = PixelFormat();
    return false;
}

void ConvertPixelsGLES20(const uint8_t* source, int sourceRowBytes, const PixelFormat& sourceFormat,
                         uint8_t* destination, int destinationRowBytes, const PixelFormat& destinationFormat,
                         int width, int height)
{
    if (!source || !destination)
        return;
    // The source is only read; the cast is there because ImageReference takes a writable pointer.
    const ImageReference from(width, height, sourceRowBytes, sourceFormat, const_cast<uint8_t*>(source));
    const ImageReference to(width, height, destinationRowBytes, destinationFormat, destination);
    Blit(to, from, kBlitNoScale);
}
