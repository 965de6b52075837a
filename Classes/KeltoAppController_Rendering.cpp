// The controller's rendering glue: the rendering API chosen at launch, frame
// pacing with a display link and the engine's graphics callbacks.
#include "Classes/KeltoAppController.h"

#include "Classes/DeviceInfo.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Classes/DisplayConnection.h"
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/DisplaySurfaceMTL.h"
#include "Classes/KeltoView.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellConsole.h"
#include "Classes/ShellState.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/ShellKit/Bundle.h"
#include "Platform/ShellKit/DisplayLink.h"
#include "Platform/ShellKit/Layer.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/SystemLog.h"
#include "Platform/ShellKit/View.h"
#include "Runtime/Core/Utilities/StartupTrace.h"

#include <cstdlib>
#include <dlfcn.h>
#include <utility>

namespace
{
const char kMetalFrameworkPath[] = "/System/Library/Frameworks/Metal.framework";

// Stays at kKeltoApiNone until SelectRenderingAPI succeeds. It sits at file scope with the context
// and device so that the engine's free-function callbacks can read it without a controller.
int s_RenderingApi = kKeltoApiNone;
std::unique_ptr<GlesContext> s_MainContext;
ShellKit::Bundle* s_MetalBundle = nullptr;
void* s_MetalDevice = nullptr;
FrameStepObserver s_FrameStepObserver = nullptr;

DisplayConnection* MainDisplayConnection()
{
    DisplayManager* manager = DisplayManager::Instance();
    return manager ? manager->GetMainDisplay() : nullptr;
}

KeltoDisplaySurfaceMTL* MainDisplaySurfaceMTL()
{
    DisplayConnection* main = MainDisplayConnection();
    KeltoDisplaySurfaceBase* surface = main ? main->GetSurface() : nullptr;
    // The api field is checked before the cast, so a GL ES surface, like a missing one, comes back
    // as null.
    return surface && surface->api == kKeltoApiMetal ? dynamic_cast<KeltoDisplaySurfaceMTL*>(surface) : nullptr;
}

// What the Metal device asks of the main display: its screen size in pixels
// (known before its buffers are made) and its command queue.
void MainDisplayScreenSizeMTL(int* width, int* height)
{
    const DisplayConnection* main = MainDisplayConnection();
    const ShellKit::Size size = main ? main->GetScreenSize() : ShellKit::Size{};
    *width = int(size.width);
    *height = int(size.height);
}

void* MainDisplayCommandQueueMTL()
{
    KeltoDisplaySurfaceMTL* surface = MainDisplaySurfaceMTL();
    return surface ? surface->commandQueue.get() : nullptr;
}

// Succeeds only when both the framework bundle and a device are found. On failure nothing has been
// registered with the engine, so PickRenderingAPI can go on to the next candidate.
bool LoadMetalDevice()
{
    s_MetalBundle = ShellKit::Bundle::ForSystemFramework(kMetalFrameworkPath);
    if (s_MetalBundle)
    {
        // The system's default device: none here unless a test installed
        // the fake one.
        s_MetalDevice = Mtl::GetMetalDevice();
        if (s_MetalDevice)
        {
            // These hooks look up the main display each time they are called, so they can be
            // registered before any display or surface exists.
            EngineSetMetalDisplayFrameStart(&KeltoStartFrameRenderingOnDisplays);
            EngineSetMetalDisplayServices(&MainDisplayScreenSizeMTL, &MainDisplayCommandQueueMTL);
            return true;
        }
    }
    // The kit owns its framework bundles; forgetting it is the unload.
    s_MetalBundle = nullptr;
    return false;
}

// A failure is logged and reported as false rather than ending the run, which lets an ES 3 failure
// fall through to the ES 2 candidate. The context is owned by s_MainContext; other code gets raw
// pointers to it.
bool CreateMainEAGLContext(int api)
{
    s_MainContext = GlesContext::Create(api);
    if (!s_MainContext)
        ShellKit::SystemLog("No OpenGL ES %d.0 context: %s", api, GetGlesContextError().c_str());
    return s_MainContext != nullptr;
}

// A candidate's initialise function takes no arguments, so these two wrappers fix the version.
bool CreateMainEAGLContext3() { return CreateMainEAGLContext(3); }
bool CreateMainEAGLContext2() { return CreateMainEAGLContext(2); }

// How many refreshes of a 60 Hz screen one frame lasts: 30 fps gives 2.0, 60 gives 1.0 and 120
// gives 0.5.
float FramesPerRefresh(int framesPerSecond) { return 60.0f / float(framesPerSecond); }
} // namespace

std::vector<RenderingApiCandidate> DefaultRenderingApiCandidates()
{
    // The order is the order of preference. The OS conditions are pointers to flags, so they are
    // read when an API is picked and not when this list is built; a null pointer means no OS
    // condition.
    return {
        {kKeltoApiMetal, &osVersion8Plus, &LoadMetalDevice},
        {kKeltoApiOpenGLES3, &osVersion7Plus, &CreateMainEAGLContext3},
        {kKeltoApiOpenGLES2, nullptr, &CreateMainEAGLContext2},
    };
}

int PickRenderingAPI(const std::vector<RenderingApiCandidate>& candidates)
{
    // The order of the tests matters: initialise has side effects, such as creating a context, so
    // it runs last and only for an API that both the OS flag and the engine accept. The first
    // success returns at once and leaves later candidates untouched.
    for (const RenderingApiCandidate& candidate : candidates)
        if ((!candidate.allowed || *candidate.allowed) && EngineIsRenderingAPISupported(candidate.api) &&
            candidate.initialise())
            return candidate.api;
    return kKeltoApiNone;
}

int DisplayLinkIntervalForFPS(int framesPerSecond)
{
    // Truncates without a lower limit: 25 fps gives 2.4 and so 2, while 120 gives 0.5 and so 0.
    // CreateDisplayLink asserts that the result is at least 1.
    return int(FramesPerRefresh(framesPerSecond));
}

int FrameIntervalForFramerateChange(int framesPerSecond)
{
    // A rate of zero or below counts as 60, which also keeps the division defined. Truncation can
    // still reach 0, so the result is raised to 1: 20 fps gives 3, 0 gives 1 and 120 gives 1.
    const int interval = int(FramesPerRefresh(framesPerSecond > 0 ? framesPerSecond : 60));
    return interval < 1 ? 1 : interval;
}

void KeltoAppController::SetRenderingApiCandidates(std::vector<RenderingApiCandidate> candidates)
{
    m_Candidates = std::move(candidates);
}

void KeltoAppController::SelectRenderingAPI()
{
    // The selection is made once; only ResetRenderingSelection puts the state back so that this
    // may run again.
    KELTO_SHELL_ASSERT(s_RenderingApi == kKeltoApiNone, "[KeltoAppController selectRenderingApi] called twice");
    s_RenderingApi = PickRenderingAPI(m_Candidates);
    if (s_RenderingApi == kKeltoApiNone)
    {
        // Nothing could render the game: no surface, no frames. Say so and
        // stop instead of running blind.
        ShellKit::SystemLog("No rendering API could be initialised (Metal, OpenGL ES 3.0, OpenGL ES 2.0); quitting");
        EngineShutdown();
        std::exit(1);
    }
}

int KeltoAppController::RenderingAPI() const
{
    KELTO_SHELL_ASSERT(s_RenderingApi != kKeltoApiNone,
                       "[KeltoAppController renderingAPI] called before [KeltoAppController selectRenderingApi]");
    return s_RenderingApi;
}

void KeltoAppController::CreateDisplayLink()
{
    const int interval = DisplayLinkIntervalForFPS(EngineGetDisplayLinkFPS());
    KELTO_SHELL_ASSERT(interval >= 1, "animationFrameInterval >= 1");
    // The callback captures the raw controller pointer, so the link must not go on firing after
    // the controller is gone.
    m_DisplayLink = std::make_unique<ShellKit::DisplayLink>([this](ShellKit::DisplayLink&) { RepaintDisplayLink(); });
    // Set before the link joins the run loop, so that the first tick is already paced.
    m_DisplayLink->SetFrameInterval(interval);
    m_DisplayLink->AddToRunLoop(ShellKit::RunLoop::Main());
}

void KeltoAppController::RepaintDisplayLink()
{
    m_DisplayLink->SetPaused(true);
    // One frame pending at most: the link resumes only when the frame ran.
    ShellKit::RunLoop::Main().Async([this] {
        // An inactive application skips the frame, but the link is still resumed below. Ticks
        // therefore keep coming and drawing picks up by itself once the flag clears.
        if (!applicationInactive)
            Repaint();
        // Tested again because this block runs later than the tick that queued it, and the link
        // may have been dropped in between.
        if (m_DisplayLink)
            m_DisplayLink->SetPaused(false);
    });
}

void KeltoAppController::Repaint()
{
    // Orientation goes first because it can resize the view. The surface check then sees the new
    // size, and the engine draws this same frame into matching buffers. Both checks run even while
    // the engine is paused.
    CheckOrientationRequest();
    if (m_KeltoView)
        m_KeltoView->RecreateGLESSurfaceIfNeeded();
    if (!EngineIsPaused())
        KeltoRepaint();
}

void KeltoAppController::CallbackGfxInited()
{
    if (s_RenderingApi == kKeltoApiMetal)
        msaaSupported = true; // the Metal back end's only capability flag
    else
        InitRenderingGLES();
    // Must be set before RecreateGLESSurface below, which builds nothing while this is false.
    graphicsReady = true;
    ShouldAttachRenderDelegate();
    if (m_RenderDelegate)
        m_RenderDelegate->MainDisplayInited(KeltoMainDisplaySurface());
    if (m_KeltoView)
        m_KeltoView->RecreateGLESSurface();
    // The surface is looked up after the rebuild, so the flag lands on the one now in use.
    if (KeltoDisplaySurfaceBase* surface = KeltoMainDisplaySurface())
        surface->allowScreenshot = 1;
}

void KeltoAppController::CallbackPresent(const KeltoFrameStats*)
{
    // suppressPresent is raised around frames that are run just to fill buffers, so their present
    // request ends here and the screen keeps its old content.
    if (suppressPresent || applicationInactive)
        return;
    DisplayManager::Instance()->Present();
    static bool s_Presented = false;
    // The exchange returns the old value, so the mark is made once, at the first present that was
    // not suppressed.
    if (!std::exchange(s_Presented, true))
        StartupTraceMark("first frame presented");
}

void KeltoAppController::CallbackFramerateChange(int framesPerSecond)
{
    // A change that arrives before the link exists is dropped here; CreateDisplayLink asks the
    // engine for the rate itself.
    if (m_DisplayLink)
        m_DisplayLink->SetFrameInterval(FrameIntervalForFramerateChange(framesPerSecond));
}

bool KeltoAppController::IsPaused() const { return EngineIsPaused(); }

void KeltoAppController::SetPaused(bool paused) { EngineSetPaused(paused); }

// Runs one engine frame. Input is updated before the player loop so that the frame can use it, and
// the display manager's prepare and teardown calls must enclose the loop step. The observer is
// told last, after teardown.
void KeltoFrameStep(bool lastFrame)
{
    EngineUpdateInput();
    DisplayManager::Instance()->PrepareFrameRendering();
    if (lastFrame)
        EnginePlayerLoopStepNoQuit();
    else
        EnginePlayerLoopStep();
    DisplayManager::Instance()->TeardownRendering();
    if (s_FrameStepObserver)
        s_FrameStepObserver();
}

void KeltoRepaint() { KeltoFrameStep(false); }

void KeltoRepaintLastFrame() { KeltoFrameStep(true); }

void SetFrameStepObserver(FrameStepObserver observer) { s_FrameStepObserver = observer; }

ShellKit::Bundle* KeltoMetalBundle() { return s_MetalBundle; }

void* KeltoMetalDevice() { return s_MetalDevice; }

// The engine's side of the interface.

int KeltoSelectedRenderingAPI(void) { return s_RenderingApi; }

// An opaque handle to a context that s_MainContext still owns, null until a GL ES context has been
// created. SetCurrentEAGLContext casts the same handle back.
KeltoGLContext KeltoMainEAGLContext(void) { return reinterpret_cast<KeltoGLContext>(s_MainContext.get()); }

void SetCurrentEAGLContext(KeltoGLContext context) { GlesContext::SetCurrent(reinterpret_cast<GlesContext*>(context)); }

void KeltoNotifyGfxInited(void)
{
    // The engine's notifications are dropped when there is no controller to take them.
    if (KeltoAppController* controller = KeltoGetAppController())
        controller->CallbackGfxInited();
}

void KeltoNotifyPresent(const KeltoFrameStats* stats)
{
    if (KeltoAppController* controller = KeltoGetAppController())
        controller->CallbackPresent(stats);
}

void KeltoNotifyFramerateChange(int framesPerSecond)
{
    if (KeltoAppController* controller = KeltoGetAppController())
        controller->CallbackFramerateChange(framesPerSecond);
}

void KeltoInitMainDisplayRendering(unsigned* width, unsigned* height)
{
    unsigned w = 0, h = 0;
    DisplayConnection* display = KeltoMainDisplay();
    // Without a display that has a view, the size stays 0 by 0, and that is what the engine is
    // asked for and what the caller gets.
    if (display && display->GetView())
    {
        display->UpdateScreenSize();
        KeltoRequestedResolution(&w, &h);
    }
    EngineRequestResolution(w, h);
    if (display)
        display->InitRendering();
    *width = w;
    *height = h;
    // Done after InitRendering so that the main context is the current one when control returns to
    // the engine.
    if (s_RenderingApi != kKeltoApiMetal)
        GlesContext::SetCurrent(s_MainContext.get());
}

KeltoGLContext KeltoMainDisplayEAGLContext(void)
{
    DisplayConnection* display = KeltoMainDisplay();
    const KeltoDisplaySurfaceBase* record = display ? display->GetSurface() : nullptr;
    // The static_cast below is valid only for a GL ES surface, so Metal surfaces are turned away
    // first.
    if (!record || record->api == kKeltoApiMetal)
        return nullptr;
    return reinterpret_cast<KeltoGLContext>(static_cast<const KeltoDisplaySurfaceGLES*>(record)->context.get());
}

// Takes the selection back to its state before launch, so that SelectRenderingAPI can run again.
// The current context is cleared and the displays are destroyed before the main context is
// released, so nothing is left current on a dead object.
void ResetRenderingSelection()
{
    GlesContext::SetCurrent(nullptr);
    DisplayManager::Destroy();
    ResetDisplayCapabilities();
    KeltoRenderingView::InitializeForAPI(kKeltoApiNone);
    s_MainContext.reset();
    // A non-null device means LoadMetalDevice registered the hooks. The test has to come before
    // the pointer is cleared below.
    if (s_MetalDevice)
    {
        EngineSetMetalDisplayFrameStart(nullptr);
        EngineSetMetalDisplayServices(nullptr, nullptr);
    }
    s_MetalBundle = nullptr;
    s_MetalDevice = nullptr;
    s_RenderingApi = kKeltoApiNone;
}
