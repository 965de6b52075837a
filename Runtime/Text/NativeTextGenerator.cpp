/*
 * Turns a settings record into vertices, cursor records and line records placed around a pivot.
 * Populate scales the limits, then runs a fresh TextLayoutGenerator over the text with the member
 * vertex buffer as its output. With best fit on, the earlier passes only test whether a size fits
 * and one last pass produces the result; without it the first pass is the last. That result is
 * shifted and flipped from y down to y up, and m_Valid is set at the very end.
 */
#include "Runtime/Text/NativeTextGenerator.h"

#include "Runtime/Text/TextLayoutGenerator.h"
#include "Runtime/Text/UTF16String.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int32_t kMaxGeneratedFontSize = 1000;

// Bounded before the conversion: a huge scale or size from a script must not overflow the int.
// A negative size means nothing to a font; it counts as 0 (the font's own size).
int32_t ScaledSize(float value)
{
    const float size = std::floor(value);
    // The negated test also catches NaN, which compares false with everything, so it ends at 1000
    // like infinity instead of reaching the cast. 12.9 gives 12.
    if (!(size < float(kMaxGeneratedFontSize)))
        return kMaxGeneratedFontSize;
    return size > 0 ? int32_t(size) : 0;
}

float SnapGenerated(float v) { return std::floor(v + 0.5f); }

// Four vertices per UTF-16 unit plus four more, so 3 units give 16. Shrinking to 0 first makes the
// default vertex cover the whole buffer, leaving nothing from an earlier pass.
void ResetGeneratedVertices(DynamicArray<TextVertex>& vertices, int32_t length)
{
    TextVertex vertex;
    vertex.position = Vector3f(0, 0, 0);
    vertex.normal = Vector3f(0, 0, -1);
    vertex.color = Color32(255, 255, 255, 255);
    vertex.uv0 = Vector2f(0, 0);
    vertex.uv1 = Vector2f(0, 0);
    vertex.tangent = Vector4f(1, 0, 0, -1);
    vertices.resize_uninitialized(0);
    vertices.resize_initialized(size_t(length) * 4 + 4, vertex);
}
} // namespace

bool NativeTextGenerator::Populate(const TextGenerationSettings& s)
{
    m_Valid = false;
    if (!s.font)
        return false;
    const float scale = s.scaleFactor > 0 ? s.scaleFactor : 1.0f;
    // The anchor counts row by row over a 3 by 3 grid: 5 gives column 2 here and row 1 below. Out
    // of range acts as 0.
    const int32_t column = s.anchor >= 0 && s.anchor <= 8 ? s.anchor % 3 : 0;
    const float width = scale * s.extents.x + 0.0001f;
    const float height = scale * s.extents.y + 0.0001f;
    const float wrapWidth = s.horizontalOverflow == 1 ? std::numeric_limits<float>::max() : width;
    const float maxHeight = s.verticalOverflow == 1 ? std::numeric_limits<float>::max() : height;

    int32_t size = ScaledSize(float(s.fontSize) * scale);
    const int32_t minSize = ScaledSize(float(s.resizeTextMinSize) * scale);
    // Taking the larger of the two keeps the range from inverting: min 20 with max 10 searches 20
    // to 20.
    const int32_t maxSize = ScaledSize(float(std::max(s.resizeTextMinSize, s.resizeTextMaxSize)) * scale);
    if (s.resizeTextForBestFit)
        size = std::max(std::min(size, maxSize), minSize);

    const UTF16String text(s.text);
    ResetGeneratedVertices(m_Vertices, text.length);
    int32_t lo = minSize, hi = maxSize, current = size, lastGood = size;
    float ratio = 1;
    bool finalPass = !s.resizeTextForBestFit;
    for (;;)
    {
        TextLayoutSettings layout;
        layout.text = text;
        layout.font = s.font;
        layout.color = s.color;
        layout.fontSize = size;
        layout.wrapWidth = wrapWidth;
        layout.maxHeight = maxHeight;
        layout.richText = s.richText;
        layout.fontStyle = s.fontStyle;
        layout.tagScale = scale;
        layout.lineSpacing = s.lineSpacing;
        layout.sizeRatio = ratio;
        layout.alignment = column;
        layout.tabSize = 4;
        layout.pixelCorrect = true;
        layout.allowOverflow = s.generateOutOfBounds;
        layout.vertexBuffer = &m_Vertices;
        TextLayoutGenerator generator(layout);
        const bool ok = generator.Prepare() && generator.Layout();
        if (!finalPass)
        {
            int32_t nextLo = lo, nextHi = hi;
            if (ok)
            {
                lastGood = current;
                nextLo = current;
            }
            else
                nextHi = current - 1;
            if (nextLo >= nextHi)
            {
                finalPass = true;
                current = lastGood;
            }
            else
            {
                lo = nextLo;
                hi = nextHi;
                // Rounding up keeps the probe above lo, so a success raises lo, a failure lowers
                // hi, and the search ends. With 10 to 40 starting at 40, a failure leaves 10 to 39
                // and tries 10 + 15 = 25.
                current = lo + int32_t(std::ceil(float(hi - lo) / 2.0f));
            }
            // fontSize stays the same in every pass and only this ratio changes: trying 25 with
            // size 40 lays out at 0.625.
            ratio = size != 0 ? float(current) / float(size) : 1.0f;
            ResetGeneratedVertices(m_Vertices, text.length);
            continue;
        }

        // Finish.
        m_FontSizeUsedForBestFit = current;
        int32_t row = s.anchor >= 0 && s.anchor <= 8 ? s.anchor / 3 : 0;
        if (generator.GetLineHeight() > maxHeight && row > 0)
            row = 0;
        const Rectf e = generator.GetExtents();
        m_ExtentsWidth = s.horizontalOverflow == 1 && s.updateBounds ? e.width : width;
        m_ExtentsHeight = s.verticalOverflow == 1 && s.updateBounds ? e.height : height;
        const float cx = SnapGenerated(column == 0 ? 0 : column == 1 ? m_ExtentsWidth * 0.5f : m_ExtentsWidth);
        const float ox = cx - s.pivot.x * m_ExtentsWidth;
        // d is the free height. Height 100, text 20, middle row and pivot 0.5 give d 80, cy 40 and
        // oy about -10, so layout y 0 to 20 becomes 10 to -10, centred on the pivot.
        const float d = m_ExtentsHeight - e.height;
        const float cy = SnapGenerated(row == 0 ? 0 : row == 1 ? d * 0.5f : d);
        const float oy = cy - (1 - s.pivot.y) * m_ExtentsHeight;

        m_VertexCount = generator.GetVertexCount();
        for (int32_t i = 0; i < m_VertexCount; ++i)
        {
            Vector3f& p = m_Vertices[size_t(i)].position;
            p.x += ox;
            p.y = -(oy + p.y);
        }
        m_Vertices.resize_uninitialized(size_t(m_VertexCount));
        const DynamicArray<Vector2f>& cursors = generator.GetCursorPositions();
        const DynamicArray<float>& widths = generator.GetCharWidths();
        m_Characters.resize_uninitialized(cursors.size());
        for (size_t i = 0; i < cursors.size(); ++i)
            m_Characters[i] = {Vector2f(cursors[i].x + ox, -(oy + cursors[i].y)), widths[i]};
        const DynamicArray<int32_t>& starts = generator.GetLineStarts();
        const DynamicArray<float>& heights = generator.GetLineHeights();
        m_Lines.resize_uninitialized(starts.size());
        // Heights lose their fraction here: 11.7 is stored as 11.
        for (size_t i = 0; i < starts.size(); ++i)
            m_Lines[i] = {starts[i], int32_t(heights[i])};
        m_Valid = true;
        return true;
    }
}
