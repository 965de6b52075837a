// The Font asset: defaults, reset, the stream form and the type tree, and a
// dynamic font written by the data builder and loaded by the persistent manager.
#include "Runtime/Text/Tests/FontTestFixture.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/RichText.h"

#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/Tests/TestDataFolder.h"
#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstdint>
#include <cstring>

namespace
{
using Bytes = std::vector<uint8_t>;

// Runs the font's own transfer with the same arguments ReadFont uses, so bytes from here can be
// patched at a known offset and then read back.
Bytes WriteFont(Font& font)
{
    return WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { font.VirtualTransfer(transfer); });
}

void ReadFont(Font& font, const Bytes& bytes)
{
    ReadTransferBytes(bytes.data(), bytes.size(), 0, [&](StreamReadTransfer& transfer) { font.VirtualTransfer(transfer); });
}

// Offset of the only occurrence of value's bytes.
size_t FindFloat(const Bytes& bytes, float value)
{
    // SIZE_MAX serves both as the "not found" result and as the sign that no earlier match was
    // seen. On a second match the expectation fails, but the loop goes on and the last offset is
    // returned.
    size_t found = SIZE_MAX;
    // Every byte offset is tried, aligned or not. Writing the bound as i + 4 <= size keeps it
    // right for buffers under four bytes, where size - 4 would wrap.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    {
        if (std::memcmp(bytes.data() + i, &value, 4) != 0)
            continue;
        EXPECT_EQ(found, SIZE_MAX) << "the marker value occurs twice";
        found = i;
    }
    return found;
}

// The rectangle numbers are all different and exact in binary, so a swapped or lost component
// shows up in an exact comparison.
CharacterInfo Glyph(uint32_t index, float width)
{
    CharacterInfo info;
    info.index = index;
    info.uv = Rectf(0.25f, 0.5f, 0.125f, -0.0625f);
    info.vert = Rectf(1, -2, 7, -9);
    info.width = width;
    info.flipped = true;
    return info;
}

// Type, name, version, meta flags and size of every node, depth first.
void DescribeTree(const TypeTree& node, std::string& out, int depth = 0)
{
    // Two spaces per level put the nesting into the text, so a node that moves to another parent
    // changes the result even if its own values stay the same.
    out += std::string(depth * 2, ' ') + node.m_Type.c_str() + " " + node.m_Name.c_str() + " v" +
           std::to_string(node.m_Version) + " m" + std::to_string(node.m_MetaFlag) + " s" +
           std::to_string(node.m_ByteSize) + "\n";
    for (const TypeTree& child : node.m_Children)
        DescribeTree(child, out, depth + 1);
}

TEST_F(FontTest, ConstructionAndResetGiveTheDefaults)
{
    Font* font = NewStaticFont();
    // These four values differ from the defaults expected below, so the checks fail if
    // ResetToDefaults leaves one of them alone.
    font->SetKerning(3);
    font->SetLineSpacing(7);
    font->SetAsciiStartOffset(32);
    font->SetConvertCase(1);
    font->ResetToDefaults();
    EXPECT_EQ(font->GetKerning(), 1.0f);
    EXPECT_EQ(font->GetLineSpacingField(), 0.1f);
    EXPECT_EQ(font->GetAsciiStartOffset(), 0);
    EXPECT_EQ(font->GetConvertCase(), 0);
    EXPECT_EQ(font->GetPixelScale(), 0.1f);
    EXPECT_EQ(font->GetCharacterSpacing(), 1);
    EXPECT_EQ(font->GetCharacterPadding(), 0);
    EXPECT_EQ(font->GetTexWidth(), 256u);
    EXPECT_EQ(font->GetTexHeight(), 256u);
    // The ASCII table has its full 256 slots even though the font has been given no glyphs.
    EXPECT_EQ(font->GetAsciiGlyphs().size(), 256u);
    EXPECT_EQ(font->GetClassID(), 128);
}

TEST_F(FontTest, StoredFontSizeIsTruncatedOnReadAndWrittenAsFloat)
{
    Font* font = NewStaticFont();
    // The size is a marker that is exact as a float and unlikely to turn up elsewhere in the
    // stream. FindFloat can find it only because the size is written as a float.
    font->SetFontSize(12345);
    Bytes bytes = WriteFont(*font);
    const size_t at = FindFloat(bytes, 12345.0f);
    // Must stop the test here: copying to offset SIZE_MAX would write outside the buffer.
    ASSERT_NE(at, SIZE_MAX);
    // 12.7 tells truncation from rounding, which would give 13. The fraction is patched into the
    // stream because the setter is used with whole sizes here.
    const float stored = 12.7f;
    std::memcpy(bytes.data() + at, &stored, 4);

    Font* read = NewStaticFont();
    ReadFont(*read, bytes);
    EXPECT_EQ(read->GetFontSize(), 12);
    const Bytes again = WriteFont(*read);
    float written = 0;
    // The old offset still holds because the second font was read from the same stream, so the
    // fields before the size have the same lengths.
    std::memcpy(&written, again.data() + at, 4);
    EXPECT_EQ(written, 12.0f);
}

TEST_F(FontTest, StreamRoundTripIsByteIdentical)
{
    Font* fallback = NewStaticFont();
    Font* font = NewStaticFont();
    font->SetName("menu");
    font->SetAsciiStartOffset(31);
    font->SetKerning(1.5f);
    font->SetLineSpacing(17.25f);
    font->SetCharacterSpacing(3);
    font->SetCharacterPadding(2);
    // The indices are out of order, and 300 lies beyond the 256 ASCII slots, so the stream has to
    // keep both the order and the wide index.
    font->GetCharacterRects() = {Glyph(65, 9), Glyph(300, 11), Glyph(7, 3)};
    font->GetKerningValues().Add(65, 86, -1.5f);
    font->GetKerningValues().Add(84, 111, -0.75f);
    font->SetPixelScale(0.03125f);
    // Five bytes is not a multiple of four, so a mistake about where the next field starts would
    // upset everything read after it.
    const char data[5] = {1, 2, 3, 4, 5};
    font->SetFontData(data, sizeof(data));
    font->SetFontSize(21);
    font->SetAscent(17.5f);
    font->SetDefaultStyle(2);
    font->GetFontNames() = {"Liberation Sans", "X"};
    font->GetFallbackFonts().push_back(PPtr<Font>(fallback));
    font->SetFontRenderingMode(3);

    const Bytes first = WriteFont(*font);
    Font* read = NewStaticFont();
    ReadFont(*read, first);
    // Comparing the bytes covers every written field at once. It can't notice a field that both
    // directions leave out, which is why single values are checked below as well.
    EXPECT_EQ(WriteFont(*read), first);
    ASSERT_EQ(read->GetCharacterRects().size(), 3u);
    EXPECT_EQ(read->GetCharacterRects()[1].index, 300u);
    EXPECT_TRUE(read->GetCharacterRects()[1].flipped);
    EXPECT_EQ(read->GetCharacterRects()[1].vert, Rectf(1, -2, 7, -9));
    ASSERT_EQ(read->GetKerningValues().size(), 2u);
    EXPECT_EQ(read->GetKerningValues().GetPairs()[1].first, (std::pair<uint16_t, uint16_t>(84, 111)));
    EXPECT_EQ(read->GetFontNames(), (std::vector<std::string>{"Liberation Sans", "X"}));
    EXPECT_EQ(read->GetFontData().size(), 5u);
    EXPECT_EQ(read->GetDefaultStyle(), 2u);
    EXPECT_EQ(read->GetFontRenderingMode(), 3);
}

TEST_F(FontTest, DynamicFontsNeitherWriteNorKeepGlyphRecords)
{
    Font* dynamic = NewDynamicFont(kLiberationSansRegularPath, 16);
    const uint16_t text[] = {'H', 'i'};
    // Puts two glyphs in the list first, so a written count of 0 means that they were held back
    // and not that there were none.
    ASSERT_TRUE(dynamic->CacheFontForText(text, 2, 0, 0, {}));
    ASSERT_EQ(dynamic->GetCharacterRects().size(), 2u);
    // Empty name, six 32-bit fields and the material reference come first.
    const size_t characterCountOffset = 4 + 6 * 4 + 8;
    const Bytes written = WriteFont(*dynamic);
    // Starts at -1 so that the 0 expected below can only come from the stream.
    int32_t storedCount = -1;
    // The count is at byte 36: 4 for the length of the empty name, 24 for the fields and 8 for the
    // reference.
    std::memcpy(&storedCount, written.data() + characterCountOffset, 4);
    EXPECT_EQ(storedCount, 0);
    // Leaving the records out of the stream must not remove them from the font in memory.
    EXPECT_EQ(dynamic->GetCharacterRects().size(), 2u);

    // A file whose dynamic font carries records: they are skipped, and what
    // follows them still reads right.
    Font* withGlyphs = NewStaticFont();
    withGlyphs->GetCharacterRects() = {Glyph(65, 9), Glyph(66, 10)};
    withGlyphs->SetFontSize(19);
    withGlyphs->SetFontRenderingMode(2);
    // The font is static, so its two records really are written. The patch below then turns the
    // stream into that of a dynamic font.
    Bytes bytes = WriteFont(*withGlyphs);
    const size_t convertCaseOffset = 4 + 5 * 4; // empty name, then five 32-bit fields
    const int32_t dynamicCase = Font::kDynamicFont;
    // The mode is at byte 24, ahead of the record count at byte 36, so the reader already knows
    // that the font is dynamic when it reaches the records.
    std::memcpy(bytes.data() + convertCaseOffset, &dynamicCase, 4);
    Font* read = NewStaticFont();
    ReadFont(*read, bytes);
    EXPECT_TRUE(read->IsDynamic());
    EXPECT_TRUE(read->GetCharacterRects().empty());
    EXPECT_EQ(read->GetFontSize(), 19);
    EXPECT_EQ(read->GetFontRenderingMode(), 2);
}

TEST_F(FontTest, StaticAndDynamicFontsHaveOneTypeTree)
{
    Font* staticFont = NewStaticFont();
    staticFont->GetCharacterRects() = {Glyph(65, 9)};
    Font* dynamicFont = NewDynamicFont(kLiberationSansRegularPath, 16);
    TypeTree staticTree, dynamicTree;
    // One font has a glyph record and skips nothing, while the other leaves its records out when
    // written. The tree has to describe the layout alike for both.
    GenerateTypeTree(*staticFont, staticTree, 0);
    GenerateTypeTree(*dynamicFont, dynamicTree, 0);
    std::string staticText, dynamicText;
    DescribeTree(staticTree, staticText);
    DescribeTree(dynamicTree, dynamicText);
    EXPECT_EQ(staticText, dynamicText);

    EXPECT_STREQ(staticTree.m_Type.c_str(), "Font");
    EXPECT_EQ(staticTree.m_Version, 4);
    // Dots separate node names, and "Array.data" steps into the element of a container. The
    // kerning path thus leads to the element, its key pair and the first character of that pair.
    const struct
    {
        const char* path;
        const char* type;
        int version;
    } kNodes[] = {
        {"m_FontSize", "float", 1},
        {"m_DefaultStyle", "unsigned int", 1},
        {"m_CharacterRects.Array.data", "CharacterInfo", 2},
        {"m_CharacterRects.Array.data.uv", "Rectf", 2},
        {"m_CharacterRects.Array.data.flipped", "bool", 1},
        {"m_KerningValues", "map", 1},
        {"m_KerningValues.Array.data.first.first", "UInt16", 1},
        {"m_FontData.Array.data", "char", 1},
        {"m_FontNames.Array.data", "string", 1},
        {"m_FallbackFonts.Array.data", "PPtr<Font>", 1},
        {"m_Texture", "PPtr<Texture>", 1},
        {"m_DefaultMaterial", "PPtr<Material>", 1},
    };
    for (const auto& expected : kNodes)
    {
        SCOPED_TRACE(expected.path);
        const TypeTree* node = FindInTypeTreeByPath(staticTree, expected.path);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->m_Type.c_str(), expected.type);
        EXPECT_EQ(node->m_Version, expected.version);
    }
    // Both nodes were found in the loop above, so the results can be used without a null check.
    // The lowest flag bit must be set for the texture and clear for the material.
    EXPECT_EQ(FindInTypeTreeByPath(staticTree, "m_Texture")->m_MetaFlag & 1, 1u);
    EXPECT_EQ(FindInTypeTreeByPath(staticTree, "m_DefaultMaterial")->m_MetaFlag & 1, 0u);
}

TEST_F(FontTest, DynamicFontRoundTripsThroughTheDataBuilderAndThePersistentManager)
{
    // The path is spliced in between two raw strings. A case mode of -2 makes the font dynamic,
    // and object 2 refers to the texture by its id 1.
    const std::string description = std::string(R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
        { "id": 1, "class": "Texture2D", "fields": { "m_Name": "font texture" } },
        { "id": 2, "class": "Font", "fontFile": ")") + kLiberationSansRegularPath + R"(",
          "fields": { "m_Name": "body", "m_ConvertCase": -2, "m_FontSize": 16, "m_Ascent": 15,
                      "m_FontNames": ["Arial"], "m_Texture": { "id": 1 } } } ] } ] })";
    TestDataFolder folder;
    {
        // The builder is destroyed before the load, so the font has to come from the written
        // files.
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    }
    // Capturing starts before the load, so a message from loading or from caching glyphs fails the
    // last check.
    ConsoleCapture console;
    Font* font = folder.Load<Font>("sharedassets0.assets", 2);
    ASSERT_NE(font, nullptr);
    // The texture is an object of its own that came in with the font, so the folder is told to
    // destroy it too.
    folder.DestroyLater(font->GetTexture().GetInstanceID());
    EXPECT_STREQ(font->GetName(), "body");
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->GetFontSize(), 16);
    EXPECT_EQ(font->GetFontData().size(), ReadFontFile(kLiberationSansRegularPath).size());
    // Only "Arial" was stored. The family in front is added on load from the embedded font bytes.
    EXPECT_EQ(font->GetFontNames(), (std::vector<std::string>{"Liberation Sans", "Arial"}));
    const uint16_t text[] = {'O', 'k'};
    EXPECT_TRUE(font->CacheFontForText(text, 2, 0, 0, {}));
    EXPECT_TRUE(font->HasCharacterInTexture('O', 0, 0));
    EXPECT_GT(font->GetCharacterWidth('k', 0, 0), 0.0f);
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
}
} // namespace
