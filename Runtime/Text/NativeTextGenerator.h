#pragma once
// The native side of the scripts' text generator: each managed generator owns
// one of these, which keeps the result of its last populate (UI vertices,
// per-character cursor records, per-line records, the extents and the font
// size best fit chose). A populate runs the layout pass once, or several
// times while best fit searches for the largest size whose text fits.
// Nothing is shared between generators and no Mesh is made.
//
// Output space: y up, placed by the pivot inside the extents. Main thread only.

#include "Runtime/Text/TextVertex.h"

#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstdint>
#include <string>

class Font;

struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12);

struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
};
static_assert(sizeof(UILineInfo) == 8);

struct TextGenerationSettings
{
    std::string text;           // UTF-8
    Font* font = nullptr;       // null: the populate fails
    Color32 color{255, 255, 255, 255};
    int32_t fontSize = 0;
    float scaleFactor = 1;      // <= 0 acts as 1
    float lineSpacing = 1;
    int32_t fontStyle = 0;
    bool richText = true;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 10;
    int32_t resizeTextMaxSize = 40;
    int32_t verticalOverflow = 0;   // 0 truncate, 1 overflow
    int32_t horizontalOverflow = 0; // 0 wrap, 1 overflow
    bool updateBounds = false;
    int32_t anchor = 0;             // 0-8
    Vector2f extents{0, 0};
    Vector2f pivot{0, 0};
    bool generateOutOfBounds = false;
};

class NativeTextGenerator
{
public:
    // False (arrays keep their contents, counts report 0) with a null font.
    bool Populate(const TextGenerationSettings& settings);

    bool IsValid() const { return m_Valid; }
    Rectf GetRectExtents() const { return Rectf(0, 0, m_ExtentsWidth, m_ExtentsHeight); }
    int32_t GetVertexCount() const { return m_Valid ? m_VertexCount : 0; }
    int32_t GetCharacterCount() const { return m_Valid ? int32_t(m_Characters.size()) : 0; }
    int32_t GetLineCount() const { return m_Valid ? int32_t(m_Lines.size()) : 0; }
    int32_t GetFontSizeUsedForBestFit() const { return m_FontSizeUsedForBestFit; }
    const DynamicArray<TextVertex>& GetVertices() const { return m_Vertices; }
    const DynamicArray<UICharInfo>& GetCharacters() const { return m_Characters; }
    const DynamicArray<UILineInfo>& GetLines() const { return m_Lines; }

private:
    DynamicArray<TextVertex> m_Vertices;
    DynamicArray<UICharInfo> m_Characters;
    DynamicArray<UILineInfo> m_Lines;
    bool m_Valid = false;
    float m_ExtentsWidth = 0, m_ExtentsHeight = 0;
    int32_t m_VertexCount = 0;
    int32_t m_FontSizeUsedForBestFit = 0;
};
