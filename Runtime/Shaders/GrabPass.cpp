/*
 * Takes a pooled texture, copies the camera's pixel area into it and publishes it through the
 * global property sheet with a matrix for screen-space lookup. One shared texture and a list of
 * named ones are held between calls. InitializeGrabPasses has to run before an unnamed grab, since
 * the shared property name is -1 until then. Engine services are reached through optional
 * callbacks, and a missing one skips its step or ends the grab.
 */
#include "Runtime/Shaders/GrabPass.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Shaders/TexEnv.h"

#include <cmath>
#include <vector>

namespace Shadewright
{
namespace
{
// A texture held for one grab name until the list is released or forgotten.
struct NamedGrab
{
    int nameID;
    Texture* texture;
};

const int kGrabDepthCode = 2;
const int kGrabFormatLDR = 7;
const int kGrabFormatHDR = 9;
const int kTexGenScreenSpace = 3;

int s_SharedGrabName = -1;
Texture* s_SharedGrabTexture = nullptr;
std::vector<NamedGrab> s_NamedGrabs;

int RoundToInt(float value)
{
    // Halves round upwards, also below zero: 2.5 gives 3 and -2.5 gives -2.
    return int(std::floor(value + 0.5f));
}

Texture* TakeTemporaryTexture(int width, int height, bool hdr)
{
    const ShaderRuntimeServices& services = GetShaderRuntimeServices();
    if (!services.getTemporaryRenderTexture)
        return nullptr;
    return services.getTemporaryRenderTexture(width, height, kGrabDepthCode, hdr ? kGrabFormatHDR : kGrabFormatLDR, 0,
                                              0, 1);
}

void GiveBack(Texture* texture)
{
    const ShaderRuntimeServices& services = GetShaderRuntimeServices();
    if (texture && services.releaseTemporaryRenderTexture)
        services.releaseTemporaryRenderTexture(texture);
}
} // namespace

void InitializeGrabPasses()
{
    s_SharedGrabName = FastPropertyName("_GrabTexture").index;
}

int GetSharedGrabTextureName()
{
    return s_SharedGrabName;
}

void GrabPass(const Pass& pass)
{
    const ShaderRuntimeServices& services = GetShaderRuntimeServices();
    ShaderGrabCamera camera;
    if (!services.getCurrentCamera || !services.getCurrentCamera(camera) || !IsGfxDeviceCreated())
        return;

    int width = 0;
    int height = 0;
    // The texture gets the size reported for the active render texture; without one, the camera's
    // rounded pixel size is used instead.
    const bool intoRenderTexture =
        services.getActiveRenderTexture && services.getActiveRenderTexture(width, height) != nullptr;
    if (!intoRenderTexture)
    {
        width = RoundToInt(camera.pixelWidth);
        height = RoundToInt(camera.pixelHeight);
    }

    const int name = pass.GetGrabTextureName();
    Texture* texture = nullptr;
    bool copy = true;
    // -1 means that the pass names no texture, which selects the shared one.
    if (name == -1)
    {
        // The old shared texture goes back before a new one is taken, so no more than one is held
        // at a time.
        GiveBack(s_SharedGrabTexture);
        s_SharedGrabTexture = TakeTemporaryTexture(width, height, camera.hdr);
        texture = s_SharedGrabTexture;
    }
    else
    {
        for (const NamedGrab& grab : s_NamedGrabs)
        {
            if (grab.nameID == name && grab.texture)
            {
                texture = grab.texture;
                // The pixels of the first grab are kept; only the global property is bound again
                // below.
                copy = false;
                break;
            }
        }
        if (!texture)
        {
            // Nothing is recorded for a failed take: the next grab of this name tries again.
            texture = TakeTemporaryTexture(width, height, camera.hdr);
            if (texture)
                s_NamedGrabs.push_back(NamedGrab{name, texture});
        }
    }
    if (!texture)
        return;

    if (copy)
    {
        if (services.grabPixels)
            services.grabPixels(texture, RoundToInt(camera.pixelX), RoundToInt(camera.pixelY),
                                RoundToInt(camera.pixelWidth), RoundToInt(camera.pixelHeight));
        if (services.updateTexelSizeSign)
            services.updateTexelSizeSign(texture, true);
    }
    if (services.setTextureFilterMode)
        services.setTextureFilterMode(texture, 1);

    PropertySheet* global = GetGlobalPropertySheet();
    // A texture taken above stays recorded, so ReleaseGrabTextures still gives it back.
    if (!global)
        return;
    // Unnamed grabs publish under the shared name, because -1 itself is no property.
    const int property = name != -1 ? name : s_SharedGrabName;
    TexEnv* env = global->SetTexture(property, texture);
    // Clears what an earlier binding of this property left in the transform, before the new matrix
    // is set.
    env->ResetTransform();
    global->SetTextureOffset(property, 0, 0);

    // Clip space to texture space, times the camera's projection.
    const GfxDevice& device = GetGfxDevice();
    // The sign of v decides whether the image is turned over. With w = 1, 0.5 maps clip y from
    // -1..1 to 0..1, while -0.5 maps it to 1..0. x runs from 0 to 1 in both cases.
    const float v = device.GetFlipProjectionY() ? 0.5f : (device.UsesGLConventions() ? 0.5f : -0.5f);
    Matrix4x4f clipToTexture;
    clipToTexture.SetIdentity();
    clipToTexture.Get(0, 0) = 0.5f;
    clipToTexture.Get(0, 3) = 0.5f;
    clipToTexture.Get(1, 1) = v;
    clipToTexture.Get(1, 3) = 0.5f;
    clipToTexture.Get(2, 2) = 0.5f;
    clipToTexture.Get(2, 3) = 0.5f;
    Matrix4x4f matrix;
    // The projection is applied first and the mapping to texture space second, so the operands
    // cannot be swapped.
    MultiplyMatrices4x4(clipToTexture, camera.projection, matrix);
    env->SetMatrix(matrix.GetPtr());
    env->SetTexGen(kTexGenScreenSpace);
}

void ReleaseGrabTextures()
{
    // The pointer and the list are emptied after giving back, so that a second call returns
    // nothing twice.
    GiveBack(s_SharedGrabTexture);
    s_SharedGrabTexture = nullptr;
    for (const NamedGrab& grab : s_NamedGrabs)
        GiveBack(grab.texture);
    s_NamedGrabs.clear();
}

void ForgetGrabTextures()
{
    // The pointers are dropped without GiveBack, since the textures no longer belong to a live
    // pool entry.
    s_SharedGrabTexture = nullptr;
    s_NamedGrabs.clear();
}

int GetNamedGrabTextureCount()
{
    return int(s_NamedGrabs.size());
}
} // namespace Shadewright
