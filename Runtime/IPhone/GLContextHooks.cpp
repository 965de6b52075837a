#include "Runtime/IPhone/GLContextHooks.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"

#include "Runtime/Core/Geometry/RectInt.h"

namespace
{
KeltoGLContext s_MainContext = nullptr;
KeltoGLContext s_SurfaceContext = nullptr;

// The surface's context is made with the main display, which may not exist
// on the first ask.
KeltoGLContext FetchSurfaceContext()
{
    if (!s_SurfaceContext)
        s_SurfaceContext = KeltoMainDisplayEAGLContext();
    if (!s_SurfaceContext)
        s_SurfaceContext = KeltoMainDisplayEAGLContext();
    return s_SurfaceContext;
}
} // namespace

bool InitGLContext(int)
{
    s_MainContext = KeltoMainEAGLContext();
    unsigned width = 0;
    unsigned height = 0;
    KeltoInitMainDisplayRendering(&width, &height);
    s_SurfaceContext = nullptr;
    // The shell makes the display's surface only once the device exists:
    // until then the main context (current now) stays current, so the
    // device reads its capabilities from a live context.
    if (const KeltoGLContext surface = FetchSurfaceContext())
        SetCurrentEAGLContext(surface);
    if (const auto setWindowRect = GetGfxDeviceServices().setWindowRect)
        setWindowRect(RectInt{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
    return s_MainContext != nullptr;
}

bool IsGLContextValid() { return true; }

bool HandleInvalidGLContext(bool& recreate)
{
    recreate = false;
    return true;
}

void AcquireGLContext() { SetCurrentEAGLContext(FetchSurfaceContext()); }

void ReleaseGLContext() { SetCurrentEAGLContext(nullptr); }

void ShutdownGLContext() {}
