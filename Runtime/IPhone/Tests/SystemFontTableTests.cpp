// The platform's system font table: its query, and that it answers as
// FreeType does for the installed font files.
#include "Runtime/IPhone/SystemFontTable.h"

#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/FontServices.h"
#include "Runtime/Text/Testing/TextTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST(SystemFontTable, AnswersListedFilesOnly)
{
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
    ASSERT_TRUE(FindSystemFontFace("DejaVuSans-Bold", 1, faceCount, found, face));
    EXPECT_FALSE(found);
}

TEST(SystemFontTable, GivesTheSameSystemFontMapAsReadingTheFiles)
{
    SubUploadCapturingDevice device;
    StartTextEngine(&device);
    FontServices services;
    services.getSystemFontFolders = &GetSystemFontFolderList;
    SetFontServices(services);
    const SystemFontMap fromFiles = GetSystemFontMap();
    ResetSystemFontMap();
    InstallSystemFontServices();
    const SystemFontMap fromTable = GetSystemFontMap();
    StopTextEngine();
    SetFontServices(FontServices());

    EXPECT_TRUE(fromFiles.count({"Liberation Sans", 0})) << "fonts-liberation2 is installed";
    EXPECT_TRUE(fromFiles.count({"DejaVu Sans", 1})) << "fonts-dejavu-core is installed";
    EXPECT_EQ(fromTable, fromFiles);
}
} // namespace
