#pragma once
// Font: the asset that supplies glyphs to every text on screen. A static font
// carries a prebuilt glyph texture and one CharacterInfo per character; a
// dynamic font (m_ConvertCase -2) keeps the bytes of a TrueType/OpenType file,
// renders glyphs through FreeType on demand (FontFaces.h, GlyphRendering.h)
// and packs them into its own Alpha8 texture (Font_Texture.cpp).
//
// Lookup: glyph indices below 256 at the font's own size and style sit in a
// direct table; every other (index, size, style) in a sorted table.
//
// Thread: main thread only.

#include "Runtime/Text/CharacterInfo.h"
#include "Runtime/Text/FontFaceKey.h"
#include "Runtime/Text/KerningTable.h"

#include "Runtime/Objects/LabelledAllocator.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class Texture;
class Texture2D;
namespace Kelto
{
class Material;
}
struct FormatChange;
struct FT_FaceRec_;
typedef struct FT_FaceRec_* FT_Face;

// The frame counter glyphs are stamped with; the player loop advances it once
// per frame.
int32_t GetFontFrameCounter();
void AdvanceFontFrameCounter();

// Characters below 32 are never rendered or cached.
inline bool IsPrintableCharacter(uint32_t character) { return character >= 32; }

class Font : public NamedObject
{
    KELTO_DECLARE_OBJECT(Font, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    template<class T>
    using FontVector = std::vector<T, LabelledAllocator<T, kMemFont>>;
    using CharacterInfos = FontVector<CharacterInfo>;
    using FaceMap = std::map<FontFaceKey, FT_Face>;

    // A free corner of the square being filled (square-local texels).
    struct PackPosition
    {
        int32_t x, y;
        bool operator==(const PackPosition&) const = default;
    };
    // Ordered by x + y, then x.
    struct PackPositionOrder
    {
        bool operator()(const PackPosition& a, const PackPosition& b) const
        {
            const int64_t sa = int64_t(a.x) + a.y, sb = int64_t(b.x) + b.y;
            return sa != sb ? sa < sb : a.x < b.x;
        }
    };
    using PackCandidates = std::set<PackPosition, PackPositionOrder, LabelledAllocator<PackPosition, kMemFont>>;
    struct PackRect
    {
        int32_t x, y, width, height;
    };

    static constexpr int32_t kDynamicFont = -2;

    Font(MemLabel label, ObjectCreationMode mode);
    ~Font() override;

    // Class hooks: font globals and the FreeType library (FontFaces.cpp).
    static void InitializeClass();
    static void CleanupClass();

    // Kerning 1, line spacing 0.1, ASCII offset 0, case 0; nothing else.
    void ResetToDefaults() override;
    // Builds the lookup; a dynamic font opens its faces and clears its texture.
    void AwakeAfterLoad(AwakeMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }

    // --- Glyph lookup.
    uint32_t ConvertCharacterIndex(uint32_t character) const;
    // Zeros and false when the glyph is missing; does not stamp it.
    void GetCharacterRenderInfo(uint32_t character, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                bool& flipped) const;
    // Stamps the glyph with the frame counter when it exists.
    bool HasCharacterInTexture(uint32_t character, int32_t size, int32_t style);
    // The script query: a dynamic font asks its face chain (at least 32 and a
    // face has the glyph); any other font its glyph table.
    bool HasCharacter(uint32_t character);
    float GetCharacterWidth(uint32_t character, int32_t size, int32_t style) const;
    float GetLineSpacing(int32_t size) const;
    float GetFontSizeForLineSpacing(float spacing) const;
    void RebuildCharacterLookup();
    void AddCharacterInfo(const Rectf& uv, const Rectf& vert, uint32_t character, bool flipped, int32_t size,
                          int32_t style, float advance);

    // --- Dynamic glyph texture (Font_Texture.cpp).
    // True when every printable character is in the texture afterwards.
    bool CacheFontForText(const uint16_t* characters, int32_t count, int32_t size, int32_t style,
                          const std::vector<FormatChange>& changes);
    bool ResetCachedTexture();
    bool AddCharacterToTexture(uint32_t character, int32_t size, int32_t style);
    bool IsRectFree(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // Finds a place for a cell in the current square (moving to the next
    // square when it is full), settles it towards the square's corner and
    // takes it; false when the texture is full. Square-local result.
    bool PackCell(int32_t width, int32_t height, PackRect& cell);
    void ResetPackingState();
    void GrowTexture(int32_t largest);
    // Tells the managed side that the texture was rebuilt.
    void InvokeTextureRebuilt();

    // --- Fields.
    int32_t GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int32_t offset) { m_AsciiStartOffset = offset; }
    float GetKerning() const { return m_Kerning; }
    void SetKerning(float kerning) { m_Kerning = kerning; }
    float GetLineSpacingField() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    int32_t GetCharacterSpacing() const { return m_CharacterSpacing; }
    void SetCharacterSpacing(int32_t spacing) { m_CharacterSpacing = spacing; }
    int32_t GetCharacterPadding() const { return m_CharacterPadding; }
    void SetCharacterPadding(int32_t padding) { m_CharacterPadding = padding; }
    int32_t GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int32_t mode) { m_ConvertCase = mode; }
    PPtr<Kelto::Material> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<Kelto::Material> material) { m_DefaultMaterial = material; }
    CharacterInfos& GetCharacterRects() { return m_CharacterRects; }
    const CharacterInfos& GetCharacterRects() const { return m_CharacterRects; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    KerningTable& GetKerningValues() { return m_KerningValues; }
    const KerningTable& GetKerningValues() const { return m_KerningValues; }
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float scale) { m_PixelScale = scale; }
    const FontVector<char>& GetFontData() const { return m_FontData; }
    void SetFontData(const void* data, size_t size);
    int32_t GetFontSize() const { return m_FontSize; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    uint32_t GetDefaultStyle() const { return m_DefaultStyle; }
    void SetDefaultStyle(uint32_t style) { m_DefaultStyle = style; }
    std::vector<std::string>& GetFontNames() { return m_FontNames; }
    const std::vector<std::string>& GetFontNames() const { return m_FontNames; }
    FontVector<PPtr<Font>>& GetFallbackFonts() { return m_FallbackFonts; }
    const FontVector<PPtr<Font>>& GetFallbackFonts() const { return m_FallbackFonts; }
    int32_t GetFontRenderingMode() const { return m_FontRenderingMode; }
    void SetFontRenderingMode(int32_t mode) { m_FontRenderingMode = mode; }

    const CharacterInfos& GetAsciiGlyphs() const { return m_AsciiGlyphs; }
    const std::vector<CharacterInfo>& GetGlyphTable() const { return m_GlyphTable; }
    FaceMap& GetFaces() { return m_Faces; }
    uint32_t GetTexWidth() const { return m_TexWidth; }
    uint32_t GetTexHeight() const { return m_TexHeight; }
    void SetTexSize(uint32_t width, uint32_t height)
    {
        m_TexWidth = width;
        m_TexHeight = height;
    }
    uint32_t GetPackSquareSize() const { return m_PackSquareSize; }
    void SetPackSquareSize(uint32_t size) { m_PackSquareSize = size; }
    uint32_t GetPackSquareIndex() const { return m_PackSquareIndex; }
    const PackCandidates& GetPackCandidates() const { return m_PackCandidates; }
    const FontVector<PackRect>& GetPackUsedRects() const { return m_PackUsedRects; }

private:
    // Size 0 for the font's own size; a static font logs and drops overrides.
    void NormalizeSizeAndStyle(int32_t& size, int32_t& style) const;
    // The record of the key, or null.
    const CharacterInfo* FindCharacter(uint32_t index, int32_t size, int32_t style) const;
    CharacterInfo* FindInGlyphTable(uint32_t index, int32_t size, int32_t style);
    void EnterIntoLookup(const CharacterInfo& info);
    void ConvertOldLayout();
    Texture2D* GetTexture2D() const;
    // Records stamped this frame appended to chars (sizes/styles -1 for the given ones).
    void CollectCharactersUsedThisFrame(std::vector<uint16_t>& characters, std::vector<int32_t>& sizes,
                                        std::vector<int32_t>& styles) const;
    bool FindPackedCell(int32_t width, int32_t height, PackRect& cell);
    void CloseFaces();

    // Serialized.
    int32_t m_AsciiStartOffset = 0;
    float m_Kerning = 1.0f;
    float m_LineSpacing = 0.1f;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_ConvertCase = 0;
    PPtr<Kelto::Material> m_DefaultMaterial;
    CharacterInfos m_CharacterRects;
    PPtr<Texture> m_Texture;
    KerningTable m_KerningValues;
    float m_PixelScale = 0.1f;
    FontVector<char> m_FontData;
    int32_t m_FontSize = 0;
    float m_Ascent = 0;
    uint32_t m_DefaultStyle = 0;
    std::vector<std::string> m_FontNames;
    FontVector<PPtr<Font>> m_FallbackFonts;
    int32_t m_FontRenderingMode = 0;

    // Runtime.
    CharacterInfos m_AsciiGlyphs;
    std::vector<CharacterInfo> m_GlyphTable;
    FaceMap m_Faces;
    uint32_t m_TexWidth = 256;
    uint32_t m_TexHeight = 256;
    uint32_t m_PackSquareSize = 1;
    uint32_t m_PackSquareIndex = 0;
    PackCandidates m_PackCandidates;
    PackCandidates::iterator m_PackCursor;
    FontVector<PackRect> m_PackUsedRects;
};
