#pragma once
// An X server of a test's own (Xvfb on a free display number), for the
// window path: started by Start, stopped (by its pid) with the object. Tests
// skip when Xvfb is missing and fail under CI=true (scripts/install-deps.sh
// installs it).

#include "Platform/ShellKit/FrameOutput.h"

#include <string>
#include <sys/types.h>

namespace ShellKit
{
class VirtualDisplay
{
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay();

    static bool IsInstalled();
    // Starts the server (screen 0 of width x height, 24 bits) and waits at
    // most 30 s for it to accept connections; false with error when it does not come up.
    bool Start(std::string& error, int width = 320, int height = 240);
    // ":N"; empty before Start.
    const std::string& Name() const { return m_Name; }

    // The pixels (alpha 255) of the first mapped top-level window whose title
    // is title; false while there is none. why, when given, says what failed
    // (for a test's failure message).
    bool ReadWindow(const std::string& title, FrameImage& frame, std::string* why = nullptr) const;

private:
    std::string m_Name;
    pid_t m_Pid = -1;
};

// Sets DISPLAY for the object's life and puts the old value back.
class ScopedDisplayVariable
{
public:
    explicit ScopedDisplayVariable(const std::string& name);
    ~ScopedDisplayVariable();
    ScopedDisplayVariable(const ScopedDisplayVariable&) = delete;
    ScopedDisplayVariable& operator=(const ScopedDisplayVariable&) = delete;

private:
    std::string m_Saved;
    bool m_HadValue = false;
};
} // namespace ShellKit
