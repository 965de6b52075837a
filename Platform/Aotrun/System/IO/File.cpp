// System.IO.File.
#include "Platform/Aotrun/System/IO/File.h"

#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/List.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/IO/FileStream.h"
#include "Platform/Aotrun/System/IO/IOException.h"
#include "Platform/Aotrun/System/IO/StreamReader.h"
#include "Platform/Aotrun/System/IO/StreamWriter.h"
#include "Platform/Aotrun/System/Text/Encoding.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace System::IO
{
namespace
{
// Offers whole-file operations and shortcuts that open streams. Byte reads and Copy take the file
// through ReadBytes, and everything that replaces content builds it in memory first and passes it
// to ReplaceFile. Text reads and appends go through StreamReader and StreamWriter instead, and the
// Open family only picks the mode and access for a new stream. PathOf rejects null and empty
// paths, using the given argument name so that Copy and Move can tell which path was wrong.
std::string PathOf(String* path, const char* name = "path")
{
    if (path == nullptr)
        Aotrun::RaiseArgumentNull(name);
    if (path->Length() == 0)
        Aotrun::RaiseArgument("Empty path name is not legal.", name);
    return path->ToUtf8();
}

std::string ReadBytes(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        Aotrun::RaiseIOError(errno, path);
    // Opening a folder read-only succeeds on POSIX, so it must be caught here. EACCES makes it an
    // UnauthorizedAccessException.
    struct stat info{};
    if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode))
    {
        close(descriptor);
        Aotrun::RaiseIOError(EACCES, path);
    }
    std::string data;
    char chunk[65536];
    // read may return less than asked, so only a result of 0 ends the loop. The size is not taken
    // from fstat, so a file that grows meanwhile is still read to its end.
    for (;;)
    {
        const ssize_t got = read(descriptor, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            // close may change errno, so the code is saved first.
            const int error = errno;
            close(descriptor);
            Aotrun::RaiseIOError(error, path);
        }
        if (got == 0)
            break;
        data.append(chunk, static_cast<size_t>(got));
        // Array lengths are int32_t, so 2147483647 bytes is the limit. ReadAllBytes relies on this
        // when it narrows the size.
        if (data.size() > 0x7FFFFFFF)
        {
            close(descriptor);
            Aotrun::Raise<IOException>(("The file is too long: \"" + path + "\"").c_str());
        }
    }
    close(descriptor);
    return data;
}

// Writes data to a temporary file beside path and renames it over path.
void ReplaceFile(const std::string& path, const void* data, size_t size)
{
    // The temporary file sits in the same folder so that rename stays within one file system,
    // where it swaps the files in a single step. The process id keeps processes apart: process 42
    // writes "a.txt.tmp42" for "a.txt".
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        Aotrun::RaiseIOError(errno, path);
    size_t written = 0;
    while (written < size)
    {
        const ssize_t put = write(descriptor, static_cast<const char*>(data) + written, size - written);
        if (put < 0 && errno == EINTR)
            continue;
        // A write that makes no progress is treated as EIO; retrying it could loop forever.
        if (put <= 0)
        {
            const int error = put < 0 ? errno : EIO;
            close(descriptor);
            unlink(temporary.c_str());
            Aotrun::RaiseIOError(error, path);
        }
        written += static_cast<size_t>(put);
    }
    // close can report a delayed write error, so the rename runs only after it succeeds. On either
    // failure the old file is still in place and the temporary one is removed.
    if (close(descriptor) != 0 || rename(temporary.c_str(), path.c_str()) != 0)
    {
        const int error = errno;
        unlink(temporary.c_str());
        Aotrun::RaiseIOError(error, path);
    }
}
} // namespace

bool File::Exists(String* path)
{
    if (path == nullptr || path->Length() == 0)
        return false;
    struct stat info{};
    return stat(path->ToUtf8().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void File::Delete(String* path)
{
    const std::string name = PathOf(path);
    if (unlink(name.c_str()) == 0)
        return;
    const int error = errno;
    if (error != ENOENT)
        Aotrun::RaiseIOError(error, name);
    // A missing file is fine; a missing folder is not.
    const size_t slash = name.find_last_of('/');
    struct stat info{};
    // For a missing "/a/b.txt" this checks "/a". Paths such as "b.txt" or "/b.txt" have no folder
    // to check, so they return quietly.
    if (slash != std::string::npos && slash > 0 && stat(name.substr(0, slash).c_str(), &info) != 0)
        Aotrun::RaiseIOError(ENOTDIR, name);
}

void File::Copy(String* source, String* destination, bool overwrite)
{
    const std::string from = PathOf(source, "sourceFileName");
    const std::string to = PathOf(destination, "destFileName");
    if (!overwrite && access(to.c_str(), F_OK) == 0)
        Aotrun::RaiseIOError(EEXIST, to);
    // The source is read completely before the destination is touched, so an unreadable source
    // leaves the destination as it was. Only the content is carried over: the new file gets its
    // permissions from ReplaceFile, not from the source.
    const std::string data = ReadBytes(from);
    ReplaceFile(to, data.data(), data.size());
}

void File::Move(String* source, String* destination)
{
    const std::string from = PathOf(source, "sourceFileName");
    const std::string to = PathOf(destination, "destFileName");
    if (access(from.c_str(), F_OK) != 0)
        Aotrun::RaiseIOError(ENOENT, from);
    // rename would silently replace an existing file, so this overload has to refuse before
    // calling it.
    if (access(to.c_str(), F_OK) == 0)
        Aotrun::Raise<IOException>("Cannot create a file when that file already exists.");
    if (rename(from.c_str(), to.c_str()) != 0)
        Aotrun::RaiseIOError(errno, from);
}

void File::Move(String* source, String* destination, bool overwrite)
{
    if (!overwrite)
    {
        Move(source, destination);
        return;
    }
    const std::string from = PathOf(source, "sourceFileName");
    const std::string to = PathOf(destination, "destFileName");
    struct stat info{};
    // Whatever the reason stat failed, it is reported as ENOENT, which RaiseIOError splits into a
    // missing file or a missing folder.
    if (stat(from.c_str(), &info) != 0)
        Aotrun::RaiseIOError(ENOENT, from);
    // A folder as destination raises an IOException with the system's text, since EISDIR has no
    // case of its own in RaiseIOError.
    if (stat(to.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        Aotrun::RaiseIOError(EISDIR, to);
    if (rename(from.c_str(), to.c_str()) != 0)
        Aotrun::RaiseIOError(errno, from);
}

Aotrun::Ref<File::Bytes> File::ReadAllBytes(String* path)
{
    const std::string data = ReadBytes(PathOf(path));
    Bytes* bytes = Bytes::New(static_cast<int32_t>(data.size()));
    if (!data.empty())
        std::memcpy(bytes->Data(), data.data(), data.size());
    return bytes;
}

Aotrun::Ref<String> File::ReadAllText(String* path)
{
    return ReadAllText(path, nullptr);
}

Aotrun::Ref<String> File::ReadAllText(String* path, Text::Encoding* encoding)
{
    StreamReader* reader = Aotrun::New<StreamReader>(path, encoding);
    String* text = reader->ReadToEnd();
    reader->Close();
    return text;
}

Aotrun::Ref<File::Lines> File::ReadAllLines(String* path)
{
    StreamReader* reader = Aotrun::New<StreamReader>(path);
    auto lines = Aotrun::New<Collections::Generic::List<String>>();
    // ReadLine returning null ends the loop.
    while (String* line = reader->ReadLine())
        lines->Add(line);
    reader->Close();
    return lines->ToArray();
}

void File::WriteAllBytes(String* path, Bytes* bytes)
{
    // The path is checked first, so a call with both arguments null reports "path".
    const std::string name = PathOf(path);
    if (bytes == nullptr)
        Aotrun::RaiseArgumentNull("bytes");
    ReplaceFile(name, bytes->Data(), static_cast<size_t>(bytes->Length()));
}

void File::WriteAllText(String* path, String* text)
{
    WriteAllText(path, text, Text::Encoding::get_Default());
}

void File::WriteAllText(String* path, String* text, Text::Encoding* encoding)
{
    const std::string name = PathOf(path);
    if (encoding == nullptr)
        Aotrun::RaiseArgumentNull("encoding");
    // The encoding's preamble comes first, then the encoded text. Null text is no error: the file
    // then holds just the preamble, or nothing if that is empty.
    Bytes* preamble = encoding->GetPreamble();
    std::string data(reinterpret_cast<const char*>(preamble->Data()), static_cast<size_t>(preamble->Length()));
    if (text)
        data += encoding->Encode(text->View());
    ReplaceFile(name, data.data(), data.size());
}

// Uses a writer opened for appending and not ReplaceFile, so the file is extended in place and the
// temporary-file guarantee of WriteAllText does not apply.
void File::AppendAllText(String* path, String* text)
{
    StreamWriter* writer = AppendText(path);
    writer->Write(text);
    writer->Close();
}

Aotrun::Ref<FileStream> File::Open(String* path, FileMode mode)
{
    // FileStream picks the access here: Write for Append, otherwise ReadWrite. Opening a file
    // without write permission therefore needs the overload with FileAccess::Read, or OpenRead.
    return Aotrun::New<FileStream>(path, mode);
}

Aotrun::Ref<FileStream> File::Open(String* path, FileMode mode, FileAccess access)
{
    return Aotrun::New<FileStream>(path, mode, access);
}

Aotrun::Ref<FileStream> File::OpenRead(String* path)
{
    return Aotrun::New<FileStream>(path, FileMode::Open, FileAccess::Read);
}

Aotrun::Ref<FileStream> File::OpenWrite(String* path)
{
    // Old content is kept: writing 3 bytes at the start of a 10-byte file changes the first 3 and
    // leaves the length at 10.
    return Aotrun::New<FileStream>(path, FileMode::OpenOrCreate, FileAccess::Write);
}

Aotrun::Ref<FileStream> File::Create(String* path)
{
    // An existing file is cut to zero length as soon as it opens, before anything is written.
    return Aotrun::New<FileStream>(path, FileMode::Create, FileAccess::ReadWrite);
}

Aotrun::Ref<StreamReader> File::OpenText(String* path)
{
    return Aotrun::New<StreamReader>(path);
}

Aotrun::Ref<StreamWriter> File::CreateText(String* path)
{
    return Aotrun::New<StreamWriter>(path, false);
}

Aotrun::Ref<StreamWriter> File::AppendText(String* path)
{
    return Aotrun::New<StreamWriter>(path, true);
}
} // namespace System::IO
