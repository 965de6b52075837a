#pragma once
// A shared library opened on first use rather than linked: a program that
// never needs it (a headless player and the window system, a run without
// web requests and the HTTP stack) does not pay for loading it and every
// library it needs in turn at start-up.
//
// Threads: Open and Symbol may be called from any thread; the first call
// opens the library once for all.

#include <mutex>
#include <string>

class SharedLibrary
{
public:
    // names: the sonames to try, in order (a null-terminated list; static
    // storage). The library is never closed: callers keep its functions.
    explicit SharedLibrary(const char* const* names) : m_Names(names) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens the library on the first call; false (with GetError saying why)
    // when none of the names can be loaded.
    bool Open();
    // The address of name in the library; null when the library cannot be
    // opened or lacks name (GetError says which).
    void* Symbol(const char* name);
    // Why the last Open or Symbol failed; empty when nothing failed.
    std::string GetError() const;

private:
    const char* const* m_Names;
    std::once_flag m_Once;
    void* m_Handle = nullptr;
    mutable std::mutex m_Mutex;
    std::string m_Error;
};
