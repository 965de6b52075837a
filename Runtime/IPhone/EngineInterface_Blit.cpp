// The shell's texture blit: an intermediate target drawn over a display's
// own buffer. The rendering core has no image blit of its own yet, so the
// texture is drawn as one quad by the GL layer; the device's state cache is
// invalidated afterwards, since the blit changed GL state behind its back.

#include "Runtime/IPhone/EngineInterface.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/Gles/GlesFunctions.h"
#include "Platform/Gles/GlesTextureBlit.h"

void EngineBlitTextureGLES(unsigned texture, int targetWidth, int targetHeight, int systemWidth, int systemHeight)
{
    if (!texture || targetWidth <= 0 || targetHeight <= 0 || systemWidth <= 0 || systemHeight <= 0 ||
        !GlesContext::GetCurrent())
        return;
    GlesFunctions& gl = Gl();
    gl.glViewport(0, 0, systemWidth, systemHeight);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    DrawTextureOverViewport(texture, systemWidth, systemHeight);
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->InvalidateState();
}
