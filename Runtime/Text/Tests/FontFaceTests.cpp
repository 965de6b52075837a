// Faces from a font's own bytes, the system font map and the order in which
// a face is chosen for a character.
#include "Runtime/Text/Tests/FontTestFixture.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
constexpr uint32_t kSnowman = 0x2603; // in DejaVu Sans, not in Liberation Sans

// Gives a printable name for a null face or one without a family, so a failed comparison shows
// text and does not crash.
std::string FamilyOf(FT_Face face) { return face && face->family_name ? face->family_name : "(none)"; }

TEST_F(FontTest, OwnFaceFamilyGoesInFrontOfTheFontNames)
{
    // Only the first name counts, and it must match in full. "Liberation" is a mere prefix, so the
    // family is added, and a family in second place is added again in front, which leaves it in
    // the list twice.
    const struct
    {
        std::vector<std::string> names, expected;
    } kCases[] = {
        {{"Liberation"}, {"Liberation Sans", "Liberation"}},
        {{"Liberation Sans", "Other"}, {"Liberation Sans", "Other"}},
        {{"Other", "Liberation Sans"}, {"Liberation Sans", "Other", "Liberation Sans"}},
    };
    for (const auto& c : kCases)
    {
        // Each case needs a new font because waking it rewrites the list of names.
        Font* font = NewDynamicFont(kLiberationSansRegularPath, 16);
        font->GetFontNames() = c.names;
        font->AwakeAfterLoad(AwakeMode(4));
        EXPECT_EQ(font->GetFontNames(), c.expected);
    }
    // No names at all: an error, and "Arial" behind the family.
    Font* font = NewDynamicFont(kLiberationSansRegularPath, 16);
    font->GetFontNames().clear();
    ConsoleCapture console;
    font->AwakeAfterLoad(AwakeMode(4));
    EXPECT_TRUE(console.Contains("Font does not contain font names!"));
    EXPECT_EQ(font->GetFontNames(), (std::vector<std::string>{"Liberation Sans", "Arial"}));
    // Bytes that are no font.
    font->SetFontData("not a font", 10);
    // Drops the message about missing names, so the next check sees only what this load reports.
    console.Clear();
    font->AwakeAfterLoad(AwakeMode(4));
    EXPECT_TRUE(console.Contains("Failed to load font from memory"));
    // The face loaded from the earlier bytes must be gone too, not just the new one missing.
    EXPECT_TRUE(font->GetFaces().empty());
}

TEST_F(FontTest, StyledFontFileAlsoAnswersItsRegularStyle)
{
    Font* font = NewDynamicFont(kLiberationSansBoldItalicPath, 16);
    std::vector<FontFaceKey> keys;
    for (const auto& entry : font->GetFaces())
    {
        keys.push_back(entry.first);
        EXPECT_NE(entry.second, nullptr);
    }
    // The map is ordered by key, so style 0 comes before style 3, which is bold (1) plus italic
    // (2).
    EXPECT_EQ(keys, (std::vector<FontFaceKey>{{"Liberation Sans", 0}, {"Liberation Sans", 3}}));
    // The two keys must own separate face objects and not share one pointer.
    EXPECT_NE(font->GetFaces().begin()->second, font->GetFaces().rbegin()->second);
}

TEST_F(FontTest, NameResolutionFindsFacesInOrder)
{
    AddSystemFontFile("DejaVuSans.ttf", kDejaVuSansPath);
    AddSystemFontFile("DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    // "X": an italic face that lacks the snowman, a regular one that has it.
    AddSystemFontFile("XItalic.ttf", kLiberationSansRegularPath);
    AddSystemFontFile("XRegular.ttf", kDejaVuSansPath);
    // The rows name the files as family "X", but the faces opened still report what the linked
    // files contain. A hit on XItalic therefore shows up as "Liberation Sans" with no style flags.
    KnownFonts()[{"XItalic", 0}] = {"X", "Italic", 1, 1};
    KnownFonts()[{"XRegular", 0}] = {"X", "Regular", 0, 1};
    Font* fallback = NewDynamicFont(kLiberationSansBoldPath, 16);

    // In the snowman case for "X", style 2 leads to XItalic, which lacks the glyph, and style 0 to
    // XRegular, which is plain DejaVu Sans. If the second name were tried before that retry, the
    // face found would be bold and the flags would differ.
    const struct
    {
        const char* what;
        std::vector<std::string> names;
        int32_t style;
        uint32_t character;
        bool withFallback;
        const char* family; // of the face found; null: none
        int32_t faceStyle;  // FreeType style flags of the face found
    } kCases[] = {
        {"own face", {"Liberation Sans"}, 0, 'A', false, "Liberation Sans", 0},
        {"own regular copy lacks the glyph", {"Liberation Sans"}, 0, kSnowman, false, nullptr, 0},
        {"system font by family", {"DejaVu Sans"}, 0, kSnowman, false, "DejaVu Sans", 0},
        {"system bold by style", {"DejaVu Sans"}, 1, 'A', false, "DejaVu Sans", FT_STYLE_FLAG_BOLD},
        {"' Bold' retried as style 1", {"DejaVu Sans Bold"}, 0, 'A', false, "DejaVu Sans", FT_STYLE_FLAG_BOLD},
        {"missing style falls back to style 0", {"DejaVu Sans"}, 2, 'A', false, "DejaVu Sans", 0},
        {"style 2 lacking the glyph retried at style 0 first", {"X", "DejaVu Sans Bold"}, 2, kSnowman, false,
         "DejaVu Sans", 0},
        {"style 2 having the glyph", {"X", "DejaVu Sans"}, 2, 'A', false, "Liberation Sans", 0},
        {"next name when the first has nothing", {"Nothing", "DejaVu Sans"}, 0, 'A', false, "DejaVu Sans", 0},
        {"fallback font's own faces", {"Liberation Sans"}, 1, 'A', true, "Liberation Sans", FT_STYLE_FLAG_BOLD},
        {"no face has it", {"Nothing"}, 0, 0xE000, false, nullptr, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // A new font for each case keeps faces opened by one case out of the face map of the next.
        Font* font = NewDynamicFont(kLiberationSansRegularPath, 16);
        if (c.withFallback)
            font->GetFallbackFonts().push_back(PPtr<Font>(fallback));
        const auto& fallbacks = font->GetFallbackFonts();
        // The names come from the case and not from the font, so the font adds only its faces and
        // its fallback list.
        FT_Face face = FindFontFace(font->GetFaces(), c.names, fallbacks.data(), fallbacks.size(), c.style, c.character);
        if (!c.family)
        {
            EXPECT_EQ(face, nullptr) << FamilyOf(face);
            continue;
        }
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(FamilyOf(face), c.family);
        // The mask keeps FreeType's italic (1) and bold (2) bits. The engine numbers them the
        // other way round, with style 1 for bold and 2 for italic.
        EXPECT_EQ(face->style_flags & 3, c.faceStyle);
    }
}

TEST_F(FontTest, SystemFontMapKeepsCanonicalStylesAndListsFontFiles)
{
    // Three regular faces of "X": the one named "Regular" wins, "Book" does not replace it.
    for (const char* name : {"a.ttf", "b.ttf", "c.ttf", "Upper.TTF", "Font.OTF", "web.woff", "notes.txt", "d.ttc"})
        AddSystemFontFile(name, "");
    KnownFonts()[{"a", 0}] = {"X", "Medium", 0, 1};
    KnownFonts()[{"b", 0}] = {"X", "Regular", 0, 1};
    KnownFonts()[{"c", 0}] = {"X", "Book", 0, 1};
    // The third value uses FreeType's flags, so 2 means bold here, and the map lists the face
    // under style 1.
    KnownFonts()[{"Upper", 0}] = {"Y", "Bold", 2, 1};
    KnownFonts()[{"Font", 0}] = {"Bitmap only", "Regular", 0, 2}; // not scalable: skipped
    // A file the table lists with faces 0 to 3 (face 2 missing).
    for (int32_t face : {0, 1, 3})
        KnownFonts()[{"d", face}] = {"Multi", "Regular", 0, 1};

    std::vector<std::string> names;
    for (const std::string& path : CollectSystemFontFiles())
        names.push_back(GetLastPathComponent(path));
    // The .woff and .txt files are left out and the case of an extension does not matter. The
    // order is by byte value, which puts capitals before small letters.
    EXPECT_EQ(names, (std::vector<std::string>{"Font.OTF", "Upper.TTF", "a.ttf", "b.ttf", "c.ttf", "d.ttc"}));

    // Asked for only now that the files and table rows are in place, since the map is built from
    // both.
    const SystemFontMap& map = GetSystemFontMap();
    ASSERT_TRUE(map.count({"X", 0}));
    EXPECT_EQ(GetLastPathComponent(map.at({"X", 0}).path), "b.ttf");
    ASSERT_TRUE(map.count({"Y", 1}));
    EXPECT_EQ(GetLastPathComponent(map.at({"Y", 1}).path), "Upper.TTF");
    EXPECT_FALSE(map.count({"Bitmap only", 0}));
    ASSERT_TRUE(map.count({"Multi", 0}));
    EXPECT_EQ(map.at({"Multi", 0}).faceIndex, 3); // a later face named "Regular" replaces the earlier
    std::vector<int32_t> multiQueries;
    // The other files cause queries as well, so only those for "d" are kept.
    for (const auto& query : KnownFontQueries())
        if (query.first == "d")
            multiQueries.push_back(query.second);
    // The highest listed face is 3, so the table reports four faces. The scan must carry on past
    // the missing face 2 to reach the last one.
    EXPECT_EQ(multiQueries, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(FontTest, UnlistedSystemFilesAreReadWithFreeTypeAndFailingFacesAreTriedOnce)
{
    AddSystemFontFile("LiberationSans-Bold.ttf", kLiberationSansBoldPath);
    AddSystemFontFile("broken.ttf", "");
    // The row gets the empty file into the map without it being opened, so the failure comes only
    // when the face is asked for.
    KnownFonts()[{"broken", 0}] = {"Broken", "Regular", 0, 1}; // listed, but no font inside
    const SystemFontMap& map = GetSystemFontMap();
    // This file has no row, so its family and bold style can only come from the font itself.
    EXPECT_TRUE(map.count({"Liberation Sans", 1}));

    Font* font = NewDynamicFont(kLiberationSansRegularPath, 16);
    EXPECT_EQ(GetFontFace(font->GetFaces(), {"Broken", 0}, nullptr, 0), nullptr);
    ASSERT_TRUE(font->GetFaces().count({"Broken", 0}));
    // The null entry stays under its key and marks the face as tried, so a later lookup can tell
    // it from one never asked for.
    EXPECT_EQ(font->GetFaces().at({"Broken", 0}), nullptr);
    // The font's own file is regular, so the bold face has to come from the system folder, and the
    // earlier failure must not get in the way.
    EXPECT_NE(GetFontFace(font->GetFaces(), {"Liberation Sans", 1}, nullptr, 0), nullptr);
}

TEST_F(FontTest, DefaultFallbackNamesEndWithThePlatformsAndLastResort)
{
    // Set before the list is asked for, as the platform's names go between the built-in ones and
    // "LastResort".
    FallbackNames() = {"DejaVu Sans"};
    const std::vector<std::string>& names = GetDefaultFallbackFontNames();
    EXPECT_EQ(names, (std::vector<std::string>{"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei",
                                               "Gulim", "MS Gothic", "DejaVu Sans", "LastResort"}));
    // A font whose names find nothing falls back to them.
    AddSystemFontFile("DejaVuSans.ttf", kDejaVuSansPath);
    Font* font = NewDynamicFont(kLiberationSansRegularPath, 16);
    const auto& fallbacks = font->GetFallbackFonts();
    // None of the six names ahead of "DejaVu Sans" has a file in the test folder, so the search
    // has to go on to the seventh.
    FT_Face face = FindFontFace(font->GetFaces(), {"Nothing"}, fallbacks.data(), fallbacks.size(), 0, kSnowman);
    EXPECT_EQ(FamilyOf(face), "DejaVu Sans");
}
} // namespace
