/*
 * Uploads BGRA frames from CPU memory into GL ES textures and hands out their names.
 * CMVideoSampling_Initialize makes the cache; then, for each frame, CMVideoSampling_SampleBuffer
 * drops the previous texture, has the pixels staged and uploaded into a new one, sets its sampling
 * state and returns its name. Ownership runs through shared pointers: the last reference to a
 * CVTexture deletes the GL name. The cache itself holds no textures, just the upload format and a
 * scratch buffer that every upload overwrites.
 */
#include "Classes/VideoSampling.h"

#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/ShellConsole.h"
#include "Classes/ShellState.h"
#include "Runtime/IPhone/EngineInterface.h"

#include "Platform/Gles/GlesFunctions.h"
#include "Platform/Media/PixelBuffer.h"

#include <cstdio>
#include <vector>

struct CVTextureCache
{
    bool bgraUpload = false; // the context takes BGRA pixels as they are
    std::vector<uint8_t> staging;
};

namespace
{
// The platform's status for an API without a texture cache.
constexpr int kCVReturnUnsupported = -6661;
constexpr int kCVReturnInvalidSize = -6662;
// Bounds each side, so the staging size stays within 16384 * 16384 * 4 = 1073741824 bytes, which
// fits even a 32-bit size_t.
constexpr int kMaxTextureSide = 16384;

bool IsMetal() { return KeltoSelectedRenderingAPI() == kKeltoApiMetal; }
bool IsGles() { return KeltoSelectedRenderingAPI() == kKeltoApiOpenGLES2 || KeltoSelectedRenderingAPI() == kKeltoApiOpenGLES3; }

void PrintStatus(const char* what, int status)
{
    // snprintf cuts a longer message to 127 characters and still ends it with a zero.
    char line[128];
    std::snprintf(line, sizeof(line), "Error at %s: %d\n", what, status);
    KeltoPrintLine(line);
}

// Tight rows, swizzled to RGBA when the context cannot take BGRA.
const uint8_t* StagePixels(CVTextureCache& cache, const Media::PixelBuffer& image, size_t width, size_t height)
{
    // The returned pointer is into this vector, so it holds only until the next upload resizes it
    // or a flush clears it.
    cache.staging.resize(width * height * 4);
    for (size_t y = 0; y < height; ++y)
    {
        const uint8_t* from = image.Row(y);
        // Rows are packed without padding: at width 4, row 2 starts at byte 2 * 4 * 4 = 32,
        // whatever the stride of the source.
        uint8_t* to = cache.staging.data() + y * width * 4;
        for (size_t x = 0; x < width; ++x)
        {
            // Without BGRA upload, bytes 0 and 2 trade places: B, G, R, A of 10, 20, 30, 255
            // becomes 30, 20, 10, 255. Otherwise the pixel is copied as it is.
            to[x * 4 + 0] = from[x * 4 + (cache.bgraUpload ? 0 : 2)];
            to[x * 4 + 1] = from[x * 4 + 1];
            to[x * 4 + 2] = from[x * 4 + (cache.bgraUpload ? 2 : 0)];
            to[x * 4 + 3] = from[x * 4 + 3];
        }
    }
    return cache.staging.data();
}
} // namespace

CVTexture::~CVTexture()
{
    // A texture can outlive the GL function table; its name is then left alone instead of calling
    // through a missing pointer.
    if (glName && g_GlesFunctions && Gl().glDeleteTextures)
        Gl().glDeleteTextures(1, &glName);
}

bool CanUseCVTextureCache() { return g_ShellCapabilities.videoTextureCache; }

CVTextureCacheRef CreateCVTextureCache()
{
    if (!IsGles() || !KeltoMainEAGLContext())
    {
        // No Metal device exists here, and GL needs the main context.
        PrintStatus("CVOpenGLESTextureCacheCreate", kCVReturnUnsupported);
        return nullptr;
    }
    auto cache = std::make_shared<CVTextureCache>();
    cache->bgraUpload = GlesHasExtension("GL_EXT_texture_format_BGRA8888");
    return cache;
}

void FlushCVTextureCache(const CVTextureCacheRef& cache)
{
    // clear() keeps the vector's capacity, so the next frame of the same size needs no new
    // allocation. Textures already made are unaffected.
    if (cache)
        cache->staging.clear();
}

CVTextureRef CreateTextureFromCVTextureCache(const CVTextureCacheRef& cache, const std::shared_ptr<Media::PixelBuffer>& image,
                                             size_t width, size_t height)
{
    if (!cache || !image)
        return nullptr;
    // A size below the image's is accepted and uploads its leading rows and columns; a larger one
    // would make StagePixels read past the pixel buffer.
    if (width == 0 || height == 0 || width > image->GetWidth() || height > image->GetHeight() || width > kMaxTextureSide ||
        height > kMaxTextureSide)
    {
        PrintStatus("CVOpenGLESTextureCacheCreateTextureFromImage", kCVReturnInvalidSize);
        return nullptr;
    }
    auto texture = std::make_shared<CVTexture>();
    texture->image = image;
    texture->flipped = true; // the first row is at texture coordinate 0
    Gl().glGenTextures(1, &texture->glName);
    KELTO_CHECK_GLES_ERROR();
    Gl().glBindTexture(GL_TEXTURE_2D, texture->glName);
    KELTO_CHECK_GLES_ERROR();
    const uint8_t* pixels = StagePixels(*cache, *image, width, height);
    const GLenum format = cache->bgraUpload ? GL_BGRA_EXT : GL_RGBA;
    // Staged rows are width * 4 bytes, a multiple of 4, so this alignment adds no padding; a
    // leftover value of 8 would skew images of odd width.
    Gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // ES 2 wants the internal format equal to the pixel format, hence BGRA in both places. GL
    // copies the pixels before returning, which frees the staging buffer for the next upload.
    Gl().glTexImage2D(GL_TEXTURE_2D, 0, cache->bgraUpload ? GL_BGRA_EXT : GL_RGBA, GLsizei(width), GLsizei(height), 0, format,
                      GL_UNSIGNED_BYTE, pixels);
    KELTO_CHECK_GLES_ERROR();
    Gl().glBindTexture(GL_TEXTURE_2D, 0);
    KELTO_CHECK_GLES_ERROR();
    return texture;
}

unsigned GetGLTextureFromCVTextureCache(const CVTextureRef& texture)
{
    KELTO_SHELL_ASSERT(!IsMetal(), "KeltoSelectedRenderingAPI() != apiMetal");
    return texture ? texture->glName : 0;
}

void* GetMetalTextureFromCVTextureCache(const CVTextureRef& texture)
{
    KELTO_SHELL_ASSERT(IsMetal(), "KeltoSelectedRenderingAPI() == apiMetal");
    return texture ? texture->metalTexture : nullptr;
}

intptr_t GetTextureFromCVTextureCache(const CVTextureRef& texture)
{
    // Choosing the getter by API keeps the asserts in both from firing. No texture gives 0 either
    // way.
    if (IsMetal())
        return reinterpret_cast<intptr_t>(GetMetalTextureFromCVTextureCache(texture));
    return static_cast<intptr_t>(GetGLTextureFromCVTextureCache(texture));
}

std::shared_ptr<Media::PixelBuffer> CreatePixelBufferForCVTextureCache(size_t width, size_t height)
{
    return Media::PixelBuffer::Create(width, height);
}

CVTextureRef CreateReadableRTFromCVTextureCache(const CVTextureCacheRef& cache, size_t width, size_t height,
                                               std::shared_ptr<Media::PixelBuffer>* pixelBuffer)
{
    std::shared_ptr<Media::PixelBuffer> buffer = CreatePixelBufferForCVTextureCache(width, height);
    // Handed out before the upload, so the caller receives the buffer even when no texture can be
    // made from it.
    if (pixelBuffer)
        *pixelBuffer = buffer;
    return CreateTextureFromCVTextureCache(cache, buffer, width, height);
}

bool IsCVTextureFlipped(const CVTextureRef& texture) { return texture && texture->flipped; }

void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling();
    // May be null, for instance under Metal; sampling then still reports frame sizes but returns 0
    // as the texture.
    sampling->cvTextureCache = CreateCVTextureCache();
}

void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    sampling->cvImageBuffer.reset();
    sampling->cvTextureCacheTexture.reset();
    sampling->cvTextureCache.reset();
    // GL ignores a name of 0, so the second slot needs no test. Zeroing both afterwards lets this
    // function run twice without deleting the names again.
    if (sampling->glTex[0])
    {
        const GLuint names[2] = {GLuint(sampling->glTex[0]), GLuint(sampling->glTex[1])};
        Gl().glDeleteTextures(2, names);
    }
    sampling->glTex[0] = sampling->glTex[1] = 0;
}

intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const Media::SampleBuffer* buffer, size_t* width,
                                      size_t* height)
{
    sampling->cvImageBuffer.reset();
    // Without an image, width, height and the last texture stay as they were, so
    // CMVideoSampling_LastSampledTexture still answers with the earlier frame.
    if (!buffer || !buffer->image)
        return 0;
    const std::shared_ptr<Media::PixelBuffer> image = buffer->image;
    *width = image->GetWidth();
    *height = image->GetHeight();
    if (sampling->cvTextureCacheTexture)
    {
        // Released before the new upload, so the sampling does not hold two frames' textures at
        // once. A name returned earlier is therefore good only until the next frame, unless
        // someone else shares the CVTexture.
        sampling->cvTextureCacheTexture.reset();
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(sampling->cvTextureCache, image, *width, *height);
    const intptr_t result = sampling->cvTextureCacheTexture ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;
    sampling->cvImageBuffer = image;
    if (IsGles())
    {
        Gl().glBindTexture(GL_TEXTURE_2D, GLuint(result));
        KELTO_CHECK_GLES_ERROR();
        Gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        KELTO_CHECK_GLES_ERROR();
        // The default minifying filter expects mipmaps, and just level 0 is uploaded; without this
        // the texture would be incomplete and sample as black.
        Gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        KELTO_CHECK_GLES_ERROR();
        // ES 2 requires edge clamping for sizes that are not powers of two, as video frames often
        // are.
        Gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        KELTO_CHECK_GLES_ERROR();
        Gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        KELTO_CHECK_GLES_ERROR();
        Gl().glBindTexture(GL_TEXTURE_2D, 0);
        KELTO_CHECK_GLES_ERROR();
    }
    return result;
}

intptr_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling)
{
    return sampling->cvTextureCacheTexture ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;
}
