/*
 * Answers how a format code is sent to GL from one table built at compile time. Entries are
 * written sparsely and spread into an array indexed by code, so a look-up is a range check and an
 * index. The sRGB and internal format functions follow a Convert row to its target, because the
 * target's format is what GL gets. Some range tests repeat facts of the table, so a changed entry
 * may need them changed too.
 */
#include "TextureFormatsGLES30.h"

#include "Platform/Gles/GlesFunctions.h"

namespace
{
using UploadKindGLES30 = TextureUploadKindGLES30;

constexpr int kFormatRowCountGLES30 = 60;

struct FormatEntryGLES30
{
    int code;
    TextureFormatRowGLES30 row;
};

constexpr TextureFormatRowGLES30 PlainRowGLES30(uint32_t linear, uint32_t srgb, uint32_t format, uint32_t type)
{
    return {UploadKindGLES30::Plain, linear, srgb, format, type, 0};
}

// Rows that leave srgb at 0 stay linear in every colour space. Format and type are 0 because
// glCompressedTexImage2D takes neither.
constexpr TextureFormatRowGLES30 CompressedRowGLES30(uint32_t linear, uint32_t srgb = 0)
{
    return {UploadKindGLES30::Compressed, linear, srgb, 0, 0, 0};
}

// The target must itself be a Plain row, since the look-ups follow a conversion only once: 5 goes
// to 4 and 8 to 3.
constexpr TextureFormatRowGLES30 ConvertRowGLES30(int target)
{
    return {UploadKindGLES30::Convert, 0, 0, 0, 0, target};
}

// The order is free, as each entry carries its code, but a code listed twice would keep the later
// row. Code 34 shares the ETC2 RGB8 format with 45, since ETC2 decoders also read ETC1 data. Codes
// 54 to 59 repeat the ASTC formats of 48 to 53.
constexpr FormatEntryGLES30 kFormatEntriesGLES30[] = {
    {1, PlainRowGLES30(GL_ALPHA, 0, GL_ALPHA, GL_UNSIGNED_BYTE)},
    {2, PlainRowGLES30(GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4)},
    {3, PlainRowGLES30(GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE)},
    {4, PlainRowGLES30(GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE)},
    {5, ConvertRowGLES30(4)},
    {6, PlainRowGLES30(GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT)},
    {7, PlainRowGLES30(GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5)},
    {8, ConvertRowGLES30(3)},
    {9, PlainRowGLES30(GL_LUMINANCE_ALPHA, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE)},
    {10, CompressedRowGLES30(GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT)},
    {11, CompressedRowGLES30(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT)},
    {12, CompressedRowGLES30(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT)},
    {13, PlainRowGLES30(GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4)},
    // BGRA32 goes to GL as the 2.0 device sends it (the extension's format).
    {14, PlainRowGLES30(GL_BGRA_EXT, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE)},
    {30, CompressedRowGLES30(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG)},
    {31, CompressedRowGLES30(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG)},
    {32, CompressedRowGLES30(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG)},
    {33, CompressedRowGLES30(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG)},
    {34, CompressedRowGLES30(GL_COMPRESSED_RGB8_ETC2)},
    {35, CompressedRowGLES30(GL_ATC_RGB_AMD)},
    {36, CompressedRowGLES30(GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD)},
    {37, PlainRowGLES30(GL_BGRA_EXT, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE)},
    {41, CompressedRowGLES30(GL_COMPRESSED_R11_EAC)},
    {42, CompressedRowGLES30(GL_COMPRESSED_SIGNED_R11_EAC)},
    {43, CompressedRowGLES30(GL_COMPRESSED_RG11_EAC)},
    {44, CompressedRowGLES30(GL_COMPRESSED_SIGNED_RG11_EAC)},
    {45, CompressedRowGLES30(GL_COMPRESSED_RGB8_ETC2)},
    {46, CompressedRowGLES30(GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2)},
    {47, CompressedRowGLES30(GL_COMPRESSED_RGBA8_ETC2_EAC)},
    {48, CompressedRowGLES30(GL_COMPRESSED_RGBA_ASTC_4x4_KHR)},
    {49, CompressedRowGLES30(GL_COMPRESSED_RGBA_ASTC_5x5_KHR)},
    {50, CompressedRowGLES30(GL_COMPRESSED_RGBA_ASTC_6x6_KHR)},
    {51, CompressedRowGLES30(GL_COMPRESSED_RGBA_ASTC_8x8_KHR)},
    {52, CompressedRowGLES30(GL_COMPRESSED_RGBA_ASTC_10x10_KHR)},
    {53, CompressedRowGLES30(GL_COMPRESSED_RGBA_ASTC_12x12_KHR)},
    {54, CompressedRowGLES30(GL_COMPRESSED_RGBA_ASTC_4x4_KHR)},
    {55, CompressedRowGLES30(GL_COMPRESSED_RGBA_ASTC_5x5_KHR)},
    {56, CompressedRowGLES30(GL_COMPRESSED_RGBA_ASTC_6x6_KHR)},
    {57, CompressedRowGLES30(GL_COMPRESSED_RGBA_ASTC_8x8_KHR)},
    {58, CompressedRowGLES30(GL_COMPRESSED_RGBA_ASTC_10x10_KHR)},
    {59, CompressedRowGLES30(GL_COMPRESSED_RGBA_ASTC_12x12_KHR)},
};

struct FormatTableGLES30
{
    // Zeroed first, so codes without an entry (0, 15 to 29 and 38 to 40) keep the kind None.
    TextureFormatRowGLES30 rows[kFormatRowCountGLES30] = {};

    constexpr FormatTableGLES30()
    {
        // For the constexpr table this runs during compilation, where a code outside 0..59 is an
        // error instead of a write past the array.
        for (const FormatEntryGLES30& entry : kFormatEntriesGLES30)
            rows[entry.code] = entry.row;
    }
};

constexpr FormatTableGLES30 kFormatTableGLES30;

// Must name the codes whose row has an sRGB format; one left out here would stay linear despite
// its table column.
bool HasSRGBColumnCodeGLES30(int format)
{
    return format == 3 || format == 4 || format == 10 || format == 11 || format == 12;
}
} // namespace

const TextureFormatRowGLES30& GetTextureFormatRowGLES30(int format)
{
    // Static, because the function returns a reference to it.
    static constexpr TextureFormatRowGLES30 kNone = {};
    return format >= 0 && format < kFormatRowCountGLES30 ? kFormatTableGLES30.rows[format] : kNone;
}

bool IsCompressedFormatGLES30(int format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 36) || (format >= 41 && format <= 59);
}

bool UsesSRGBGLES30(int format, int colorSpace)
{
    const TextureFormatRowGLES30& row = GetTextureFormatRowGLES30(format);
    // The conversion target decides, as it is what GL receives: code 5 in colour space 1 is judged
    // as 4 and so counts as sRGB.
    const int code = row.kind == UploadKindGLES30::Convert ? row.conversionTarget : format;
    return (colorSpace == 1 || colorSpace == 2) && HasSRGBColumnCodeGLES30(code);
}

uint32_t TextureInternalFormatGLES30(int format, int colorSpace)
{
    const TextureFormatRowGLES30& own = GetTextureFormatRowGLES30(format);
    const TextureFormatRowGLES30& row =
        own.kind == UploadKindGLES30::Convert ? GetTextureFormatRowGLES30(own.conversionTarget) : own;
    // Code 5 thus gives GL_SRGB8_ALPHA8 in colour space 1 and GL_RGBA8 in colour space 0.
    if (UsesSRGBGLES30(format, colorSpace) && row.srgbInternalFormat != 0)
        return row.srgbInternalFormat;
    return row.linearInternalFormat;
}

const char* CompressedFormatFamilyName(int format)
{
    // The ranges do not overlap, so the order of the tests is free. Codes 48 to 59 (ASTC) fall
    // through to UNKNOWN.
    if (format >= 30 && format <= 33)
        return "PVRTC";
    if (format >= 10 && format <= 12)
        return "DXT";
    if (format == 34)
        return "ETC1";
    if (format == 35 || format == 36)
        return "ATC";
    if (format >= 45 && format <= 47)
        return "ETC2";
    if (format >= 41 && format <= 44)
        return "EAC";
    return "UNKNOWN";
}
