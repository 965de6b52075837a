#pragma once
// The stack of text formats that rich-text changes push and pop while a text
// is walked (glyph requests and layout). The top is the current format.

#include "Runtime/Core/Math/Color32.h"

#include <cstdint>
#include <vector>

struct FormatChange;

struct TextFormat
{
    int32_t style = 0;
    Color32 color{255, 255, 255, 255};
    int32_t size = 0; // 0: the font's size
    int32_t material = 0;
    float quadX = 0, quadY = 0, quadWidth = 1, quadHeight = 1;
};

class TextFormatStack
{
public:
    // Empties the stack and pushes (style, colour, size, material 0, quad 0, 0, 1, 1).
    void Init(Color32 color, int32_t size, int32_t style);
    // A closing change pops; any other pushes a copy of the top changed by its kind bits.
    void Apply(const FormatChange& change);
    const TextFormat& Top() const { return m_Formats.back(); }
    size_t Depth() const { return m_Formats.size(); }

private:
    std::vector<TextFormat> m_Formats;
};
