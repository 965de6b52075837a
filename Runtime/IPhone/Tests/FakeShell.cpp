/*
 * Plays the application shell for the engine: each function works on one process-wide FakeShell,
 * so a test fills in the answers, runs engine code and then reads what was recorded. Calls that
 * matter for their order add a line to the log, while simple lookups such as the view, the DPI or
 * the render buffers leave no trace there. Nothing here locks, so tests must drive it from one
 * thread at a time.
 */
#include "Runtime/IPhone/Tests/FakeShell.h"

#include <algorithm>
#include <string>

namespace IPhoneTest
{
namespace
{
FakeShell s_Shell;
} // namespace

FakeShell& Shell() { return s_Shell; }

// Replaces the object's contents in place, so references taken from Shell() stay valid while the
// log, the answers and both hook functions go back to their defaults.
void ResetShell() { s_Shell = FakeShell(); }
} // namespace IPhoneTest

using IPhoneTest::Shell;

int KeltoSelectedRenderingAPI(void) { return Shell().selectedApi; }

void KeltoNotifyGfxInited(void) { Shell().log.push_back("KeltoNotifyGfxInited"); }

void KeltoNotifyPresent(const KeltoFrameStats* stats)
{
    Shell().log.push_back("KeltoNotifyPresent");
    // Copied by value, so the test can read the numbers after the caller's struct is gone. The
    // pointer must not be null.
    Shell().lastStats = *stats;
    ++Shell().presents;
}

void KeltoNotifyFramerateChange(int framesPerSecond)
{
    Shell().log.push_back("KeltoNotifyFramerateChange(" + std::to_string(framesPerSecond) + ")");
}

void KeltoStartMotionUpdates(void) { Shell().log.push_back("KeltoStartMotionUpdates"); }

void KeltoReadMotionSensors(void) { Shell().log.push_back("KeltoReadMotionSensors"); }

void KeltoPollGameControllers(void)
{
    Shell().log.push_back("KeltoPollGameControllers");
    if (Shell().pollGameControllers)
        Shell().pollGameControllers();
}

ShellKit::View* KeltoGetKeltoView() { return Shell().mainView; }

KeltoGLContext KeltoMainEAGLContext(void) { return Shell().mainContext; }

void KeltoInitMainDisplayRendering(unsigned* width, unsigned* height)
{
    Shell().log.push_back("KeltoInitMainDisplayRendering");
    *width = Shell().drawingWidth;
    *height = Shell().drawingHeight;
    SetCurrentEAGLContext(Shell().mainContext);
}

KeltoGLContext KeltoMainDisplayEAGLContext(void)
{
    Shell().log.push_back("KeltoMainDisplayEAGLContext");
    if (Shell().displayContextNullAnswers > 0)
    {
        // With a count of 1, the first call answers null and the second gives displayContext; both
        // are logged.
        --Shell().displayContextNullAnswers;
        return nullptr;
    }
    return Shell().displayContext;
}

void SetCurrentEAGLContext(KeltoGLContext context)
{
    Shell().currentContext = context;
    if (Shell().makeCurrent)
        Shell().makeCurrent(context);
}

bool KeltoDisplayAvailable(KeltoScreen screen)
{
    const auto& screens = Shell().availableScreens;
    return std::find(screens.begin(), screens.end(), screen) != screens.end();
}

float KeltoScreenDPI(void) { return Shell().dpi; }

// Every display is drawingWidth x drawingHeight with the buffers set below.
void KeltoGetDisplaySystemSize(KeltoScreen, int* width, int* height)
{
    Shell().log.push_back("KeltoGetDisplaySystemSize");
    *width = static_cast<int>(Shell().drawingWidth);
    *height = static_cast<int>(Shell().drawingHeight);
}

void KeltoGetDisplayRenderBuffers(KeltoScreen, KeltoRenderBuffer* color, KeltoRenderBuffer* depth)
{
    *color = Shell().displayColorBuffer;
    *depth = Shell().displayDepthBuffer;
}

void KeltoSetDisplayRenderingResolution(KeltoScreen, int width, int height)
{
    Shell().log.push_back("KeltoSetDisplayRenderingResolution " + std::to_string(width) + "x" +
                          std::to_string(height));
}

void KeltoAttemptRotationToDeviceOrientation(void) { Shell().log.push_back("KeltoAttemptRotationToDeviceOrientation"); }
