/*
 * Works out the player's folders from two overrides held in file-level strings, and otherwise from
 * the environment. With a home folder set, the getters append fixed subfolders to it; without one
 * they go through XdgFolder, which may fall back on UserHomeDirectory. Results are not cached, so
 * a call reflects the overrides and environment of that moment.
 */
#include "Runtime/Core/Files/PlatformFolders.h"

#include "Runtime/Core/Files/PathNameUtility.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace
{
const char kApplicationFolderName[] = "kelto";

std::string s_BundlePath;
std::string s_HomeFolder;

std::string UserHomeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    // Reached when HOME is unset, empty or relative. The entry's storage belongs to the C library,
    // so the path is copied into the returned string.
    if (const passwd* entry = ::getpwuid(::getuid()))
    {
        if (entry->pw_dir && entry->pw_dir[0] == '/')
            return entry->pw_dir;
    }
    return std::string();
}

// The XDG rule: the variable when it holds an absolute path, else the
// fallback below the user's home; then the application's own folder.
std::string XdgFolder(const char* variable, const char* fallbackBelowHome)
{
    std::string base;
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        base = value;
    else
    {
        const std::string home = UserHomeDirectory();
        // Joining onto an empty home would yield the relative path ".cache/kelto" instead of
        // reporting failure.
        if (home.empty())
            return std::string();
        base = AppendPathName(home, fallbackBelowHome);
    }
    return AppendPathName(base, kApplicationFolderName);
}

std::string ExecutableFolder()
{
    char buffer[4096];
    // readlink writes no terminator, so the string is built from the returned length; a failure
    // gives -1 and thus an empty folder.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    return GetParentPath(std::string(buffer, static_cast<size_t>(length)));
}
} // namespace

std::string GetApplicationBundlePath()
{
    if (s_BundlePath.empty())
        return ExecutableFolder();
    return s_BundlePath;
}

void SetApplicationBundlePath(const std::string& path) { s_BundlePath = path; }

void SetApplicationHomeFolder(const std::string& path) { s_HomeFolder = path; }
const std::string& GetApplicationHomeFolder() { return s_HomeFolder; }

std::string GetDocumentsFolder()
{
    if (!s_HomeFolder.empty())
        return AppendPathName(s_HomeFolder, "Documents");
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string GetCachesFolder()
{
    if (!s_HomeFolder.empty())
        return AppendPathName(s_HomeFolder, "Library/Caches");
    return XdgFolder("XDG_CACHE_HOME", ".cache");
}

std::string GetLibraryFolder()
{
    if (!s_HomeFolder.empty())
        return AppendPathName(s_HomeFolder, "Library");
    // The home folder is empty here, so this takes the XDG branch of GetCachesFolder.
    return GetCachesFolder();
}

std::string GetPreferencesFolder()
{
    if (!s_HomeFolder.empty())
        return AppendPathName(s_HomeFolder, "Library/Preferences");
    const std::string state = XdgFolder("XDG_STATE_HOME", ".local/state");
    // An empty state folder must stay empty: AppendPathName would turn it into the relative path
    // "Preferences".
    return state.empty() ? state : AppendPathName(state, "Preferences");
}
