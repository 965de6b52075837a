#pragma once
// The file layer's free functions: the base path that relative paths resolve
// against, whole-file helpers, existence tests, directory listing, creation,
// deletion and the in-use test. Every path argument except those of
// MoveFileOrDirectory is resolved with MakeAbsolutePath. Operating-system
// failures are reported by the results only, unless a function says otherwise.
//
// Thread safety: everything may be called from any thread, except that
// SetBasePath and ClearBasePath are called on the main thread before other
// threads use files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

enum FileMode : int32_t;

// Set by the engine at start-up (the data folder); empty until then.
void SetBasePath(const std::string& path);
void ClearBasePath();
const std::string& GetBasePath();
// path itself when it begins with '/', else the base path joined with it (so
// "" gives the base path).
std::string MakeAbsolutePath(const std::string& path);
// For paths from a command line: path itself when it is empty or begins with
// '/', else the process's working folder joined with it (so it stays valid
// when the working folder changes, and ignores the base path).
std::string MakeAbsoluteFromWorkingFolder(const std::string& path);

// A C stream the caller closes with fclose; null when it cannot be opened.
FILE* OpenFileStream(const std::string& path, FileMode mode);
// Byte count; 0 when the file cannot be opened (as for an empty file).
int64_t GetFileLength(const std::string& path);
// true when the file holds at least length bytes and exactly length bytes
// were read from its start into buffer.
bool ReadFromFile(const std::string& path, void* buffer, size_t length);
// The whole regular file into text; false (text emptied on a short read) on
// failure and for anything that is not a regular file (a folder, a pipe).
bool ReadTextFile(const std::string& path, std::string& text);
// Creates or truncates the file and writes all bytes; errors are logged.
bool WriteBytesToFile(const void* data, size_t length, const std::string& path);
// Creates the file, which must not exist yet (not even as a link, which is
// never followed), and writes all bytes. On a failure to write, the file is
// removed again. Logs nothing.
bool WriteBytesToNewFile(const void* data, size_t length, const std::string& path);

bool FileExists(const std::string& path);      // a regular file
bool DirectoryExists(const std::string& path); // a directory
// A file is in use when it cannot be opened for reading or another open
// descriptor (in this or another process) holds an advisory lock on it; a
// directory when anything below it is. A missing path is not in use.
bool IsFileOrDirectoryInUse(const std::string& path);

// Names the engine skips when listing: empty, starting with '.', "cvs" in any
// case, ending with '~', or ending with ".tmp" in any case.
bool IsIgnoredFileName(const char* name, size_t length);
// Inserts path/entry for every entry that is not ".", ".." or ignored.
// Members already in the set stay. false when the directory cannot be opened.
bool ListDirectory(const std::string& path, std::set<std::string>& entries);

// Creates one directory with permissions 0755 (parents are not created).
// true when it exists afterwards; false when a regular file is in the way.
bool CreateDirectory(const std::string& path);
// Creates every missing directory of the path; true when it is a directory
// afterwards, false when a regular file is in the way.
bool CreateDirectoryRecursive(const std::string& path);
// Removes a file, a link or a directory with everything below it; stops at
// the first entry that cannot be removed.
bool DeleteFileOrDirectory(const std::string& path);
// rename(2) with the paths as given (not resolved against the base path).
bool MoveFileOrDirectory(const std::string& from, const std::string& to);
