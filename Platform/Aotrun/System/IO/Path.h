#pragma once
// System.IO.Path: path text operations for this platform ("/" separates,
// ":" separates path lists). Pure text work: nothing touches the file
// system except GetFullPath (the current directory) and GetTempPath.
// A null path gives null where the class library does. Thread: any.

#include "Platform/Aotrun/Ref.h"

#include <cstdint>

namespace System
{
class String;
}

namespace System::IO
{
struct Path
{
    static constexpr char16_t DirectorySeparatorChar = u'/';
    static constexpr char16_t AltDirectorySeparatorChar = u'/';
    static constexpr char16_t PathSeparator = u':';

    // b when it is rooted or a is empty; raises ArgumentNullException.
    static Aotrun::Ref<String> Combine(String* a, String* b);
    static Aotrun::Ref<String> GetFileName(String* path);
    static Aotrun::Ref<String> GetFileNameWithoutExtension(String* path);
    // ".txt" with its dot, or "".
    static Aotrun::Ref<String> GetExtension(String* path);
    // The directory part; "" when there is none, null for the root.
    static Aotrun::Ref<String> GetDirectoryName(String* path);
    static Aotrun::Ref<String> ChangeExtension(String* path, String* extension);
    static bool HasExtension(String* path);
    static bool IsPathRooted(String* path);
    // Absolute, with "." and ".." resolved as text.
    static Aotrun::Ref<String> GetFullPath(String* path);
    static Aotrun::Ref<String> GetTempPath();
};
} // namespace System::IO
