/*
 * Replaces the text engine's system font services with functions that see only the folder, font
 * table and fallback names a test sets up. Those functions read file-level state, which the
 * accessors hand out by reference for tests to fill. SetUp clears that state and installs the
 * services before it starts the engine, and TearDown stops the engine before it releases the
 * device and resets the services.
 */
#include "Runtime/Text/Tests/FontTestFixture.h"

#include "Runtime/Text/FontFaces.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"

#include <unistd.h>

namespace
{
std::vector<std::string> s_TestFontFolders;
std::map<std::pair<std::string, int32_t>, KnownSystemFontFace> s_KnownFonts;
std::vector<std::pair<std::string, int32_t>> s_KnownFontQueries;
std::vector<std::string> s_TestFallbackNames;

std::vector<std::string> TestSystemFontFolders() { return s_TestFontFolders; }
std::vector<std::string> TestFallbackFontNames() { return s_TestFallbackNames; }

bool TestFindSystemFontFace(const std::string& baseName, int32_t faceIndex, int32_t& faceCount, bool& found,
                            KnownSystemFontFace& face)
{
    // Recorded before the lookup, so queries for unlisted files are kept too.
    s_KnownFontQueries.push_back({baseName, faceIndex});
    int32_t highest = -1;
    for (const auto& row : s_KnownFonts)
        if (row.first.first == baseName)
            highest = std::max(highest, row.first.second);
    // False means that the table has no row for this file at all.
    if (highest < 0)
        return false;
    // Rows for faces 0, 1 and 3 give a count of 4. Asking for face 2 then returns true with found
    // set to false.
    faceCount = highest + 1;
    auto it = s_KnownFonts.find({baseName, faceIndex});
    found = it != s_KnownFonts.end();
    if (found)
        face = it->second;
    return true;
}
} // namespace

std::map<std::pair<std::string, int32_t>, KnownSystemFontFace>& FontTest::KnownFonts() { return s_KnownFonts; }
std::vector<std::pair<std::string, int32_t>>& FontTest::KnownFontQueries() { return s_KnownFontQueries; }
std::vector<std::string>& FontTest::FallbackNames() { return s_TestFallbackNames; }

void FontTest::SetUp()
{
    s_TestFontFolders = {m_Folder.Path()};
    s_KnownFonts.clear();
    s_KnownFontQueries.clear();
    s_TestFallbackNames.clear();
    FontServices services;
    services.getSystemFontFolders = TestSystemFontFolders;
    services.findSystemFontFace = TestFindSystemFontFace;
    services.getFallbackFontNames = TestFallbackFontNames;
    SetFontServices(services);
    m_Device = std::make_unique<SubUploadCapturingDevice>();
    StartTextEngine(m_Device.get());
}

void FontTest::TearDown()
{
    StopTextEngine();
    m_Device.reset();
    SetFontServices(FontServices());
    s_TestFontFolders.clear();
}

void FontTest::AddSystemFontFile(const std::string& name, const std::string& target)
{
    const std::string path = AppendPathName(m_Folder.Path(), name);
    // An empty target makes an empty file, and any other target a symbolic link.
    if (target.empty())
        ASSERT_TRUE(WriteBytesToFile("", 0, path));
    else
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}
