#pragma once
// Rich-text markup: the tags of a text (b, i, color, size, material, quad)
// as an ordered list of FormatChange records. Tags stay in the text; the
// layout skips them and applies the records at their positions. Malformed
// markup is no error: the list is emptied and the tags show as text.

#include "Runtime/Core/Math/Color32.h"

#include <cstdint>
#include <string>
#include <vector>

struct UTF16String;

enum FormatChangeFlags : int32_t
{
    kFormatBold = 1,
    kFormatItalic = 2,
    kFormatColor = 4,
    kFormatSize = 8,
    kFormatMaterial = 0x10,
    kFormatQuad = 0x20,
    kFormatClosing = 0x8000,
};

struct FormatChange
{
    int32_t start = 0;  // index of the tag's '<'
    int32_t length = 0; // '<' to '>' inclusive
    Color32 color{255, 255, 255, 255};
    int32_t size = 0;
    int32_t material = 0;
    float x = 0, y = 0, width = 1, height = 1; // quad, in texture coordinates
    int32_t flags = kFormatClosing;
};

// True when the markup is well formed; on false the list is empty.
bool ParseRichText(const UTF16String& text, std::vector<FormatChange>& changes);
// A colour name (any ASCII case) or #rgb, #rgba, #rrggbb, #rrggbbaa; white otherwise.
Color32 ParseColorValue(const std::string& value);
