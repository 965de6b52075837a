#pragma once
// Font tests: the text engine with a recording device, and a system font
// folder of the test's own (links to a few installed Debian fonts) so results
// do not depend on the machine. The platform's known-font table is empty
// unless a test fills KnownFonts().

#include "Runtime/Text/FontServices.h"
#include "Runtime/Text/Testing/TextTestSupport.h"

#include "Runtime/Core/Tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Font;

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Links name in the system font folder to target (empty target: an empty file).
    void AddSystemFontFile(const std::string& name, const std::string& target);
    const std::string& SystemFontFolder() const { return m_Folder.Path(); }

    // Rows of the platform's known-font table, by (base name, face index).
    static std::map<std::pair<std::string, int32_t>, KnownSystemFontFace>& KnownFonts();
    // Every (base name, face index) the table was asked for.
    static std::vector<std::pair<std::string, int32_t>>& KnownFontQueries();
    static std::vector<std::string>& FallbackNames();

    std::unique_ptr<SubUploadCapturingDevice> m_Device;

private:
    FileTestFolder m_Folder;
};
