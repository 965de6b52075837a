// Cached text meshes: keys, ageing, flushing, placement and the built mesh.
#include "Runtime/Text/Tests/FontTestFixture.h"

#include "Runtime/Text/CachedTextMesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

namespace
{
// A hand-driven clock: the cache asks CacheTestFrame for the frame, so a test ages entries by
// setting this number.
int32_t s_CacheTestFrame = 0;
int32_t CacheTestFrame() { return s_CacheTestFrame; }

const Color32 kWhite(255, 255, 255, 255);

class CachedTextMeshTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        s_CacheTestFrame = 0;
        TextMeshCache::SetFrameCountSource(CacheTestFrame);
        // Replaces one callback in a copy of the current services and keeps the others. The
        // texture rebuild test relies on it to reach the cache.
        FontServices services = GetFontServices();
        services.flushTextMeshCache = TextMeshCache::Flush;
        SetFontServices(services);
    }
    void TearDown() override
    {
        // The cache, its frame source and its default font are static state, so they are cleared
        // here to keep them from reaching the next test.
        TextMeshCache::Flush();
        TextMeshCache::SetFrameCountSource(nullptr);
        TextMeshCache::SetDefaultFont(nullptr);
        FontTest::TearDown();
    }

    static CachedTextMesh* Lookup(const char* text, Font* font, int32_t anchor = 0, int32_t alignment = 0,
                                  Color32 color = kWhite)
    {
        return GetCachedTextMesh(UTF16String(std::string(text)), font, anchor, alignment, false, false, color, 0, 0,
                                 4, 1, 0);
    }
};

// The four entries counted at the end are ab, ab with alpha 254, ab at anchor 2 and the empty
// text. Anchor 0 with alignment 3 resolves to column 0 and finds the first entry, while anchor 2
// resolves to column 2 and does not.
TEST_F(CachedTextMeshTest, EqualSettingsShareOneEntry)
{
    Font* font = NewLayoutTestFont();
    CachedTextMesh* any = Lookup("ab", font, 9, 0);
    EXPECT_EQ(Lookup("ab", font, 9, 2), any) << "anchor 9 matches any anchor and alignment";
    EXPECT_EQ(Lookup("ab", font, 0, 3), any) << "alignment 3 is the anchor's column";
    EXPECT_NE(Lookup("ab", font, 0, 0, Color32(255, 255, 255, 254)), any) << "alpha is part of the key";
    EXPECT_NE(Lookup("ab", font, 2, 3), any);
    EXPECT_EQ(Lookup("", font), Lookup("", font));
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 4u);
}

// The text "old" is last used in frame 10 and "kept" in frame 15, so at frame 16 they are 6 and 1
// frames old and only the first is dropped.
TEST_F(CachedTextMeshTest, EntriesUnusedForSixFramesAreCollected)
{
    Font* font = NewLayoutTestFont();
    s_CacheTestFrame = 10;
    Lookup("old", font);
    CachedTextMesh* kept = Lookup("kept", font);
    // Only the ID is held, since the entry and its mesh are gone after the collection.
    const int32_t meshID = Lookup("old", font)->meshID;
    s_CacheTestFrame = 15;
    Lookup("kept", font);
    s_CacheTestFrame = 16;
    TextMeshCache::GarbageCollect();
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 1u);
    EXPECT_EQ(Lookup("kept", font), kept);
    EXPECT_EQ(Object::FindByInstanceID(meshID), nullptr) << "the hidden mesh goes with its entry";
}

TEST_F(CachedTextMeshTest, FontTextureRebuildFlushesTheCache)
{
    Font* font = NewDynamicFont(kLiberationSansRegularPath, 64);
    ASSERT_NE(font, nullptr);
    Lookup("~", font);
    // Puts the ~ glyph in an earlier font frame, so the rebuild below drops it. This counter is
    // separate from s_CacheTestFrame.
    AdvanceFontFrameCounter();
    // Glyphs enough to fill the texture: it is rebuilt with this frame's glyphs only.
    Lookup("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", font);
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 1u);
    Lookup("~", font);
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 2u);
    EXPECT_TRUE(font->HasCharacterInTexture('~', 0, 0)) << "laid out again: its glyph requested again";
}

// Anchor 4 puts the origin at x 50, half of 100, and y 10, half of 40 minus two lines of 10. Index
// 1 lies one advance of 10 further, index 3 is c on the second line and 4 is the end of the text.
// -1 acts as 0 and 99 as 4.
TEST_F(CachedTextMeshTest, CursorPositionsClampToTheText)
{
    CachedTextMesh* entry = Lookup("ab\nc", NewLayoutTestFont(), 4);
    const Rectf rect(0, 0, 100, 40);
    const struct
    {
        int32_t index;
        float x, y;
    } kCases[] = {{-1, 50, 10}, {0, 50, 10}, {1, 60, 10}, {3, 50, 20}, {4, 60, 20}, {99, 60, 20}};
    for (const auto& c : kCases)
    {
        const Vector2f p = entry->GetCursorPosition(rect, c.index);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.index;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.index;
    }
}

// The block is 10 high, so 31 of the 41 remain: middle is 20 + 15.5 and bottom is 20 + 31. The odd
// height gives the snapping check at the end a half to round.
TEST_F(CachedTextMeshTest, AnchorOffsetsPlaceTheBlockInTheRectangle)
{
    Font* font = NewLayoutTestFont();
    const Rectf rect(10, 20, 100, 41);
    const float kExpected[9][2] = {{10, 20},  {60, 20},  {110, 20},  {10, 35.5f}, {60, 35.5f},
                                   {110, 35.5f}, {10, 51}, {60, 51}, {110, 51}};
    for (int32_t anchor = 0; anchor < 9; ++anchor)
    {
        const Vector2f p = Lookup("a", font, anchor)->GetAnchorOffset(rect);
        EXPECT_FLOAT_EQ(p.x, kExpected[anchor][0]) << anchor;
        EXPECT_FLOAT_EQ(p.y, kExpected[anchor][1]) << anchor;
    }
    CachedTextMesh* snapped = GetCachedTextMesh(UTF16String(std::string("a")), font, 3, 0, false, true, kWhite, 0, 0,
                                                4, 1, 0);
    EXPECT_FLOAT_EQ(snapped->GetAnchorOffset(rect).y, 36) << "pixel-correct offsets are snapped";
}

TEST_F(CachedTextMeshTest, TheMeshHoldsTheLayout)
{
    CachedTextMesh* entry = GetCachedTextMesh(UTF16String(std::string("a<material=1>b</material>")),
                                              NewLayoutTestFont(), 0, 0, true, false, Color32(1, 2, 3, 4), 0, 0, 4, 1, 0);
    Mesh* mesh = entry->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_LT(mesh->GetInstanceID(), 0);
    EXPECT_EQ(mesh->GetHideFlags(), 13);
    EXPECT_EQ(mesh->GetAvailableChannels(), 13u);
    EXPECT_EQ(mesh->GetVertexData().GetVertexSize(), 24u);
    // The text has 25 units with its tags, and the mesh holds four vertices for each plus four
    // more: 4 * 26 = 104, though only a and b are indexed.
    EXPECT_EQ(mesh->GetVertexCount(), 4u * 26);
    ASSERT_EQ(mesh->GetSubMeshCount(), 2u);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 6u);
    EXPECT_EQ(mesh->GetSubMesh(1).indexCount, 6u);
    EXPECT_EQ(entry->extents, Rectf(0, 0, 20, 10));
    EXPECT_FLOAT_EQ(mesh->GetBounds().GetMax().x, 20);
    EXPECT_FLOAT_EQ(mesh->GetBounds().GetMax().y, 10);
    std::vector<ColorRGBA> colors(mesh->GetVertexCount());
    mesh->GetColors(colors.data());
    EXPECT_NEAR(colors[0].a, 4 / 255.0f, 1e-6);
}

TEST_F(CachedTextMeshTest, NullFontUsesTheDefaultFontAndStaticFontsDropSizeAndStyle)
{
    Font* font = NewLayoutTestFont();
    TextMeshCache::SetDefaultFont(font);
    CachedTextMesh* entry = Lookup("ab", nullptr);
    EXPECT_EQ(entry->fontID, font->GetInstanceID());
    EXPECT_EQ(entry->extents.width, 20);

    ConsoleCapture console;
    // A new text, so this can't be the entry made above. The width of 30 is three advances of 10:
    // the requested size 20 did not scale the glyphs.
    CachedTextMesh* sized =
        GetCachedTextMesh(UTF16String(std::string("abc")), font, 0, 0, false, false, kWhite, 20, 0, 4, 1, 1);
    EXPECT_EQ(console.Count("Font size and style overrides are only supported for dynamic fonts."), 1);
    EXPECT_EQ(sized->fontSize, 0);
    EXPECT_EQ(sized->fontStyle, 0);
    EXPECT_EQ(sized->extents.width, 30);
}
} // namespace
