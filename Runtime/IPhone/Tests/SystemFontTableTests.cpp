// The platform's system font table: its query, and that it answers as
// FreeType does for the installed font files.
#include "Runtime/IPhone/SystemFontTable.h"

#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/FontServices.h"
#include "Runtime/IPhone/Tests/IPhoneTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
TEST(SystemFontTable, AnswersListedFilesOnly)
{
    // A file that is not listed must leave the results alone, so the count starts at -1, which no
    // listed file would give.
    int32_t faceCount = -1;
    bool found = true;
    KnownSystemFontFace face;
    EXPECT_FALSE(FindSystemFontFace("liberationsans-regular", 0, faceCount, found, face)); // exact case only
    EXPECT_EQ(faceCount, -1);
    ASSERT_TRUE(FindSystemFontFace("LiberationSans-Regular", 0, faceCount, found, face));
    EXPECT_EQ(faceCount, 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(face.family, "Liberation Sans");
    EXPECT_EQ(face.style, "Regular");
    // The file is listed but has no face with index 1. The call therefore succeeds, and only found
    // tells that the face is missing.
    ASSERT_TRUE(FindSystemFontFace("DejaVuSans-Bold", 1, faceCount, found, face));
    EXPECT_FALSE(found);
}

TEST(SystemFontTable, VariantFollowsTheSystemVersion)
{
    struct VersionCase
    {
        const char* version;
        SystemFontVariant variant;
    };
    // Versions between two variants take the lower one, as 7.1.2 takes System70. Versions outside
    // the range take the nearest end: 6.1 gives System70 and 9.0 gives System82.
    const VersionCase versions[] = {
        {"7.0", SystemFontVariant::System70}, {"7.1.2", SystemFontVariant::System70}, {"8.0", SystemFontVariant::System80},
        {"8.1.3", SystemFontVariant::System81}, {"8.2", SystemFontVariant::System82},  {"9.0", SystemFontVariant::System82},
        {"6.1", SystemFontVariant::System70},
    };
    for (const VersionCase& c : versions)
        EXPECT_EQ(SystemFontVariantForVersion(c.version), c.variant) << c.version;

    // base name, face index, variant: listed, face count, found, family, style, style flags, face flags.
    struct QueryCase
    {
        const char* baseName;
        int32_t faceIndex;
        SystemFontVariant variant;
        // What Find returns: whether the variant has the file at all. The found field below is
        // about the face index within that file.
        bool listed;
        int32_t faceCount;
        bool found;
        const char* family;
        const char* style;
        int32_t styleFlags, faceFlags;
    };
    // The rows pick files that differ between variants. AlNile has 2 faces in System80 and 4 in
    // System81, _H_Avenir is gone in System82 where Avenir is listed, and face 0 of
    // _H_SnellRoundhand changes from Bold to Regular.
    const QueryCase queries[] = {
        {"AlNile", 1, SystemFontVariant::System80, true, 2, true, "Al Nile", "Bold", 2, 2073},
        {"AlNile", 3, SystemFontVariant::System81, true, 4, true, ".Al Nile PUA", "Bold", 2, 2073},
        {"AlNile", 2, SystemFontVariant::System70, true, 2, false, "", "", 0, 0},
        {"alnile", 0, SystemFontVariant::System82, false, -1, false, "", "", 0, 0},
        {"_H_Avenir", 11, SystemFontVariant::System81, true, 12, true, "Avenir", "Roman", 0, 2137},
        {"_H_Avenir", 0, SystemFontVariant::System82, false, -1, false, "", "", 0, 0},
        {"Avenir", 3, SystemFontVariant::System82, true, 12, true, "Avenir", "Black Oblique", 3, 2137},
        {"_H_SnellRoundhand", 0, SystemFontVariant::System80, true, 3, true, "Snell Roundhand", "Bold", 0, 2137},
        {"_H_SnellRoundhand", 0, SystemFontVariant::System81, true, 3, true, "Snell Roundhand", "Regular", 0, 2137},
        {"CourierNew", 0, SystemFontVariant::System70, true, 1, true, "Courier New", "Regular", 0, 2079},
        {"CourierNewBold", 0, SystemFontVariant::System82, true, 1, true, "Courier New", "Bold", 2, 2077},
        {"AppleColorEmoji@2x", 0, SystemFontVariant::System81, true, 1, true, "Apple Color Emoji", "Regular", 0, 2105},
        {"AppleColorEmoji@2x", 0, SystemFontVariant::System82, false, -1, false, "", "", 0, 0},
        {"Zapfino", 0, SystemFontVariant::System82, true, 1, true, "Zapfino", "Regular", 1, 2073},
        {"Keycaps", 0, SystemFontVariant::System80, true, 4, true, ".Keycaps", "Keys", 0, 2073},
        {"Keycaps", 0, SystemFontVariant::System70, true, 4, true, ".Keycaps", "Keys", 2, 2073},
        {"Keycaps", 7, SystemFontVariant::System82, true, 8, true, ".Keycaps B", "Popups", 2, 2073},
        {"AppleGothic", 0, SystemFontVariant::System70, true, 1, true, "AppleGothic", "Regular", 0, 537},
        {"LiberationSans-Regular", 0, SystemFontVariant::System70, true, 1, true, "Liberation Sans", "Regular", 0, 2649},
    };
    for (const QueryCase& c : queries)
    {
        // The variant is passed in directly, so one run covers all four without changing the
        // system version.
        const SystemFontTable table(c.variant);
        // Fresh values for each row, because Find leaves some untouched. An unlisted file must
        // keep -1, false and the default face; a listed file without the asked face sets only the
        // count, as AlNile with index 2 gives 2.
        int32_t faceCount = -1;
        bool found = false;
        KnownSystemFontFace face;
        // The checks do not stop the loop, so one run reports every row that differs, with its
        // base name.
        EXPECT_EQ(table.Find(c.baseName, c.faceIndex, faceCount, found, face), c.listed) << c.baseName;
        EXPECT_EQ(faceCount, c.faceCount) << c.baseName;
        EXPECT_EQ(found, c.found) << c.baseName << " " << c.faceIndex;
        EXPECT_EQ(face.family, c.family) << c.baseName;
        EXPECT_EQ(face.style, c.style) << c.baseName;
        EXPECT_EQ(face.styleFlags, c.styleFlags) << c.baseName;
        EXPECT_EQ(face.faceFlags, c.faceFlags) << c.baseName;
    }
}

TEST(SystemFontTable, GivesTheSameSystemFontMapAsReadingTheFiles)
{
    // The program's object model serves every test: only the font class
    // (FreeType) is started and stopped here.
    IPhoneTest::StartObjectModelOnce();
    // Must come before the first GetSystemFontMap, which needs FreeType to read the font files.
    InitializeFontClass();
    FontServices services;
    // Only the folder callback is set, so this first map has to come from the files and not from
    // the table.
    services.getSystemFontFolders = &GetSystemFontFolderList;
    SetFontServices(services);
    // Held by value, so this map stays intact through the reset and the building of the second
    // one.
    const SystemFontMap fromFiles = GetSystemFontMap();
    // Drops the map built from the files, so that the next call builds one with the services
    // installed below.
    ResetSystemFontMap();
    InstallSystemFontServices();
    const SystemFontMap fromTable = GetSystemFontMap();
    CleanupFontClass();
    // The services are global, so the defaults are put back for the tests that follow.
    SetFontServices(FontServices());

    // These two checks make sure the fonts were really found; without them, two empty maps would
    // also compare equal.
    EXPECT_TRUE(fromFiles.count({"Liberation Sans", 0})) << "fonts-liberation2 is installed";
    EXPECT_TRUE(fromFiles.count({"DejaVu Sans", 1})) << "fonts-dejavu-core is installed";
    EXPECT_EQ(fromTable, fromFiles);
}
} // namespace
