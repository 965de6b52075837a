/*
 * Gives the shader runtime access to render textures through a table of plain functions. The
 * adaptors speak in base Texture pointers, so the shader side needs no knowledge of the derived
 * class; where one is handed back, its class ID is checked before the downcast. The installer must
 * run before shaders use these entries.
 */
#include "Runtime/Textures/RenderTextureServices.h"

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

#include "Runtime/Shaders/ShaderRuntimeServices.h"

#include "Runtime/Objects/Object.h"

namespace
{
// With the back buffer active the result is null and width and height keep the caller's values.
Texture* ActiveRenderTextureAndSize(int& width, int& height)
{
    RenderTexture* texture = RenderTexture::GetActive();
    if (texture)
    {
        width = texture->GetWidth();
        height = texture->GetHeight();
    }
    return texture;
}

Texture* GetPooledRenderTexture(int width, int height, int depth, int format, uint32_t flags, int readWrite,
                                int antiAliasing)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    return pool ? pool->Get(width, height, depth, format, flags, readWrite, antiAliasing) : nullptr;
}

// Null and textures of another class both give null, so callers need a single test.
RenderTexture* AsRenderTexture(Texture* texture)
{
    return texture && texture->GetClassID() == RenderTexture::kClassID ? static_cast<RenderTexture*>(texture)
                                                                       : nullptr;
}

void ReleasePooledRenderTexture(Texture* texture)
{
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->Release(AsRenderTexture(texture));
}

void GrabIntoTexture(Texture* texture, int x, int y, int width, int height)
{
    if (RenderTexture* renderTexture = AsRenderTexture(texture))
        renderTexture->GrabPixels(x, y, width, height);
}

void UpdateTextureTexelSizeSign(Texture* texture, bool positive)
{
    if (texture)
        RenderTexture::UpdateTexelSizeSign(*texture, positive);
}
} // namespace

void InstallRenderTextureServices()
{
    // The table is copied, five entries are replaced and it is written back, which keeps entries
    // set elsewhere.
    ShaderRuntimeServices shaders = GetShaderRuntimeServices();
    shaders.getActiveRenderTexture = &ActiveRenderTextureAndSize;
    shaders.getTemporaryRenderTexture = &GetPooledRenderTexture;
    shaders.releaseTemporaryRenderTexture = &ReleasePooledRenderTexture;
    shaders.grabPixels = &GrabIntoTexture;
    shaders.updateTexelSizeSign = &UpdateTextureTexelSizeSign;
    SetShaderRuntimeServices(shaders);
}
