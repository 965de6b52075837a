#pragma once
// Test helper: captures everything written to the console while it lives,
// with the console class of each write. Tests compare the log's exact texts
// through it instead of scraping standard output. Captures from every thread.

#include <mutex>
#include <string>
#include <vector>

class ConsoleCapture
{
public:
    struct Write
    {
        int consoleClass;
        std::string text;
    };

    // echo: also let the text reach standard output.
    explicit ConsoleCapture(bool echo = false);
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<Write> Writes() const;
    // Every write concatenated.
    std::string Text() const;
    bool Contains(const std::string& fragment) const;
    // Number of writes whose text contains fragment.
    int Count(const std::string& fragment) const;
    size_t WriteCount() const;
    void Clear();

private:
    static int Hook(int consoleClass, const char* format, va_list args);

    mutable std::mutex m_Mutex;
    std::vector<Write> m_Writes;
    bool m_Echo;
    void* m_PreviousHook;
    ConsoleCapture* m_Previous;
};
