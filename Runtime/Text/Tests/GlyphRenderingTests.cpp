// RenderGlyph: synthetic styles, rendering modes, metrics.
#include "Runtime/Text/Tests/FontTestFixture.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/GlyphRendering.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>
#include <set>

namespace
{
struct Rendered
{
    // Kept apart from the metrics, because a null result has two meanings: a glyph without a
    // picture, such as a space, or a character that no face has.
    bool hasBitmap = false;
    RenderedGlyph glyph;
    std::vector<uint8_t> pixels; // packed rows
};

// Copies the bitmap out at once, so that two renders can be compared without relying on the
// returned pointer staying valid. Rows start pitch bytes apart but hold only width bytes of
// picture; copying just those makes equal pictures compare equal whatever their pitch.
Rendered Render(Font& font, uint32_t character, int32_t size, int32_t style)
{
    Rendered result;
    const uint8_t* rows = RenderGlyph(font, character, size, style, result.glyph);
    result.hasBitmap = rows != nullptr;
    if (rows)
        for (uint32_t r = 0; r < result.glyph.rows; ++r)
            result.pixels.insert(result.pixels.end(), rows + r * result.glyph.pitch,
                                 rows + r * result.glyph.pitch + result.glyph.width);
    return result;
}

TEST_F(FontTest, SyntheticBoldWidensOnlyFacesWithoutBold)
{
    // The range around 1.25 leaves room for rounding to whole pixels, while a face that is bold
    // already must come out at exactly the same width.
    const struct
    {
        const char* path;
        float minRatio, maxRatio;
    } kCases[] = {
        {kLiberationSansRegularPath, 1.15f, 1.35f}, // widened by a quarter
        {kLiberationSansBoldPath, 1.0f, 1.0f},      // bold already
        {kLiberationSansBoldItalicPath, 1.0f, 1.0f}, // the style-0 copy of a bold file is not widened either
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        Font* font = NewDynamicFont(c.path, 48);
        const Rendered plain = Render(*font, 'H', 0, 0);
        const Rendered bold = Render(*font, 'H', 0, 1);
        ASSERT_TRUE(plain.hasBitmap && bold.hasBitmap);
        const float ratio = float(bold.glyph.width) / float(plain.glyph.width);
        EXPECT_GE(ratio, c.minRatio);
        EXPECT_LE(ratio, c.maxRatio);
        // Bold is added sideways only, so the height must not change.
        EXPECT_EQ(bold.glyph.rows, plain.glyph.rows);
    }
    // Italic shears: wider, same height.
    Font* font = NewDynamicFont(kLiberationSansRegularPath, 48);
    // A narrow upright letter shows the slant best: nearly all of its added width comes from the
    // shear.
    const Rendered plain = Render(*font, 'l', 0, 0);
    const Rendered italic = Render(*font, 'l', 0, 2);
    EXPECT_GT(italic.glyph.width, plain.glyph.width + 5);
    EXPECT_EQ(italic.glyph.rows, plain.glyph.rows);
}

TEST_F(FontTest, RenderingModesGiveFullRangeCoverage)
{
    // Mode 2 is the one without smoothing, so its pixels are either 0 or 255. The values 7 and -1
    // lie outside the known modes on either side, and each must be reported exactly once per
    // render.
    const struct
    {
        int32_t mode;
        bool onlyExtremes;
        int messages;
    } kCases[] = {{0, false, 0}, {1, false, 0}, {2, true, 0}, {3, false, 0}, {7, false, 1}, {-1, false, 1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mode);
        Font* font = NewDynamicFont(kLiberationSansRegularPath, 24);
        font->SetFontRenderingMode(c.mode);
        // A new capture in each round keeps one mode's message out of the next mode's count.
        ConsoleCapture console;
        const Rendered glyph = Render(*font, 'g', 0, 0);
        ASSERT_TRUE(glyph.hasBitmap);
        EXPECT_EQ(console.Count("Unknown font rendering mode."), c.messages);
        // The distinct values tell the modes apart: two for a picture without smoothing, more for
        // one with grey edges.
        const std::set<uint8_t> values(glyph.pixels.begin(), glyph.pixels.end());
        EXPECT_TRUE(values.count(255)) << "full coverage reaches 255";
        if (c.onlyExtremes)
            EXPECT_EQ(values, (std::set<uint8_t>{0, 255}));
        else
            EXPECT_GT(values.size(), 2u);
        if (c.mode == 7)
        {
            font->SetFontRenderingMode(0);
            EXPECT_EQ(Render(*font, 'g', 0, 0).pixels, glyph.pixels) << "an unknown mode renders as mode 0";
        }
    }
}

TEST_F(FontTest, GlyphMetricsFollowTheFaceAndTheAscent)
{
    Font* font = NewDynamicFont(kLiberationSansRegularPath, 32);
    // A nonzero ascent makes its effect visible: the glyph's top is measured from the ascent line
    // and not from the baseline.
    font->SetAscent(12);
    const Rendered glyph = Render(*font, 'E', 0, 0);
    ASSERT_TRUE(glyph.hasBitmap);

    // FreeType's own answer for the same glyph.
    ReferenceFace reference(kLiberationSansRegularPath, 32);
    ASSERT_TRUE(reference.Render('E'));
    EXPECT_EQ(glyph.glyph.vert.x, float(reference.Left()));
    EXPECT_EQ(glyph.glyph.vert.y, float(reference.Top()) - 12.0f);
    EXPECT_EQ(glyph.glyph.vert.width, float(reference.Width()));
    EXPECT_EQ(glyph.glyph.vert.height, -float(reference.Rows()));
    // FreeType gives the advance in 64ths of a pixel, and the engine rounds it to the nearest
    // whole pixel: 1366 / 64 is about 21.3 and becomes 21.
    EXPECT_EQ(glyph.glyph.advance, std::floor(reference.Advance() / 64.0 + 0.5));
    EXPECT_EQ(glyph.pixels, reference.Pixels());

    // Size 0 is the font's size; another size renders anew.
    const Rendered same = Render(*font, 'E', 32, 0);
    // Asking for size 32 by number must give the same picture as size 0, because the font was
    // created at 32.
    EXPECT_EQ(same.pixels, glyph.pixels);
    const Rendered larger = Render(*font, 'E', 64, 0);
    EXPECT_GT(larger.glyph.rows, glyph.glyph.rows);

    // A space: no bitmap, an advance.
    const Rendered space = Render(*font, ' ', 0, 0);
    EXPECT_FALSE(space.hasBitmap);
    EXPECT_EQ(space.glyph.width, 0u);
    EXPECT_EQ(space.glyph.rows, 0u);
    EXPECT_GT(space.glyph.advance, 0.0f);

    // No face has it: null, outputs untouched.
    RenderedGlyph untouched;
    // A marker value: if the failed call wrote to its output at all, even just to reset it, the 99
    // would be gone.
    untouched.advance = 99;
    EXPECT_EQ(RenderGlyph(*font, 0x2603, 0, 0, untouched), nullptr);
    EXPECT_EQ(untouched.advance, 99.0f);
}
} // namespace
