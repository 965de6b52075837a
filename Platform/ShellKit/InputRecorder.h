#pragma once
// InputRecorder: writes the touches a window run receives as an input script
// (InputEvent.h), for authoring scripts by playing: one JSON line per touch,
// its time on the run loop's clock, its place in key-window points, each
// number written so the parser reads back the same value. A recorded file
// plays back with --input-script as it was recorded; in a window the clock is
// real time, so the start-up's loading may take longer there than on the
// virtual clock of a headless run, and a script may need its times moved.
//
// Threads: main thread only.

#include "Platform/ShellKit/InputEvent.h"

#include <cstdio>
#include <string>

namespace ShellKit
{
// The input-script line of a touch event (no newline).
std::string FormatTouchLine(const InputEvent& touch);

class InputRecorder
{
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Creates (or empties) the file and writes its heading comment; false
    // with error saying why.
    bool Open(const std::string& path, std::string& error);
    // Appends the touch, on the disk at once: a run that crashes keeps what
    // came before. Other events are not recorded. The first write failure
    // is kept for Close and stops the recording.
    void RecordTouch(const InputEvent& touch);
    // Closes the file; false with the first failure (nothing is lost
    // silently).
    bool Close(std::string& error);
    bool IsOpen() const { return m_File != nullptr; }
    size_t GetRecordedCount() const { return m_Count; }

private:
    void Fail(const char* what);

    std::FILE* m_File = nullptr;
    std::string m_Path;
    std::string m_Error;
    size_t m_Count = 0;
};
} // namespace ShellKit
