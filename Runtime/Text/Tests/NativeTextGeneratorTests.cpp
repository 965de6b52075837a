// The scripts' text generator: best fit, scale factor, overflow extents, empty text.
#include "Runtime/Text/Tests/FontTestFixture.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/NativeTextGenerator.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

namespace
{
TextGenerationSettings Settings(Font* font, const char* text, float width, float height)
{
    TextGenerationSettings s;
    s.font = font;
    s.text = text;
    s.fontSize = 14;
    s.extents = Vector2f(width, height);
    return s;
}

// The block height the text takes at size (everything allowed to overflow).
float HeightAt(Font* font, const char* text, int32_t size)
{
    TextGenerationSettings s = Settings(font, text, 1000, 1);
    s.fontSize = size;
    s.verticalOverflow = 1;
    s.updateBounds = true;
    NativeTextGenerator generator;
    EXPECT_TRUE(generator.Populate(s));
    return generator.GetRectExtents().height;
}

TEST_F(FontTest, BestFitFindsTheLargestSizeThatFits)
{
    Font* font = NewDynamicFont(kLiberationSansRegularPath, 16);
    ASSERT_NE(font, nullptr);
    font->SetLineSpacing(18.4f); // Liberation Sans at 16 px: ascender + descender + gap
    const float h25 = HeightAt(font, "Fit", 25), h26 = HeightAt(font, "Fit", 26);
    ASSERT_LT(h25, h26);
    TextGenerationSettings s = Settings(font, "Fit", 1000, h25);
    s.resizeTextForBestFit = true;
    s.resizeTextMinSize = 10;
    s.resizeTextMaxSize = 40;
    NativeTextGenerator generator;
    EXPECT_TRUE(generator.Populate(s));
    EXPECT_EQ(generator.GetFontSizeUsedForBestFit(), 25);

    s.extents = Vector2f(1000, 1); // nothing fits: the starting size stays
    EXPECT_TRUE(generator.Populate(s));
    EXPECT_EQ(generator.GetFontSizeUsedForBestFit(), 14);
}

TEST_F(FontTest, GeneratorScaleOverflowAndEmptyText)
{
    Font* font = NewLayoutTestFont(); // letters 10 wide, lines 10 high
    NativeTextGenerator one, zero, empty;
    TextGenerationSettings s = Settings(font, "abc", 200, 50);
    s.fontSize = 0;
    ASSERT_TRUE(one.Populate(s));
    s.scaleFactor = 0;
    ASSERT_TRUE(zero.Populate(s));
    ASSERT_EQ(zero.GetVertexCount(), one.GetVertexCount());
    for (int32_t i = 0; i < one.GetVertexCount(); ++i)
        EXPECT_EQ(zero.GetVertices()[size_t(i)].position.x, one.GetVertices()[size_t(i)].position.x) << i;
    EXPECT_EQ(zero.GetRectExtents(), one.GetRectExtents());

    s.scaleFactor = 2;
    s.horizontalOverflow = 1;
    s.updateBounds = true;
    ASSERT_TRUE(one.Populate(s));
    EXPECT_FLOAT_EQ(one.GetRectExtents().width, 30) << "the text's own width";
    s.updateBounds = false;
    ASSERT_TRUE(one.Populate(s));
    EXPECT_FLOAT_EQ(one.GetRectExtents().width, 400.0001f) << "the scaled extents";

    TextGenerationSettings emptyText = Settings(font, "", 100, 50);
    emptyText.fontSize = 0;
    ASSERT_TRUE(empty.Populate(emptyText));
    EXPECT_EQ(empty.GetVertexCount(), 4);
    EXPECT_EQ(empty.GetCharacterCount(), 1);
    EXPECT_EQ(empty.GetLineCount(), 1);

    TextGenerationSettings none = Settings(nullptr, "abc", 100, 50);
    EXPECT_FALSE(empty.Populate(none));
    EXPECT_EQ(empty.GetVertexCount(), 0);
    EXPECT_EQ(empty.GetLineCount(), 0);
}

// Sizes from scripts, however large or negative: between 0 and the cap of 1000
// (the static test font fits at any size, so best fit climbs to the cap).
TEST_F(FontTest, GeneratorSizesStayBetweenZeroAndTheCap)
{
    Font* font = NewLayoutTestFont();
    const struct
    {
        int32_t fontSize;
        float scaleFactor;
        bool bestFit;
        int32_t used;
    } kCases[] = {{14, 1e20f, false, 1000}, {-5, 1, false, 0}, {14, 1, true, 1000}, {-2000000000, 1e20f, true, 1000}};
    for (const auto& c : kCases)
    {
        TextGenerationSettings s = Settings(font, "ab", 1000, 1000);
        s.fontSize = c.fontSize;
        s.scaleFactor = c.scaleFactor;
        s.resizeTextForBestFit = c.bestFit;
        s.resizeTextMaxSize = 2000000000;
        NativeTextGenerator generator;
        EXPECT_TRUE(generator.Populate(s));
        EXPECT_EQ(generator.GetFontSizeUsedForBestFit(), c.used) << c.fontSize << " x " << c.scaleFactor;
    }
}

TEST_F(FontTest, GeneratorPlacesByPivotWithYUp)
{
    NativeTextGenerator generator;
    TextGenerationSettings s = Settings(NewLayoutTestFont(), "ab", 100, 40);
    s.fontSize = 0;
    s.pivot = Vector2f(0.5f, 0.5f);
    ASSERT_TRUE(generator.Populate(s));
    // Upper left of a 100 × 40 box centred on the origin: the first glyph's top-left corner.
    EXPECT_NEAR(generator.GetVertices()[0].position.x, -50, 1e-3f);
    EXPECT_NEAR(generator.GetVertices()[0].position.y, 20, 1e-3f);
    EXPECT_NEAR(generator.GetCharacters()[1].cursorPos.x, -40, 1e-3f);
}
} // namespace
