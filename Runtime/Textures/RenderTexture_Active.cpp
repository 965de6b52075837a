// Render textures as the device's targets, and the registry of them all.
#include "Runtime/Textures/RenderTexture.h"

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/TextureServices.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <algorithm>
#include <cmath>

namespace
{
// Head of an intrusive doubly linked list: the links live in the textures, so registering
// allocates nothing and the newest texture comes first.
RenderTexture* s_RenderTextureRegistryHead = nullptr;
int s_RenderTextureRegistryCount = 0;

bool IsRenderTextureTarget(RenderSurfaceHandle surface) { return surface.IsValid() && !surface.object->isBackBuffer; }
} // namespace

// The texture must not be in the list yet. Linking the current head again would make it its own
// successor, and walks over the list would never end.
void RenderTexture::Link()
{
    m_RegistryPrevious = nullptr;
    m_RegistryNext = s_RenderTextureRegistryHead;
    if (s_RenderTextureRegistryHead)
        s_RenderTextureRegistryHead->m_RegistryPrevious = this;
    s_RenderTextureRegistryHead = this;
    m_Linked = true;
    ++s_RenderTextureRegistryCount;
}

void RenderTexture::Unlink()
{
    // Makes a repeated call harmless, for instance when a texture is destroyed after CleanupClass
    // has already emptied the list.
    if (!m_Linked)
        return;
    // Without a predecessor the texture is the head, so the head itself has to move on.
    if (m_RegistryPrevious)
        m_RegistryPrevious->m_RegistryNext = m_RegistryNext;
    else
        s_RenderTextureRegistryHead = m_RegistryNext;
    if (m_RegistryNext)
        m_RegistryNext->m_RegistryPrevious = m_RegistryPrevious;
    m_RegistryNext = m_RegistryPrevious = nullptr;
    m_Linked = false;
    --s_RenderTextureRegistryCount;
}

int RenderTexture::GetRegisteredCount() { return s_RenderTextureRegistryCount; }

void RenderTexture::ReleaseAll()
{
    // The back buffer takes over first, so that no surface is destroyed while it is still the
    // device's target.
    SetActive(nullptr, 0, -1, 0);
    // The next link is read after Release returns, so Release must leave the registry links alone.
    for (RenderTexture* texture = s_RenderTextureRegistryHead; texture; texture = texture->m_RegistryNext)
        texture->Release();
}

void RenderTexture::InitializeClass()
{
    GfxDeviceServices services = GetGfxDeviceServices();
    services.releaseAllRenderTextures = &RenderTexture::ReleaseAll;
    SetGfxDeviceServices(services);
}

void RenderTexture::CleanupClass()
{
    // Unlinking moves the head on each turn, which ends the loop. The textures themselves are not
    // destroyed here.
    while (s_RenderTextureRegistryHead)
        s_RenderTextureRegistryHead->Unlink();
    GfxDeviceServices services = GetGfxDeviceServices();
    // The entry is cleared only if it still points to this class, so a replacement installed by
    // someone else survives.
    if (services.releaseAllRenderTextures == &RenderTexture::ReleaseAll)
    {
        services.releaseAllRenderTextures = nullptr;
        SetGfxDeviceServices(services);
    }
}

RenderTexture* RenderTexture::GetActive()
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    return device ? device->GetActiveRenderTextures().textures[0] : nullptr;
}

// Resolves the texture to its surfaces and leaves the actual switch to SetActiveMRT with a count
// of one. A missing texture is created on the way, which is how textures released by ReleaseAll
// come back.
bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, uint32_t flags)
{
    if (!g_GraphicsCaps.hasRenderToTexture)
        texture = nullptr;
    if (texture && !texture->IsCreated())
        texture->Create();
    // Creation can fail; the back buffer then becomes the target instead of a texture without
    // surfaces.
    if (texture && !texture->IsCreated())
        texture = nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color, depth;
    if (texture)
    {
        color = texture->m_ColorSurface;
        depth = texture->m_DepthSurface;
        mipLevel = texture->m_MipMap ? mipLevel : 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    return SetActiveMRT(1, &color, depth, &texture, mipLevel, face, flags);
}

// Switches the device to up to kMaxCount colour targets and one depth surface. The order matters:
// outgoing multisampled textures are resolved, the device switches, and then the record, viewport
// and projection flip follow. Size and mip limits come from the first colour target.
bool RenderTexture::SetActiveMRT(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                 RenderTexture** textures, int mipLevel, int face, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    count = std::clamp(count, 1, ActiveRenderTextureRecord::kMaxCount);
    RenderSurfaceHandle targets[ActiveRenderTextureRecord::kMaxCount];
    // Slots without a texture stay null, also when the caller passes no texture array at all.
    RenderTexture* targetTextures[ActiveRenderTextureRecord::kMaxCount] = {};
    for (int i = 0; i < count; ++i)
    {
        targets[i] = colors[i];
        targetTextures[i] = textures ? textures[i] : nullptr;
    }
    if (!g_GraphicsCaps.hasRenderToTexture)
    {
        for (RenderSurfaceHandle& target : targets)
            target.Reset();
        targets[0] = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
    }

    const bool toRenderTexture = IsRenderTextureTarget(targets[0]);
    // The back buffer counts as 1 x 1 here, which forces its mip level to 0; its real size is not
    // needed because its viewport is set elsewhere.
    const int width = toRenderTexture ? targets[0].object->width : 1;
    const int height = toRenderTexture ? targets[0].object->height : 1;
    mipLevel = std::clamp(mipLevel, 0, std::max(CalculateMipCount(width, height, 1) - 1, 0));

    // Read before the switch, since afterwards the device would report the new targets.
    const RenderSurfaceHandle previousColor = device.GetActiveRenderColorSurface(0);
    const RenderSurfaceHandle previousDepth = device.GetActiveRenderDepthSurface();

    // Multisampled textures that stop being targets are resolved now, while
    // their samples are still at hand.
    ActiveRenderTextureRecord& record = device.GetActiveRenderTextures();
    for (int i = 0; i < record.count && i < ActiveRenderTextureRecord::kMaxCount; ++i)
    {
        const RenderSurfaceHandle active = device.GetActiveRenderColorSurface(i);
        // A texture that remains a target is not resolved yet, as more drawing may follow;
        // kActiveResolveAlways overrides this.
        const bool stays = std::find(targets, targets + count, active) != targets + count;
        if (stays && !(flags & kActiveResolveAlways))
            continue;
        if (record.textures[i] && record.textures[i]->m_AntiAliasing >= 2)
            record.textures[i]->ResolveAntiAliasedSurface();
    }

    // Repacks the flags for the device: 4 becomes 1, 8 becomes 2 and kActiveResolveAlways (2)
    // becomes 8. For example, flags 6 (2 and 4) gives 1 | 8 = 9. kActiveKeepViewport is not passed
    // on.
    const uint32_t deviceFlags = ((flags >> 2) & 3) | ((flags & 2) << 2);
    device.SetRenderTargetsWithFlags(count, targets, depth, mipLevel, CubemapFace(face), deviceFlags);
    // The device call has been made by now; this exit only leaves the record, viewport and flip as
    // they are. The back buffer never takes it, so its window viewport is applied on each
    // activation unless the caller keeps the viewport.
    if (targets[0] == previousColor && depth == previousDepth && toRenderTexture)
        return false;

    // Starting from an empty record clears slots left by an earlier switch with more targets.
    record = ActiveRenderTextureRecord();
    for (int i = 0; i < count; ++i)
        record.textures[i] = targetTextures[i];
    record.count = count;

    if (!(flags & kActiveKeepViewport))
    {
        // The viewport covers the chosen mip level: a 256 x 256 texture at level 2 gets 64 x 64.
        if (toRenderTexture)
            device.SetViewport(0, 0, width >> mipLevel, height >> mipLevel);
        else if (GetTextureServices().applyWindowViewport)
            GetTextureServices().applyWindowViewport();
    }
    // The flip needs a render texture that asks for it and a device that does not already render
    // to flipped targets; the back buffer turns it off.
    device.SetFlipProjectionY(toRenderTexture && targetTextures[0] && targetTextures[0]->m_FlipOnActivate &&
                              !device.RendersToFlippedTargets());
    return true;
}

// A null texture means the back buffer. The resolve surface holds colour too, so it follows the
// color argument.
void RenderTexture::DiscardContents(RenderTexture* texture, bool color, bool depth)
{
    GfxDevice& device = GetGfxDevice();
    if (!texture)
    {
        RenderSurfaceHandle backColor = device.GetBackBufferColorSurface();
        RenderSurfaceHandle backDepth = device.GetBackBufferDepthSurface();
        if (color && backColor.IsValid())
            device.DiscardContents(backColor);
        if (depth && backDepth.IsValid())
            device.DiscardContents(backDepth);
        return;
    }
    if (color && texture->m_ColorSurface.IsValid())
        device.DiscardContents(texture->m_ColorSurface);
    if (color && texture->m_ResolveSurface.IsValid())
        device.DiscardContents(texture->m_ResolveSurface);
    if (depth && texture->m_DepthSurface.IsValid())
        device.DiscardContents(texture->m_DepthSurface);
}

void RenderTexture::SetSRGBWriteForTarget(const RenderTexture* texture)
{
    // Needs colour space 1 in either case; a texture must also have its own sRGB setting, while
    // the back buffer needs nothing more.
    GetGfxDevice().SetSRGBWrite(QueryActiveColorSpace() == 1 && (!texture || texture->m_SRGB));
}

void RenderTexture::UpdateTexelSizeSign(Texture& texture, bool positive)
{
    if (GetGfxDevice().RendersToFlippedTargets())
        return;
    // Working from the magnitude makes repeated calls harmless: -1/256 with positive false stays
    // -1/256 and does not toggle.
    const float magnitude = std::fabs(texture.GetTexelSizeY());
    texture.SetTexelSize(texture.GetTexelSizeX(), positive ? magnitude : -magnitude);
}
