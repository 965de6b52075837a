#pragma once
// One layout pass: a UTF-16 text, a font and settings become four vertices
// per character (glyph quads; degenerate quads for spaces, tabs, newlines,
// markup and the end), triangle indices per material slot (at most 8), one
// cursor position and advance per character, each line's first character
// and height, and the block's extents.
//
// Layout space: x to the right, y downward, the first line's top at y = 0.
// Users move and flip the result. The font's glyph texture must hold the
// characters: Prepare requests them from a dynamic font.
//
// One object per pass; keeps nothing between passes. Main thread only.

#include "Runtime/Text/RichText.h"
#include "Runtime/Text/TextFormatStack.h"
#include "Runtime/Text/TextVertex.h"
#include "Runtime/Text/UTF16String.h"

#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstdint>
#include <limits>
#include <vector>

class Font;

struct TextLayoutSettings
{
    UTF16String text;       // copied into the generator
    Font* font = nullptr;   // must not be null
    Color32 color{255, 255, 255, 255};
    int32_t fontSize = 0;   // 0: the font's own size
    float wrapWidth = 0;    // <= 0: no wrapping
    float maxHeight = std::numeric_limits<float>::max();
    bool richText = false;
    int32_t fontStyle = 0;  // 1 bold, 2 italic, 3 both
    float tagScale = 1;     // on sizes given by markup
    float lineSpacing = 1;  // factor on the font's line spacing
    float sizeRatio = 1;    // on fontSize and markup sizes (best fit)
    int32_t alignment = 0;  // 0 left, 1 centre, 2 right
    int32_t tabSize = 4;    // tab stops, in widths of a space
    bool pixelCorrect = false;
    bool allowOverflow = false; // keep laying out lines past maxHeight
    // Output. Its size on entry bounds the characters laid out: (size - 4) / 4.
    DynamicArray<TextVertex>* vertexBuffer = nullptr;
};

class TextLayoutGenerator
{
public:
    static constexpr int32_t kMaxMaterials = 8;
    // 4 × 16382 + 4 vertices keep every 16-bit index in range.
    static constexpr int32_t kMaxCharacters = 16382;

    explicit TextLayoutGenerator(const TextLayoutSettings& settings);
    TextLayoutGenerator(const TextLayoutGenerator&) = delete;
    TextLayoutGenerator& operator=(const TextLayoutGenerator&) = delete;

    // Parses markup, requests glyphs, sets the line metrics; whether one empty
    // line fits maxHeight.
    bool Prepare();
    // Lays out characters 0..charLimit (the end acts as a final newline);
    // false when something did not fit or the pass stopped early.
    bool Layout();
    // x offset (by alignment), y 0, width and height of the block.
    Rectf GetExtents() const;

    // Lets slot 0 of the index lists start in caller memory (capacity indices);
    // it moves to the heap only when that runs out. Call between Prepare and Layout.
    void SetIndexScratch(uint16_t* memory, size_t capacity);

    // --- Outputs, read after Layout.
    int32_t GetVertexCount() const { return m_VertexCursor; }
    int32_t GetMaterialCount() const { return m_MaterialCount; }
    const DynamicArray<uint16_t>& GetIndices(int32_t material) const { return m_MaterialIndices[material]; }
    int32_t GetCharLimit() const { return m_CharLimit; }
    const DynamicArray<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const DynamicArray<float>& GetCharWidths() const { return m_CharWidths; }
    const DynamicArray<int32_t>& GetLineStarts() const { return m_LineStarts; }
    const DynamicArray<float>& GetLineHeights() const { return m_LineHeights; }
    float GetLineHeight() const { return m_LineHeight; }
    float GetBaseLineHeight() const { return m_BaseLineHeight; }

private:
    float Snap(float value) const;
    TextVertex& Vertex(int32_t index) { return (*m_Settings.vertexBuffer)[size_t(index)]; }
    float CharHeight(int32_t index) const;
    float MaxCharHeight(int32_t first, int32_t last) const; // inclusive; 0 when empty
    void WriteDegenerateQuad();
    void AddQuadIndices(int32_t material, int32_t firstVertex);
    // Moves the written vertices and cursor positions of characters [first, first + count).
    void Move(int32_t first, int32_t count, float dx, float dy);
    void Align(int32_t first, int32_t count, float width);
    float BaselineShift() const;
    void ApplyFormatChanges();
    bool Glyph(uint16_t character);
    bool WordWrap();
    void Space();
    bool Tab();
    // The first steps of a newline (quad, align, shift, line record).
    void EndLine();
    void StartLine();
    bool Newline();

    TextLayoutSettings m_Settings;
    std::vector<FormatChange> m_FormatChanges;
    DynamicArray<uint16_t> m_MaterialIndices[kMaxMaterials];
    TextFormatStack m_FormatStack;
    int32_t m_Size = 0;
    int32_t m_TabSize = 0;
    int32_t m_FormatIndex = 0;
    int32_t m_CharIndex = 0;
    int32_t m_LastChar = -1;
    int32_t m_WordStart = 0, m_LineStart = 0, m_RunStart = 0;
    int32_t m_CharLimit = 0;
    int32_t m_MaterialCount = 1;
    float m_LineHeight = 0, m_LineWidth = 0, m_WordWidth = 0;
    float m_RunStartX = 0, m_WordStartX = 0, m_RunWidth = 0;
    int32_t m_RunCount = 0;
    float m_MaxWidth = 0;
    float m_PenX = 0, m_PenY = 0, m_PenZ = 0;
    float m_BaseLineHeight = 0;
    std::vector<float> m_CharHeights;
    bool m_Fits = true;
    DynamicArray<Vector2f> m_CursorPositions;
    DynamicArray<int32_t> m_LineStarts;
    DynamicArray<float> m_LineHeights;
    DynamicArray<float> m_CharWidths;
    int32_t m_VertexCursor = 0; // next vertex to write (character i owns 4i..4i+3)
};
