#pragma once
// The OpenGL ES 3.0 device's framebuffer cache: one GL framebuffer per
// distinct description of colour and depth surfaces, made on first use and
// kept (an incomplete one too, logged once) until a surface it holds is
// destroyed, the device goes, or the context is lost. A few scratch
// renderbuffers for internal copies live here as well.
//
// GL thread only.

#include <cstdint>
#include <map>
#include <tuple>

class RenderSurfaceGLES30;
class RenderBufferGLES30;

// A framebuffer's surfaces. Ordered by colourCount, depth, cubeFace, then the
// first colourCount colour pointers.
struct RenderTargetSetGLES30
{
    int32_t colourCount = 0; // 0 to 4
    RenderSurfaceGLES30* colour[4] = {nullptr, nullptr, nullptr, nullptr};
    RenderSurfaceGLES30* depth = nullptr;
    int32_t cubeFace = -1; // -1 none

    bool operator<(const RenderTargetSetGLES30& other) const;
};

struct FramebufferGLES30
{
    uint32_t name = 0;
    bool adopted = false; // the name is the shell's: never deleted here
    RenderTargetSetGLES30 description;

    RenderSurfaceGLES30* GetColor(int index) const { return description.colour[index]; }
    RenderSurfaceGLES30* GetDepth() const { return description.depth; }
};

struct FramebufferCacheGLES30
{
    FramebufferCacheGLES30() = default;
    // Frees what is left without GL calls (DestroyAll runs first normally).
    ~FramebufferCacheGLES30();
    FramebufferCacheGLES30(const FramebufferCacheGLES30&) = delete;
    FramebufferCacheGLES30& operator=(const FramebufferCacheGLES30&) = delete;

    std::map<RenderTargetSetGLES30, FramebufferGLES30*> framebuffers;
    std::map<std::tuple<uint32_t, int, int>, RenderBufferGLES30*> scratch; // (format, width, height)
};

// The cached framebuffer of description, made when absent: existingName -1
// makes a new GL framebuffer, any other value is adopted without GL calls
// (and never deleted here: its owner deletes it). An already cached
// description keeps its framebuffer.
FramebufferGLES30* GetFramebufferGLES30(FramebufferCacheGLES30& cache, const RenderTargetSetGLES30& description,
                                        int64_t existingName = -1);
// A single-sample renderbuffer of that format and size, made once.
RenderBufferGLES30* GetScratchRenderbufferGLES30(FramebufferCacheGLES30& cache, uint32_t internalFormat, int width,
                                                 int height);
// The framebuffer of scratch renderbuffers; a format of 0 means none.
FramebufferGLES30* GetScratchFramebufferGLES30(FramebufferCacheGLES30& cache, uint32_t colourFormat,
                                               uint32_t depthFormat, int width, int height);
// Deletes every cached framebuffer that holds surface (before it goes).
void ForgetSurfaceFramebuffersGLES30(FramebufferCacheGLES30& cache, const RenderSurfaceGLES30* surface);
bool SurfaceSetContains(const RenderTargetSetGLES30& description, const RenderSurfaceGLES30* surface);
// Deletes every framebuffer and scratch renderbuffer and empties the cache.
void DestroyAllFramebuffersGLES30(FramebufferCacheGLES30& cache);
// The same without any GL call (the context that owned them is gone).
void ForgetAllFramebuffersGLES30(FramebufferCacheGLES30& cache);

// Binds the framebuffer with its draw buffers, invalidating the attachments
// whose surfaces have an invalidate pending (and clearing their bits).
void BindFramebufferGLES30(const FramebufferGLES30& framebuffer);
// Binds the display framebuffer record's name (0 without one) with the
// single draw buffer GL_COLOR_ATTACHMENT0.
void BindDisplayFramebufferGLES30(const FramebufferGLES30* display);
