#pragma once
// ImageFilters: the full-screen filters script components register on a
// camera. The camera draws its scene into a temporary render texture; each
// filter is then called with a source and a destination and draws the one
// into the other (the textures ping-pong), and the last one writes into the
// camera's real target. Filters run right after the opaque geometry or at
// the end of the camera. One per camera render loop.
//
// Thread: main thread only.

#include <cstdint>
#include <vector>

class Object;
class RenderTexture;

// One registered filter.
struct ImageFilter
{
    using Callback = void (*)(Object* component, RenderTexture* source, RenderTexture* destination);
    Object* component = nullptr;
    Callback callback = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;
};

class ImageFilters
{
public:
    ImageFilters() = default;
    // Returns the temporary targets still held to the pool.
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Into the list its after-opaque flag names, after the last entry whose
    // component comes no later on the same game object (component order).
    void AddImageFilter(const ImageFilter& filter);
    // Every entry of both lists with the same component and callback.
    void RemoveImageFilter(const ImageFilter& filter);
    bool HasFilters() const { return !m_AfterOpaque.empty() || !m_Final.empty(); }
    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaque; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return m_Final; }

    // Takes the temporary targets when there are filters or force is set
    // (first: with depth, HDR as asked; second: without depth, LDR when an
    // after-opaque filter transforms to LDR). Logs once per process when
    // render textures cannot be used.
    void Prepare(bool force, bool hdr, int antiAliasing);
    RenderTexture* GetFirstTarget() const { return m_FirstTarget; }
    RenderTexture* GetSecondTarget() const { return m_SecondTarget; }
    // The first temporary, or the second when the filters after it need it.
    RenderTexture* GetTargetAfterOpaque(bool intermediate, int selector) const;
    RenderTexture* GetCurrentFinalTarget() const { return m_CurrentFinalTarget; }

    // Runs one stage's chain into finalDestination (null: the back buffer).
    void DoRender(RenderTexture* finalDestination, bool intermediate, bool afterOpaqueStage, bool direct, bool hdr);

private:
    void ReleaseTarget(RenderTexture*& slotHolder);
    // A new LDR temporary in place of spare (which goes back to the pool),
    // in spare's slot when a slot held it.
    void ReplaceWithLDRTarget(RenderTexture*& spare, bool linear);
    bool HoldsInSlot(const RenderTexture* texture) const
    {
        return texture && (texture == m_FirstTarget || texture == m_SecondTarget);
    }

    std::vector<ImageFilter> m_AfterOpaque;
    std::vector<ImageFilter> m_Final;
    RenderTexture* m_FirstTarget = nullptr;
    RenderTexture* m_SecondTarget = nullptr;
    RenderTexture* m_CurrentFinalTarget = nullptr;
};

// A temporary target of the camera's pixel size for a filter chain.
RenderTexture* GetTemporaryImageFilterTarget(bool withDepth, bool hdr, bool linear, int antiAliasing);
// Makes texture (null: the back buffer) the render target; inside a running
// chain the chain's final destination, when it has the chain source's size,
// shares the source's depth surface.
void SetImageFilterRenderTarget(RenderTexture* texture, uint32_t flags);
