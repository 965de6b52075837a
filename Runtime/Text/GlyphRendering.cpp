// RenderGlyph: face choice, synthetic style, size, load, render, 8-bit coverage.
#include "Runtime/Text/GlyphRendering.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"

#include "Runtime/Managers/BuiltinResourceManager.h"

#include "Runtime/Objects/ClassIDs.h"

#include "Runtime/Core/Log/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <cmath>

namespace
{
// Reused by every conversion. RenderGlyph may return a pointer into its buffer, which the next
// conversion overwrites.
FT_Bitmap s_ConversionBitmap;
bool s_ConversionBitmapReady = false;

int32_t FaceStyle(FT_Face face)
{
    // Maps FreeType's flags to the bits of the style argument: 1 for bold, 2 for italic.
    return ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 1 : 0) | ((face->style_flags & FT_STYLE_FLAG_ITALIC) ? 2 : 0);
}
} // namespace

int32_t GetLoadFlagsForRenderingMode(int32_t mode)
{
    // The cast turns negative modes into large values, which end in the default case.
    switch (uint32_t(mode))
    {
    case 0: return FT_LOAD_NO_HINTING;
    case 1: return FT_LOAD_DEFAULT;
    case 2: return FT_LOAD_TARGET_MONO;
    case 3: return FT_LOAD_NO_HINTING;
    default: ErrorString("Unknown font rendering mode."); return FT_LOAD_NO_HINTING;
    }
}

void CleanupGlyphConversionBitmap()
{
    if (s_ConversionBitmapReady && GetFreeTypeLibrary())
        FT_Bitmap_Done(GetFreeTypeLibrary(), &s_ConversionBitmap);
    s_ConversionBitmapReady = false;
}

const uint8_t* RenderGlyph(Font& font, uint32_t character, int32_t size, int32_t style, RenderedGlyph& out)
{
    // Size 0 means the font's own size.
    const int32_t pixelSize = size != 0 ? size : font.GetFontSize();
    const auto& fallbacks = font.GetFallbackFonts();
    FT_Face face = FindFontFace(font.GetFaces(), font.GetFontNames(), fallbacks.data(), fallbacks.size(), style,
                                character);
    if (!face)
    {
        auto* builtin = static_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID::Font, "Arial.ttf"));
        // When the font is itself the built-in one, its faces have already been searched.
        if (!builtin || builtin == &font)
            return nullptr;
        const auto& builtinFallbacks = builtin->GetFallbackFonts();
        face = FindFontFace(builtin->GetFaces(), font.GetFontNames(), builtinFallbacks.data(), builtinFallbacks.size(),
                            style, character);
        if (!face)
            return nullptr;
    }

    const int32_t faceStyle = FaceStyle(face);
    FT_Matrix matrix;
    // 16.16 fixed point: 0x14000 is 1.25 and 0x4000 is 0.25. Each is applied only if the style
    // asks for it and the face lacks it, so a bold face is not widened again.
    matrix.xx = ((style & 1) && !(faceStyle & 1)) ? 0x14000 : 0x10000;
    matrix.xy = ((style & 2) && !(faceStyle & 2)) ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    // The transform stays on the face, so it is set for every glyph, even as identity, and before
    // the load that applies it.
    FT_Set_Transform(face, &matrix, nullptr);
    // Sizes are in 1/64 points, and at 72 dpi a point is a pixel: 16 pixels are passed as 1024.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(double(pixelSize) * 64.0), 72, 72);

    const FT_UInt glyph = FT_Get_Char_Index(face, character);
    // Index 0 is FreeType's missing glyph.
    if (glyph == 0)
        return nullptr;
    const int32_t flags = GetLoadFlagsForRenderingMode(font.GetFontRenderingMode());
    if (FT_Load_Glyph(face, glyph, flags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    // Bits 16 to 19 of the load flags carry the render mode, so mode 2 renders in monochrome too.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_Render_Mode((flags >> 16) & 0xF)) != 0)
        return nullptr;

    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        FT_Library library = GetFreeTypeLibrary();
        if (!s_ConversionBitmapReady)
        {
            FT_Bitmap_New(&s_ConversionBitmap);
            s_ConversionBitmapReady = true;
        }
        // Rows are padded to multiples of 4 bytes: width 5 gives pitch 8.
        if (FT_Bitmap_Convert(library, bitmap, &s_ConversionBitmap, 4) != 0)
            return nullptr;
        bitmap = &s_ConversionBitmap;
        // Converted pixels hold grey levels, not coverage. With 2 levels the factor is 1, so a set
        // pixel goes from 1 to 255.
        if (s_ConversionBitmap.num_grays != 256 && s_ConversionBitmap.num_grays > 1)
        {
            const float factor = 1.0f / float(s_ConversionBitmap.num_grays - 1);
            const size_t count = size_t(s_ConversionBitmap.rows) * size_t(std::abs(s_ConversionBitmap.pitch));
            for (size_t i = 0; i < count; ++i)
                s_ConversionBitmap.buffer[i] = uint8_t(float(s_ConversionBitmap.buffer[i]) * factor * 255.0f);
        }
    }

    out.width = bitmap->width;
    out.rows = bitmap->rows;
    out.pitch = uint32_t(std::abs(bitmap->pitch));
    // The top is relative to the ascent and the height is negative: top 12, ascent 14 and 10 rows
    // give y -2 and height -10.
    out.vert = Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - font.GetAscent(), float(bitmap->width),
                     -float(bitmap->rows));
    out.advance = float(std::floor(double(slot->metrics.horiAdvance) / 64.0 + 0.5));
    // Tested after the metrics are written, so a space still delivers its advance.
    if (size_t(bitmap->rows) * bitmap->width == 0)
        return nullptr;
    return bitmap->buffer;
}
