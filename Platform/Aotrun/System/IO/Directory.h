#pragma once
// System.IO.Directory: folders. Listings come in ordinal order of the names
// (the file system's own order is arbitrary) as full paths (the folder
// path, "/", the name). Patterns take "*" and "?" and are case-sensitive.
// Errors raise the IO exceptions (IOException.h). Thread: any attached
// thread.

#include "Platform/Aotrun/Array.h"

namespace System::IO
{
struct Directory
{
    using Paths = Aotrun::ArrayOf<Aotrun::Ref<String>>;

    static bool Exists(String* path);
    // Creates the folder and its missing parents; an existing folder is fine,
    // a file in the way raises IOException.
    static void CreateDirectory(String* path);
    // Raises IOException for a folder that is not empty unless recursive.
    static void Delete(String* path, bool recursive = false);
    static Aotrun::Ref<Paths> GetFiles(String* path);
    static Aotrun::Ref<Paths> GetFiles(String* path, String* searchPattern);
    static Aotrun::Ref<Paths> GetDirectories(String* path);
    static Aotrun::Ref<String> GetCurrentDirectory();
};
} // namespace System::IO
