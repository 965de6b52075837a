// The dynamic glyph texture: packing, requests, rebuilds and what reaches the texture.
#include "Runtime/Text/Tests/FontTestFixture.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/GlyphRendering.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/UTF16String.h"

#include "Runtime/Image/PixelImage.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstring>

namespace
{
// Each char becomes one 16-bit unit with no decoding, so the helper suits ASCII text; a multi-byte
// UTF-8 character would come out as several wrong units.
std::vector<uint16_t> Units(const std::string& text) { return std::vector<uint16_t>(text.begin(), text.end()); }

// Requests plain text with no rich-text changes and passes the font's own verdict back. Size 0
// stands for the size the font was created with, and style 0 is the plain style.
bool Cache(Font& font, const std::string& text, int32_t size = 0, int32_t style = 0)
{
    const std::vector<uint16_t> units = Units(text);
    return font.CacheFontForText(units.data(), int32_t(units.size()), size, style, {});
}

// These 62 different characters are enough to overflow the starting texture of a font of size 64,
// which is how the rebuild tests below force a rebuild.
const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// What the rebuild notifications saw.
struct RebuildLog
{
    // Both counts go up once per rebuild, nested ones included, whereas the notified list gets an
    // entry only for an outermost rebuild.
    int flushes = 0, updates = 0;
    std::vector<Font*> notified;
    Font* nestedFont = nullptr; // rebuilt from inside the first update
};
// The callbacks have no context argument, so they all report through this one object. Tests assign
// a fresh log just before the request they measure, which discards counts from their own
// preparation.
RebuildLog s_RebuildLog;

void CountFlush() { ++s_RebuildLog.flushes; }
// Stands in for the engine's refresh of text meshes after a rebuild. When a nested font is set, it
// requests glyphs in the middle of the first font's rebuild, as a mesh that uses a second font
// would.
void UpdateTextMeshes()
{
    ++s_RebuildLog.updates;
    if (Font* nested = s_RebuildLog.nestedFont)
    {
        // Cleared before the request, because that request rebuilds its own texture and comes back
        // into this function. The second entry then only counts instead of starting another nested
        // request.
        s_RebuildLog.nestedFont = nullptr;
        Cache(*nested, kAlphabet); // a text mesh laying out text of another font
    }
}
void RecordNotification(Font& font) { s_RebuildLog.notified.push_back(&font); }

// Tests here create a font, request characters with Cache and then compare three views of the
// result: the character rectangles, the used cells of the packing square and the uploads recorded
// by the device. The set-up adds counting callbacks, so a test can also tell whether a request
// rebuilt the texture.
class FontTextureTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        s_RebuildLog = RebuildLog();
        // Starts from the services in place after the base set-up and swaps only the three rebuild
        // callbacks, so the other services keep working. Running this before the base set-up would
        // risk losing the callbacks.
        FontServices services = GetFontServices();
        services.flushTextMeshCache = CountFlush;
        services.updateAllTextMeshes = UpdateTextMeshes;
        services.invokeTextureRebuilt = RecordNotification;
        SetFontServices(services);
    }
};

TEST_F(FontTextureTest, PackingSquareFollowsTheFontSize)
{
    // In these rows the side of the square is eight times the font size: 16 gives 128, 32 gives
    // 256 and 8 gives 64.
    const struct
    {
        int32_t fontSize;
        uint32_t square;
    } kCases[] = {{16, 128}, {32, 256}, {8, 64}};
    for (const auto& c : kCases)
    {
        Font* font = NewDynamicFont(kLiberationSansRegularPath, c.fontSize);
        EXPECT_EQ(font->GetPackSquareSize(), c.square) << c.fontSize;
        ASSERT_TRUE(Cache(*font, "H"));
        // The font is new in each round, so its first glyph must take the cell at the corner, and
        // u starts at 0.
        const CharacterInfo& glyph = font->GetCharacterRects()[0];
        EXPECT_EQ(glyph.uv.x, 0.0f);
        ASSERT_EQ(font->GetPackUsedRects().size(), 1u);
        EXPECT_EQ(font->GetPackUsedRects()[0].x, 0);
        EXPECT_EQ(font->GetPackUsedRects()[0].y, 0);
    }
}

TEST_F(FontTextureTest, CandidatesAreOrderedBySumThenX)
{
    // The set decides which free position is tried first. The sums of x and y here are 5, 5, 6, 7
    // and 9; the tie at 5 goes to the smaller x, so (0, 5) precedes (5, 0). The repeated (0, 5) is
    // kept once.
    Font::PackCandidates candidates;
    for (Font::PackPosition p : {Font::PackPosition{7, 0}, {5, 0}, {3, 3}, {0, 5}, {0, 5}, {1, 8}})
        candidates.insert(p);
    const std::vector<Font::PackPosition> ordered(candidates.begin(), candidates.end());
    EXPECT_EQ(ordered, (std::vector<Font::PackPosition>{{0, 5}, {5, 0}, {3, 3}, {7, 0}, {1, 8}}));
}

TEST_F(FontTextureTest, CellsSettleTowardsTheCornerButNotOntoZero)
{
    // A static font gets no glyphs by itself, so the packer can be driven directly with made-up
    // cells. A side of 12 keeps every position small enough to follow by hand.
    Font* font = NewStaticFont();
    font->SetPackSquareSize(12);
    font->ResetPackingState();
    // The second cell cannot go to (0, 4), since 4 + 9 = 13 exceeds 12, so it goes to (4, 0). The
    // third fits at (4, 9), because 4 + 7 = 11 and 9 + 3 = 12, and then slides left, stopping at x
    // = 1 although x = 0 is free as well.
    const struct
    {
        int32_t width, height, x, y;
    } kCells[] = {
        {4, 4, 0, 0},
        {2, 9, 4, 0}, // does not fit below the first
        {7, 3, 1, 9}, // taken below the second, slid left to x = 1
    };
    for (const auto& c : kCells)
    {
        Font::PackRect cell;
        ASSERT_TRUE(font->PackCell(c.width, c.height, cell));
        EXPECT_EQ(cell.x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(cell.y, c.y) << c.width << "x" << c.height;
    }
    // The third cell spans x 1 to 8 from y 9, so its right edge offers (8, 9) as a place for a
    // later cell.
    EXPECT_TRUE(font->GetPackCandidates().count({8, 9}));
    // This area lies right of the second cell, which ends at x = 6, and above the third, which
    // starts at y = 9.
    EXPECT_TRUE(font->IsRectFree(8, 0, 4, 9));
    // The first cell covers 0 to 4 on both axes, so it shares the unit square at (3, 3) with this
    // one.
    EXPECT_FALSE(font->IsRectFree(3, 3, 2, 2));
    EXPECT_TRUE(font->IsRectFree(0, 4, 4, 5)); // touching cells do not overlap
    EXPECT_FALSE(font->IsRectFree(9, 0, 4, 1)); // beyond the square
    EXPECT_FALSE(font->IsRectFree(-1, 0, 1, 1));
}

TEST_F(FontTextureTest, WideGlyphsAreStoredTurnedAndPaddingSurroundsTheGlyph)
{
    // The dash is much wider than tall and the letter l much taller than wide, so both
    // orientations occur, with and without padding.
    const struct
    {
        int32_t padding;
        uint32_t character;
    } kCases[] = {{0, '-'}, {1, '-'}, {1, 'l'}, {2, 'W'}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "padding " << c.padding << " char " << char(c.character));
        Font* font = NewDynamicFont(kLiberationSansRegularPath, 32);
        font->SetCharacterPadding(c.padding);
        RenderedGlyph rendered;
        // A direct render gives the glyph's bare size and placement; the cached glyph is then
        // expected to differ from it only by turning and padding.
        ASSERT_NE(RenderGlyph(*font, c.character, 0, 0, rendered), nullptr);
        // Only a glyph strictly wider than tall is turned; a square one stays upright. Width and
        // height swap for the stored cell, so a 10 × 3 bitmap is stored 3 wide and 10 high.
        const bool turned = rendered.width > rendered.rows;
        const int32_t w = int32_t(turned ? rendered.rows : rendered.width);
        const int32_t h = int32_t(turned ? rendered.width : rendered.rows);
        const int32_t d = c.padding;

        // Dropping earlier uploads lets the test below insist on exactly one, the glyph's own.
        m_Device->subUploads.clear();
        ASSERT_TRUE(Cache(*font, std::string(1, char(c.character))));
        const CharacterInfo& glyph = font->GetCharacterRects().back();
        EXPECT_EQ(glyph.flipped, turned);
        const Font::PackRect cell = font->GetPackUsedRects().back();
        // Padding is added on both sides, plus one spare column and row that keep neighbours
        // apart. A 10 × 3 glyph with padding 1 takes a cell 3 + 1 + 2 = 6 wide and 10 + 1 + 2 = 13
        // high.
        EXPECT_EQ(cell.width, w + 1 + 2 * d);
        EXPECT_EQ(cell.height, h + 1 + 2 * d);
        // The texture coordinates include the padding but not the spare column or row. The height
        // is negative because v starts at the far edge of the cell and runs back.
        EXPECT_FLOAT_EQ(glyph.uv.width, float(w + 2 * d) / 256.0f);
        EXPECT_FLOAT_EQ(glyph.uv.height, -float(h + 2 * d) / 256.0f);
        // The drawn rectangle grows by the padding on every side, so the glyph stays where it was
        // on screen. Its height is negative, which is why growing it means subtracting. It keeps
        // the unturned width and height even if the stored glyph is turned.
        EXPECT_EQ(glyph.vert.x, rendered.vert.x - float(d));
        EXPECT_EQ(glyph.vert.y, rendered.vert.y + float(d));
        EXPECT_EQ(glyph.vert.width, rendered.vert.width + float(2 * d));
        EXPECT_EQ(glyph.vert.height, rendered.vert.height - float(2 * d));
        ASSERT_EQ(m_Device->subUploads.size(), 1u);
        // Only the bitmap itself is uploaded, set in from the cell corner by the padding; the
        // border keeps what the texture was cleared to.
        EXPECT_EQ(m_Device->subUploads[0].x, cell.x + d);
        EXPECT_EQ(m_Device->subUploads[0].y, cell.y + d);
        EXPECT_EQ(m_Device->subUploads[0].width, w);
        EXPECT_EQ(m_Device->subUploads[0].height, h);
    }
}

TEST_F(FontTextureTest, TextureHoldsFreeTypesCoverageAtThePackedPlace)
{
    // A separate FreeType rendering of the same file and size supplies the expected bytes, so the
    // test does not compare the engine with itself.
    ReferenceFace reference(kLiberationSansRegularPath, 40);
    ASSERT_TRUE(reference.Render('g'));
    const std::vector<uint8_t> expected = reference.Pixels();
    const int rows = reference.Rows(), width = reference.Width();
    ASSERT_LE(width, rows); // stored upright

    // The same glyph has to arrive by both routes: written into the texture's own image, or sent
    // to the device piece by piece.
    for (bool onCPU : {true, false})
    {
        SCOPED_TRACE(onCPU ? "CPU copy" : "device sub-uploads");
        g_GraphicsCaps.updateFontTexturesOnCPU = onCPU;
        m_Device->subUploads.clear(); // from here: the clearing upload, then the glyphs
        Font* font = NewDynamicFont(kLiberationSansRegularPath, 40);
        font->SetCharacterPadding(1);
        ASSERT_TRUE(Cache(*font, "Ag"));
        Rectf vert, uv;
        bool flipped;
        font->GetCharacterRenderInfo('g', 0, 0, vert, uv, flipped);
        // Turns texture coordinates back into whole texels; adding 0.5 absorbs rounding errors.
        // Since uv.height is negative, uv.y + uv.height is the lowest row of the padded area, so X
        // and Y name its first texel.
        const int X = int(uv.x * 256.0f + 0.5f);
        const int Y = int((uv.y + uv.height) * 256.0f + 0.5f);

        // The texture as the device (or the CPU copy) holds it.
        std::vector<uint8_t> texels(256 * 256, 0xEE);
        // Both branches fill the same 256 × 256 array. Its starting value 0xEE is not 0, so a
        // padding texel that nothing ever cleared shows up as a mismatch.
        if (onCPU)
        {
            auto* texture = static_cast<Texture2D*>(font->GetTexture().Dereference());
            PixelImage image;
            ASSERT_TRUE(texture->GetPixelImage(image, 0, 0));
            for (int row = 0; row < 256; ++row)
                std::memcpy(texels.data() + row * 256, image.GetPixels() + row * image.GetRowBytes(), 256);
        }
        else
        {
            // Uploads are replayed in the order they were made, so the glyphs land on top of the
            // clearing upload.
            for (const RecordedSubUpload& upload : m_Device->subUploads)
                for (int row = 0; row < upload.height; ++row)
                    std::memcpy(texels.data() + (upload.y + row) * 256 + upload.x,
                                upload.data.data() + row * upload.width, upload.width);
        }
        // The loops run one texel past the glyph on each side to cover the padding, where 0 is
        // expected. The extra + 1 in the index steps from the padded corner to the glyph's first
        // pixel.
        for (int row = -1; row <= rows; ++row)
            for (int col = -1; col <= width; ++col)
            {
                const bool inside = row >= 0 && col >= 0 && row < rows && col < width;
                const uint8_t want = inside ? expected[row * width + col] : 0;
                ASSERT_EQ(texels[(Y + 1 + row) * 256 + X + 1 + col], want) << "row " << row << " col " << col;
            }
    }
}

TEST_F(FontTextureTest, RequestsAddOnlyMissingPrintableGlyphsPerSizeAndStyle)
{
    Font* font = NewDynamicFont(kLiberationSansRegularPath, 16);
    // Five units yield two glyphs: the repeated letter is stored once, and the tab and line feed
    // need no picture.
    const std::vector<uint16_t> units = {'a', '\t', 'a', 'b', '\n'};
    EXPECT_TRUE(font->CacheFontForText(units.data(), int32_t(units.size()), 0, 0, {}));
    EXPECT_EQ(font->GetCharacterRects().size(), 2u);
    EXPECT_TRUE(Cache(*font, "ab", 16)); // the font's size is size 0
    EXPECT_EQ(font->GetCharacterRects().size(), 2u);
    // Size and style are part of a glyph's identity, so the letter gets a second entry at size 20
    // and a third in style 1, making four with the b.
    EXPECT_TRUE(Cache(*font, "a", 20));
    EXPECT_TRUE(Cache(*font, "a", 0, 1));
    EXPECT_EQ(font->GetCharacterRects().size(), 4u);
    EXPECT_TRUE(font->HasCharacterInTexture('a', 20, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('a', 0, 1));

    // Rich-text changes give their characters their sizes and styles.
    std::vector<FormatChange> changes;
    const std::string text = "<size=30>x<b>y</b></size>";
    ASSERT_TRUE(ParseRichText(UTF16String(text), changes));
    const std::vector<uint16_t> marked = Units(text);
    // The text still contains its tags; the change list tells the request which units to leave out
    // and which size and style apply from where.
    EXPECT_TRUE(font->CacheFontForText(marked.data(), int32_t(marked.size()), 0, 0, changes));
    EXPECT_TRUE(font->HasCharacterInTexture('x', 30, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('y', 30, 1));
    EXPECT_FALSE(font->HasCharacterInTexture('<', 0, 0)); // tags are skipped
    // Everything so far fitted into the first texture, so no request of this test caused a
    // rebuild.
    EXPECT_EQ(s_RebuildLog.flushes, 0);

    // A static font has nothing to cache.
    EXPECT_TRUE(Cache(*NewStaticFont(), "abc"));
}

TEST_F(FontTextureTest, FullTextureIsRebuiltWithThisFramesGlyphsThenGrown)
{
    Font* font = NewDynamicFont(kLiberationSansRegularPath, 64);
    ASSERT_TRUE(Cache(*font, "~"));
    // Moves on to the next frame, so that the tilde counts as old and the at sign, requested after
    // it, as in use.
    AdvanceFontFrameCounter();
    ASSERT_TRUE(Cache(*font, "@"));
    s_RebuildLog = RebuildLog();
    const uint32_t area = font->GetTexWidth() * font->GetTexHeight();

    // This one request does not fit, so the texture is repacked and enlarged while the call runs,
    // yet it still succeeds and reports a single rebuild.
    ASSERT_TRUE(Cache(*font, kAlphabet));
    EXPECT_GT(font->GetTexWidth() * font->GetTexHeight(), area); // it had to grow
    EXPECT_LE(font->GetTexWidth(), font->GetTexHeight());
    for (char c : kAlphabet)
        EXPECT_TRUE(font->HasCharacterInTexture(uint8_t(c), 0, 0)) << c;
    EXPECT_TRUE(font->HasCharacterInTexture('@', 0, 0)) << "used this frame: kept";
    EXPECT_FALSE(font->HasCharacterInTexture('~', 0, 0)) << "used in an earlier frame only: dropped";
    EXPECT_EQ(s_RebuildLog.flushes, 1);
    EXPECT_EQ(s_RebuildLog.updates, 1);
    EXPECT_EQ(s_RebuildLog.notified, (std::vector<Font*>{font}));
    // The Texture2D behind the font must be resized too; otherwise coordinates computed from the
    // new size would point at the wrong texels.
    auto* texture = static_cast<Texture2D*>(font->GetTexture().Dereference());
    EXPECT_EQ(uint32_t(texture->GetImageWidth()), font->GetTexWidth());
    EXPECT_EQ(uint32_t(texture->GetImageHeight()), font->GetTexHeight());
}

TEST_F(FontTextureTest, OnlyTheOutermostRebuildNotifiesScripts)
{
    Font* outer = NewDynamicFont(kLiberationSansRegularPath, 64);
    Font* nested = NewDynamicFont(kDejaVuSansPath, 64);
    s_RebuildLog = RebuildLog();
    // Set after the log is reset, since the reset would set it back to null.
    s_RebuildLog.nestedFont = nested;
    ASSERT_TRUE(Cache(*outer, kAlphabet));
    // The outer rebuild flushes and updates once, and the nested rebuild it sets off does so
    // again. Only the outer font is announced, after the nested one has finished.
    EXPECT_EQ(s_RebuildLog.flushes, 2);
    EXPECT_EQ(s_RebuildLog.updates, 2);
    EXPECT_EQ(s_RebuildLog.notified, (std::vector<Font*>{outer}));
    EXPECT_TRUE(nested->HasCharacterInTexture('Q', 0, 0));
}

TEST_F(FontTextureTest, TextureLimitEndsTheRequestWithAnError)
{
    // Low enough that the alphabet at size 120 cannot fit even after the texture has grown to its
    // limit.
    g_GraphicsCaps.maxTextureSize = 512;
    Font* font = NewDynamicFont(kLiberationSansRegularPath, 120);
    ConsoleCapture console;
    EXPECT_FALSE(Cache(*font, kAlphabet));
    EXPECT_EQ(console.Count("Failed to generate dynamic font texture, because all the needed characters do not fit "
                            "onto a single texture. Try using less text or a smaller font size."),
              1);
    EXPECT_EQ(font->GetTexWidth(), 512u);
    EXPECT_EQ(font->GetTexHeight(), 512u);
    // A failed request leaves no glyphs behind, so the next one starts with the whole texture
    // free.
    EXPECT_TRUE(font->GetCharacterRects().empty());
    // A later request that fits works again.
    EXPECT_TRUE(Cache(*font, "ok"));

    // A device that reports no texture size: the request ends instead of growing forever.
    g_GraphicsCaps.maxTextureSize = 0;
    EXPECT_FALSE(Cache(*NewDynamicFont(kLiberationSansRegularPath, 16), "a"));
    // Puts a usable limit back, so the next case can fail only for want of a texture.
    g_GraphicsCaps.maxTextureSize = 4096;

    // Without a Texture2D nothing can be cached.
    Font* noTexture = NewDynamicFont(kLiberationSansRegularPath, 16);
    noTexture->SetTexture(PPtr<Texture>());
    EXPECT_FALSE(Cache(*noTexture, "a"));
}

TEST_F(FontTextureTest, CharacterNoFaceHasTakesAnEmptyCell)
{
    Font* font = NewDynamicFont(kLiberationSansRegularPath, 16);
    font->SetCharacterPadding(2);
    m_Device->subUploads.clear();
    // U+2603 is a snowman, a character the font file does not contain.
    const std::vector<uint16_t> units = {0x2603};
    // The request still succeeds. The character gets an entry like any other, with nothing to draw
    // and no advance.
    ASSERT_TRUE(font->CacheFontForText(units.data(), 1, 0, 0, {}));
    EXPECT_TRUE(m_Device->subUploads.empty());
    const CharacterInfo& glyph = font->GetCharacterRects().back();
    EXPECT_EQ(glyph.width, 0.0f);
    // A glyph of size zero grown by a padding of 2: x is 0 - 2, y is 0 + 2, and the sizes become 4
    // and -4. The cell keeps its spare column and row, hence 1 + 4.
    EXPECT_EQ(glyph.vert, Rectf(-2, 2, 4, -4));
    EXPECT_EQ(font->GetPackUsedRects().back().width, 1 + 4);
    EXPECT_EQ(font->GetPackUsedRects().back().height, 1 + 4);
}
} // namespace
