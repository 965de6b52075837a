/*
 * Plays the engine behind the shell's C interface: its functions log the calls they get or answer
 * with settings a test stored in s_Engine. EngineInitGraphics has the shell build the main
 * display, which calls back to create surfaces; the handles given out are pointers to FakeSurface
 * objects owned by s_Engine. A player loop step then clears the current target to the test colour
 * and reports the present, so a test can look for that colour on screen. ResetEngine returns all
 * of this to its defaults. Accelerations are kept apart under a mutex, because they may arrive on
 * another thread.
 */
#include "Classes/Tests/FakeEngine.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/Gles/GlesFunctions.h"
#include "Platform/Gles/GlesTextureBlit.h"
#include "Platform/Metal/MetalCommands.h"
#include "Platform/ShellKit/Touch.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"

#include "Classes/KeltoAppController.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace
{
// The one shared state of the fake, handed to tests through Engine(). It has no lock, so its users
// must stay on one thread.
FakeEngine s_Engine;

void Record(std::string call) { s_Engine.log.push_back(std::move(call)); }

// Only a cast: null stays null, and a handle to a destroyed surface is not noticed. Use
// IsLiveSurface before reading through a handle that may be stale.
FakeSurface* Surface(KeltoRenderBuffer buffer) { return reinterpret_cast<FakeSurface*>(buffer); }

// What the engine does to its target in a frame: a clear to the test colour.
void DrawFrame()
{
    const float* c = s_Engine.clearColor;
    // Once a Metal device exists it does the drawing, and targetColor, which belongs to the GLES
    // path, is not looked at.
    if (GfxDevice* metal = s_Engine.metalDevice)
    {
        metal->BeginFrame();
        metal->Clear(kGfxClearAll, ColorRGBA(c[0], c[1], c[2], c[3]), 1.0f, 0);
        // Metal does not allow a command buffer to be committed while an encoder is open, so
        // encoding ends before the frame does.
        MetalEndEncoding();
        metal->EndFrame();
        return;
    }
    FakeSurface* target = s_Engine.targetColor;
    // As the engine's device: it renders with the main display's context.
    GlesContext* context = reinterpret_cast<GlesContext*>(KeltoMainDisplayEAGLContext());
    // With no target, as after its surface was destroyed, the frame draws nothing but still counts
    // and is still presented by RunFrame.
    if (!target || !context || !GlesContext::SetCurrent(context))
        return;
    GlesFunctions& gl = Gl();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    gl.glViewport(0, 0, target->width, target->height);
    // A scissor rectangle also limits glClear, so one left enabled would leave part of the target
    // in its old colour.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glClearColor(c[0], c[1], c[2], c[3]);
    gl.glClearDepthf(1);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Updates the existing surface in place if it is still live, so its handle stays valid, and makes
// a new one otherwise. The framebuffer is carried over because it is not among the arguments;
// EngineSetSurfaceFramebufferGLES sets it separately. The surfaces sit behind unique_ptr, so
// growth of the vector does not move them and older handles hold.
KeltoRenderBuffer MakeSurface(bool color, KeltoRenderBuffer existing, unsigned texture, unsigned renderbuffer,
                              int width, int height, bool deep, int samples)
{
    FakeSurface* surface = Surface(existing);
    if (!surface || !IsLiveSurface(surface))
    {
        s_Engine.surfaces.push_back(std::make_unique<FakeSurface>());
        surface = s_Engine.surfaces.back().get();
    }
    *surface = FakeSurface{color, texture, renderbuffer, surface->framebuffer, width, height, samples, deep};
    return reinterpret_cast<KeltoRenderBuffer>(surface);
}

// Clears the pointers that refer to the surface before freeing it, so that DrawFrame and the tests
// find null rather than a dangling pointer. Null or an unknown handle removes nothing, since only
// addresses are compared.
void DestroySurface(KeltoRenderBuffer buffer)
{
    FakeSurface* surface = Surface(buffer);
    if (s_Engine.targetColor == surface)
        s_Engine.targetColor = nullptr;
    if (s_Engine.mainColor == surface)
        s_Engine.mainColor = nullptr;
    if (s_Engine.mainDepth == surface)
        s_Engine.mainDepth = nullptr;
    auto& all = s_Engine.surfaces;
    all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& s) { return s.get() == surface; }), all.end());
}

// Adds one entry for each changed touch, in the coordinates of the Kelto view, together with the
// number of touches in the whole event. With two fingers down and one moving, that is a single
// "moved" entry with a count of 2.
void RecordTouches(const char* call, KeltoTouchSet touches, KeltoTouchEvent event)
{
    const auto& changed = *reinterpret_cast<const ShellKit::TouchSet*>(touches);
    const auto& all = reinterpret_cast<const ShellKit::Event*>(event)->AllTouches();
    const ShellKit::View* view = KeltoGetKeltoView();
    for (const ShellKit::Touch* touch : changed)
    {
        const ShellKit::Point p = touch->LocationInView(view);
        s_Engine.touches.push_back(FakeTouch{call, int(touch->GetPhase()), p.x, p.y, all.size()});
    }
}

// The order matters to tests: the frame is logged and counted first, then drawn, and the
// duringFrame hook runs between drawing and present. A hook therefore sees the frame count with
// its own frame included and can act before anything is shown.
void RunFrame(const char* name)
{
    Record(name);
    ++s_Engine.frames;
    DrawFrame();
    if (s_Engine.duringFrame)
        s_Engine.duringFrame();
    const KeltoFrameStats stats = {};
    KeltoNotifyPresent(&stats);
}
} // namespace

FakeEngine& Engine() { return s_Engine; }

// Compares addresses without reading through the argument, so null and freed handles may be passed
// and give false.
bool IsLiveSurface(const void* surface)
{
    for (const auto& s : s_Engine.surfaces)
        if (s.get() == surface)
            return true;
    return false;
}

void ResetEngine()
{
    if (s_Engine.metalDevice)
    {
        // Must come before s_Engine is overwritten, since the plain pointer kept there would be
        // lost with it.
        KELTO_DELETE(s_Engine.metalDevice, kMemGfxDevice);
        // The temporary adopts the device's unfinished command buffer and releases it at the end
        // of the statement. Buffers already committed are completed on the next line.
        Mtl::Strong<Mtl::CommandBuffer>::Adopt(MetalTakeCommandBuffer());
        Mtl::CompleteCommittedBuffers();
    }
    // Frees the surfaces as well, so handles from before the reset are no longer live. Tests must
    // apply their settings after it.
    s_Engine = FakeEngine();
    ClearQueuedAccelerations();
}

void EngineInitNoGraphics(const char*) { Record("EngineInitNoGraphics"); }

void EngineInitGraphics(void)
{
    Record("EngineInitGraphics");
    // As the real engine: the device is made on the main display, then ready.
    unsigned width = 0, height = 0;
    // Calls back into the surface functions below, so the main buffers are known when this
    // returns. The size it reports is not needed here.
    KeltoInitMainDisplayRendering(&width, &height);
    // A device that already exists is kept when graphics are initialised again.
    if (KeltoSelectedRenderingAPI() == kKeltoApiMetal && !s_Engine.metalDevice)
        s_Engine.metalDevice = CreateGfxDeviceMetal();
    KeltoNotifyGfxInited();
}

void EngineStartFirstLevel(void) { Record("EngineStartFirstLevel"); }

void EngineUpdateDisplayList(KeltoDisplayManager) { Record("EngineUpdateDisplayList"); }

void EngineSetFocus(bool focus) { Record(focus ? "EngineSetFocus(true)" : "EngineSetFocus(false)"); }

void EngineSetPaused(bool paused)
{
    s_Engine.paused = paused;
    Record(paused ? "EngineSetPaused(true)" : "EngineSetPaused(false)");
}

bool EngineIsPaused(void) { return s_Engine.paused; }

void EngineOverlayShown(bool pausing) { Record(pausing ? "EngineOverlayShown(true)" : "EngineOverlayShown(false)"); }

void EngineOverlayClosed(bool pausing)
{
    Record(pausing ? "EngineOverlayClosed(true)" : "EngineOverlayClosed(false)");
}

void StopFullScreenMovie(void) { Record("StopFullScreenMovie"); }

void EngineShutdown(void) { Record("EngineShutdown"); }

void EngineUpdateInput(void) {}

// A paused engine draws and logs nothing here, whereas EnginePlayerLoopStepNoQuit runs its frame
// even while paused and under its own name, so the log tells them apart.
void EnginePlayerLoopStep(void)
{
    if (!s_Engine.paused)
        RunFrame("frame");
}

void EnginePlayerLoopStepNoQuit(void) { RunFrame("last frame"); }

// A limit of -1 accepts any API. Otherwise those up to the limit are accepted: with 2, a question
// about 3 gives false and one about 2 gives true. The question is logged either way, which shows
// the order in which the shell tried.
bool EngineIsRenderingAPISupported(int api)
{
    Record("EngineIsRenderingAPISupported(" + std::to_string(api) + ")");
    return s_Engine.highestSupportedApi == -1 || s_Engine.highestSupportedApi >= api;
}

int EngineGetDisplayLinkFPS(void) { return s_Engine.displayLinkFPS; }

// Only logged. The size the shell gets back from EngineGetRequestedRenderingSize changes only when
// a test sets requestedWidth and requestedHeight.
void EngineRequestResolution(unsigned width, unsigned height)
{
    Record("EngineRequestResolution(" + std::to_string(width) + "x" + std::to_string(height) + ")");
}

void EngineUpdateSurfaceSize(unsigned width, unsigned height, int orientation)
{
    s_Engine.surfaceWidth = width;
    s_Engine.surfaceHeight = height;
    s_Engine.surfaceOrientation = orientation;
}

void EngineQueueLocalNotification(KeltoNotification) { Record("EngineQueueLocalNotification"); }

void EngineQueueRemoteNotification(KeltoNotification) { Record("EngineQueueRemoteNotification"); }

void EngineSetDeviceToken(const void*, unsigned length)
{
    Record("EngineSetDeviceToken(" + std::to_string(length) + " bytes)");
}

void EngineSetRemoteNotificationError(const char* error)
{
    Record(std::string("EngineSetRemoteNotificationError(") + error + ")");
}

// An extension counts only if the context really has it and the test has not hidden it, so a test
// can take extensions away but not invent them.
bool EngineHasGLExtension(const char* extension)
{
    const auto& list = s_Engine.hiddenExtensions;
    return std::find(list.begin(), list.end(), extension) == list.end() && GlesHasExtension(extension);
}

void EngineOrientationChanged(void) { Record("EngineOrientationChanged"); }

KeltoRenderBuffer EngineCreateColorSurfaceGLES(int, KeltoRenderBuffer existing, unsigned texture,
                                               unsigned renderbuffer, int width, int height, bool use32bitColor,
                                               int samples, bool)
{
    return MakeSurface(true, existing, texture, renderbuffer, width, height, use32bitColor, samples);
}

KeltoRenderBuffer EngineCreateDepthSurfaceGLES(int, KeltoRenderBuffer existing, unsigned texture,
                                               unsigned renderbuffer, int width, int height, bool use24bitDepth,
                                               int samples, bool)
{
    return MakeSurface(false, existing, texture, renderbuffer, width, height, use24bitDepth, samples);
}

void EngineDestroyColorSurfaceGLES(int, KeltoRenderBuffer surface) { DestroySurface(surface); }

void EngineDestroyDepthSurfaceGLES(int, KeltoRenderBuffer surface) { DestroySurface(surface); }

// Either handle may be null. DrawFrame binds the framebuffer stored in the colour surface, so a
// colour surface needs this call before it is drawn to.
void EngineSetSurfaceFramebufferGLES(int, KeltoRenderBuffer color, KeltoRenderBuffer depth, unsigned framebuffer)
{
    if (color)
        Surface(color)->framebuffer = framebuffer;
    if (depth)
        Surface(depth)->framebuffer = framebuffer;
}

// Remembers the target for later frames and also binds it at once if a context is current. The
// depth surface is ignored because the framebuffer already carries it.
void EngineSetRenderTargetGLES(int, KeltoRenderBuffer color, KeltoRenderBuffer)
{
    s_Engine.targetColor = Surface(color);
    if (s_Engine.targetColor && GlesContext::GetCurrent())
        Gl().glBindFramebuffer(GL_FRAMEBUFFER, s_Engine.targetColor->framebuffer);
}

// The engine's blit: a clear, then the texture over the whole target.
void EngineBlitTextureGLES(unsigned texture, int, int, int systemWidth, int systemHeight)
{
    ++s_Engine.blits;
    Record("EngineBlitTextureGLES");
    GlesFunctions& gl = Gl();
    // Draws into whatever framebuffer the caller has bound. Clearing to zero alpha makes pixels
    // the texture fails to cover visible to tests that demand an alpha of 255.
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    DrawTextureOverViewport(texture, systemWidth, systemHeight);
}

bool EngineIsCaptureScreenshotRequested(void) { return s_Engine.screenshotRequested; }

void EngineCaptureScreenshot(void)
{
    GLint framebuffer = 0;
    // No pixels are read. Logging the bound framebuffer lets a test check which buffer the shell
    // had ready for the capture.
    Gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    Record("EngineCaptureScreenshot(fb " + std::to_string(framebuffer) + ")");
    // A request is good for one capture, so the next frame does not take another.
    s_Engine.screenshotRequested = false;
}

// The colour handle may be null or already destroyed here; the log tells whether it was still live
// at the time of the call.
void EngineDisplayDisconnected(KeltoRenderBuffer color, KeltoRenderBuffer)
{
    Record(std::string("EngineDisplayDisconnected(") + (IsLiveSurface(color) ? "live" : "none") + ")");
}

// Zero means not requested, and each dimension falls back by itself: a request of 8 by 0 on a
// 16x24 surface gives 8x24.
void EngineGetRequestedRenderingSize(unsigned* width, unsigned* height)
{
    *width = s_Engine.requestedWidth ? s_Engine.requestedWidth : s_Engine.surfaceWidth;
    *height = s_Engine.requestedHeight ? s_Engine.requestedHeight : s_Engine.surfaceHeight;
}

void EngineGetScreenPixelSize(unsigned* width, unsigned* height)
{
    *width = s_Engine.surfaceWidth;
    *height = s_Engine.surfaceHeight;
}

void EngineSetMainRenderBuffers(KeltoRenderBuffer color, KeltoRenderBuffer depth)
{
    s_Engine.mainColor = Surface(color);
    s_Engine.mainDepth = Surface(depth);
}

const char* EngineGetLaunchStoryboardName(void) { return nullptr; }

// True if the asked bit is among the allowed ones: with bits 5, asking for 4 gives true and asking
// for 2 gives false.
bool EngineIsAutorotationAllowed(int bit) { return (s_Engine.autorotationBits & bit) != 0; }

int EngineGetScreenOrientation(void) { return s_Engine.screenOrientation; }

bool EngineGetUse32BitDisplayBuffer(void) { return s_Engine.use32bitColor; }

bool EngineGetUse24BitDepthBuffer(void) { return s_Engine.use24bitDepth; }

bool EngineGetUseOSAutorotation(void) { return true; }

int EngineGetQualityAntiAliasing(int) { return s_Engine.antiAliasing; }

void EngineTouchesBegan(KeltoTouchSet touches, KeltoTouchEvent event) { RecordTouches("began", touches, event); }

void EngineTouchesMoved(KeltoTouchSet touches, KeltoTouchEvent event) { RecordTouches("moved", touches, event); }

void EngineTouchesEnded(KeltoTouchSet touches, KeltoTouchEvent event) { RecordTouches("ended", touches, event); }

void EngineTouchesCancelled(KeltoTouchSet touches, KeltoTouchEvent event)
{
    RecordTouches("cancelled", touches, event);
}

namespace
{
// Puts a space before each value, so 0.5 and 1 become " 0.5 1" and can follow a call's name
// directly. %g keeps six significant digits: a timestamp of 1234567.5 is logged as 1.23457e+06, so
// tests should use short numbers.
std::string Numbers(std::initializer_list<double> values)
{
    std::string text;
    char number[32];
    for (double v : values)
    {
        std::snprintf(number, sizeof(number), " %g", v);
        text += number;
    }
    return text;
}

// Guards s_Accelerations only. The vector stays outside s_Engine so that a reset of the engine
// does not touch it without the lock.
std::mutex s_AccelerationMutex;
std::vector<std::string> s_Accelerations;

void RecordSensor(const char* call, std::initializer_list<double> values)
{
    s_Engine.sensorLog.push_back(call + Numbers(values));
}
} // namespace

// Returns a copy made while the lock is held, so the caller can read it while more samples arrive.
std::vector<std::string> QueuedAccelerations()
{
    std::lock_guard<std::mutex> lock(s_AccelerationMutex);
    return s_Accelerations;
}

void ClearQueuedAccelerations()
{
    std::lock_guard<std::mutex> lock(s_AccelerationMutex);
    s_Accelerations.clear();
}

int EngineAccelerometerFrequency(void) { return s_Engine.accelerometerFrequency; }
int EngineTargetResolutionSetting(void) { return s_Engine.targetResolutionSetting; }

void EngineQueueAcceleration(float x, float y, float z, double timestamp)
{
    // Any thread: the motion queue calls it.
    std::lock_guard<std::mutex> lock(s_AccelerationMutex);
    s_Accelerations.push_back("EngineQueueAcceleration" + Numbers({x, y, z, timestamp}));
}

void EngineSetGyroRotationRate(float x, float y, float z) { RecordSensor("EngineSetGyroRotationRate", {x, y, z}); }
void EngineSetGyroRotationRateUnbiased(float x, float y, float z)
{
    RecordSensor("EngineSetGyroRotationRateUnbiased", {x, y, z});
}
void EngineSetUserAcceleration(float x, float y, float z) { RecordSensor("EngineSetUserAcceleration", {x, y, z}); }
void EngineSetGravity(float x, float y, float z) { RecordSensor("EngineSetGravity", {x, y, z}); }
void EngineSetAttitude(float x, float y, float z, float w) { RecordSensor("EngineSetAttitude", {x, y, z, w}); }

void EngineSetLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                       float verticalAccuracy)
{
    RecordSensor("EngineSetLocation", {timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy});
}

void EngineSetHeading(float magneticHeading, float trueHeading, float x, float y, float z, double timestamp)
{
    RecordSensor("EngineSetHeading", {magneticHeading, trueHeading, x, y, z, timestamp});
}

// Codes are positions in keyNames counted from 1, and an unknown name is added at the end. Asking
// for "a", "b" and "a" on an empty list gives 1, 2 and 1. The codes hold until ResetEngine empties
// the list.
int EngineKeyCodeFromName(const char* name)
{
    auto& names = s_Engine.keyNames;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i) + 1;
    names.push_back(name);
    return static_cast<int>(names.size());
}

void EngineSetKeyState(int keyCode, bool pressed)
{
    // Undoes the counting from 1, so code 2 reads entry 1. The range check keeps 0 and codes never
    // handed out from indexing outside the list; they are logged as "key ? 1" or "key ? 0".
    const std::string name = keyCode > 0 && size_t(keyCode) <= s_Engine.keyNames.size() ? s_Engine.keyNames[keyCode - 1] : "?";
    s_Engine.sensorLog.push_back("key " + name + (pressed ? " 1" : " 0"));
}

// The casts are needed because an int variable does not convert to double inside braces without
// being a narrowing error.
void EngineSetJoystickAxis(int joystick, int axis, float value) { RecordSensor("axis", {double(joystick), double(axis), value}); }

// Views are told apart by address, written as %p prints it. Setting and removing share one list,
// so a test can check their order too.
void EngineSetViewTouchMode(KeltoViewRef view, int mode)
{
    char text[64];
    std::snprintf(text, sizeof(text), "set %p %d", static_cast<const void*>(view), mode);
    s_Engine.viewModes.push_back(text);
}

void EngineRemoveViewTouchMode(KeltoViewRef view)
{
    char text[64];
    std::snprintf(text, sizeof(text), "remove %p", static_cast<const void*>(view));
    s_Engine.viewModes.push_back(text);
}

void EngineNotifyBannerActionFinished(void) { Record("EngineNotifyBannerActionFinished"); }
void EngineNotifyBannerLoaded(void) { Record("EngineNotifyBannerLoaded"); }
void EngineNotifyInterstitialLoaded(void) { Record("EngineNotifyInterstitialLoaded"); }
