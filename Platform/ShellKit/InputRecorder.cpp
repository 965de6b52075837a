/*
 * Turns touch events into script lines and appends them to a file as they happen. Open starts a
 * new recording, RecordTouch formats each touch with FormatTouchLine and writes it, and Close,
 * which the destructor also calls, ends it. The first failure is kept in m_Error: it stops further
 * recording and comes back from Close until the next Open clears it.
 */
#include "Platform/ShellKit/InputRecorder.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace ShellKit
{
namespace
{
// The shortest text that reads back as the same double.
void AppendNumber(std::string& out, double value)
{
    // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
    // 32 are enough. to_chars writes no terminating zero, hence the append up to result.ptr.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    out.append(text, result.ptr);
}

const char* PhaseName(TouchPhase phase)
{
    // Stationary is written as "moved" because ParseEvent refuses "stationary" as a phase.
    switch (phase)
    {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved:
    case TouchPhase::Stationary: return "moved";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Cancelled: return "cancelled";
    }
    return "moved";
}
} // namespace

std::string FormatTouchLine(const InputEvent& touch)
{
    // Microseconds are finer than any frame and keep the times readable;
    // rounding never puts two times out of order.
    const double time = std::round(touch.time * 1e6) / 1e6;
    std::string line = "{\"t\": ";
    AppendNumber(line, time);
    line += ", \"type\": \"touch\", \"phase\": \"";
    line += PhaseName(touch.phase);
    line += "\", \"finger\": " + std::to_string(touch.finger) + ", \"x\": ";
    AppendNumber(line, touch.location.x);
    line += ", \"y\": ";
    AppendNumber(line, touch.location.y);
    line += "}";
    return line;
}

InputRecorder::~InputRecorder()
{
    std::string ignored;
    Close(ignored);
}

// Reads errno, so call it straight after the failing call, before anything else can change errno.
// A later failure does not replace the first message.
void InputRecorder::Fail(const char* what)
{
    if (m_Error.empty())
        m_Error = std::string("cannot ") + what + " the input recording " + m_Path + ": " + std::strerror(errno);
}

bool InputRecorder::Open(const std::string& path, std::string& error)
{
    // A recording still open is finished first; its error is dropped, since this call reports on
    // the new file.
    std::string ignored;
    Close(ignored);
    m_Path = path;
    m_Error.clear();
    m_Count = 0;
    // The "e" in the mode keeps child processes from inheriting the file.
    m_File = std::fopen(path.c_str(), "we");
    if (!m_File)
    {
        Fail("create");
        error = m_Error;
        return false;
    }
    std::fputs("# Touches recorded from a window (kelto-player --record-input): times on the run loop's clock,\n"
               "# places in key-window points.\n",
               m_File);
    if (std::fflush(m_File) != 0)
    {
        Fail("write");
        error = m_Error;
        std::fclose(m_File);
        m_File = nullptr;
        return false;
    }
    return true;
}

void InputRecorder::RecordTouch(const InputEvent& touch)
{
    if (!m_File || !m_Error.empty() || touch.type != InputEventType::Touch)
        return;
    const std::string line = FormatTouchLine(touch) + "\n";
    if (std::fwrite(line.data(), 1, line.size(), m_File) != line.size() || std::fflush(m_File) != 0)
        Fail("write");
    else
        ++m_Count;
}

bool InputRecorder::Close(std::string& error)
{
    if (m_File)
    {
        if (std::fclose(m_File) != 0)
            Fail("close");
        m_File = nullptr;
    }
    if (m_Error.empty())
        return true;
    error = m_Error;
    return false;
}
} // namespace ShellKit
