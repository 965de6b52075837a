// Rich-text markup: records, colours, quads, balance and malformed tags.
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/TextFormatStack.h"
#include "Runtime/Text/UTF16String.h"

#include <gtest/gtest.h>

namespace
{
// A tag's record as the parser should report it: where the tag starts, how many characters it
// spans with both brackets, and its kind bits.
struct Expected
{
    // In the table below bold is 1, italic 2, colour 4, size 8, material 0x10 and quad 0x20. A
    // closing record carries the bits of its opening one plus 0x8000, so </b> is 0x8001.
    int32_t start, length, flags;
};

// Starts from three stale entries, so a parser that appended without clearing would fail the size
// checks of its callers.
std::vector<FormatChange> Parse(const std::string& text, bool& wellFormed)
{
    std::vector<FormatChange> changes(3); // emptied by the parser
    wellFormed = ParseRichText(UTF16String(text), changes);
    return changes;
}

// Malformed markup must give an empty list as well as false: "<b>x" has a good opening tag, yet
// its record is not kept. An unknown name is no error, and its brackets count as text.
TEST(RichText, TagsBecomeRecordsInTextOrder)
{
    // Offsets count the markup too. In the size and material row "<size=20>" fills 0 to 8, x is 9,
    // "</size>" starts at 10, "<material=2>" at 17, y is 29 and the last tag starts at 30. A quad
    // has no closing tag, so the parser adds an empty closing record at the same start.
    const struct
    {
        const char* text;
        bool wellFormed;
        std::vector<Expected> records;
    } kCases[] = {
        {"<b>x</b>", true, {{0, 3, 1}, {4, 4, 0x8001}}},
        {"a<I>b</i>", true, {{1, 3, 2}, {5, 4, 0x8002}}},
        {"<color=red>x</color>", true, {{0, 11, 4}, {12, 8, 0x8004}}},
        {"<size=20>x</size><material=2>y</material>", true,
         {{0, 9, 8}, {10, 7, 0x8008}, {17, 12, 0x10}, {30, 11, 0x8010}}},
        {"<b><i>x</b></i>", false, {}},                  // crossed
        {"<b>x", false, {}},                             // never closed
        {"x</b>", false, {}},                            // never opened
        {"<x=1>", false, {}},                            // a quad attribute as a tag
        {"</quad>", false, {}},                          // a lone closing quad
        {"<bold>x</bold>", true, {}},                    // no such tag: plain text
        {"<", true, {}},                                 // '<' at the end
        {"<b", true, {}},                                // name reaching the end
        {"", true, {}},
        {"<quad material=1 x=0.5 y=0 width=0.5 height=1>", true, {{0, 46, 0x30}, {0, 0, 0x8030}}},
        {"<b=1>x</b>", true, {{0, 5, 1}, {6, 4, 0x8001}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        bool wellFormed = false;
        const std::vector<FormatChange> changes = Parse(c.text, wellFormed);
        EXPECT_EQ(wellFormed, c.wellFormed);
        // Must stop the test on a mismatch, because the loop indexes both lists by the same i.
        ASSERT_EQ(changes.size(), c.records.size());
        for (size_t i = 0; i < changes.size(); ++i)
        {
            EXPECT_EQ(changes[i].start, c.records[i].start) << i;
            EXPECT_EQ(changes[i].length, c.records[i].length) << i;
            EXPECT_EQ(changes[i].flags, c.records[i].flags) << i;
        }
    }
}

TEST(RichText, ValuesOfColourSizeMaterialAndQuad)
{
    bool wellFormed = false;
    // The fractions are exact in binary, so plain equality works on the parsed floats.
    std::vector<FormatChange> changes =
        Parse("<quad material=3 x=0.25 y=0.5 width=0.125 height=2 size=18 color=#0f0>", wellFormed);
    ASSERT_TRUE(wellFormed);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].material, 3);
    EXPECT_EQ(changes[0].x, 0.25f);
    EXPECT_EQ(changes[0].y, 0.5f);
    EXPECT_EQ(changes[0].width, 0.125f);
    EXPECT_EQ(changes[0].height, 2.0f);
    EXPECT_EQ(changes[0].size, 18);
    EXPECT_EQ(changes[0].color, Color32(0, 255, 0, 255));
    // Position, width and height add no bits of their own; material, size and colour do.
    EXPECT_EQ(changes[0].flags, 0x20 | 0x10 | 0x8 | 0x4);
    EXPECT_EQ(changes[1].x, 0.25f); // the closing copy
    // Values that do not parse keep the defaults.
    changes = Parse("<quad x=oops width=>", wellFormed);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].x, 0.0f);
    EXPECT_EQ(changes[0].width, 1.0f);

    // Each pair gives an opening and a closing record, so the second size is at index 2. Text that
    // is no number gives 0, while a negative size is passed on unclamped.
    changes = Parse("<size=abc>x</size><size=-7>y</size>", wellFormed);
    ASSERT_TRUE(wellFormed);
    EXPECT_EQ(changes[0].size, 0);
    EXPECT_EQ(changes[2].size, -7);
}

TEST(RichText, ColourValues)
{
    // Three or four hex digits are doubled, so #abcd becomes aa bb cc dd; without alpha digits
    // alpha is 255. An unknown name, an empty value or a wrong digit count gives white and leaves
    // the markup well formed.
    const struct
    {
        const char* value;
        Color32 color;
    } kCases[] = {
        {"red", {255, 0, 0, 255}},
        {"ReD", {255, 0, 0, 255}},
        {"'#f00'", {255, 0, 0, 255}}, // quotes stripped (in a tag), short form doubled
        {"#ff000080", {255, 0, 0, 0x80}},
        {"#12345678", {0x12, 0x34, 0x56, 0x78}},
        {"#abcd", {0xaa, 0xbb, 0xcc, 0xdd}},
        {"#A0B0C0", {0xa0, 0xb0, 0xc0, 0xff}},
        {"lightblue", {0xad, 0xd8, 0xe6, 0xff}},
        {"notacolour", {255, 255, 255, 255}},
        {"", {255, 255, 255, 255}},
        {"#12", {255, 255, 255, 255}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        bool wellFormed = false;
        // The upper-case opening tag must pair with the lower-case closing one.
        const std::vector<FormatChange> changes =
            Parse(std::string("<COLOR=") + c.value + ">x</color>", wellFormed);
        ASSERT_TRUE(wellFormed);
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].color, c.color);
    }
    // A colour tag without value is white.
    bool wellFormed = false;
    EXPECT_EQ(Parse("<color>x</color>", wellFormed)[0].color, Color32(255, 255, 255, 255));
    EXPECT_EQ(ParseColorValue("\"#00f\""), Color32(255, 255, 255, 255)); // quotes are the tag reader's business
}

// The changes are bold, size, colour, then the three closings in reverse. Base style 2 gains bit 1
// and becomes 3.
TEST(RichText, FormatStackFollowsTheChanges)
{
    bool wellFormed = false;
    const std::vector<FormatChange> changes = Parse("<b><size=30><color=blue>x</color></size></b>", wellFormed);
    ASSERT_TRUE(wellFormed);
    TextFormatStack stack;
    stack.Init(Color32(1, 2, 3, 4), 12, 2);
    EXPECT_EQ(stack.Top().style, 2);
    for (size_t i = 0; i < 3; ++i)
        stack.Apply(changes[i]);
    EXPECT_EQ(stack.Top().style, 3);
    EXPECT_EQ(stack.Top().size, 30);
    EXPECT_EQ(stack.Top().color, Color32(0, 0, 255, 255));
    EXPECT_EQ(stack.Top().quadWidth, 1.0f);
    // Closing colour and size brings back size 12 but keeps style 3, since bold is still open.
    stack.Apply(changes[3]);
    stack.Apply(changes[4]);
    EXPECT_EQ(stack.Top().size, 12);
    EXPECT_EQ(stack.Top().style, 3);
    stack.Apply(changes[5]);
    EXPECT_EQ(stack.Top().style, 2);
    EXPECT_EQ(stack.Top().color, Color32(1, 2, 3, 4));
}
} // namespace
