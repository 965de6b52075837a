#ifndef KELTO_ENGINE_INTERFACE_H
#define KELTO_ENGINE_INTERFACE_H
/* The one header the application shell includes of the engine: plain C, no
 * engine types. The shell asks the engine through the Engine... functions;
 * the engine asks the shell through the Kelto... functions (and
 * SetCurrentEAGLContext), which the shell program defines.
 *
 * Calling order the engine relies on: EngineParseCommandLine, first thing in
 * the process -> EngineInitNoGraphics at launch -> (the view exists)
 * EngineInitGraphics -> EngineStartFirstLevel -> EngineSetFocus(true) -> per
 * display-link tick EngineUpdateInput, the displays' frame start,
 * EnginePlayerLoopStep, the displays' frame end -> ... -> EngineShutdown at
 * termination, unless a script's quit ended the process inside
 * EnginePlayerLoopStep. EngineSetFocus and EngineSetPaused may come at any
 * point after EngineInitGraphics; while paused the loop step and the input
 * step do nothing.
 *
 * Start-up failures are fatal: the reason is printed with three leading
 * blanks and the process exits with status 1. Everything else has no failure
 * result; a null surface or an unknown orientation is ignored.
 *
 * Threads: main thread only, both directions, except EngineQueueAcceleration
 * (any thread); the engine never calls the shell from another thread. No function takes ownership of a platform object
 * handed in. */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Shared values ---- */

/* Rendering API numbers. The engine treats 1 like 2; 0 means none selected
 * (a run without graphics device). */
enum
{
    kKeltoApiNone = 0,
    kKeltoApiOpenGLES2 = 2,
    kKeltoApiOpenGLES3 = 3,
    kKeltoApiMetal = 4,
};

/* Autorotation bits of EngineIsAutorotationAllowed. */
enum
{
    kKeltoAutorotatePortrait = 1,
    kKeltoAutorotatePortraitUpsideDown = 2,
    kKeltoAutorotateLandscapeLeft = 4,
    kKeltoAutorotateLandscapeRight = 8,
};

/* Screen orientations: 0 unknown, 1 portrait, 2 portrait upside down, 3
 * landscape left, 4 landscape right, 5 autorotation (a request only). */
enum
{
    kKeltoOrientationUnknown = 0,
    kKeltoPortrait = 1,
    kKeltoPortraitUpsideDown = 2,
    kKeltoLandscapeLeft = 3,
    kKeltoLandscapeRight = 4,
    kKeltoAutoRotation = 5,
};

/* What the engine hands to KeltoNotifyPresent, once per presented frame. The
 * shell does not read it; it only passes it on. Times are raw machine ticks. */
typedef struct KeltoFrameStats
{
    int64_t fixedBehaviourTicks;
    int64_t physicsTicks;
    int64_t behaviourTicks; /* update and late-update behaviours */
    int64_t delayedCallTicks; /* delayed calls and coroutines */
    int64_t skinningTicks;
    int64_t animationTicks;
    int64_t renderingTicks;
    int64_t drawTicks;  /* device: time inside draw calls */
    int64_t batchTicks; /* device: time building batches */
    int32_t fixedStepCount;
    int64_t screenBytes;  /* device: bytes of the display buffers */
    int32_t drawCalls;
    int32_t triangles;
    int32_t vertices;
    int64_t renderTextureBytes;
    int32_t batches;
    int32_t batchedDrawCalls;
    int32_t batchedTriangles;
} KeltoFrameStats;

/* Opaque platform and engine objects crossing the interface. */
typedef struct KeltoRenderBufferOpaque* KeltoRenderBuffer; /* engine render surface; null = none */
typedef struct KeltoGLContextOpaque* KeltoGLContext;       /* the shell's GL ES (EAGL) context */
typedef struct KeltoScreenOpaque* KeltoScreen;             /* a system screen */
typedef struct KeltoDisplayManagerOpaque* KeltoDisplayManager;
typedef struct KeltoNotificationOpaque* KeltoNotification; /* a ShellKit::PropertyValue, borrowed for the call */
/* Touch entries, borrowed for the call: the touches that changed (a const
 * ShellKit::TouchSet*), the event that carries them (a const
 * ShellKit::Event*) and a view (a const ShellKit::View*, identified by
 * address, not retained), each cast to the handle type. */
typedef const struct KeltoTouchSetOpaque* KeltoTouchSet;
typedef const struct KeltoTouchEventOpaque* KeltoTouchEvent;
typedef const struct KeltoViewRefOpaque* KeltoViewRef;

/* ---- Implemented by the shell, called by the engine ---- */

/* The API chosen at launch (read by the graphics-device creation). */
int KeltoSelectedRenderingAPI(void);
/* From EngineInitGraphics, right after the graphics device exists and
 * before the player's graphics start: the shell makes its rendering context
 * and main surfaces now. */
void KeltoNotifyGfxInited(void);
/* From every graphics device's present, once per presented frame. */
void KeltoNotifyPresent(const KeltoFrameStats* stats);
/* A script set the target frame rate (frames per second). */
void KeltoNotifyFramerateChange(int framesPerSecond);

/* Per display-link frame (not while paused): the motion sensors' values into
 * the engine. Started once by EngineInitGraphics. */
void KeltoStartMotionUpdates(void);
void KeltoReadMotionSensors(void);
/* Once per frame from EngineUpdateInput, after the touches are latched and
 * the mouse emulated: every game controller's axes and buttons into the
 * engine (EngineSetJoystickAxis, EngineSetKeyState). */
void KeltoPollGameControllers(void);

/* The GL context hooks of the GL ES devices: the shell's main context (null
 * when it has none), the main display's drawing size (which also requests
 * that resolution from the engine and makes the main context current), the
 * context of the main display's surface (null until it exists), and making
 * a context current (null: none). */
KeltoGLContext KeltoMainEAGLContext(void);
void KeltoInitMainDisplayRendering(unsigned* width, unsigned* height);
KeltoGLContext KeltoMainDisplayEAGLContext(void);
void SetCurrentEAGLContext(KeltoGLContext context);

/* Ends the process at once, as a crash; for the engine's handler of
 * unhandled script exceptions, on the main thread. */
void KeltoCrashNow(void);

/* Whether the screen has a display connection (EngineUpdateDisplayList). */
bool KeltoDisplayAvailable(KeltoScreen screen);
/* The device's dots per inch; -1 when unknown. */
float KeltoScreenDPI(void);
/* Scripts changed the allowed autorotation: re-evaluate the interface
 * orientation. */
void KeltoAttemptRotationToDeviceOrientation(void);

/* The displays for the scripts' display API. A screen that has no display
 * connection (one that went, or a stale handle) answers zeros / nulls and
 * changes nothing. The first use of a display makes its view, window and
 * surface. */
void KeltoGetDisplaySystemSize(KeltoScreen screen, int* width, int* height);
void KeltoGetDisplayRenderBuffers(KeltoScreen screen, KeltoRenderBuffer* color, KeltoRenderBuffer* depth);
void KeltoSetDisplayRenderingResolution(KeltoScreen screen, int width, int height);
/* Each display's frame start (the Metal device, when it begins a frame). */
void KeltoStartFrameRenderingOnDisplays(void);

/* ---- Life cycle ---- */

/* Once, first thing in the process: the runtime's static start, then the
 * engine's command line keeps argc and argv (borrowed for the process) and
 * notes "-batchmode" and "-automated". Returns true. */
bool EngineParseCommandLine(int argc, const char* const* argv);
/* At launch: the scripting runtime on bundlePath/Data/Managed ("Aotrun
 * intialization failed"), the engine on bundlePath/Data ("engine
 * intialization failed"), then the screen manager's allowed and default
 * orientations from the player settings. */
void EngineInitNoGraphics(const char* bundlePath);
/* Once, when the view exists: the graphics device of the selected API ("gfx
 * device intialization failed"; with API 0 the engine runs without a device),
 * KeltoNotifyGfxInited, the player's graphics start ("gfx intialization
 * failed"), then KeltoStartMotionUpdates; then the touch input starts (touch
 * frame 1, no touches, no acceleration readings). */
void EngineInitGraphics(void);
/* The first level, then the device collects frame statistics. */
void EngineStartFirstLevel(void);
/* One frame unless paused, then the player preferences are written when
 * they changed and the last write is a second or more ago. When a script
 * asked to quit during it (and nobody cancelled), the forced shutdown runs
 * and the process exits with status 0. */
void EnginePlayerLoopStep(void);
/* One frame without the pause and quit checks (the last frame drawn while
 * the application resigns active). */
void EnginePlayerLoopStepNoQuit(void);
/* Before each loop step; nothing while paused: the shell's motion sensors
 * are read (KeltoReadMotionSensors), then the frame's touches are latched,
 * the mouse is emulated from them and the game controllers are polled
 * (KeltoPollGameControllers). */
void EngineUpdateInput(void);
void EngineSetFocus(bool focus);
/* Pause state 2 (paused) or 0, then the player preferences are written.
 * While a movie, the web view or another pausing overlay is up the engine
 * stays paused and gets this state when the overlay goes. */
void EngineSetPaused(bool paused);
/* Something of the shell covers the game (an ad banner taking the screen):
 * with pausing, the engine pauses while it is up; when it goes (the same
 * flag), the engine gets back the pause state it had before. */
void EngineOverlayShown(bool pausing);
void EngineOverlayClosed(bool pausing);
/* The playing full-screen movie, if any, stops (application resigning
 * active). */
void StopFullScreenMovie(void);
/* True in pause state 2 only. */
bool EngineIsPaused(void);
/* At termination: the forced shutdown with full clean-up, then the runtime's
 * static clean-up. */
void EngineShutdown(void);

/* Linux player: the data folder to use instead of bundlePath/Data (the
 * player's --data) and the application home folder in place of the XDG
 * folders (--home); before EngineInitNoGraphics. Null or "" keeps the
 * default. */
void EngineSetDataFolder(const char* path);
void EngineSetHomeFolder(const char* path);
/* Linux player: the seed of the scripts' random generator (the player's
 * --seed), so two runs draw the same numbers; without it the generator is
 * seeded from the calendar time. */
void EngineSetRandomSeed(uint32_t seed);

/* ---- Rendering support ---- */

/* True when the player setting targetIOSGraphics is -1 or at least api. */
bool EngineIsRenderingAPISupported(int api);
/* Whether the current GL context reports the extension. */
bool EngineHasGLExtension(const char* extension);
/* The graphics device finishes all pending rendering. */
void EngineOrientationChanged(void);

/* Display surfaces of the GL ES devices (api 1/2 the GL ES 2.0 device, else
 * 3.0). Create (re)makes the surface in place when existing is given; the
 * last flag marks a surface the shell owns (only the destroy entries free
 * it). Null results while the device has no display surfaces. */
KeltoRenderBuffer EngineCreateColorSurfaceGLES(int api, KeltoRenderBuffer existing, unsigned texture,
                                               unsigned renderbuffer, int width, int height, bool use32bitColor,
                                               int samples, bool shellOwned);
KeltoRenderBuffer EngineCreateDepthSurfaceGLES(int api, KeltoRenderBuffer existing, unsigned texture,
                                               unsigned renderbuffer, int width, int height, bool use24bitDepth,
                                               int samples, bool shellOwned);
void EngineDestroyColorSurfaceGLES(int api, KeltoRenderBuffer surface);
void EngineDestroyDepthSurfaceGLES(int api, KeltoRenderBuffer surface);
void EngineSetSurfaceFramebufferGLES(int api, KeltoRenderBuffer color, KeltoRenderBuffer depth, unsigned framebuffer);
void EngineSetRenderTargetGLES(int api, KeltoRenderBuffer color, KeltoRenderBuffer depth);
/* Draws the GL texture (targetWidth x targetHeight) over the whole current
 * render target of systemWidth x systemHeight, after clearing it to
 * transparent black; depth is neither tested nor written. */
void EngineBlitTextureGLES(unsigned texture, int targetWidth, int targetHeight, int systemWidth, int systemHeight);

/* Display surfaces and frames of the Metal device (see MetalShell.h):
 * textures are the shell's Metal textures (null: none). Create (re)makes the
 * record in place when existing is given and returns the record to keep;
 * displaySurface marks a record the shell owns. */
typedef struct KeltoMetalSurfaceParams
{
    int width;
    int height;
    int samples;
    bool displaySurface;
} KeltoMetalSurfaceParams;
KeltoRenderBuffer EngineCreateColorSurfaceMTL(KeltoRenderBuffer existing, void* texture, void* resolveTexture,
                                              KeltoMetalSurfaceParams params);
KeltoRenderBuffer EngineCreateDepthSurfaceMTL(KeltoRenderBuffer existing, void* depthTexture, void* stencilTexture,
                                              KeltoMetalSurfaceParams params);
KeltoRenderBuffer EngineCreateDummySurfaceMTL(KeltoRenderBuffer existing, bool isColor, KeltoMetalSurfaceParams params);
void EngineDestroySurfaceMTL(KeltoRenderBuffer surface);
void EngineStartFrameMTL(KeltoRenderBuffer color, KeltoRenderBuffer depth, int frameNumber);
/* The frame's command buffer, handed over (the caller owns the reference). */
void* EngineTakeCommandBufferMTL(void);
/* From the command buffer's completion handler, on a Metal thread. */
void EngineFrameCompletedMTL(int frameNumber);
void EngineSetBackBufferSurfacesMTL(KeltoRenderBuffer color, KeltoRenderBuffer depth);
void EngineSetRenderTargetMTL(KeltoRenderBuffer color, KeltoRenderBuffer depth);
/* Draws the target texture over the whole current render target (the
 * drawable), scaled to the system size; at equal sizes and formats a copy. */
void EngineBlitTextureMTL(void* texture, int targetWidth, int targetHeight, int systemWidth, int systemHeight);
/* The frame's command buffer (not handed over); null when none. */
void* GetCurrentMetalCommandBuffer(void);
/* The shell's display frame start, called when the Metal device begins a
 * frame with a new number (the shell installs it when it chose Metal). */
void EngineSetMetalDisplayFrameStart(void (*startFrameRendering)(void));
/* The shell's main display for the Metal device: its screen size in pixels
 * and its command queue (null while it has none). */
void EngineSetMetalDisplayServices(void (*screenSize)(int* width, int* height), void* (*commandQueue)(void));

/* A script-requested screenshot waits for capture / capture it from the
 * current target. */
bool EngineIsCaptureScreenshotRequested(void);
void EngineCaptureScreenshot(void);
/* A display goes: all GL rendering finishes first. */
void EngineDisplayDisconnected(KeltoRenderBuffer color, KeltoRenderBuffer depth);
/* Raises the displays-updated event and hands the screens that have a
 * display connection to the scripts' display list. */
void EngineUpdateDisplayList(KeltoDisplayManager ignored);

/* ---- Screen, size and settings ---- */

/* Prints "Requesting Resolution: %ux%u" and asks the screen manager for it
 * (full screen, refresh rate -1). */
void EngineRequestResolution(unsigned width, unsigned height);
/* The main view's pixel size and content orientation. */
void EngineUpdateSurfaceSize(unsigned width, unsigned height, int orientation);
/* The rendering size asked for through the screen manager; each side falls
 * back to the screen size when none is asked for. */
void EngineGetRequestedRenderingSize(unsigned* width, unsigned* height);
/* The size last given to EngineUpdateSurfaceSize. */
void EngineGetScreenPixelSize(unsigned* width, unsigned* height);
/* After the shell recreated its main surface: the pair becomes the device's
 * back buffer and the screen takes the colour surface's size. */
void EngineSetMainRenderBuffers(KeltoRenderBuffer color, KeltoRenderBuffer depth);
/* Info.plist "UILaunchStoryboardName", copied once and kept; null when absent. */
const char* EngineGetLaunchStoryboardName(void);
bool EngineIsAutorotationAllowed(int autorotationBit);
/* The orientation last requested through the screen manager (1-4, 5). */
int EngineGetScreenOrientation(void);
bool EngineGetUse32BitDisplayBuffer(void);
bool EngineGetUse24BitDepthBuffer(void);
bool EngineGetUseOSAutorotation(void);
int EngineTargetResolutionSetting(void);
int EngineAccelerometerFrequency(void);
/* The quality level's anti-aliasing, else defaultValue; clamped to 0..4. */
int EngineGetQualityAntiAliasing(int defaultValue);
/* The scripts' target frame rate: 30 when 0 or less, at most 60. */
int EngineGetDisplayLinkFPS(void);

/* ---- Forwarders ---- */

/* Each raises a script event delivered once, at the next frame. */
void EngineNotifyBannerActionFinished(void);
void EngineNotifyBannerLoaded(void);
void EngineNotifyInterstitialLoaded(void);
/* Game controllers into the input manager; the code of a key name, 0 when
 * unknown. */
void EngineSetJoystickAxis(int joystick, int axis, float value);
void EngineSetKeyState(int keyCode, bool pressed);
int EngineKeyCodeFromName(const char* name);
/* Motion sensors (radians per second, g; the attitude a quaternion) for
 * scripts: the gyroscope's rate, the device motion's unbiased rate, user
 * acceleration, gravity and attitude. */
void EngineSetGyroRotationRate(float x, float y, float z);
void EngineSetGyroRotationRateUnbiased(float x, float y, float z);
void EngineSetUserAcceleration(float x, float y, float z);
void EngineSetGravity(float x, float y, float z);
void EngineSetAttitude(float x, float y, float z, float w);
/* One accelerometer reading (g, timestamp in seconds) into the current
 * frame's queue (at most 120; later readings only update the last value).
 * The one entry that any thread may call. */
void EngineQueueAcceleration(float x, float y, float z, double timestamp);
/* The last location fix (seconds since 1970; degrees, metres) and compass
 * heading (degrees; the raw geomagnetic vector) for scripts. */
void EngineSetLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                       float verticalAccuracy);
void EngineSetHeading(float magneticHeading, float trueHeading, float x, float y, float z, double timestamp);
/* Touches: every began, moved (also stationary), ended and cancelled event of
 * the main view (or a view registered below) with the event's touches. */
void EngineTouchesBegan(KeltoTouchSet touches, KeltoTouchEvent event);
void EngineTouchesMoved(KeltoTouchSet touches, KeltoTouchEvent event);
void EngineTouchesEnded(KeltoTouchSet touches, KeltoTouchEvent event);
void EngineTouchesCancelled(KeltoTouchSet touches, KeltoTouchEvent event);
/* View rules: mode 0 ignores the view's touches, mode 1 locates them in the
 * main view (KeltoGetKeltoView), other modes remove the rule, as does the
 * remove entry (call it before the view goes away). */
void EngineSetViewTouchMode(KeltoViewRef view, int mode);
void EngineRemoveViewTouchMode(KeltoViewRef view);
/* Notifications and push registration: each is copied and kept, in order,
 * for the engine's notification services (a remote payload is read into its
 * record; a null error stands for "unknown error"). */
void EngineQueueLocalNotification(KeltoNotification notification);
void EngineQueueRemoteNotification(KeltoNotification payload);
void EngineSetDeviceToken(const void* bytes, unsigned length);
void EngineSetRemoteNotificationError(const char* error);

#ifdef __cplusplus
}

/* Implemented by the shell (its accessor of the main view, with the shell's
 * own C++ linkage): the view touches of mode-1 views are located in; null
 * before it exists. */
namespace ShellKit
{
class View;
}
ShellKit::View* KeltoGetKeltoView();
#endif

#endif /* KELTO_ENGINE_INTERFACE_H */
