#pragma once
// The shell side of the flat interface for the platform-layer tests: every
// Kelto... function (and SetCurrentEAGLContext) appends a line to one log
// and answers what the test set.

#include "Runtime/IPhone/EngineInterface.h"

#include <functional>
#include <string>
#include <vector>

namespace IPhoneTest
{
struct FakeShell
{
    int selectedApi = kKeltoApiNone;
    KeltoGLContext mainContext = nullptr;
    // KeltoMainDisplayEAGLContext answers null this many times first.
    int displayContextNullAnswers = 0;
    KeltoGLContext displayContext = nullptr;
    unsigned drawingWidth = 640;
    unsigned drawingHeight = 1136;
    float dpi = 326.0f;
    std::vector<KeltoScreen> availableScreens;
    // Every display's buffers.
    KeltoRenderBuffer displayColorBuffer = nullptr;
    KeltoRenderBuffer displayDepthBuffer = nullptr;
    // Called by SetCurrentEAGLContext after it stored the context.
    std::function<void(KeltoGLContext)> makeCurrent;
    // Called by KeltoPollGameControllers after it logged the call.
    std::function<void()> pollGameControllers;
    // KeltoGetKeltoView's answer.
    ShellKit::View* mainView = nullptr;
    // What the hooks saw.
    std::vector<std::string> log;
    KeltoGLContext currentContext = nullptr;
    KeltoFrameStats lastStats{};
    int presents = 0;
};

// The fake of this process; Reset gives it the defaults above.
FakeShell& Shell();
void ResetShell();
} // namespace IPhoneTest
