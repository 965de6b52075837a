#pragma once
// The bridge between pixel buffers and textures of the selected rendering
// API (the video texture cache), and CMVideoSampling, the per-stream state
// that turns each sample buffer into a texture for the video player and
// camera capture.
//
// Here the cache is a GL ES one that uploads each frame into a texture of
// its own (CPU pixel buffers cannot alias GPU memory on this platform); the
// Metal form has no device and reports its creation failure. Native texture
// value: the GL texture name (a Metal texture object under Metal).
//
// Threads: main thread, with the main display's GL context current.

#include <cstdint>
#include <memory>

namespace Media
{
class PixelBuffer;
struct SampleBuffer;
} // namespace Media

struct CVTextureCache;
// A texture over one pixel buffer; deleting it deletes the GL texture.
struct CVTexture
{
    unsigned glName = 0;
    void* metalTexture = nullptr;
    bool flipped = false;
    std::shared_ptr<Media::PixelBuffer> image; // kept while the texture is in use
    ~CVTexture();
};
using CVTextureRef = std::shared_ptr<CVTexture>;
using CVTextureCacheRef = std::shared_ptr<CVTextureCache>;

bool CanUseCVTextureCache();
// None (after "Error at CVOpenGLESTextureCacheCreate: %d") when the API has no cache.
CVTextureCacheRef CreateCVTextureCache();
void FlushCVTextureCache(const CVTextureCacheRef& cache);
// None when the cache or the image is missing, or (after "Error at
// CVOpenGLESTextureCacheCreateTextureFromImage: %d") when no texture can be
// made of that size.
CVTextureRef CreateTextureFromCVTextureCache(const CVTextureCacheRef& cache, const std::shared_ptr<Media::PixelBuffer>& image,
                                             size_t width, size_t height);
// The GL name; asserts "KeltoSelectedRenderingAPI() != apiMetal" under Metal.
unsigned GetGLTextureFromCVTextureCache(const CVTextureRef& texture);
// The Metal texture; asserts "KeltoSelectedRenderingAPI() == apiMetal" under GL.
void* GetMetalTextureFromCVTextureCache(const CVTextureRef& texture);
intptr_t GetTextureFromCVTextureCache(const CVTextureRef& texture);
// A BGRA pixel buffer; none for a bad size.
std::shared_ptr<Media::PixelBuffer> CreatePixelBufferForCVTextureCache(size_t width, size_t height);
CVTextureRef CreateReadableRTFromCVTextureCache(const CVTextureCacheRef& cache, size_t width, size_t height,
                                               std::shared_ptr<Media::PixelBuffer>* pixelBuffer);
bool IsCVTextureFlipped(const CVTextureRef& texture);

struct CMVideoSampling
{
    CVTextureCacheRef cvTextureCache;
    CVTextureRef cvTextureCacheTexture;
    std::shared_ptr<Media::PixelBuffer> cvImageBuffer;
    int32_t glTex[2] = {0, 0};
};

void CMVideoSampling_Initialize(CMVideoSampling* sampling);
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
// The native texture of the new frame; 0 when none could be made.
intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const Media::SampleBuffer* buffer, size_t* width,
                                      size_t* height);
intptr_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling);
