/*
 * Keeps a map from a set of surfaces to its GL framebuffer and a second map of renderbuffers used
 * as scratch targets. A lookup that misses builds the framebuffer, restores the previous GL
 * binding and stores the record; binding is a separate step that also carries out pending
 * invalidations. The cache owns its records and scratch renderbuffers, while the surfaces in a
 * description are only pointed to. Surfaces are compared by address, so a surface's framebuffers
 * must be forgotten before its memory is released.
 */
#include "FramebufferCacheGLES30.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES30.h"

#include "Platform/Gles/GlesFunctions.h"

#include <vector>

namespace
{
const char* FramebufferStatusNameGLES30(GLenum status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS: return "INCOMPLETE_DIMENSIONS";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "UNSUPPORTED";
    default: return "unknown error";
    }
}

// Dereferences surface, so callers test for null first.
bool IsPlaceholderGLES30(const RenderSurfaceGLES30* surface)
{
    return surface->kind == kSurfacePlaceholderGLES30;
}

FramebufferGLES30* CreateFramebufferGLES30(const RenderTargetSetGLES30& description, int64_t existingName)
{
    FramebufferGLES30* framebuffer = new FramebufferGLES30;
    framebuffer->description = description;
    GlesFunctions& gl = Gl();
    GLint saved = 0;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved);
    // The parameter is 64 bits wide so that every 32-bit name, 0 included, stays distinct from -1.
    // An adopted name 0 is what BindFramebufferGLES30 later treats as the display.
    if (existingName != -1)
    {
        framebuffer->name = uint32_t(existingName);
        framebuffer->adopted = true;
        return framebuffer;
    }
    gl.glGenFramebuffers(1, &framebuffer->name);
    // Generating only reserves the name; the first bind creates the object. The attach calls and
    // the status check below take no framebuffer name and work on this binding.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->name);
    for (int i = 0; i < description.colourCount && i < 4; ++i)
    {
        RenderSurfaceGLES30* colour = description.colour[i];
        if (colour && !IsPlaceholderGLES30(colour))
            colour->AttachAsColor(i, description.cubeFace);
    }
    if (description.depth)
        description.depth->AttachAsDepth(description.cubeFace);
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        ErrorString(FormatString("Framebuffer is not complete: %s", FramebufferStatusNameGLES30(status)));
    // Puts back what was bound on entry, so a cache miss in the middle of rendering does not
    // redirect the caller's drawing.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(saved));
    return framebuffer;
}

void DeleteFramebufferRecordGLES30(FramebufferGLES30* framebuffer)
{
    // A zeroed name skips the GL call; ForgetAllFramebuffersGLES30 relies on that. The record
    // itself is freed in either case.
    if (framebuffer->name != 0 && !framebuffer->adopted)
        Gl().glDeleteFramebuffers(1, &framebuffer->name);
    delete framebuffer;
}
} // namespace

bool RenderTargetSetGLES30::operator<(const RenderTargetSetGLES30& other) const
{
    if (colourCount != other.colourCount)
        return colourCount < other.colourCount;
    // std::less gives a total order even for pointers to unrelated objects, which the built-in <
    // does not promise. The order means nothing beyond telling sets apart.
    if (depth != other.depth)
        return std::less<const void*>()(depth, other.depth);
    if (cubeFace != other.cubeFace)
        return cubeFace < other.cubeFace;
    // Slots from colourCount on are ignored, so leftover pointers there do not make a second
    // framebuffer for the same targets.
    for (int i = 0; i < colourCount && i < 4; ++i)
    {
        if (colour[i] != other.colour[i])
            return std::less<const void*>()(colour[i], other.colour[i]);
    }
    return false;
}

FramebufferCacheGLES30::~FramebufferCacheGLES30()
{
    ForgetAllFramebuffersGLES30(*this);
}

FramebufferGLES30* GetFramebufferGLES30(FramebufferCacheGLES30& cache, const RenderTargetSetGLES30& description,
                                        int64_t existingName)
{
    const auto found = cache.framebuffers.find(description);
    if (found != cache.framebuffers.end())
        return found->second;
    FramebufferGLES30* framebuffer = CreateFramebufferGLES30(description, existingName);
    cache.framebuffers.emplace(description, framebuffer);
    return framebuffer;
}

// The cache keeps ownership of the result. Nothing evicts single entries, so each new combination
// of format, width and height stays allocated until the whole cache is emptied.
RenderBufferGLES30* GetScratchRenderbufferGLES30(FramebufferCacheGLES30& cache, uint32_t internalFormat, int width,
                                                 int height)
{
    const auto key = std::make_tuple(internalFormat, width, height);
    const auto found = cache.scratch.find(key);
    if (found != cache.scratch.end())
        return found->second;
    RenderBufferGLES30* renderbuffer = new RenderBufferGLES30(internalFormat, width, height, 1, 0);
    cache.scratch.emplace(key, renderbuffer);
    return renderbuffer;
}

// Equal arguments return the same renderbuffer pointers, so the description built here compares
// equal too and the second call finds the first one's framebuffer.
FramebufferGLES30* GetScratchFramebufferGLES30(FramebufferCacheGLES30& cache, uint32_t colourFormat,
                                               uint32_t depthFormat, int width, int height)
{
    RenderTargetSetGLES30 description;
    if (colourFormat != 0)
    {
        description.colourCount = 1;
        description.colour[0] = GetScratchRenderbufferGLES30(cache, colourFormat, width, height);
    }
    if (depthFormat != 0)
        description.depth = GetScratchRenderbufferGLES30(cache, depthFormat, width, height);
    return GetFramebufferGLES30(cache, description);
}

bool SurfaceSetContains(const RenderTargetSetGLES30& description, const RenderSurfaceGLES30* surface)
{
    // Unused slots are null, so without this test a null surface would match every description
    // that has no depth.
    if (!surface)
        return false;
    if (description.depth == surface)
        return true;
    for (int i = 0; i < description.colourCount && i < 4; ++i)
    {
        if (description.colour[i] == surface)
            return true;
    }
    return false;
}

// Has to run while the surface still exists: a later surface allocated at the same address would
// otherwise compare equal and be given a framebuffer with the old attachments.
void ForgetSurfaceFramebuffersGLES30(FramebufferCacheGLES30& cache, const RenderSurfaceGLES30* surface)
{
    std::vector<FramebufferGLES30*> doomed;
    for (auto it = cache.framebuffers.begin(); it != cache.framebuffers.end();)
    {
        if (SurfaceSetContains(it->first, surface))
        {
            doomed.push_back(it->second);
            // erase returns the next entry; advancing the erased iterator would be undefined. The
            // records are collected and freed after the walk.
            it = cache.framebuffers.erase(it);
        }
        else
            ++it;
    }
    for (FramebufferGLES30* framebuffer : doomed)
        DeleteFramebufferRecordGLES30(framebuffer);
}

void DestroyAllFramebuffersGLES30(FramebufferCacheGLES30& cache)
{
    for (auto& entry : cache.framebuffers)
        DeleteFramebufferRecordGLES30(entry.second);
    cache.framebuffers.clear();
    for (auto& entry : cache.scratch)
        delete entry.second;
    cache.scratch.clear();
}

// Names are zeroed first, so the shared teardown frees the memory but finds no GL framebuffer to
// delete. This order matters: once DestroyAllFramebuffersGLES30 has run, the records are gone.
void ForgetAllFramebuffersGLES30(FramebufferCacheGLES30& cache)
{
    for (auto& entry : cache.framebuffers)
        entry.second->name = 0;
    for (auto& entry : cache.scratch)
        entry.second->renderbuffer = 0;
    DestroyAllFramebuffersGLES30(cache);
}

void BindFramebufferGLES30(const FramebufferGLES30& framebuffer)
{
    const RenderTargetSetGLES30& description = framebuffer.description;
    const bool display = framebuffer.name == 0;
    GLenum drawBuffers[4];
    GLsizei drawCount = 0;
    // Room for the worst case: four colours, depth and stencil.
    GLenum invalidate[6];
    GLsizei invalidateCount = 0;
    for (int i = 0; i < description.colourCount && i < 4; ++i)
    {
        RenderSurfaceGLES30* colour = description.colour[i];
        if (!colour)
            continue;
        drawBuffers[drawCount++] = GL_COLOR_ATTACHMENT0 + i;
        if (colour->surfaceFlags & kSurfaceInvalidatePendingGLES30)
        {
            // GL names the buffers of framebuffer 0 GL_COLOR, GL_DEPTH and GL_STENCIL; the
            // attachment names are valid only for framebuffer objects. Clearing the bit makes each
            // request act once.
            invalidate[invalidateCount++] = display ? GLenum(GL_COLOR) : GLenum(GL_COLOR_ATTACHMENT0 + i);
            colour->surfaceFlags &= ~kSurfaceInvalidatePendingGLES30;
        }
    }
    RenderSurfaceGLES30* depth = description.depth;
    if (depth && !IsPlaceholderGLES30(depth) && (depth->surfaceFlags & kSurfaceInvalidatePendingGLES30))
    {
        invalidate[invalidateCount++] = display ? GLenum(GL_DEPTH) : GLenum(GL_DEPTH_ATTACHMENT);
        invalidate[invalidateCount++] = display ? GLenum(GL_STENCIL) : GLenum(GL_STENCIL_ATTACHMENT);
        depth->surfaceFlags &= ~kSurfaceInvalidatePendingGLES30;
    }
    GlesFunctions& gl = Gl();
    // The bind must precede the invalidation, which works on the bound framebuffer. Old contents
    // are dropped before the first draw, so the GPU need not load them.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.name);
    gl.glDrawBuffers(drawCount, drawBuffers);
    if (invalidateCount > 0)
        gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, invalidateCount, invalidate);
}

void BindDisplayFramebufferGLES30(const FramebufferGLES30* display)
{
    GlesFunctions& gl = Gl();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, display ? display->name : 0);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    gl.glDrawBuffers(1, &drawBuffer);
}
