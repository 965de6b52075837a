// The shell's texture blit: a frame rendered at a reduced resolution (an
// intermediate target) drawn over a display's own buffer. The shell's GL
// texture is bound to the screen manager's reduced-resolution blit texture,
// which carries the rendered size, and that texture is drawn as one quad over
// the whole display by the GL layer; the device's state cache is invalidated
// afterwards, since the blit changed GL state behind its back. The Metal
// entry points draw through the same blit texture with the binder below.

#include "Runtime/IPhone/EngineInterface.h"

#include "Runtime/IPhone/MetalBlitTexture.h"
#include "Runtime/IPhone/ScreenManager.h"

#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Textures/LowerResBlitTexture.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/Gles/GlesFunctions.h"
#include "Platform/Gles/GlesTextureBlit.h"

namespace
{
// The screen manager's blit texture sized to the rendered frame; texelSignY
// is -1 where the graphics interface stores the frame top row first.
LowerResBlitTexture* SizeLowerResBlitTexture(int width, int height, float texelSignY)
{
    ScreenManager* screen = GetScreenManager();
    if (!screen)
        return nullptr;
    LowerResBlitTexture* blit = screen->GetLowerResBlitTexture();
    blit->SetSize(width, height);
    blit->SetTexelSize(1.0f / float(width), texelSignY / float(height));
    return blit;
}

// The GL texture to draw: the shell's texture as the screen manager's blit
// texture sees it.
unsigned BindLowerResBlitTexture(unsigned texture, int width, int height)
{
    // GL textures of the shell are stored bottom row first: not flipped.
    LowerResBlitTexture* blit = SizeLowerResBlitTexture(width, height, 1.0f);
    if (!blit)
        return texture;
    SetNativeTexture(blit->GetTextureID(), NativeTextureHandle(texture));
    return unsigned(FindNativeTexture(blit->GetTextureID()));
}
} // namespace

void EngineBlitTextureGLES(unsigned texture, int targetWidth, int targetHeight, int systemWidth, int systemHeight)
{
    if (!texture || targetWidth <= 0 || targetHeight <= 0 || systemWidth <= 0 || systemHeight <= 0 ||
        !GlesContext::GetCurrent())
        return;
    // The blit covers the display: cameras sizing themselves see its window
    // while it runs.
    RenderManager* renderManager = GetRenderManagerPtr();
    const Rectf savedWindow = renderManager ? renderManager->GetWindowRect() : Rectf();
    if (renderManager)
        renderManager->SetWindowRect(Rectf(0, 0, float(systemWidth), float(systemHeight)));

    const unsigned drawn = BindLowerResBlitTexture(texture, targetWidth, targetHeight);
    GlesFunctions& gl = Gl();
    gl.glViewport(0, 0, systemWidth, systemHeight);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    DrawTextureOverViewport(drawn, systemWidth, systemHeight);
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->InvalidateState();

    if (renderManager)
        renderManager->SetWindowRect(savedWindow);
}

// Metal textures are stored top row first: flipped.
TextureID BindLowerResBlitTextureMetal(int width, int height)
{
    LowerResBlitTexture* blit = SizeLowerResBlitTexture(width, height, -1.0f);
    return blit ? blit->GetTextureID() : TextureID();
}
