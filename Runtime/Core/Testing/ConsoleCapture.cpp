/*
 * Redirects console output into a list by installing a static hook, which reaches the current
 * object through an atomic pointer. Each object remembers the hook and the object active before it
 * and restores both at the end, so nested captures must end in reverse order. A mutex guards the
 * list, since writes and queries may come from different threads.
 */
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include <atomic>
#include <cstdio>

namespace
{
std::atomic<ConsoleCapture*> s_Active{nullptr};
} // namespace

ConsoleCapture::ConsoleCapture(bool echo)
    : m_Echo(echo),
      m_PreviousHook(reinterpret_cast<void*>(GetConsoleOutputHook())),
      m_Previous(s_Active.load())
{
    // Set before the hook is installed, so that the first call already finds this object.
    s_Active.store(this);
    SetConsoleOutputHook(&ConsoleCapture::Hook);
}

ConsoleCapture::~ConsoleCapture()
{
    s_Active.store(m_Previous);
    SetConsoleOutputHook(reinterpret_cast<ConsoleOutputHook>(m_PreviousHook));
}

int ConsoleCapture::Hook(int consoleClass, const char* format, va_list args)
{
    ConsoleCapture* self = s_Active.load();
    if (!self)
        return 1;
    // Formatted before the lock is taken, and without the length limit of FormatString.
    std::string text = FormatStringWholeVA(format, args);
    std::lock_guard<std::mutex> lock(self->m_Mutex);
    self->m_Writes.push_back({consoleClass, std::move(text)});
    return self->m_Echo ? 1 : 0;
}

std::vector<ConsoleCapture::Write> ConsoleCapture::Writes() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Writes;
}

std::string ConsoleCapture::Text() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string all;
    for (const Write& write : m_Writes)
        all += write.text;
    return all;
}

// Searches the joined text, so a fragment may span two writes; Count looks at each write alone.
bool ConsoleCapture::Contains(const std::string& fragment) const { return Text().find(fragment) != std::string::npos; }

int ConsoleCapture::Count(const std::string& fragment) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int count = 0;
    for (const Write& write : m_Writes)
        count += write.text.find(fragment) != std::string::npos ? 1 : 0;
    return count;
}

size_t ConsoleCapture::WriteCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Writes.size();
}

void ConsoleCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Writes.clear();
}
