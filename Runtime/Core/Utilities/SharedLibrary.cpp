/*
 * Opens a library once, trying its names in order, and looks up functions in it. Symbol calls Open
 * itself, so callers need no set-up order; failures leave their text in m_Error.
 */
#include "Runtime/Core/Utilities/SharedLibrary.h"

#include <dlfcn.h>

bool SharedLibrary::Open()
{
    // Threads arriving during the first attempt wait for it. A failed attempt also completes the
    // flag, so it is not repeated.
    std::call_once(m_Once, [this] {
        std::string tried;
        for (const char* const* name = m_Names; *name; ++name)
        {
            // RTLD_NODELETE: the library's functions are kept in tables for
            // the rest of the process.
            m_Handle = ::dlopen(*name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
            if (m_Handle)
                return;
            const char* why = ::dlerror();
            tried += std::string(tried.empty() ? "" : "; ") + (why ? why : *name);
        }
        // Needed although call_once runs this once: GetError reads m_Error without going through
        // the flag.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Error = "cannot load " + std::string(m_Names[0] ? m_Names[0] : "(no name)") + ": " + tried;
    });
    return m_Handle != nullptr;
}

void* SharedLibrary::Symbol(const char* name)
{
    if (!Open())
        return nullptr;
    void* address = ::dlsym(m_Handle, name);
    if (!address)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Error = std::string(m_Names[0]) + " has no " + name;
    }
    return address;
}

std::string SharedLibrary::GetError() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Error;
}
