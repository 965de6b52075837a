#pragma once
// Files the kit writes (preferences, captured frames) are written to a
// temporary file beside the target, flushed to the disk and renamed over the
// target, so a crash at any moment leaves either the old or the new file,
// never a mix. Thread-safe apart from the test hook.

#include <cstddef>
#include <string>

namespace ShellKit
{
// false with error set when any step fails; the temporary file is removed
// and the target left as it was.
bool WriteFileAtomically(const std::string& path, const void* data, size_t length, std::string& error);

// Test hook: called after each chunk of the temporary file is written, with
// the bytes written so far and the total. Null removes it. Set it only while
// no other thread writes files through this function.
using AtomicWriteProgressHook = void (*)(size_t written, size_t total);
void SetAtomicWriteProgressHook(AtomicWriteProgressHook hook);
} // namespace ShellKit
