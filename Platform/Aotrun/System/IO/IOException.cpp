// The IO exception classes and the errno mapping.
#include "Platform/Aotrun/System/IO/IOException.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Operations.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace Aotrun
{
namespace
{
// Maps errno values to managed exceptions and registers their classes. RaiseIOError picks the
// class, asking ParentExists when ENOENT alone can't tell a missing file from a missing folder.
// ParentExists takes paths without a folder part, or directly under the root, as having a parent.
bool ParentExists(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return true;
    struct stat info{};
    return stat(path.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

void RaiseIOError(int errorNumber, const std::string& path)
{
    // No case has a break: each ends in Raise, which must not return, or control would fall into
    // the next case.
    switch (errorNumber)
    {
    case ENOENT:
        // For "/a/b.txt", a missing "/a" gives DirectoryNotFoundException; if "/a" exists,
        // FileNotFoundException names the file.
        if (!ParentExists(path))
            Raise<System::IO::DirectoryNotFoundException>(("Could not find a part of the path \"" + path + "\".").c_str());
        Raise<System::IO::FileNotFoundException>(("Could not find file \"" + path + "\".").c_str());
    case ENOTDIR:
        Raise<System::IO::DirectoryNotFoundException>(("Could not find a part of the path \"" + path + "\".").c_str());
    case EACCES:
    case EPERM:
    case EROFS:
        Raise<System::UnauthorizedAccessException>(("Access to the path \"" + path + "\" is denied.").c_str());
    case EEXIST:
        Raise<System::IO::IOException>(("The file '" + path + "' already exists.").c_str());
    // Codes without a case, such as ENOSPC, keep the system's own wording in front of the path.
    default:
        Raise<System::IO::IOException>((std::string(std::strerror(errorNumber)) + ": \"" + path + "\"").c_str());
    }
}
} // namespace Aotrun

KELTO_REGISTER_CLASS(System::UnauthorizedAccessException, "mscorlib", "System", "UnauthorizedAccessException") {}
KELTO_REGISTER_CLASS(System::IO::IOException, "mscorlib", "System.IO", "IOException") {}
KELTO_REGISTER_CLASS(System::IO::FileNotFoundException, "mscorlib", "System.IO", "FileNotFoundException") {}
KELTO_REGISTER_CLASS(System::IO::DirectoryNotFoundException, "mscorlib", "System.IO", "DirectoryNotFoundException") {}
KELTO_REGISTER_CLASS(System::IO::EndOfStreamException, "mscorlib", "System.IO", "EndOfStreamException") {}
