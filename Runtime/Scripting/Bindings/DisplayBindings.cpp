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

void Register_KeltoEngine_Display_GetSystemExtImpl()
{
    RegisterInternalCall("KeltoEngine.Display::GetSystemExtImpl", &Display_CUSTOM_GetSystemExtImpl);
}

void Register_KeltoEngine_Display_GetRenderingExtImpl()
{
    RegisterInternalCall("KeltoEngine.Display::GetRenderingExtImpl", &Display_CUSTOM_GetRenderingExtImpl);
}

void Register_KeltoEngine_Display_GetRenderingBuffersImpl()
{
    RegisterInternalCall("KeltoEngine.Display::GetRenderingBuffersImpl", &Display_CUSTOM_GetRenderingBuffersImpl);
}

void Register_KeltoEngine_Display_SetRenderingResolutionImpl()
{
    RegisterInternalCall("KeltoEngine.Display::SetRenderingResolutionImpl",
                         &Display_CUSTOM_SetRenderingResolutionImpl);
}

void Register_KeltoEngine_Display_ActivateDisplayImpl()
{
    RegisterInternalCall("KeltoEngine.Display::ActivateDisplayImpl", &Display_CUSTOM_ActivateDisplayImpl);
}
