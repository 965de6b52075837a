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

    // Stores the address of name in function, cast to its type; false when
    // it is missing (as Symbol).
    template <typename Function>
    bool Load(const char* name, Function& function)
    {
        function = reinterpret_cast<Function>(Symbol(name));
        return function != nullptr;
    }

private:
    const char* const* m_Names;
    std::once_flag m_Once;
    void* m_Handle = nullptr;
    mutable std::mutex m_Mutex;
    std::string m_Error;
};

// A table of a shared library's functions (a struct of function pointers),
// filled once on first use by load: it opens nothing itself, and returns
// false when a function is missing or the library fails to start. Any thread.
template <typename Table>
class SharedFunctionTable
{
public:
    using Loader = bool (*)(SharedLibrary& library, Table& table);
    // names as SharedLibrary's; failure is the error when load fails without
    // the library saying why.
    SharedFunctionTable(const char* const* names, Loader load, const char* failure)
        : m_Library(names), m_Load(load), m_Failure(failure)
    {
    }

    // The table; null (with why in error) when the library or one of its
    // functions cannot be loaded or it failed to start.
    const Table* Get(std::string* error = nullptr)
    {
        std::call_once(m_Once, [this] {
            m_Ok = m_Library.Open() && m_Load(m_Library, m_Table);
            if (!m_Ok)
                m_Error = m_Library.GetError().empty() ? std::string(m_Failure) : m_Library.GetError();
        });
        if (!m_Ok && error)
            *error = m_Error;
        return m_Ok ? &m_Table : nullptr;
    }
    // Only after a Get that succeeded.
    const Table& Functions()
    {
        Get();
        return m_Table;
    }

private:
    SharedLibrary m_Library;
    Loader m_Load;
    const char* m_Failure;
    std::once_flag m_Once;
    Table m_Table{};
    bool m_Ok = false;
    std::string m_Error;
};
