#pragma once
// Glyph rendering: one character of a dynamic font, at a pixel size and with
// style bits, into an 8-bit coverage bitmap (0 empty, 255 full) and its
// metrics. Bold and italic the face lacks are imitated by a transform
// (widening by a quarter, shearing by a quarter). Main thread: the faces'
// transforms and the shared conversion bitmap are global state.

#include "Runtime/Core/Math/Rectf.h"

#include <cstdint>

class Font;

struct RenderedGlyph
{
    uint32_t width = 0;
    uint32_t rows = 0;
    uint32_t pitch = 0;
    Rectf vert{0, 0, 0, 0};
    float advance = 0;
};

// The coverage rows (valid until the next call), or null. When null because
// no face or glyph exists the output is not written; an empty glyph (a space)
// delivers its metrics with null.
const uint8_t* RenderGlyph(Font& font, uint32_t character, int32_t size, int32_t style, RenderedGlyph& out);
// FreeType load flags of a rendering mode; an unknown mode logs
// "Unknown font rendering mode." and renders without hinting.
int32_t GetLoadFlagsForRenderingMode(int32_t mode);
// Class clean-up: the shared conversion bitmap.
void CleanupGlyphConversionBitmap();
