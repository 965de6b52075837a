/*
 * Keeps a camera's filters in two ordered lists and runs them as chains of draws between temporary
 * textures. Prepare takes the two slot textures first; DoRender then runs the after-opaque stage
 * and later the final stage, which gives both slots back. While a filter runs, s_FilterStep
 * describes its chain, and SetImageFilterRenderTarget reads it, also when called through Blit from
 * inside the filter. A slot texture must go back to the pool through its slot, or it would be
 * released twice.
 */
#include "Runtime/Rendering/RenderLoops/ImageFilters.h"

#include "Runtime/Rendering/RenderLoops/GraphicsBlit.h"

#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>

namespace
{
// The filter step in progress, process-wide: a blit inside a filter into the
// chain's final destination shares the chain source's depth surface.
struct FilterStep
{
    bool running = false;
    // The texture the whole chain started from, not the source of the filter now running.
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
};
FilterStep s_FilterStep;
bool s_UnusableFiltersLogged = false;

bool ImageFilterTargetsUsable() { return g_GraphicsCaps.hasRenderToTexture; }

// Gives -1 for an object that is not a component or has no game object, so such entries sort ahead
// of components with an index of 0 or more.
int ComponentIndexOnGameObject(Object* object)
{
    auto* component = dynamic_cast<Kelto::Component*>(object);
    Kelto::GameObject* gameObject = component ? component->GetGameObjectPtr() : nullptr;
    return gameObject ? gameObject->GetComponentIndex(component) : -1;
}

void ReturnToPool(RenderTexture* texture)
{
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool(); pool && texture)
        pool->Release(texture);
}
} // namespace

ImageFilters::~ImageFilters()
{
    ReleaseTarget(m_FirstTarget);
    ReleaseTarget(m_SecondTarget);
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaque : m_Final;
    const int index = ComponentIndexOnGameObject(filter.component);
    // Searching from the end keeps entries of equal index in the order they were added. With
    // indexes 1, 3, 3 in the list, a new 2 goes right after the 1 and a new 3 goes last.
    size_t at = list.size();
    while (at > 0 && ComponentIndexOnGameObject(list[at - 1].component) > index)
        --at;
    list.insert(list.begin() + std::ptrdiff_t(at), filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    // The two flags are not compared, so a filter is found even if its flags differ from those it
    // was added with.
    for (std::vector<ImageFilter>* list : {&m_AfterOpaque, &m_Final})
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [&](const ImageFilter& entry) {
                                       return entry.component == filter.component &&
                                              entry.callback == filter.callback;
                                   }),
                    list->end());
}

RenderTexture* GetTemporaryImageFilterTarget(bool withDepth, bool hdr, bool linear, int antiAliasing)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (!pool)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const int format = hdr ? device.GetDefaultHDRTargetFormat() : device.GetCurrentTargetFormat();
    // Only a non-HDR target in linear colour space is read and written as sRGB; an HDR one stays
    // linear.
    const int readWrite = linear && !hdr ? TemporaryRenderTexturePool::kReadWriteSRGB
                                         : TemporaryRenderTexturePool::kReadWriteLinear;
    RenderTexture* texture = pool->Get(-1, -1, withDepth ? 2 : 0, format, 0, readWrite, antiAliasing);
    if (texture)
        RenderTexture::UpdateTexelSizeSign(*texture, true);
    return texture;
}

void ImageFilters::Prepare(bool force, bool hdr, int antiAliasing)
{
    // Returns with the slots as they are, so targets from an earlier call are kept.
    if (!HasFilters() && !force)
        return;
    if (!ImageFilterTargetsUsable())
    {
        if (!s_UnusableFiltersLogged)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        s_UnusableFiltersLogged = true;
        return;
    }
    const bool linear = GetRenderingActiveColorSpace() == 1;
    // Old targets go back before new ones are taken, so calling this twice does not lose the first
    // pair.
    ReleaseTarget(m_FirstTarget);
    ReleaseTarget(m_SecondTarget);
    m_FirstTarget = GetTemporaryImageFilterTarget(true, hdr, linear, antiAliasing);
    // The second target receives the after-opaque chain's output, so one filter there that
    // transforms to LDR makes it LDR. An empty list leaves it as HDR as asked.
    const bool secondHDR = hdr && std::none_of(m_AfterOpaque.begin(), m_AfterOpaque.end(),
                                               [](const ImageFilter& f) { return f.transformsToLDR; });
    m_SecondTarget = GetTemporaryImageFilterTarget(false, secondHDR, linear, antiAliasing);
}

// Must agree with the destination DoRender picks for the after-opaque stage, since the final stage
// reads its source from here. With filters in both lists and no intermediate, selector 0 gives the
// second target and selector 1 the first; with intermediate set, both give the second.
RenderTexture* ImageFilters::GetTargetAfterOpaque(bool intermediate, int selector) const
{
    if (m_AfterOpaque.empty() || (m_Final.empty() && !intermediate) || (selector == 1 && !intermediate))
        return m_FirstTarget;
    return m_SecondTarget;
}

void ImageFilters::ReplaceWithLDRTarget(RenderTexture*& spare, bool linear)
{
    RenderTexture* ldr = GetTemporaryImageFilterTarget(false, false, linear, 1);
    // A spare held in a slot hands the slot over, so that the slot is not
    // released a second time when the stage ends.
    if (spare && spare == m_FirstTarget)
        m_FirstTarget = ldr;
    else if (spare && spare == m_SecondTarget)
        m_SecondTarget = ldr;
    // Cleared before the texture is returned, so GetCurrentFinalTarget does not hand out one that
    // is back in the pool.
    if (spare && spare == m_CurrentFinalTarget)
        m_CurrentFinalTarget = nullptr;
    ReturnToPool(spare);
    spare = ldr;
}

void ImageFilters::ReleaseTarget(RenderTexture*& slot)
{
    if (!slot)
        return;
    if (m_CurrentFinalTarget == slot)
        m_CurrentFinalTarget = nullptr;
    ReturnToPool(slot);
    slot = nullptr;
}

void SetImageFilterRenderTarget(RenderTexture* texture, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    // The texture is created on first use. If that fails, the back buffer takes its place.
    if (texture && !texture->IsCreated())
        texture->Create();
    if (texture && !texture->IsCreated())
        texture = nullptr;
    RenderSurfaceHandle color = texture ? texture->GetColorSurface() : device.GetBackBufferColorSurface();
    RenderSurfaceHandle depth = texture ? texture->GetDepthSurface() : device.GetBackBufferDepthSurface();
    const RenderTexture* source = s_FilterStep.source;
    // Sharing lets the last filter, or a blit inside it, test against the scene's depth. Colour
    // and depth must match in size, and the back buffer never takes part because texture must be
    // non-null.
    if (s_FilterStep.running && texture && texture == s_FilterStep.destination && source &&
        source->GetWidth() == texture->GetWidth() && source->GetHeight() == texture->GetHeight() &&
        source->GetDepthSurface().IsValid())
        depth = source->GetDepthSurface();
    RenderTexture::SetActiveMRT(1, &color, depth, &texture, 0, -1, flags);
}

void ImageFilters::DoRender(RenderTexture* finalDestination, bool intermediate, bool afterOpaqueStage, bool direct,
                            bool hdr)
{
    if (!ImageFilterTargetsUsable())
        return;
    const bool linear = GetRenderingActiveColorSpace() == 1;
    // Stays the answer when no filter runs and nothing is copied; otherwise it is replaced below.
    m_CurrentFinalTarget = RenderTexture::GetActive();

    RenderTexture* source = nullptr;
    if (afterOpaqueStage)
    {
        source = m_FirstTarget;
        // The result goes to the second target when something still has to read it: final filters
        // that are not direct, or an intermediate. Otherwise the caller's destination is drawn to
        // at once.
        if ((!m_Final.empty() && !direct) || intermediate)
            finalDestination = m_SecondTarget;
    }
    else
    {
        // The target rule with the direct flag as selector: without
        // after-opaque filters the scene is still in the first target.
        source = GetTargetAfterOpaque(intermediate, direct ? 1 : 0);
    }

    // Restored at the end, so a chain started from inside a filter does not disturb the outer one.
    const FilterStep saved = s_FilterStep;
    s_FilterStep = FilterStep{false, source, finalDestination};

    // Copy: a filter may register or remove filters while it runs.
    const std::vector<ImageFilter> filters = afterOpaqueStage ? m_AfterOpaque : m_Final;
    RenderTexture* spare = nullptr;
    bool stillHDR = hdr;
    for (size_t i = 0; i < filters.size(); ++i)
    {
        const ImageFilter& filter = filters[i];
        RenderTexture* destination = finalDestination;
        bool becameLDR = false;
        if (i + 1 < filters.size())
        {
            // Not reached for the last filter, whose destination is fixed by the stage.
            if (filter.transformsToLDR && stillHDR)
            {
                ReplaceWithLDRTarget(spare, linear);
                stillHDR = false;
                becameLDR = true;
            }
            // The textures swap roles: with three filters, the first draws from the first target
            // into a new temporary T, the second from T back into the first target, the third from
            // there into the final destination.
            destination = spare ? spare : GetTemporaryImageFilterTarget(false, stillHDR, linear, 1);
        }
        // Set before the target is bound, as the depth sharing applies only while running is true.
        s_FilterStep.running = true;
        SetImageFilterRenderTarget(destination, 0);
        if (destination)
        {
            GfxDevice& device = GetGfxDevice();
            RenderSurfaceHandle color = destination->GetColorSurface();
            if (color.IsValid() && !(color.object->flags & kSurfaceCreateNeverUsed))
                device.DiscardContents(color);
            // Asks the device, not destination, because the bound depth may be the shared one. If
            // it belongs to this filter's source it is not discarded, as the filter may still need
            // the scene's depth.
            RenderSurfaceHandle depth = device.GetActiveRenderDepthSurface();
            if (depth.IsValid() && source && depth == source->GetDepthSurface())
                device.ClearSurfaceResolveFlag(depth);
            else if (depth.IsValid() && !(depth.object->flags & kSurfaceCreateNeverUsed) && !depth.object->isBackBuffer)
                device.DiscardContents(depth);
        }
        if (filter.callback)
            filter.callback(filter.component, source, destination);
        s_FilterStep.running = false;

        if (becameLDR && hdr)
        {
            // The HDR source is of no further use once the chain is LDR.
            if (source == m_FirstTarget)
                ReleaseTarget(m_FirstTarget);
            else if (source == m_SecondTarget)
                ReleaseTarget(m_SecondTarget);
            else
                ReturnToPool(source);
            // Emptied because the old source has just been given up; a further middle filter then
            // takes a fresh LDR temporary.
            spare = nullptr;
        }
        else
        {
            spare = source;
            if (spare)
                RenderTexture::UpdateTexelSizeSign(*spare, true);
        }
        source = destination;
    }

    // With no filters nothing has been drawn into the destination, so the scene is copied there.
    if (!afterOpaqueStage && intermediate && filters.empty())
    {
        BlitCopy(source, finalDestination);
        m_CurrentFinalTarget = finalDestination;
    }
    else if (!filters.empty())
        m_CurrentFinalTarget = finalDestination;

    // Slot textures are left to their slots, and the final destination is not the chain's to
    // release.
    if (spare && !HoldsInSlot(spare) && spare != finalDestination)
        ReturnToPool(spare);
    if (source && source != spare && !HoldsInSlot(source) && source != finalDestination)
        ReturnToPool(source);
    // After the opaque stage both slots are kept, because the final stage still reads from them.
    if (!afterOpaqueStage)
    {
        ReleaseTarget(m_FirstTarget);
        ReleaseTarget(m_SecondTarget);
    }
    // Later drawing starts with sRGB writes off, whatever a filter left set.
    GetGfxDevice().SetSRGBWrite(false);
    s_FilterStep = saved;
}
