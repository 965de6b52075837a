// The shell's rendering entry points: API permission, GL extensions, the GL
// ES display surfaces, screenshots and the display list.

#include "Runtime/IPhone/EngineInterface.h"

#include "Runtime/GraphicsDevice/DisplaySurfaceBackend.h"
#include "Runtime/IPhone/PlatformSettings.h"
#include "Runtime/IPhone/ShellEvents.h"

#include "Runtime/Rendering/RenderLoops/ScreenshotCapture.h"

#include "Platform/ShellKit/Screen.h"

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/GraphicsDevice/CapabilityHelpers.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include <cstdint>
#include <vector>

namespace
{
// Buffer handles are the addresses of surface records, so these two conversions are plain casts
// and must stay each other's reverse. Null becomes an empty handle and back again.
RenderSurfaceHandle ToSurface(KeltoRenderBuffer buffer)
{
    return RenderSurfaceHandle(reinterpret_cast<RenderSurfaceBase*>(buffer));
}

KeltoRenderBuffer ToRenderBuffer(RenderSurfaceHandle surface)
{
    return reinterpret_cast<KeltoRenderBuffer>(surface.object);
}

// Called before the shell changes or drops its display surfaces. Without a device there is nothing
// to finish.
void FinishDeviceRendering()
{
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->FinishRendering();
}

// The screens with a display connection, in the system's order, as a script
// array of pointer-sized values for "Display.RecreateDisplayList".
void HandDisplayListToScripts()
{
    std::vector<ShellKit::Screen*> available;
    for (ShellKit::Screen* screen : ShellKit::Screen::Screens())
        if (KeltoDisplayAvailable(reinterpret_cast<KeltoScreen>(screen)))
            available.push_back(screen);
    // With no scripting manager, no method or no pointer class the list is dropped without an
    // error; the next display change builds it afresh.
    const ScriptingManager* manager = GetScriptingManager();
    if (!manager)
        return;
    ScriptingInvocation invocation("KeltoEngine.dll", "KeltoEngine", "Display", "RecreateDisplayList");
    ScriptingClass* intPtrClass = manager->GetCommonClasses().intPtr;
    if (!invocation.method || !intPtrClass)
        return;
    const int32_t count = static_cast<int32_t>(available.size());
    // One pointer-sized element per available screen. With no screens available the script still
    // receives an array, of length 0, rather than null.
    ScriptingArrayPtr screens = CreateScriptingArray(intPtrClass, sizeof(void*), count);
    // The screens' addresses are stored as bare values. Scripts hold no reference to the screens
    // through them.
    for (int32_t i = 0; i < count; ++i)
        *GetScriptingArrayElementPtr<void*>(screens, i) = available[i];
    invocation.AddArray(screens);
    invocation.Invoke();
}
} // namespace

bool EngineIsRenderingAPISupported(int api)
{
    const int32_t target = GetPlatformPlayerSettings().targetIOSGraphics;
    // A target of -1 permits every API; otherwise it is the highest one permitted. With a target
    // of 2, APIs 1 and 2 pass and 3 is refused.
    return target == -1 || target >= api;
}

// A null name is answered with false and never reaches the lookup.
bool EngineHasGLExtension(const char* extension) { return extension && HasGLExtension(extension); }

void EngineOrientationChanged() { FinishDeviceRendering(); }

KeltoRenderBuffer EngineCreateColorSurfaceGLES(int api, KeltoRenderBuffer existing, unsigned texture,
                                               unsigned renderbuffer, int width, int height, bool use32bitColor,
                                               int samples, bool shellOwned)
{
    // The API number selects a table of functions, and each entry is checked before use because a
    // back end may leave it out. Null goes back to the shell if the table or the entry is missing,
    // so the result has to be checked.
    const DisplaySurfaceBackend* backend = GetDisplaySurfaceBackend(api);
    if (!backend || !backend->createColorSurface)
        return nullptr;
    // The earlier record is passed along with the new GL names, and the returned handle is the one
    // to keep. The depth version below works the same way.
    return ToRenderBuffer(backend->createColorSurface(ToSurface(existing), texture, renderbuffer, width, height,
                                                      use32bitColor, samples, shellOwned));
}

KeltoRenderBuffer EngineCreateDepthSurfaceGLES(int api, KeltoRenderBuffer existing, unsigned texture,
                                               unsigned renderbuffer, int width, int height, bool use24bitDepth,
                                               int samples, bool shellOwned)
{
    const DisplaySurfaceBackend* backend = GetDisplaySurfaceBackend(api);
    if (!backend || !backend->createDepthSurface)
        return nullptr;
    return ToRenderBuffer(backend->createDepthSurface(ToSurface(existing), texture, renderbuffer, width, height,
                                                      use24bitDepth, samples, shellOwned));
}

void EngineDestroyColorSurfaceGLES(int api, KeltoRenderBuffer surface)
{
    // The API must be the one the surface was created with, since the handle itself does not say
    // which back end made it. Null surfaces and missing back ends are ignored.
    const DisplaySurfaceBackend* backend = GetDisplaySurfaceBackend(api);
    if (surface && backend && backend->destroyColorSurface)
        backend->destroyColorSurface(ToSurface(surface));
}

void EngineDestroyDepthSurfaceGLES(int api, KeltoRenderBuffer surface)
{
    const DisplaySurfaceBackend* backend = GetDisplaySurfaceBackend(api);
    if (surface && backend && backend->destroyDepthSurface)
        backend->destroyDepthSurface(ToSurface(surface));
}

void EngineSetSurfaceFramebufferGLES(int api, KeltoRenderBuffer color, KeltoRenderBuffer depth, unsigned framebuffer)
{
    // Without a back end the call has no effect and the shell is not told.
    const DisplaySurfaceBackend* backend = GetDisplaySurfaceBackend(api);
    if (backend && backend->setSurfaceFramebuffer)
        backend->setSurfaceFramebuffer(ToSurface(color), ToSurface(depth), framebuffer);
}

void EngineSetRenderTargetGLES(int api, KeltoRenderBuffer color, KeltoRenderBuffer depth)
{
    const DisplaySurfaceBackend* backend = GetDisplaySurfaceBackend(api);
    if (backend && backend->setRenderTarget)
        backend->setRenderTarget(ToSurface(color), ToSurface(depth));
}

// The shell's present step asks, makes the finished frame's surface current
// for reading (after resolving it) and captures.
bool EngineIsCaptureScreenshotRequested() { return IsScreenshotRequested(); }

// Meant to follow a true answer from the question above, once the surface to be read is current.
void EngineCaptureScreenshot() { CaptureRequestedScreenshot(); }

void EngineDisplayDisconnected(KeltoRenderBuffer, KeltoRenderBuffer)
{
    // Cameras rendering into the leaving display would lose their target
    // here; the rendering core has no cameras yet.
    FinishDeviceRendering();
}

void EngineUpdateDisplayList(KeltoDisplayManager)
{
    // The change is announced first; the scripts' list is then rebuilt from the screens present at
    // that moment, not patched.
    RaiseDisplaysChanged();
    HandDisplayListToScripts();
}
