/*
 * Checks where the data, documents, cache and preferences folders are found. Folders set by the
 * program are tried first, then the XDG variables, then places below HOME. The settings and the
 * environment belong to the whole process, so the fixture clears the former after each test and
 * ScopedEnvironment restores the latter. Both the variables and the settings take effect on the
 * next query.
 */
#include "Runtime/Core/Files/DataPaths.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment
{
public:
    // A null value removes the variable. The name is kept as a pointer and must outlive the
    // object, as a literal does.
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        // The pointer leads into the environment, which the change below may overwrite, so the old
        // text is copied first.
        const char* old = std::getenv(name);
        // Remembers whether the variable existed at all, since an unset variable and an empty one
        // must be restored differently.
        m_HadValue = old != nullptr;
        if (old)
            m_OldValue = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_HadValue)
            setenv(m_Name, m_OldValue.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::string m_OldValue;
    bool m_HadValue = false;
};

class FileDataPaths : public ::testing::Test
{
protected:
    // Runs before m_Folder is destroyed and also after a failed assertion, so no setting points at
    // a deleted folder in the next test.
    void TearDown() override
    {
        SetApplicationHomeFolder("");
        SetApplicationBundlePath("");
        SetDataFolder("");
    }
    FileTestFolder m_Folder;
};
} // namespace

TEST_F(FileDataPaths, DataFolderIsTheBundlesDataUnlessSet)
{
    SetApplicationBundlePath(m_Folder / "App");
    EXPECT_EQ(GetDataFolder(), m_Folder / "App/Data");
    // An explicitly set folder wins over the bundle, and is used without "/Data" being added.
    SetDataFolder(m_Folder / "elsewhere");
    EXPECT_EQ(GetDataFolder(), m_Folder / "elsewhere");
    SetApplicationBundlePath("");
    SetDataFolder("");
    // With both settings empty the place depends on where the test program lies, so only the
    // ending is compared.
    const std::string data = GetDataFolder(); // beside the test program
    EXPECT_EQ(data.substr(data.size() - 5), "/Data");
}

TEST_F(FileDataPaths, HomeFolderHoldsDocumentsAndCaches)
{
    SetApplicationHomeFolder(m_Folder / "home");
    EXPECT_EQ(GetPersistentDataPath(), m_Folder / "home/Documents");
    EXPECT_EQ(GetTemporaryCachePath(), m_Folder / "home/Library/Caches");
    // Asking for a path also creates the folder, with its missing parents.
    EXPECT_TRUE(DirectoryExists(m_Folder / "home/Documents"));
    EXPECT_TRUE(DirectoryExists(m_Folder / "home/Library/Caches"));
    EXPECT_EQ(GetPreferencesFolder(), m_Folder / "home/Library/Preferences");
}

TEST_F(FileDataPaths, XdgFoldersWithTheirFallbacks)
{
    {
        // setenv copies the text, so the temporary string may go at the end of the statement.
        ScopedEnvironment data("XDG_DATA_HOME", (m_Folder / "xdg-data").c_str());
        ScopedEnvironment cache("XDG_CACHE_HOME", (m_Folder / "xdg-cache").c_str());
        EXPECT_EQ(GetPersistentDataPath(), m_Folder / "xdg-data/kelto");
        EXPECT_EQ(GetTemporaryCachePath(), m_Folder / "xdg-cache/kelto");
        ScopedEnvironment state("XDG_STATE_HOME", (m_Folder / "xdg-state").c_str());
        EXPECT_EQ(GetPreferencesFolder(), m_Folder / "xdg-state/kelto/Preferences");
    }
    {
        // Relative or empty values are not XDG folders: the home fallbacks hold.
        ScopedEnvironment home("HOME", (m_Folder / "user").c_str());
        ScopedEnvironment data("XDG_DATA_HOME", "relative/data");
        ScopedEnvironment cache("XDG_CACHE_HOME", "");
        EXPECT_EQ(GetPersistentDataPath(), m_Folder / "user/.local/share/kelto");
        EXPECT_EQ(GetTemporaryCachePath(), m_Folder / "user/.cache/kelto");
        ScopedEnvironment state("XDG_STATE_HOME", "");
        EXPECT_EQ(GetPreferencesFolder(), m_Folder / "user/.local/state/kelto/Preferences");
        EXPECT_TRUE(DirectoryExists(m_Folder / "user/.local/share/kelto"));
    }
}

TEST_F(FileDataPaths, FolderThatCannotBeCreatedGivesEmpty)
{
    // A regular file takes the place of the home folder, so nothing can be created below it,
    // whatever rights the user has.
    ASSERT_TRUE(WriteBytesToFile("x", 1, m_Folder / "home"));
    SetApplicationHomeFolder(m_Folder / "home");
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetTemporaryCachePath(), "");
}
