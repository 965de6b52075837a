// The layout pass against a font with hand-set metrics.
#include "Runtime/Text/Tests/FontTestFixture.h"

#include "Runtime/Text/Testing/LayoutTestFont.h"
#include "Runtime/Text/TextLayoutGenerator.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <functional>
#include <random>

namespace
{
// Copies of the generator's results, because the generator and the vertex buffer end with
// RunLayout.
struct LayoutRun
{
    bool prepared = false;
    bool laidOut = false;
    Rectf extents{0, 0, 0, 0};
    int32_t vertexCount = 0;
    int32_t materialCount = 0;
    std::vector<int32_t> lineStarts;
    std::vector<float> lineHeights;
    std::vector<Vector2f> cursors;
    std::vector<TextVertex> vertices;
    std::vector<size_t> indexCounts;
    // Stays -1 when no slot has indices, which still passes the check that it is below the vertex
    // count.
    int32_t maxIndex = -1;
};

// Lays the text out with default settings changed by adjust, which may be null. The hook runs
// after the vertex buffer is attached, so a case can also resize that buffer.
LayoutRun RunLayout(Font* font, const char* text, const std::function<void(TextLayoutSettings&)>& adjust)
{
    TextLayoutSettings settings;
    settings.text = UTF16String(std::string(text));
    settings.font = font;
    DynamicArray<TextVertex> vertices;
    // Four vertices for each character, markup and newlines included, plus four for the end quad:
    // "a\nb" needs 16.
    vertices.resize_initialized(size_t(4 * settings.text.length + 4), TextVertex());
    settings.vertexBuffer = &vertices;
    if (adjust)
        adjust(settings);
    TextLayoutGenerator generator(settings);
    LayoutRun run;
    run.prepared = generator.Prepare();
    // Called even if Prepare failed; the case with a height below one line expects false from
    // both.
    run.laidOut = generator.Layout();
    run.extents = generator.GetExtents();
    run.vertexCount = generator.GetVertexCount();
    run.materialCount = generator.GetMaterialCount();
    run.lineStarts.assign(generator.GetLineStarts().begin(), generator.GetLineStarts().end());
    run.lineHeights.assign(generator.GetLineHeights().begin(), generator.GetLineHeights().end());
    run.cursors.assign(generator.GetCursorPositions().begin(), generator.GetCursorPositions().end());
    // Keeps the vertices the generator reports as written, not the whole buffer.
    run.vertices.assign(vertices.begin(), vertices.begin() + run.vertexCount);
    for (int32_t m = 0; m < TextLayoutGenerator::kMaxMaterials; ++m)
    {
        run.indexCounts.push_back(generator.GetIndices(m).size());
        for (uint16_t index : generator.GetIndices(m))
            run.maxIndex = std::max(run.maxIndex, int32_t(index));
    }
    return run;
}

void ExpectPoint(const Vector2f& actual, float x, float y)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

TEST_F(FontTest, LayoutCases)
{
    Font* font = NewLayoutTestFont();
    // Letters of the test font are 10 wide, W is 7, a space 5, and a line is 10 high. Most
    // expected numbers follow from these by addition.
    const struct
    {
        const char* name;
        const char* text;
        std::function<void(TextLayoutSettings&)> adjust;
        // Index of the character that begins each line. With a wrap at 25 the c of "abcdef" would
        // end at 30, so lines begin at 0, 2 and 4. With a wrap at 5 even the first letter is too
        // wide: it leaves an empty line behind, and index 0 appears twice.
        std::vector<int32_t> lineStarts;
        // As x, y, width and height. Tab stops lie 20 apart: in "a\tb" b starts at 20 and the
        // width is 30, in "ab\tc" the tab moves from 20 to 40 and the width is 50. With a wrap at
        // 30 that stop is out of reach, so c opens the second line.
        Rectf extents;
        std::function<void(const LayoutRun&)> check;
    } kCases[] = {
        {"empty text: the end quad and one base line", "", nullptr, {0}, {0, 0, 0, 10},
         [](const LayoutRun& r) { EXPECT_EQ(r.vertexCount, 4); EXPECT_EQ(r.lineHeights, std::vector<float>{10}); }},
        {"a newline makes two lines", "a\nb", nullptr, {0, 2}, {0, 0, 10, 20},
         [](const LayoutRun& r)
         {
             EXPECT_EQ(r.vertexCount, 16);
             // The newline takes four vertices but no indices; each of the two letters has six.
             EXPECT_EQ(r.indexCounts[0], 12u); // two glyphs
             ExpectPoint(r.cursors[2], 0, 10);
             EXPECT_FLOAT_EQ(r.vertices[8].position.y, 10); // b hangs from the second line
         }},
        {"words wrap; the trailing space counts in the width", "ab cd", [](TextLayoutSettings& s) { s.wrapWidth = 25; },
         {0, 3}, {0, 0, 25, 20},
         [](const LayoutRun& r)
         {
             // The space ends exactly at 25 and still fits. The c would reach 35, so it moves
             // down, and its quad starts at vertex 4 × 3 = 12.
             ExpectPoint(r.cursors[3], 0, 10);
             EXPECT_FLOAT_EQ(r.vertices[12].position.x, 0);
             EXPECT_FLOAT_EQ(r.vertices[12].position.y, 10);
         }},
        {"a single long word breaks where it crosses", "abcdef", [](TextLayoutSettings& s) { s.wrapWidth = 25; },
         {0, 2, 4}, {0, 0, 20, 30}, [](const LayoutRun& r) { ExpectPoint(r.cursors[2], 0, 10); }},
        {"a first glyph wider than the wrap ends an empty line", "ab", [](TextLayoutSettings& s) { s.wrapWidth = 5; },
         {0, 0, 1}, {0, 0, 10, 30}, nullptr},
        {"trailing spaces leave the aligned width, not the block's", "ab  cd",
         [](TextLayoutSettings& s)
         {
             // Alignment 2 puts the right edge at 0. The first line is 20 wide without its two
             // spaces, so its a starts at -20, while the block keeps the full 30 and starts at
             // -30.
             s.wrapWidth = 30;
             s.alignment = 2;
         },
         {0, 4}, {-30, 0, 30, 20},
         [](const LayoutRun& r)
         {
             EXPECT_FLOAT_EQ(r.vertices[0].position.x, -20);
             EXPECT_FLOAT_EQ(r.vertices[16].position.x, -20);
         }},
        {"a tab goes to the next stop", "a\tb", nullptr, {0}, {0, 0, 30, 10},
         [](const LayoutRun& r) { ExpectPoint(r.cursors[2], 20, 0); }},
        {"a tab on a stop goes to the next one", "ab\tc", nullptr, {0}, {0, 0, 50, 10},
         [](const LayoutRun& r) { ExpectPoint(r.cursors[3], 40, 0); }},
        {"a tab past the wrap ends the line", "ab\tc", [](TextLayoutSettings& s) { s.wrapWidth = 30; }, {0, 3},
         {0, 0, 20, 20}, [](const LayoutRun& r) { ExpectPoint(r.cursors[3], 0, 10); }},
        {"a centred pixel-correct line of width 7 moves by -3", "W",
         [](TextLayoutSettings& s)
         {
             // Half of 7 is 3.5; with pixel correction the shift is the whole number -3.
             s.alignment = 1;
             s.pixelCorrect = true;
         },
         {0}, {-3, 0, 7, 10}, [](const LayoutRun& r) { EXPECT_FLOAT_EQ(r.vertices[0].position.x, -3); }},
        {"a turned glyph swaps the uv of its first and third corner", "f", nullptr, {0}, {0, 0, 10, 10},
         [](const LayoutRun& r)
         {
             // From the first to the second corner the position moves across the glyph while the
             // uv moves in v, because the image lies turned in the texture.
             ExpectPoint(r.vertices[0].uv0, 0.4f, 0.2f);
             ExpectPoint(r.vertices[1].uv0, 0.4f, 0.6f);
             ExpectPoint(r.vertices[2].uv0, 0.1f, 0.6f);
             ExpectPoint(r.vertices[3].uv0, 0.1f, 0.2f);
         }},
        {"a quad tag draws an image quad in its material slot", "a<quad material=1 width=2 height=1>",
         [](TextLayoutSettings& s) { s.richText = true; }, {0}, {0, 0, 26, 10},
         [](const LayoutRun& r)
         {
             // The letter stays in slot 0 and the quad goes to slot 1, with six indices each. The
             // width of 26 is the letter's 10 plus the quad's 16.
             EXPECT_EQ(r.materialCount, 2);
             EXPECT_EQ(r.indexCounts[0], 6u);
             EXPECT_EQ(r.indexCounts[1], 6u);
             // The tag has 34 characters and starts at index 1, so its last one is 34, and the
             // quad is stored at that character's vertices.
             const int32_t q = 4 * 34; // the tag's last character
             EXPECT_FLOAT_EQ(r.vertices[q + 1].position.x - r.vertices[q].position.x, 16); // 2 × the height 8
             EXPECT_FLOAT_EQ(r.vertices[q + 2].position.y - r.vertices[q + 1].position.y, 8);
             ExpectPoint(r.vertices[q].uv0, 0, 1);
             ExpectPoint(r.vertices[q + 2].uv0, 2, 0);
         }},
        {"a wrap past maxHeight stops; the dropped glyph leaves no indices", "abc",
         [](TextLayoutSettings& s)
         {
             s.wrapWidth = 25;
             s.maxHeight = 15;
         },
         {0}, {0, 0, 20, 10},
         [](const LayoutRun& r)
         {
             // The c needs a second line ending at 20, above the limit of 15, so layout stops
             // after two letters. Those give 8 vertices and 12 indices, with no end quad added.
             EXPECT_FALSE(r.laidOut);
             EXPECT_EQ(r.vertexCount, 8);
             EXPECT_EQ(r.indexCounts[0], 12u);
         }},
        {"maxHeight below one line", "ab", [](TextLayoutSettings& s) { s.maxHeight = 5; }, {0}, {0, 0, 20, 10},
         [](const LayoutRun& r)
         {
             EXPECT_FALSE(r.prepared);
             EXPECT_FALSE(r.laidOut);
         }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const LayoutRun run = RunLayout(font, c.text, c.adjust);
        EXPECT_EQ(run.lineStarts, c.lineStarts);
        EXPECT_EQ(run.extents, c.extents) << run.extents.x << " " << run.extents.width << " " << run.extents.height;
        // A case may have no check, and calling an empty std::function would throw.
        if (c.check)
            c.check(run);
    }
}

// A slot number that is too high gives one warning and the letter is still drawn, in slot 0.
TEST_F(FontTest, LayoutWarnsOfMaterialSlotsBeyondEight)
{
    // Has to exist before the layout runs in order to catch its message.
    ConsoleCapture console;
    const LayoutRun run =
        RunLayout(NewLayoutTestFont(), "<material=9>a</material>", [](TextLayoutSettings& s) { s.richText = true; });
    EXPECT_EQ(console.Count("Only 8 materials are allowed per TextMesh."), 1);
    EXPECT_EQ(run.materialCount, 1);
    EXPECT_EQ(run.indexCounts[0], 6u);
}
// Texts pieced together from words, markup (balanced or not), tabs and
// newlines, under random wrapping, heights, alignments and short buffers:
// every index stays inside the vertices written and the per-character
// outputs cover the characters laid out.
TEST_F(FontTest, RandomTextsKeepTheirIndicesInsideTheWrittenVertices)
{
    Font* font = NewLayoutTestFont();
    const char* const kPieces[] = {"ab", " ", "  ", "\t", "\n", "W", "f", "<b>", "</b>", "<size=30>", "</size>",
                                   "<color=red>", "</color>", "<material=2>", "</material>",
                                   "<quad material=1 width=2 height=1>", "abcdefghijkl", "<", ">"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated. Adding or
    // moving a call to random changes all cases after it.
    std::mt19937 random(7);
    for (int iteration = 0; iteration < 2000; ++iteration)
    {
        std::string text;
        for (int n = int(random() % 10); n > 0; --n)
            text += kPieces[random() % std::size(kPieces)];
        // About one iteration in four gets a buffer short by up to 7 characters.
        const int shortBy = random() % 4 == 0 ? int(random() % 8) : 0;
        const LayoutRun run = RunLayout(font, text.c_str(),
                                        [&](TextLayoutSettings& s)
                                        {
                                            s.richText = random() % 2;
                                            // Runs from -5 to 54, so zero and negative wrap widths
                                            // occur too.
                                            s.wrapWidth = float(int(random() % 60) - 5);
                                            s.maxHeight = random() % 3 == 0 ? float(random() % 40) : s.maxHeight;
                                            s.alignment = int(random() % 3);
                                            s.pixelCorrect = random() % 2;
                                            s.allowOverflow = random() % 2;
                                            // Replaces the full buffer that RunLayout made. The
                                            // lower limit of 4 keeps the size from going negative:
                                            // 3 characters short by 5 would give 12 + 4 - 20 = -4,
                                            // which as size_t is huge.
                                            s.vertexBuffer->resize_initialized(
                                                size_t(std::max(4, 4 * s.text.length + 4 - 4 * shortBy)), TextVertex());
                                        });
        SCOPED_TRACE(text);
        // The pieces are plain ASCII, so bytes and UTF-16 units count the same.
        ASSERT_LE(run.vertices.size(), size_t(4 * text.size() + 4));
        // Strictly below, since an index equal to the count would already read a vertex that was
        // not written.
        ASSERT_LT(run.maxIndex, run.vertexCount);
        for (int32_t start : run.lineStarts)
            ASSERT_LE(start, int32_t(run.cursors.size()));
    }
}
} // namespace
