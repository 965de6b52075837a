/*
 * Works out each folder anew on every call; only the override from SetDataFolder is remembered.
 * GetDataFolder does not check that its folder exists.
 */
#include "Runtime/Core/Files/DataPaths.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/PlatformFolders.h"

namespace
{
std::string s_DataFolder;

std::string CreatedOrEmpty(const std::string& folder)
{
    // Stops here because CreateDirectoryRecursive would resolve an empty path against the base
    // path.
    if (folder.empty())
        return folder;
    return CreateDirectoryRecursive(folder) ? folder : std::string();
}
} // namespace

std::string GetDataFolder()
{
    if (!s_DataFolder.empty())
        return s_DataFolder;
    return AppendPathName(GetApplicationBundlePath(), "Data");
}

void SetDataFolder(const std::string& path) { s_DataFolder = path; }

std::string GetPersistentDataPath() { return CreatedOrEmpty(GetDocumentsFolder()); }
std::string GetTemporaryCachePath() { return CreatedOrEmpty(GetCachesFolder()); }
