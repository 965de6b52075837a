// Readback and grabbing on the Metal device: the only places that wait for
// the GPU. The frame's command buffer is committed and waited for, and a new
// one takes its place; the pass ends with its targets kept, so the next draw
// begins a new pass that loads what was drawn.

#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"

#include "Platform/Metal/MetalCommands.h"
#include "Platform/Metal/MetalTexture.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/Image/Blit.h"
#include "Runtime/Image/CopyImageRect.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/PixelFormat.h"
#include "Runtime/Image/TextureFormat.h"

#include <algorithm>
#include <vector>

namespace
{
// GetBytes copies texels as they are stored, so the format chosen here has to describe the
// texture's own layout. Every pixel format other than 115, 70 and 71 falls through to 14.
int ReadbackTextureFormatMtl(int pixelFormat)
{
    if (pixelFormat == 115)
        return 17;
    if (pixelFormat == 70 || pixelFormat == 71)
        return 4;
    return 14;
}

// Owns the bytes of one readback together with the layout needed to interpret them;
// ReadPixelsMetal fills it.
struct ReadPixelsMtl
{
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    int format = 0;
    std::vector<uint8_t> pixels;

    // The returned reference points into pixels, so it must not outlive this struct or a resize of
    // the vector. Writes through it, such as the flip in ReadIntoImageMtl, change the stored
    // bytes.
    ImageReference Image()
    {
        return ImageReference(width, height, rowBytes, GetPixelFormatForTextureFormat(format), pixels.data());
    }
};

// A rectangle (bottom-left origin) clipped to a surface; empty when nothing
// of it lies on the surface.
struct ClippedRectMtl
{
    int x = 0, y = 0, width = 0, height = 0;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// The sums are made in 64 bits, so a large x plus width cannot overflow. With x = -10 and width =
// 50 on a surface 100 wide, x0 is 0 and x1 is 40, which leaves 40 columns. A null surface or a
// size of zero or less gives the empty rectangle.
ClippedRectMtl ClipToSurfaceMtl(const RenderSurfaceMetal* surface, int x, int y, int width, int height)
{
    ClippedRectMtl r;
    if (!surface || width <= 0 || height <= 0)
        return r;
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, surface->width);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + height, surface->height);
    if (x1 <= x0 || y1 <= y0)
        return r;
    r.x = int(x0), r.y = int(y0), r.width = int(x1 - x0), r.height = int(y1 - y0);
    return r;
}

// Ends the current pass keeping its targets; the next draw loads them.
void EndPassKeepingTargetsMtl()
{
    MetalModuleState& m = GetMetalModule();
    // The pass is copied before encoding ends and put back afterwards, so the targets stay set for
    // the next draw. The load and store actions live in the surfaces themselves, so changing them
    // through the copied pointers reaches the real surfaces.
    const RenderPassMetal pass = m.pass;
    for (RenderSurfaceMetal* surface : {pass.color[0], pass.depth})
        if (surface)
            surface->loadAction = surface->storeAction = 0;
    MetalEndEncoding();
    m.pass = pass;
}

// Run this after a pass was ended midway. A new encoder starts without any bindings, so the device
// must forget what it believes is bound, or the next draw would skip calls it needs.
void FinishPassMtl(GfxDeviceMetal& device)
{
    MetalModuleState& m = GetMetalModule();
    m.passState = kMetalPassTargetsSet;
    device.InvalidateState();
}

// Blocks the calling thread until the GPU is done. The committed buffer stays in the module and
// can take no more commands, so callers must follow with NewCommandBufferMtl.
void CommitAndWaitMtl()
{
    MetalModuleState& m = GetMetalModule();
    if (m.commandBuffer)
    {
        m.commandBuffer->Commit();
        m.commandBuffer->WaitUntilCompleted();
    }
}

void NewCommandBufferMtl()
{
    GetMetalModule().commandBuffer.reset();
    MetalAcquireCommandBuffer();
}

// Reads a rectangle (bottom-left origin, already clipped) of surface; the
// rows come top row first.
bool ReadPixelsMetal(RenderSurfaceMetal* surface, const ClippedRectMtl& rect, ReadPixelsMtl& out)
{
    // Encoding must end before the buffer can be committed, and GetBytes does not wait for the
    // GPU, so the pixels are valid only after both steps.
    EndPassKeepingTargetsMtl();
    CommitAndWaitMtl();
    // A multisampled texture cannot be read by the CPU, so the resolved one is preferred. Failing
    // here still leaves a committed buffer behind.
    Mtl::Texture* texture = surface->resolveTexture ? surface->resolveTexture.get() : surface->texture.get();
    if (!texture)
        return false;
    out.width = rect.width;
    out.height = rect.height;
    out.format = ReadbackTextureFormatMtl(texture->GetPixelFormat());
    out.rowBytes = GetRowBytes(rect.width, out.format);
    out.pixels.assign(size_t(out.rowBytes) * size_t(rect.height), 0);
    Mtl::Region region;
    // Metal counts rows from the top. On a surface 100 high, a rectangle with y = 10 and height =
    // 20 starts at row 100 - 10 - 20 = 70.
    region.origin = {rect.x, surface->height - rect.y - rect.height, 0};
    region.size = {rect.width, rect.height, 1};
    texture->GetBytes(out.pixels.data(), size_t(out.rowBytes), region, 0);
    return true;
}
// Reads rect into image at (x, y), bottom row first as GL reads.
bool ReadIntoImageMtl(RenderSurfaceMetal* surface, const ClippedRectMtl& rect, const ImageReference& image, int x,
                      int y)
{
    ReadPixelsMtl read;
    if (!ReadPixelsMetal(surface, rect, read))
        return false;
    ImageReference source = read.Image();
    FlipImageVertically(source);
    CopyImageRect(image, x, y, source);
    return true;
}
} // namespace

// Reads the back buffer whatever target is bound. The destination needs width * height * 4 bytes
// with no row padding. A request that is rejected returns before the current pass is touched.
bool GfxDeviceMetal::ReadbackPixels(int x, int y, int width, int height, uint8_t* destination)
{
    RenderSurfaceMetal* surface = &GetMetalModule().backBufferColor;
    const ClippedRectMtl rect = ClipToSurfaceMtl(surface, x, y, width, height);
    if (!destination || rect.IsEmpty())
        return false;
    const ImageReference target(width, height, width * 4, GetPixelFormatForTextureFormat(4), destination);
    // The offset keeps clipped pixels in their place: with x = -10 the clipped rectangle starts at
    // 0, so it is written from column 10.
    const bool ok = ReadIntoImageMtl(surface, rect, target, rect.x - x, rect.y - y);
    // Needed even when the read failed, because ReadPixelsMetal commits the buffer before it can
    // fail.
    NewCommandBufferMtl();
    FinishPassMtl(*this);
    return ok;
}

// Unlike ReadbackPixels, this reads the first colour target of the current pass. Clipping shifts
// the destination too: destinationX = 5 and x = -10 write from column 15.
bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destinationX,
                                   int destinationY)
{
    RenderSurfaceMetal* surface = GetMetalModule().pass.color[0];
    const ClippedRectMtl rect = ClipToSurfaceMtl(surface, x, y, width, height);
    if (image.IsEmpty() || rect.IsEmpty())
        return false;
    const bool ok = ReadIntoImageMtl(surface, rect, image, destinationX + rect.x - x, destinationY + rect.y - y);
    NewCommandBufferMtl();
    FinishPassMtl(*this);
    return ok;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                           int height)
{
    MetalModuleState& m = GetMetalModule();
    RenderSurfaceMetal* destination = static_cast<RenderSurfaceMetal*>(color.object);
    RenderSurfaceMetal* surface = m.pass.color[0];
    if (!m.encoder || !surface || !destination || !destination->texture)
        return;
    Mtl::Texture* source = surface->resolveTexture ? surface->resolveTexture.get() : surface->texture.get();
    if (!source)
        return;
    const ClippedRectMtl rect = ClipToSurfaceMtl(surface, x, y, width, height);
    if (rect.IsEmpty())
        return;
    Mtl::Texture* target = destination->texture.get();
    // A blit copy needs matching pixel formats. It is queued behind the earlier draws in the same
    // command buffer, so this path does not wait for the GPU; the other path goes through CPU
    // memory and does.
    if (source->GetPixelFormat() == target->GetPixelFormat())
    {
        // Only one encoder can be open on a command buffer, so the render pass has to end before
        // the blit encoder is made.
        EndPassKeepingTargetsMtl();
        if (m.commandBuffer)
        {
            auto blit = Mtl::Strong<Mtl::BlitCommandEncoder>::Adopt(m.commandBuffer->MakeBlitCommandEncoder());
            // The copy may not run past the target: a rectangle 300 wide going into a texture 256
            // wide copies 256 columns.
            const int w = std::min(rect.width, target->GetWidth());
            const int h = std::min(rect.height, target->GetHeight());
            blit->CopyFromTexture(source, 0, 0, Mtl::Origin{rect.x, rect.y, 0}, Mtl::Size{w, h, 1}, target, 0, 0,
                                  Mtl::Origin{0, 0, 0});
            // The blit encoder must be closed before the next draw can open a render encoder on
            // this buffer.
            blit->EndEncoding();
        }
    }
    else
    {
        ReadPixelsMtl read;
        if (ReadPixelsMetal(surface, rect, read))
        {
            const int w = std::min(rect.width, target->GetWidth());
            const int h = std::min(rect.height, target->GetHeight());
            const int rowBytes = GetRowBytes(w, 17);
            // Staging rows in format 17, tightly sized for the clamped area; Blit converts into
            // them without scaling.
            std::vector<uint8_t> half(size_t(rowBytes) * size_t(h), 0);
            const ImageReference converted(w, h, rowBytes, GetPixelFormatForTextureFormat(17), half.data());
            Blit(converted, read.Image(), kBlitNoScale);
            target->ReplaceRegion(Mtl::Region{Mtl::Origin{0, 0, 0}, Mtl::Size{w, h, 1}}, 0, 0, half.data(),
                                  size_t(rowBytes), size_t(rowBytes) * size_t(h));
        }
        // Only this branch committed the buffer, so only it needs a new one, whether or not the
        // read succeeded.
        NewCommandBufferMtl();
    }
    FinishPassMtl(*this);
}
