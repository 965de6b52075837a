// Font: construction, reset, glyph lookup and the after-load step.
#include "Runtime/Text/Font.h"

#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/FontServices.h"

#include "Runtime/Textures/Texture.h"
#include "Runtime/Shaders/Material.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <algorithm>
#include <cstring>

KELTO_IMPLEMENT_OBJECT(Font)

namespace
{
// Stamps glyph use. It moves only through AdvanceFontFrameCounter and is separate from the frame
// count that ages text meshes.
int32_t s_FontFrameCounter = 0;

// The sort order of m_GlyphTable: index, then size, then style, so (65, 0, 1) comes before (65,
// 12, 0). Searching and inserting must both use it, or the binary search misses records.
bool GlyphKeyLess(const CharacterInfo& a, uint32_t index, int32_t size, int32_t style)
{
    if (a.index != index)
        return a.index < index;
    if (a.size != size)
        return a.size < size;
    return a.style < style;
}
} // namespace

int32_t GetFontFrameCounter() { return s_FontFrameCounter; }
void AdvanceFontFrameCounter() { ++s_FontFrameCounter; }

Font::Font(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode), m_AsciiGlyphs(256)
{
    // The cursor is an iterator into the candidates, so the first position goes in before the
    // cursor is taken.
    m_PackCandidates.insert(PackPosition{0, 0});
    m_PackCursor = m_PackCandidates.begin();
}

Font::~Font() { CloseFaces(); }

// Closes each face before the map forgets it. Calling it again is harmless, since the map is then
// empty.
void Font::CloseFaces()
{
    for (auto& entry : m_Faces)
        CloseFontFace(entry.second);
    m_Faces.clear();
}

void Font::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

// Faces are not reopened here; AwakeAfterLoad does that for a dynamic font.
void Font::SetFontData(const void* data, size_t size)
{
    CloseFaces(); // they read the bytes being replaced
    m_FontData.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
}

uint32_t Font::ConvertCharacterIndex(uint32_t character) const
{
    // Modes 1 (upper case) and 2 (lower case) work on the low byte alone, which is then
    // sign-extended. In mode 1 with offset 32, 'a' (97) becomes 'A' (65) and gives index 33.
    if (m_ConvertCase == 1 || m_ConvertCase == 2)
    {
        uint8_t low = uint8_t(character & 0xFF);
        if (m_ConvertCase == 2 && low >= 'A' && low <= 'Z')
            low |= 0x20;
        else if (m_ConvertCase == 1 && low >= 'a' && low <= 'z')
            low &= uint8_t(~0x20);
        // Unsigned: a stored offset may be any 32-bit value, and the index
        // wraps as the signed difference would.
        return uint32_t(int32_t(int8_t(low))) - uint32_t(m_AsciiStartOffset);
    }
    // A character below the offset wraps to a huge index, which lies outside the 256 direct slots
    // and is searched for in the glyph table.
    return character - uint32_t(m_AsciiStartOffset);
}

void Font::NormalizeSizeAndStyle(int32_t& size, int32_t& style) const
{
    // The font's own size is stored as 0, so with a size of 16 a request for 16 and one for 0 find
    // the same glyph. This comes before the check below, so a font that is not dynamic accepts its
    // own size without an error.
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
}

// For the first 256 indices at default size and style the result is never null: an unfilled slot
// is returned as a blank record with zero width. Other keys give null when missing.
const CharacterInfo* Font::FindCharacter(uint32_t index, int32_t size, int32_t style) const
{
    if (index < 256 && size == 0 && style == 0)
        return &m_AsciiGlyphs[index];
    return const_cast<Font*>(this)->FindInGlyphTable(index, size, style);
}

CharacterInfo* Font::FindInGlyphTable(uint32_t index, int32_t size, int32_t style)
{
    // The 0 is only a placeholder for the searched value; the real key is captured by the lambda.
    // The pointer returned holds until the table next changes.
    auto it = std::lower_bound(m_GlyphTable.begin(), m_GlyphTable.end(), 0,
                               [&](const CharacterInfo& info, int) { return GlyphKeyLess(info, index, size, style); });
    if (it != m_GlyphTable.end() && it->index == index && it->size == size && it->style == style)
        return &*it;
    return nullptr;
}

void Font::GetCharacterRenderInfo(uint32_t character, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                  bool& flipped) const
{
    NormalizeSizeAndStyle(size, style);
    const CharacterInfo* info = FindCharacter(ConvertCharacterIndex(character), size, style);
    if (!info)
    {
        vert = uv = Rectf(0, 0, 0, 0);
        flipped = false;
        return;
    }
    vert = info->vert;
    uv = info->uv;
    flipped = info->flipped;
}

bool Font::HasCharacterInTexture(uint32_t character, int32_t size, int32_t style)
{
    NormalizeSizeAndStyle(size, style);
    const uint32_t index = ConvertCharacterIndex(character);
    CharacterInfo* info = nullptr;
    // Unlike FindCharacter, this must tell a filled slot from a blank one, so it checks for
    // kNoIndex. A blank slot falls through to the table, which holds no such keys, and the answer
    // is false.
    if (index < 256 && size == 0 && style == 0 && m_AsciiGlyphs[index].index != CharacterInfo::kNoIndex)
        info = &m_AsciiGlyphs[index];
    else
        info = FindInGlyphTable(index, size, style);
    if (!info)
        return false;
    // Marks the lookup's copy of the glyph, not the record in m_CharacterRects.
    info->lastUsedFrame = s_FontFrameCounter;
    return true;
}

// A dynamic font asks whether some face, fallback fonts included, can supply the character, even
// if it is not in the texture yet. Other fonts have only what their texture holds.
bool Font::HasCharacter(uint32_t character)
{
    if (IsDynamic())
        return IsPrintableCharacter(character) &&
               FindFontFace(m_Faces, m_FontNames, m_FallbackFonts.data(), m_FallbackFonts.size(), 0, character);
    return HasCharacterInTexture(character, 0, 0);
}

float Font::GetCharacterWidth(uint32_t character, int32_t size, int32_t style) const
{
    NormalizeSizeAndStyle(size, style);
    const CharacterInfo* info = FindCharacter(ConvertCharacterIndex(character), size, style);
    return info ? info->width * m_Kerning : 0.0f;
}

// Scales the spacing from the font's own size: with size 16 and spacing 18, a request for 32 gives
// 36. Size 0 means the font's own size, and a font size of 0 would divide by zero, so both return
// the spacing unscaled.
float Font::GetLineSpacing(int32_t size) const
{
    if (size != 0 && m_FontSize != 0)
        return float(size) * m_LineSpacing / float(m_FontSize);
    return m_LineSpacing;
}

// The inverse of GetLineSpacing: in the same font a spacing of 36 leads back to size 32.
float Font::GetFontSizeForLineSpacing(float spacing) const { return float(m_FontSize) * spacing / m_LineSpacing; }

void Font::EnterIntoLookup(const CharacterInfo& info)
{
    if (info.index >= 256 || info.size != 0 || info.style != 0)
    {
        auto it = std::lower_bound(
            m_GlyphTable.begin(), m_GlyphTable.end(), 0,
            [&](const CharacterInfo& entry, int) { return GlyphKeyLess(entry, info.index, info.size, info.style); });
        if (it != m_GlyphTable.end() && it->index == info.index && it->size == info.size && it->style == info.style)
            return; // the earlier record stays
        // Inserting at the lower bound keeps the table sorted.
        m_GlyphTable.insert(it, info);
        return;
    }
    // In the direct slots a later record replaces an earlier one with the same key.
    m_AsciiGlyphs[info.index] = info;
}

// m_CharacterRects is the source and both lookups hold copies, so changes to the records show up
// only after a rebuild.
void Font::RebuildCharacterLookup()
{
    m_AsciiGlyphs.assign(256, CharacterInfo());
    m_GlyphTable.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        // A record without an index takes its position, so the third one becomes 2. It is written
        // back to the record and stays fixed from then on.
        if (info.index == CharacterInfo::kNoIndex)
            info.index = uint32_t(i);
        EnterIntoLookup(info);
    }
}

void Font::AddCharacterInfo(const Rectf& uv, const Rectf& vert, uint32_t character, bool flipped, int32_t size,
                            int32_t style, float advance)
{
    CharacterInfo info;
    info.index = character - uint32_t(m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    // The same rule as in NormalizeSizeAndStyle; otherwise a glyph added at the font's own size
    // would not be found.
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedFrame = s_FontFrameCounter;
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    EnterIntoLookup(info);
}

// Turns sizes stored relative to the texture into pixels. With a pixel scale of -16 and a texture
// 256 wide, scale is 16 / 256 = 0.0625: quads become 16 by -16, a width of 0.5 becomes 8 and a
// line spacing of 1 becomes 16.
void Font::ConvertOldLayout()
{
    Texture* texture = m_Texture.Dereference();
    if (!texture)
    {
        if (Kelto::Material* material = m_DefaultMaterial.Dereference())
            texture = material->GetTexture(FastPropertyName("_MainTex").index);
    }
    // A texture of width 0 would make the scale infinite: treat it as no texture.
    float scale = 1.0f;
    if (texture && texture->GetImageWidth() != 0)
        scale = -m_PixelScale / float(texture->GetImageWidth());
    // Now positive, so a later AwakeAfterLoad does not convert again.
    m_PixelScale = scale;
    for (CharacterInfo& info : m_CharacterRects)
    {
        info.vert = Rectf(0, 0, 1.0f / scale, -1.0f / scale);
        info.width = info.width / scale;
    }
    m_LineSpacing = m_LineSpacing / scale;
}

void Font::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // A negative pixel scale marks the old layout. Conversion has to come before the rebuild,
    // which copies the records.
    if (m_PixelScale < 0)
        ConvertOldLayout();
    RebuildCharacterLookup();
    const FontServices& services = GetFontServices();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            m_FontNames.push_back("Arial");
        }
        // Open faces are closed before new ones are loaded from the font data, and the glyph
        // texture is reset before anyone is told about it.
        CloseFaces();
        LoadFontFacesFromMemory(*this);
        ResetCachedTexture();
        if (mode & 1)
            InvokeTextureRebuilt();
        else if (services.updateAllTextMeshes)
            services.updateAllTextMeshes();
        return;
    }
    if (!(mode & 1) && services.updateAllTextMeshes)
        services.updateAllTextMeshes();
}

// The callback is optional; without one nothing happens.
void Font::InvokeTextureRebuilt()
{
    if (const auto notify = GetFontServices().invokeTextureRebuilt)
        notify(*this);
}
