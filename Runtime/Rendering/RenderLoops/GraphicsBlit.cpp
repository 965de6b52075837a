/*
 * Draws a source texture over the whole target, one quad for each material pass. Blit works in a
 * fixed order: device frame, render target, then texture coordinates taken from the source, and
 * DrawBlitPasses draws last. The target goes through SetImageFilterRenderTarget, so a blit made
 * inside an image filter follows the depth rule of the running chain.
 */
#include "Runtime/Rendering/RenderLoops/GraphicsBlit.h"

#include "Runtime/Rendering/RenderLoops/ImageFilters.h"

#include "Runtime/Rendering/DrawUtil.h"

#include "Runtime/Textures/RenderTexture.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"

namespace
{
int32_t s_BlitCopyMaterial = 0;
// The texture mode of an image kept in a larger (padded) storage.
constexpr int kPaddedImageMode = 6;

void DrawBlitQuad(GfxDevice& device, float u, float v, bool flipped)
{
    // Flipping swaps the two v ends only: with v = 0.75 the bottom edge samples 0.75 and the top
    // edge 0, still inside the image part.
    const float v0 = flipped ? v : 0.0f;
    const float v1 = flipped ? 0.0f : v;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateTexCoordAll(0, v0, 0);
    device.ImmediateVertex(0, 0, 0.1f);
    device.ImmediateTexCoordAll(0, v1, 0);
    device.ImmediateVertex(0, 1, 0.1f);
    device.ImmediateTexCoordAll(u, v1, 0);
    device.ImmediateVertex(1, 1, 0.1f);
    device.ImmediateTexCoordAll(u, v0, 0);
    device.ImmediateVertex(1, 0, 0.1f);
    device.ImmediateEnd();
}

void DrawBlitPasses(GfxDevice& device, Kelto::Material& material, int pass, float u, float v, bool flipped)
{
    const int passCount = material.GetPassCount();
    // Checked before the projection changes, so a bad pass number leaves that state alone.
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        ErrorString("Invalid pass number for Graphics.Blit");
        return;
    }
    const ScopedFullScreenOrtho ortho(device);
    Shader* shader = material.GetShader();
    const int subShader = shader ? shader->GetActiveSubShaderIndex() : 0;
    // The range is half open: -1 with three passes runs 0 to 2, and pass 2 runs from 2 up to 3,
    // that one pass.
    for (int i = pass == -1 ? 0 : pass, end = pass == -1 ? passCount : pass + 1; i < end; ++i)
    {
        material.SetPass(i, subShader);
        DrawBlitQuad(device, u, v, flipped);
    }
}
} // namespace

void Blit(Texture* source, RenderTexture* destination, Kelto::Material& material, int pass, bool setTarget)
{
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            // The frame begun above is closed here too, so begin and end stay paired on this early
            // exit.
            device.EndFrame();
            return;
        }
    }
    const RenderTexture* active = RenderTexture::GetActive();
    const bool multisampled = active && active->GetAntiAliasing() > 1;
    // With neither condition met, destination is ignored and the quad goes to whatever target is
    // active.
    if (multisampled || setTarget)
        SetImageFilterRenderTarget(destination, multisampled ? RenderTexture::kActiveResolveAlways : 0);

    // Without a source these defaults stay and no texture is set on the material.
    float u = 1.0f, v = 1.0f;
    bool flipped = false;
    if (source)
    {
        static const FastPropertyName kMainTex("_MainTex");
        if (material.HasProperty(kMainTex.index))
            material.SetTexture(kMainTex.index, source);
        flipped = source->GetTexelSizeY() < 0;
        if (source->GetLightmapFormat() == kPaddedImageMode && source->GetGLWidth() > 0 && source->GetGLHeight() > 0)
        {
            // A 640x480 image in 1024x512 storage gives u = 0.625 and v = 0.9375, which keeps the
            // padding out of the picture. The size checks above prevent a division by zero.
            u = float(source->GetImageWidth()) / float(source->GetGLWidth());
            v = float(source->GetImageHeight()) / float(source->GetGLHeight());
        }
    }
    DrawBlitPasses(device, material, pass, u, v, flipped);
    if (beganFrame)
        device.EndFrame();
}

void BlitCopy(Texture* source, RenderTexture* destination)
{
    if (Kelto::Material* material = GetBuiltinShaderMaterial(s_BlitCopyMaterial, "Hidden/BlitCopy"))
        Blit(source, destination, *material, -1, true);
}
