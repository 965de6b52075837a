/*
 * Marks the device as threadable, which lets CreateDrawStateBlock accept texture stages, and turns
 * the main-thread shader call into a logged error.
 */
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"

#include "Runtime/Core/Log/Log.h"

GfxThreadableDevice::GfxThreadableDevice()
{
    m_IsThreadable = true;
}

void GfxThreadableDevice::SetShadersMainThread(Shadewright::SubProgram* const[kShaderTypeCount],
                                               const Shadewright::PropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}
