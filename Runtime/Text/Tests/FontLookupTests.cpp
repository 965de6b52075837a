// Glyph keys, the two lookup tables, metrics and the old-layout conversion.
#include "Runtime/Text/Tests/FontTestFixture.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>
#include <cstdint>

namespace
{
CharacterInfo Record(uint32_t index, float width, int32_t size = 0, int32_t style = 0)
{
    CharacterInfo info;
    info.index = index;
    info.width = width;
    info.size = size;
    info.style = style;
    info.vert = Rectf(0, 0, width, -width);
    return info;
}

TEST_F(FontTest, CharacterCodesBecomeGlyphIndices)
{
    const struct
    {
        int32_t convertCase, offset;
        uint32_t character, index;
    } kCases[] = {
        {0, 32, 'A', 33},
        {0, 0, 0x141, 0x141},                    // full 32 bits without case conversion
        {-2, 5, 0x10000, 0x10000 - 5},
        {1, 0, 'a', 'A'},                        // lower case turned to upper
        {1, 0, 'A', 'A'},
        {2, 0, 'A', 'a'},
        {2, 3, 0x141, 0x61 - 3},                 // only the low byte counts
        {2, 0, 0xE9, uint32_t(-23)},             // bytes from 0x80 are negative
        {2, 4, 0xE9, uint32_t(-23 - 4)},
        {7, 1, 'b', 'b' - 1},                    // unknown modes act as 0
        // Stored offsets at the ends of the range wrap, as in 32 bits.
        {1, INT32_MIN, 'a', 0x80000041u},
        {2, INT32_MAX, 0xE9, uint32_t(-23) - 0x7FFFFFFFu},
        {0, INT32_MIN, 5, 0x80000005u},
    };
    Font* font = NewStaticFont();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "case " << c.convertCase << " offset " << c.offset << " char " << c.character);
        font->SetConvertCase(c.convertCase);
        font->SetAsciiStartOffset(c.offset);
        EXPECT_EQ(font->ConvertCharacterIndex(c.character), c.index);
    }
}

TEST_F(FontTest, LookupUsesTheAsciiSlotsAndTheSortedGlyphTable)
{
    Font* font = NewStaticFont();
    font->SetKerning(2);
    // Index 300 twice (the first stays), index 65 twice (the later wins), and
    // a record without index takes its position.
    CharacterInfo unnamed = Record(CharacterInfo::kNoIndex, 4);
    font->GetCharacterRects() = {Record(300, 5), Record(65, 6), Record(300, 7), Record(65, 8), unnamed};
    font->RebuildCharacterLookup();
    EXPECT_EQ(font->GetCharacterRects()[4].index, 4u);
    EXPECT_EQ(font->GetGlyphTable().size(), 1u);
    EXPECT_EQ(font->GetCharacterWidth(300, 0, 0), 10.0f);
    EXPECT_EQ(font->GetCharacterWidth(65, 0, 0), 16.0f);
    EXPECT_EQ(font->GetCharacterWidth(4, 0, 0), 8.0f);
    EXPECT_TRUE(font->HasCharacterInTexture(300, 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture(65, 0, 0));
    // An empty ASCII slot holds no glyph; the answer is zeros.
    EXPECT_FALSE(font->HasCharacterInTexture('z', 0, 0));
    Rectf vert(1, 1, 1, 1), uv(1, 1, 1, 1);
    bool flipped = true;
    font->GetCharacterRenderInfo('z', 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf(0, 0, 0, 0));
    EXPECT_EQ(uv, Rectf(0, 0, 0, 0));
    EXPECT_FALSE(flipped);
    font->GetCharacterRenderInfo(300, 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf(0, 0, 5, -5));

    // Finding a glyph stamps it with the frame counter.
    AdvanceFontFrameCounter();
    EXPECT_TRUE(font->HasCharacterInTexture(300, 0, 0));
    EXPECT_EQ(font->GetGlyphTable()[0].lastUsedFrame, GetFontFrameCounter());
}

TEST_F(FontTest, SizeAndStyleOverridesAreForDynamicFontsOnly)
{
    Font* font = NewStaticFont();
    font->SetFontSize(20);
    font->GetCharacterRects() = {Record('A', 9)};
    font->RebuildCharacterLookup();
    ConsoleCapture console;
    EXPECT_EQ(font->GetCharacterWidth('A', 20, 0), 9.0f); // the font's own size is size 0
    EXPECT_EQ(console.WriteCount(), 0u);
    EXPECT_EQ(font->GetCharacterWidth('A', 21, 0), 9.0f); // answered for size 0
    EXPECT_TRUE(font->HasCharacterInTexture('A', 0, 1));
    EXPECT_EQ(console.Count("Font size and style overrides are only supported for dynamic fonts."), 2);

    // A dynamic font keys other sizes and styles apart.
    Font* dynamic = NewDynamicFont(kLiberationSansRegularPath, 16);
    dynamic->AddCharacterInfo(Rectf(0, 0, 0, 0), Rectf(0, 0, 1, 1), 'A', false, 16, 0, 5);
    dynamic->AddCharacterInfo(Rectf(0, 0, 0, 0), Rectf(0, 0, 1, 1), 'A', false, 24, 0, 7);
    dynamic->AddCharacterInfo(Rectf(0, 0, 0, 0), Rectf(0, 0, 1, 1), 'A', false, 24, 1, 8);
    EXPECT_EQ(dynamic->GetCharacterWidth('A', 0, 0), 5.0f);
    EXPECT_EQ(dynamic->GetCharacterWidth('A', 16, 0), 5.0f);
    EXPECT_EQ(dynamic->GetCharacterWidth('A', 24, 0), 7.0f);
    EXPECT_EQ(dynamic->GetCharacterWidth('A', 24, 1), 8.0f);
    EXPECT_EQ(dynamic->GetCharacterWidth('A', 25, 0), 0.0f);
    EXPECT_EQ(console.Count("overrides"), 2);
}

TEST_F(FontTest, LineSpacingScalesWithTheRequestedSize)
{
    Font* font = NewStaticFont();
    font->SetLineSpacing(18);
    EXPECT_EQ(font->GetLineSpacing(32), 18.0f); // no font size
    font->SetFontSize(16);
    EXPECT_EQ(font->GetLineSpacing(0), 18.0f);
    EXPECT_EQ(font->GetLineSpacing(32), 36.0f);
    EXPECT_EQ(font->GetFontSizeForLineSpacing(36), 32.0f);
}

TEST_F(FontTest, OldLayoutIsConvertedWithTheTextureWidth)
{
    const struct
    {
        int textureWidth; // -1: no texture
        float scale;
    } kCases[] = {{256, 0.046875f}, {-1, 1.0f}, {0, 1.0f}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.textureWidth);
        Font* font = NewStaticFont();
        if (c.textureWidth >= 0)
        {
            Texture2D* texture = NewTexture2DFromCode(AwakeMode(4), kMemBaseObject);
            if (c.textureWidth > 0)
            {
                ASSERT_TRUE(texture->InitStorage(c.textureWidth, 4, kTexFormatAlpha8, 0, 1, nullptr));
            }
            font->SetTexture(PPtr<Texture>(texture));
        }
        font->SetPixelScale(-12);
        font->SetLineSpacing(3);
        font->GetCharacterRects() = {Record('A', 6)};
        font->AwakeAfterLoad(AwakeMode(0));
        EXPECT_EQ(font->GetPixelScale(), c.scale);
        const CharacterInfo& glyph = font->GetCharacterRects()[0];
        EXPECT_FLOAT_EQ(glyph.vert.width, 1.0f / c.scale);
        EXPECT_FLOAT_EQ(glyph.vert.height, -1.0f / c.scale);
        EXPECT_EQ(glyph.vert.x, 0.0f);
        EXPECT_FLOAT_EQ(glyph.width, 6.0f / c.scale);
        EXPECT_FLOAT_EQ(font->GetLineSpacingField(), 3.0f / c.scale);
        EXPECT_TRUE(std::isfinite(glyph.vert.width));
    }
}

TEST_F(FontTest, HasCharacterAsksTheFaceChainOfADynamicFont)
{
    Font* font = NewDynamicFont(kLiberationSansRegularPath, 16);
    const struct
    {
        uint32_t character;
        bool expected;
    } kCases[] = {
        {'A', true},
        {' ', true},
        {0xE9, true},   // e acute: Liberation has it
        {9, false},     // tab: below 32
        {0x2603, false}, // snowman: no face has it yet
    };
    for (const auto& c : kCases)
        EXPECT_EQ(font->HasCharacter(c.character), c.expected) << c.character;
    // A system font that has it answers for the font (and nothing is cached).
    AddSystemFontFile("DejaVuSans.ttf", kDejaVuSansPath);
    ResetSystemFontMap();
    font->GetFontNames().push_back("DejaVu Sans");
    EXPECT_TRUE(font->HasCharacter(0x2603));
    EXPECT_TRUE(font->GetCharacterRects().empty());

    // A static font answers from its glyphs.
    Font* staticFont = NewStaticFont();
    staticFont->GetCharacterRects() = {Record('A', 6)};
    staticFont->RebuildCharacterLookup();
    EXPECT_TRUE(staticFont->HasCharacter('A'));
    EXPECT_FALSE(staticFont->HasCharacter('B'));
}
} // namespace
