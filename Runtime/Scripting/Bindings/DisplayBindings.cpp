// Internal calls of KeltoEngine.Display over the shell's displays; the first
// argument is the shell's screen handle.
#include "Runtime/Scripting/Bindings/DisplayBindings.h"

#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingStartup.h"

namespace
{
DisplayHooks s_DisplayHooks;

void Display_CUSTOM_GetSystemExtImpl(void* screen, int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    if (s_DisplayHooks.getSystemSize)
        s_DisplayHooks.getSystemSize(screen, width, height);
}

// The rendering size is the surface size on this platform.
void Display_CUSTOM_GetRenderingExtImpl(void* screen, int32_t* width, int32_t* height)
{
    Display_CUSTOM_GetSystemExtImpl(screen, width, height);
}

// Only the handles are written; the int32 fields stay as they were.
void Display_CUSTOM_GetRenderingBuffersImpl(void* screen, ScriptingRenderBuffer* color, ScriptingRenderBuffer* depth)
{
    void* colorBuffer = nullptr;
    void* depthBuffer = nullptr;
    if (s_DisplayHooks.getRenderBuffers)
        s_DisplayHooks.getRenderBuffers(screen, &colorBuffer, &depthBuffer);
    color->buffer = colorBuffer;
    depth->buffer = depthBuffer;
}

void Display_CUSTOM_SetRenderingResolutionImpl(void* screen, int32_t width, int32_t height)
{
    if (s_DisplayHooks.setRenderingResolution)
        s_DisplayHooks.setRenderingResolution(screen, width, height);
}

void Display_CUSTOM_ActivateDisplayImpl(void*) {}
} // namespace

void SetDisplayHooks(const DisplayHooks& hooks) { s_DisplayHooks = hooks; }

KELTO_REGISTER_ICALL(Display, GetSystemExtImpl, Display_CUSTOM_GetSystemExtImpl)
KELTO_REGISTER_ICALL(Display, GetRenderingExtImpl, Display_CUSTOM_GetRenderingExtImpl)
KELTO_REGISTER_ICALL(Display, GetRenderingBuffersImpl, Display_CUSTOM_GetRenderingBuffersImpl)
KELTO_REGISTER_ICALL(Display, SetRenderingResolutionImpl, Display_CUSTOM_SetRenderingResolutionImpl)
KELTO_REGISTER_ICALL(Display, ActivateDisplayImpl, Display_CUSTOM_ActivateDisplayImpl)
