/*
 * Walks the text once, writing a quad for each character at a moving pen and shifting lines into
 * place as they end. Prepare must run before Layout, since it sizes the buffers, requests the
 * glyphs and sets the character limit. Layout then lets ApplyFormatChanges consume markup at the
 * current index and passes the next character to Glyph, Space, Tab or Newline. Lines end in
 * EndLine or WordWrap, which record, align and advance the pen downward. Moves go by character
 * index, so each consumed character must write exactly four vertices, visible or not.
 */
#include "Runtime/Text/TextLayoutGenerator.h"

#include "Runtime/Text/Font.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace
{
constexpr uint16_t kLayoutNewline = 10;

// Rounds to the nearest whole number with halves upward: 2.5 gives 3 and -2.5 gives -2.
float LayoutFloor(float value) { return std::floor(value + 0.5f); }
} // namespace

// The ratio is applied before rounding: size 15 at ratio 0.5 is 7.5 and becomes 8. The result is
// also the base format's size, so text outside markup uses it.
TextLayoutGenerator::TextLayoutGenerator(const TextLayoutSettings& settings) : m_Settings(settings)
{
    const int32_t requested = settings.fontSize != 0 ? settings.fontSize : settings.font->GetFontSize();
    m_Size = int32_t(std::floor(float(requested) * settings.sizeRatio + 0.5f));
    m_FormatStack.Init(settings.color, m_Size, settings.fontStyle);
}

float TextLayoutGenerator::Snap(float value) const { return m_Settings.pixelCorrect ? LayoutFloor(value) : value; }

bool TextLayoutGenerator::Prepare()
{
    Font& font = *m_Settings.font;
    if (m_Settings.richText)
        ParseRichText(m_Settings.text, m_FormatChanges);

    m_MaterialCount = 1;
    int32_t smallestSize = INT_MAX;
    for (FormatChange& change : m_FormatChanges)
    {
        // Markup sizes are scaled and cut to whole numbers: 20 at tagScale 1 and sizeRatio 0.5
        // gives 10. Size 0 falls back to m_Size, which already contains sizeRatio, so the ratio is
        // not applied twice.
        if (change.flags & kFormatSize)
        {
            change.size = change.size != 0 ? int32_t(float(change.size) * m_Settings.tagScale * m_Settings.sizeRatio)
                                            : int32_t(float(m_Size) * m_Settings.tagScale);
            smallestSize = std::min(smallestSize, change.size);
        }
        if (change.flags & (kFormatMaterial | kFormatQuad))
        {
            // The material later indexes m_MaterialIndices, so a value outside the array is
            // replaced by slot 0 here. The count is the highest slot used plus one, even if lower
            // slots stay empty.
            if (change.material >= kMaxMaterials || change.material < 0)
            {
                char message[64];
                std::snprintf(message, sizeof(message), "Only %d materials are allowed per TextMesh.", kMaxMaterials);
                WarningString(message);
                change.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.material + 1);
        }
    }
    // The base line height comes from the smallest size in use. Lines start at that height and
    // grow with their characters; starting from a larger size would keep lines of small text too
    // tall.
    const int32_t minSize = std::min(m_Size, smallestSize);

    // The space is requested separately because tab stops need its width even when the text has
    // none.
    static const uint16_t kSpace = ' ';
    font.CacheFontForText(&kSpace, 1, m_Size, m_Settings.fontStyle, {});
    font.CacheFontForText(m_Settings.text.data, m_Settings.text.length, m_Size, m_Settings.fontStyle, m_FormatChanges);

    const float spaceWidth = font.GetCharacterWidth(' ', m_Size, m_Settings.fontStyle);
    // A space 2.5 wide and tabSize 4 give stops every 10 units. A font without a space width
    // counts as 4 wide.
    m_TabSize = int32_t((spaceWidth != 0 ? spaceWidth : 4.0f) * float(m_Settings.tabSize));

    m_BaseLineHeight = Snap(font.GetLineSpacing(minSize) * m_Settings.lineSpacing);
    m_LineHeight = m_BaseLineHeight;
    m_CharHeights.clear();
    m_PenX = m_PenY = m_PenZ = 0;

    // The end quad needs four vertices even when a caller sized the buffer too small.
    DynamicArray<TextVertex>& vertices = *m_Settings.vertexBuffer;
    if (vertices.size() < 4)
        vertices.resize_initialized(4, TextVertex());
    // Four vertices are held back for the end quad: a buffer of 44 allows (44 - 4) / 4 = 10
    // characters. Longer text is cut there.
    m_CharLimit = std::min(m_Settings.text.length, int32_t((vertices.size() - 4) / 4));
    // The sum is taken in 64 bits so that it can't overflow. 16382 characters need 65532 vertices
    // and pass; 16383 would need 65536, too many for 16-bit indices.
    if (4 * int64_t(m_CharLimit) + 4 > 65535)
        m_CharLimit = kMaxCharacters;
    // One entry more than the characters, for the position at the end of the text.
    m_CursorPositions.resize_initialized(size_t(m_CharLimit) + 1, Vector2f(0, 0));
    m_CharWidths.resize_initialized(size_t(m_CharLimit) + 1, 0.0f);
    m_VertexCursor = 0;
    m_Fits = m_BaseLineHeight <= m_Settings.maxHeight;
    return m_Fits;
}

void TextLayoutGenerator::SetIndexScratch(uint16_t* memory, size_t capacity)
{
    m_MaterialIndices[0].assign_external(memory, memory + capacity);
    m_MaterialIndices[0].resize_uninitialized(0);
}

// Heights are pushed in character order by ApplyFormatChanges, so entry i belongs to character i.
// Indices outside the list are clamped to its ends.
float TextLayoutGenerator::CharHeight(int32_t index) const
{
    if (m_CharHeights.empty())
        return m_BaseLineHeight;
    return m_CharHeights[std::min(size_t(std::max(index, 0)), m_CharHeights.size() - 1)];
}

float TextLayoutGenerator::MaxCharHeight(int32_t first, int32_t last) const
{
    float height = 0;
    for (int32_t i = first; i <= last; ++i)
        height = std::max(height, CharHeight(i));
    return height;
}

// All four corners sit at the pen and no indices are added, so nothing is drawn, but the slot
// keeps later characters at their expected vertices.
void TextLayoutGenerator::WriteDegenerateQuad()
{
    const Color32 color = m_FormatStack.Top().color;
    for (int corner = 0; corner < 4; ++corner)
    {
        TextVertex& v = Vertex(m_VertexCursor++);
        v.position = Vector3f(m_PenX, m_PenY, m_PenZ);
        v.color = color;
        v.uv0 = Vector2f(0, 0);
    }
}

// Two triangles share the diagonal from corner 0 to corner 2: for b = 0 the indices are 1, 2, 0
// and 2, 3, 0.
void TextLayoutGenerator::AddQuadIndices(int32_t material, int32_t b)
{
    DynamicArray<uint16_t>& indices = m_MaterialIndices[material];
    const uint16_t order[6] = {uint16_t(b + 1), uint16_t(b + 2), uint16_t(b), uint16_t(b + 2), uint16_t(b + 3),
                               uint16_t(b)};
    for (uint16_t index : order)
        indices.push_back(index);
}

// Stops at the character limit and at the last written vertex, so a range may include characters
// whose quads don't exist yet.
void TextLayoutGenerator::Move(int32_t first, int32_t count, float dx, float dy)
{
    for (int32_t i = first; i < first + count && i <= m_CharLimit; ++i)
    {
        m_CursorPositions[size_t(i)].x += dx;
        m_CursorPositions[size_t(i)].y += dy;
        for (int32_t v = 4 * i; v < 4 * i + 4 && v < m_VertexCursor; ++v)
        {
            Vertex(v).position.x += dx;
            Vertex(v).position.y += dy;
        }
    }
}

void TextLayoutGenerator::Align(int32_t first, int32_t count, float width)
{
    if (m_Settings.alignment == 1)
        Move(first, count, Snap(-width * 0.5f), 0);
    else if (m_Settings.alignment == 2)
        Move(first, count, -width, 0);
}

// How far a line must move down so that its tallest text fits below the line's top. With a dynamic
// font of size 20 and ascent 16, a line as high as size 30 needs gives 16 * (30 / 20 - 1) = 8. The
// line spacing factor is divided out first, since it is spacing and not glyph size.
float TextLayoutGenerator::BaselineShift() const
{
    const Font& font = *m_Settings.font;
    if (!font.IsDynamic())
        return m_LineHeight - m_BaseLineHeight;
    const float h = m_Settings.lineSpacing > 0 ? m_LineHeight / m_Settings.lineSpacing : m_LineHeight;
    if (font.GetFontSize() == 0 || font.GetLineSpacingField() == 0)
        return 0;
    const float size = font.GetFontSizeForLineSpacing(h);
    return Snap(font.GetAscent() * (size / float(font.GetFontSize()) - 1.0f));
}

// Loops because several tags can follow each other directly. On return m_CharIndex is at the next
// character to lay out, and m_CharHeights has an entry for it.
void TextLayoutGenerator::ApplyFormatChanges()
{
    const Font& font = *m_Settings.font;
    while (m_FormatIndex < int32_t(m_FormatChanges.size()) && m_CharIndex >= m_FormatChanges[m_FormatIndex].start)
    {
        const FormatChange& change = m_FormatChanges[m_FormatIndex];
        const int32_t first = m_CharIndex;
        m_CharIndex += change.length;
        const int32_t last = std::min(m_CharIndex, m_CharLimit);
        // Tag characters keep their quads (degenerate) so character i still owns vertices 4i..4i+3.
        for (int32_t i = first; i < last; ++i)
        {
            WriteDegenerateQuad();
            m_CursorPositions[size_t(i)] = Vector2f(m_PenX, m_PenY);
            m_CharHeights.push_back(m_LineHeight);
        }
        // The limit falls inside this tag: stop at the limit without applying the change, and add
        // the height entry for the end position.
        if (m_CharIndex > m_CharLimit)
        {
            m_CharIndex = m_CharLimit;
            m_CharHeights.push_back(m_LineHeight);
            return;
        }
        m_FormatStack.Apply(change);
        const TextFormat& top = m_FormatStack.Top();
        // An inline image takes over the quad of its tag's last character, so the degenerate one
        // just written is taken back. With size 20, font size 10 and ascent 8 it is 16 high; a
        // source rectangle of 0.5 by 0.25 then makes it 32 wide. A rectangle without height gets
        // width 0 instead of a division by zero.
        if ((change.flags & (kFormatClosing | kFormatQuad)) == kFormatQuad && m_CharIndex > 0)
        {
            const float ascent = font.GetAscent();
            float height = ascent;
            if (font.GetFontSize() != 0)
                height = float(top.size != 0 ? top.size : font.GetFontSize()) / float(font.GetFontSize()) * ascent;
            const float width = change.height != 0 ? height * change.width / change.height : 0.0f;
            const float baseline = m_PenY + ascent;
            const float upper = baseline - height;
            m_VertexCursor -= 4;
            const Vector3f corners[4] = {Vector3f(m_PenX, upper, m_PenZ), Vector3f(m_PenX + width, upper, m_PenZ),
                                         Vector3f(m_PenX + width, baseline, m_PenZ),
                                         Vector3f(m_PenX, baseline, m_PenZ)};
            const Vector2f uvs[4] = {Vector2f(change.x, change.y + change.height),
                                     Vector2f(change.x + change.width, change.y + change.height),
                                     Vector2f(change.x + change.width, change.y), Vector2f(change.x, change.y)};
            for (int corner = 0; corner < 4; ++corner)
            {
                TextVertex& v = Vertex(m_VertexCursor++);
                v.position = corners[corner];
                v.uv0 = uvs[corner];
                v.color = top.color;
            }
            m_PenX = Snap(m_PenX + width);
            m_LineWidth = m_PenX;
            // The image can be taller than the text around it, so it raises the line directly.
            m_LineHeight = std::max(m_LineHeight, height);
            AddQuadIndices(top.material, 4 * (m_CharIndex - 1));
        }
        ++m_FormatIndex;
    }
    // Uses the format left on top after the changes, which is the one the coming character is
    // drawn with.
    m_CharHeights.push_back(Snap(font.GetLineSpacing(m_FormatStack.Top().size) * m_Settings.lineSpacing));
}

// The quad is written before the wrap test because WordWrap moves it along with the rest of the
// word, or takes it back when the pass stops.
bool TextLayoutGenerator::Glyph(uint16_t c)
{
    Font& font = *m_Settings.font;
    const TextFormat& top = m_FormatStack.Top();
    const int32_t i = m_CharIndex;
    Rectf vert, uv;
    bool flipped = false;
    font.GetCharacterRenderInfo(c, top.size, top.style, vert, uv, flipped);
    float advance = font.GetCharacterWidth(c, top.size, top.style);
    if (m_Settings.pixelCorrect)
    {
        advance = LayoutFloor(advance);
        vert = Rectf(LayoutFloor(vert.x), LayoutFloor(vert.y), LayoutFloor(vert.width), LayoutFloor(vert.height));
    }
    m_CharWidths[size_t(i)] = advance;

    const KerningTable::Storage& pairs = font.GetKerningValues().GetPairs();
    // -1 means that no glyph came before. The lookup is a binary search, so the pairs must be
    // sorted by key.
    if (!pairs.empty() && m_LastChar != -1)
    {
        const KerningTable::key_type key(uint16_t(m_LastChar), c);
        const auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                                         [](const KerningTable::value_type& pair, const KerningTable::key_type& k)
                                         { return pair.first < k; });
        if (it != pairs.end() && it->first == key)
        {
            // Kerning is stored for the font's own size: -1 at font size 10 becomes -2 at layout
            // size 20.
            float k = it->second;
            if (m_Size != 0 && font.GetFontSize() != 0)
                k *= float(m_Size) / float(font.GetFontSize());
            m_PenX += Snap(k);
        }
    }

    // The y values are negated because layout space has y downward.
    const Vector3f corners[4] = {Vector3f(vert.x, -vert.y, 0), Vector3f(vert.x + vert.width, -vert.y, 0),
                                 Vector3f(vert.x + vert.width, -vert.y - vert.height, 0),
                                 Vector3f(vert.x, -vert.y - vert.height, 0)};
    Vector2f uvs[4] = {Vector2f(uv.x, uv.y + uv.height), Vector2f(uv.x + uv.width, uv.y + uv.height),
                       Vector2f(uv.x + uv.width, uv.y), Vector2f(uv.x, uv.y)};
    // Exchanging the two opposite corners makes v run along the quad's width and u along its
    // height, for a glyph stored turned in the texture.
    if (flipped)
        std::swap(uvs[0], uvs[2]);
    for (int corner = 0; corner < 4; ++corner)
    {
        TextVertex& v = Vertex(m_VertexCursor++);
        v.position = Vector3f(corners[corner].x + m_PenX, corners[corner].y + m_PenY, m_PenZ);
        v.uv0 = uvs[corner];
        v.color = top.color;
    }
    AddQuadIndices(top.material, 4 * i);
    m_LineHeight = std::max(m_LineHeight, CharHeight(i));

    // A glyph that ends exactly at the wrap width still fits. With letters of 10 and a width of
    // 35, the fourth (30 + 10) wraps.
    if (m_Settings.wrapWidth > 0 && m_PenX + advance > m_Settings.wrapWidth && !WordWrap())
        return false;

    m_WordWidth += advance;
    m_PenX += advance;
    // Spaces join the line width only once a glyph follows them, so trailing spaces don't affect
    // alignment. With letters of 10 and spaces of 5, "ab " counts 20 and "a b" counts 25.
    m_LineWidth += advance + m_RunWidth;
    m_RunWidth = 0;
    m_RunCount = 0;
    m_LastChar = c;
    return true;
}

// Ends the line before the current word and carries the word, with the glyph just written, to the
// next line. Returns false only if the pass must stop for lack of height.
bool TextLayoutGenerator::WordWrap()
{
    const int32_t i = m_CharIndex;
    if (m_WordStart == m_LineStart)
    {
        // A single word fills the line: break it here.
        m_WordStart = i;
        m_WordWidth = 0;
        m_WordStartX = m_RunStartX = m_PenX;
        m_RunStart = m_LineStart;
    }
    float finishedHeight =
        m_WordStart > m_LineStart ? MaxCharHeight(m_LineStart, m_WordStart - 1) : CharHeight(m_LineStart);
    m_LineHeight = std::max(m_BaseLineHeight, MaxCharHeight(m_WordStart, i));
    bool stopping = false;
    // The next line must fit as well: with lines of 10 and maxHeight 25, the second ends at 20 and
    // fits, the third would end at 30.
    if (m_PenY + finishedHeight + m_LineHeight > m_Settings.maxHeight)
    {
        m_Fits = false;
        if (!m_Settings.allowOverflow)
        {
            // Without a next line the started word stays on this one, so its height counts here
            // too.
            finishedHeight = std::max(finishedHeight, MaxCharHeight(m_WordStart, i - 1));
            stopping = true;
        }
    }
    const float shift = BaselineShift();
    if (shift != 0)
    {
        const int32_t end = stopping ? i : m_WordStart;
        Move(m_LineStart, end - m_LineStart, 0, shift);
    }
    m_LineStarts.push_back(m_LineStart);
    m_LineHeights.push_back(finishedHeight);
    if (stopping)
    {
        // The glyph's quad is dropped with its indices: none may point past the written vertices.
        m_VertexCursor -= 4;
        DynamicArray<uint16_t>& indices = m_MaterialIndices[m_FormatStack.Top().material];
        indices.resize_uninitialized(indices.size() >= 6 ? indices.size() - 6 : 0);
        Align(m_LineStart, i - m_RunCount - m_LineStart, m_PenX - m_RunWidth);
        m_MaxWidth = std::max(m_MaxWidth, m_PenX);
        m_PenY += finishedHeight;
        return false;
    }
    // m_RunStartX is where the trailing spaces began, so they are left out of the aligned width.
    Align(m_LineStart, m_WordStart - m_LineStart, m_RunStartX);
    m_MaxWidth = std::max(m_MaxWidth, m_WordStartX);
    m_PenY += finishedHeight;
    // Letters of 10, a space of 5 and wrap width 40: in "ab cd" the d would end at 45. The word
    // started at 25, so c moves to 0, d to 10, and the pen goes from 35 to 10. Glyph then adds d's
    // advance.
    Move(m_WordStart, i - m_WordStart + 1, -m_WordStartX, finishedHeight);
    m_PenX -= m_WordStartX;
    m_LineWidth = m_WordWidth;
    // The finished line's trailing spaces are not the new line's.
    m_RunWidth = 0;
    m_RunCount = 0;
    m_LineStart = m_RunStart = m_WordStart;
    m_WordStartX = 0;
    return true;
}

// Never wraps itself: spaces may run past the wrap width, and the next glyph starts the new line.
// The following character becomes the start of a new word.
void TextLayoutGenerator::Space()
{
    const int32_t i = m_CharIndex;
    WriteDegenerateQuad();
    const TextFormat& top = m_FormatStack.Top();
    const float w = m_Settings.font->GetCharacterWidth(' ', top.size, top.style);
    m_CharWidths[size_t(i)] = w;
    if (m_RunWidth == 0)
    {
        m_RunStartX = m_PenX;
        m_RunStart = i;
    }
    m_RunWidth += w;
    m_RunCount += 1;
    m_WordStart = i + 1;
    m_WordWidth = 0;
    m_WordStartX = m_PenX + w;
    m_PenX += w;
}

// Moves to the next stop strictly right of the pen: with stops every 40, both 40 and 50 go to 80.
// A stop beyond the wrap width ends the line as a newline does.
bool TextLayoutGenerator::Tab()
{
    const int32_t i = m_CharIndex;
    if (m_RunWidth == 0)
    {
        m_RunStartX = m_PenX;
        m_RunStart = i;
    }
    m_RunWidth = 0;
    m_RunCount = 0;
    // A zero tab stop would divide by zero: such a tab stays where it is.
    const float stop =
        m_TabSize > 0 ? float(m_TabSize) * (std::floor(m_PenX / float(m_TabSize)) + 1.0f) : m_PenX;
    if (m_Settings.wrapWidth <= 0 || stop <= m_Settings.wrapWidth)
    {
        m_CharWidths[size_t(i)] = stop - m_PenX;
        m_PenX = stop;
        // The stop already covers any spaces before the tab, which is why the pending run was
        // cleared above.
        m_LineWidth = stop;
        WriteDegenerateQuad();
        m_WordStart = i + 1;
        m_WordWidth = 0;
        m_WordStartX = m_PenX;
        return true;
    }
    // EndLine writes the tab's quad, so this path must not write one itself.
    EndLine();
    if (m_PenY + CharHeight(i) > m_Settings.maxHeight)
    {
        m_Fits = false;
        if (!m_Settings.allowOverflow)
            return false;
    }
    StartLine();
    return true;
}

// The quad comes first so that the ending character's vertices and cursor move with its line. The
// pen advances by the height recorded for the line.
void TextLayoutGenerator::EndLine()
{
    const int32_t i = m_CharIndex;
    WriteDegenerateQuad();
    m_CharWidths[size_t(i)] = 0;
    Align(m_LineStart, i - m_LineStart + 1, m_LineWidth);
    if (const float shift = BaselineShift(); shift != 0)
        Move(m_LineStart, i - m_LineStart + 1, 0, shift);
    m_LineStarts.push_back(m_LineStart);
    m_LineHeights.push_back(m_LineHeight);
    m_MaxWidth = std::max(m_MaxWidth, m_LineWidth);
    m_PenY += m_LineHeight;
}

// m_CharIndex is still the character that ended the line, so the new one starts just after it.
// m_WordWidth and m_WordStartX need no reset: WordWrap sets them if the line's first word
// overflows, and Space or Tab set them before any later word.
void TextLayoutGenerator::StartLine()
{
    m_LineHeight = m_BaseLineHeight;
    m_PenX = 0;
    m_LineWidth = 0;
    m_RunWidth = 0;
    m_RunCount = 0;
    m_RunStart = m_WordStart = m_LineStart = m_CharIndex + 1;
}

// With allowOverflow the next line is started even when it doesn't fit, and false only reports the
// overflow.
bool TextLayoutGenerator::Newline()
{
    EndLine();
    const bool ok = m_PenY + CharHeight(m_CharIndex) <= m_Settings.maxHeight;
    if (!ok && !m_Settings.allowOverflow)
        return false;
    StartLine();
    return ok;
}

bool TextLayoutGenerator::Layout()
{
    m_CharIndex = 0;
    for (;;)
    {
        // Must come before the index is read, because it can move m_CharIndex past markup.
        ApplyFormatChanges();
        const int32_t index = m_CharIndex;
        const uint16_t c = index < m_CharLimit ? m_Settings.text.data[index] : kLayoutNewline;
        m_CursorPositions[size_t(index)] = Vector2f(m_PenX, m_PenY);
        switch (c)
        {
        case '\t':
            if (!Tab())
                return false;
            break;
        case ' ':
            Space();
            break;
        case kLayoutNewline:
            if (!Newline())
            {
                // The closing newline has no line after it, so its failure is no overflow. One
                // line of height 10 in maxHeight 10 fails the check (10 + 10 > 10) but still fits.
                m_Fits = m_Fits && index == m_CharLimit;
                if (!m_Settings.allowOverflow)
                    return m_Fits;
            }
            break;
        default:
            if (!Glyph(c))
                return false;
            break;
        }
        m_CharIndex = index + 1;
        // Tested after the switch so that the end position also gets a cursor position and its
        // quad.
        if (index >= m_CharLimit)
            break;
    }
    return m_Fits;
}

// m_PenY is the sum of the recorded line heights. The x offset repeats the shift Align gives a
// line as wide as the widest: a centred block 30 wide starts at -15.
Rectf TextLayoutGenerator::GetExtents() const
{
    const float width = Snap(m_MaxWidth);
    switch (m_Settings.alignment)
    {
    case 0: return Rectf(0, 0, width, m_PenY);
    case 1: return Rectf(Snap(-m_MaxWidth * 0.5f), 0, width, m_PenY);
    case 2: return Rectf(-width, 0, width, m_PenY);
    default: return Rectf(0, 0, 0, m_PenY);
    }
}
