#pragma once
// Files the kit writes (preferences, captured frames) are written to a
// temporary file beside the target, flushed to the disk and renamed over the
// target, so a crash at any moment leaves either the old or the new file,
// never a mix. Thread-safe apart from the test hook.
//
// A writer of many files (frame capture) may defer the flush: readers still
// see only whole files, and one FileSystemSync::Sync at the end puts them
// all on the disk; a crash before it may leave some of those files empty.

#include <cstddef>
#include <string>

namespace ShellKit
{
// The folder holding path: the part before its last '/', "." for a bare file
// name and "/" for an entry of the root.
std::string DirectoryOf(const std::string& path);

// false with error set when any step fails; the temporary file is removed
// and the target left as it was.
enum class AtomicWriteSync
{
    kNow,      // the file and its folder entry are flushed before the call returns
    kDeferred, // the caller calls FileSystemSync::Sync later
};
bool WriteFileAtomically(const std::string& path, const void* data, size_t length, std::string& error,
                         AtomicWriteSync sync = AtomicWriteSync::kNow);

// The file system holding a folder, watched from construction on: Sync puts
// everything written to it on the disk with one sync, and fails when a
// write-back failed since the watch began (or the folder could not be
// opened).
class FileSystemSync
{
public:
    explicit FileSystemSync(const std::string& folder);
    ~FileSystemSync();
    FileSystemSync(const FileSystemSync&) = delete;
    FileSystemSync& operator=(const FileSystemSync&) = delete;
    bool Sync(std::string& error);

private:
    std::string m_Folder;
    int m_Descriptor = -1;
    int m_OpenError = 0;
};

// Test hook: called after each chunk of the temporary file is written, with
// the bytes written so far and the total. Null removes it. Set it only while
// no other thread writes files through this function.
using AtomicWriteProgressHook = void (*)(size_t written, size_t total);
void SetAtomicWriteProgressHook(AtomicWriteProgressHook hook);
} // namespace ShellKit
