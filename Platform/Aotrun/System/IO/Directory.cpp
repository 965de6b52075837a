// System.IO.Directory.
#include "Platform/Aotrun/System/IO/Directory.h"

#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/IO/IOException.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace System::IO
{
namespace
{
// Creates, deletes, tests and lists folders through POSIX calls, working on UTF-8 copies of the
// managed paths. PathOf raises for null or empty, so the code behind it can rely on at least one
// character; Exists answers false for such paths instead. The listing methods share List and
// differ only in the pattern and the kind of entry they keep, while a recursive Delete hands over
// to RemoveTree. No state is kept between calls.
std::string PathOf(String* path)
{
    if (path == nullptr)
        Aotrun::RaiseArgumentNull("path");
    if (path->Length() == 0)
        Aotrun::RaiseArgument("Path is empty", "path");
    return path->ToUtf8();
}

// stat follows symbolic links, so a link to a folder counts as a folder. A failed stat, such as
// for a missing path, gives false.
bool IsDirectory(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Names in folder whose kind matches wantFolders and that match pattern.
Directory::Paths* List(String* folder, const std::string& pattern, bool wantFolders)
{
    const std::string path = PathOf(folder);
    DIR* directory = opendir(path.c_str());
    // RaiseIOError may report ENOENT as a missing file, so it is turned into ENOTDIR, which gives
    // DirectoryNotFoundException.
    if (directory == nullptr)
        Aotrun::RaiseIOError(errno == ENOENT ? ENOTDIR : errno, path);
    std::vector<std::string> names;
    while (dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (IsDirectory(path + "/" + name) != wantFolders)
            continue;
        // Without FNM_PERIOD, "*" also matches names that start with a dot, so hidden entries are
        // listed.
        if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            names.push_back(name);
    }
    closedir(directory);
    std::sort(names.begin(), names.end());
    // "/tmp" becomes "/tmp/", while "/" stays as it is, so no double slash appears in the results.
    const std::string prefix = path.back() == '/' ? path : path + "/";
    auto paths = Directory::Paths::New(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        paths->Data()[i] = String::New(prefix + names[i]);
    return paths;
}

// Works depth first, because rmdir takes only an empty folder. The first failure raises, and
// whatever was removed before it stays removed.
void RemoveTree(const std::string& path)
{
    if (DIR* directory = opendir(path.c_str()))
    {
        std::vector<std::string> names;
        while (dirent* entry = readdir(directory))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        // The names are collected and the handle closed before anything is deleted, so the listing
        // is not changed while being read and deep trees don't hold one descriptor per level.
        closedir(directory);
        for (const std::string& name : names)
        {
            const std::string child = path + "/" + name;
            struct stat info{};
            // lstat does not follow links: a link to a folder inside the tree is unlinked itself,
            // and its target keeps its content.
            if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                RemoveTree(child);
            else if (unlink(child.c_str()) != 0)
                Aotrun::RaiseIOError(errno, child);
        }
    }
    if (rmdir(path.c_str()) != 0)
        Aotrun::RaiseIOError(errno, path);
}
} // namespace

bool Directory::Exists(String* path)
{
    return path != nullptr && path->Length() > 0 && IsDirectory(path->ToUtf8());
}

void Directory::CreateDirectory(String* path)
{
    const std::string name = PathOf(path);
    std::string partial;
    size_t start = 0;
    // Each pass handles one more leading part of the path: "a/b" tries "a", then "a/b". A leading
    // slash gives an empty part, which is skipped.
    while (start <= name.size())
    {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        partial = name.substr(0, slash);
        start = slash + 1;
        if (partial.empty() || IsDirectory(partial))
            continue;
        // EEXIST is accepted when the folder is there by now, as when another process created it
        // after the check above.
        if (mkdir(partial.c_str(), 0755) != 0 && !(errno == EEXIST && IsDirectory(partial)))
        {
            if (errno == EEXIST)
                Aotrun::Raise<IOException>(("Cannot create \"" + partial + "\" because a file with the same name "
                                            "already exists.").c_str());
            Aotrun::RaiseIOError(errno, partial);
        }
    }
}

void Directory::Delete(String* path, bool recursive)
{
    const std::string name = PathOf(path);
    if (!IsDirectory(name))
        Aotrun::RaiseIOError(ENOTDIR, name);
    if (recursive)
    {
        RemoveTree(name);
        return;
    }
    if (rmdir(name.c_str()) != 0)
    {
        // POSIX allows either code for a folder that still has entries.
        if (errno == ENOTEMPTY || errno == EEXIST)
            Aotrun::Raise<IOException>(("Directory \"" + name + "\" is not empty.").c_str());
        Aotrun::RaiseIOError(errno, name);
    }
}

Aotrun::Ref<Directory::Paths> Directory::GetFiles(String* path)
{
    return List(path, "*", false);
}

Aotrun::Ref<Directory::Paths> Directory::GetFiles(String* path, String* searchPattern)
{
    if (searchPattern == nullptr)
        Aotrun::RaiseArgumentNull("searchPattern");
    return List(path, searchPattern->ToUtf8(), false);
}

Aotrun::Ref<Directory::Paths> Directory::GetDirectories(String* path)
{
    return List(path, "*", true);
}

Aotrun::Ref<String> Directory::GetCurrentDirectory()
{
    char path[4096];
    return getcwd(path, sizeof(path)) ? String::New(path) : String::Empty();
}
} // namespace System::IO
