#pragma once
// System.IO.File: whole-file operations. Texts read as UTF-8 unless a
// byte-order mark or an encoding says otherwise; texts write as UTF-8
// without a mark unless an encoding is given. WriteAllText and
// WriteAllBytes replace the file atomically (a temporary file renamed over
// it), so a failure never leaves half a file. Errors raise the IO
// exceptions (IOException.h); null paths ArgumentNullException.
// Thread: any attached thread.

#include "Platform/Aotrun/Array.h"

namespace System::Text
{
class Encoding;
}

namespace System::IO
{
class FileStream;
class StreamReader;
class StreamWriter;
enum class FileMode : int32_t;
enum class FileAccess : int32_t;

struct File
{
    using Bytes = Aotrun::ArrayOf<uint8_t>;
    using Lines = Aotrun::ArrayOf<Aotrun::Ref<String>>;

    // A regular file exists there (false for null, empty and folders).
    static bool Exists(String* path);
    // A missing file is no error; a missing folder raises.
    static void Delete(String* path);
    static void Copy(String* source, String* destination, bool overwrite);
    static void Move(String* source, String* destination);
    // With overwrite, an existing destination file is replaced in one rename
    // (a reader sees the old file or the new one, never neither).
    static void Move(String* source, String* destination, bool overwrite);

    static Aotrun::Ref<Bytes> ReadAllBytes(String* path);
    static Aotrun::Ref<String> ReadAllText(String* path);
    static Aotrun::Ref<String> ReadAllText(String* path, Text::Encoding* encoding);
    static Aotrun::Ref<Lines> ReadAllLines(String* path);
    static void WriteAllBytes(String* path, Bytes* bytes);
    static void WriteAllText(String* path, String* text);
    static void WriteAllText(String* path, String* text, Text::Encoding* encoding);
    static void AppendAllText(String* path, String* text);

    static Aotrun::Ref<FileStream> Open(String* path, FileMode mode);
    static Aotrun::Ref<FileStream> Open(String* path, FileMode mode, FileAccess access);
    static Aotrun::Ref<FileStream> OpenRead(String* path);
    static Aotrun::Ref<FileStream> OpenWrite(String* path); // OpenOrCreate, no truncation
    static Aotrun::Ref<FileStream> Create(String* path);
    static Aotrun::Ref<StreamReader> OpenText(String* path);
    static Aotrun::Ref<StreamWriter> CreateText(String* path);
    static Aotrun::Ref<StreamWriter> AppendText(String* path);
};
} // namespace System::IO
