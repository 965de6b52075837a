/*
 * Moves texture data from memory to GL and reads rendered pixels back. A full upload picks the
 * upload format, drops the old memory record, makes sure a GL name exists, binds the texture and
 * then walks the mip chain: PrepareLevel decodes or converts a level, SendLevel hands it to GL.
 * Offsets advance by the size in the source format, even when GL gets another one. The total
 * walked is recorded at the end, also when an upload stops early.
 */
#include "TextureUploadGLES20.h"

#include "TextureFormatsGLES20.h"

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
bool IsSrgb(int colorSpace)
{
    return colorSpace == 1 || colorSpace == 2;
}

// Creates the GL name on first use and stores it in the native texture map; later uploads of the
// same texture find it there and keep it.
GLuint EnsureTextureName(TextureID texture)
{
    GLuint name = GLuint(FindNativeTexture(texture));
    if (name == 0)
    {
        Gl().glGenTextures(1, &name);
        SetNativeTexture(texture, name);
    }
    return name;
}

// Binds through the device rather than with glBindTexture, so the device's own record of the unit
// stays right.
void Bind(GfxDevice& device, TextureID texture, TextureDimension dimension)
{
    device.SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
}

// Turns one source level into the bytes GL gets: decoded, converted or as
// they are. buffer is grown once (the first level is the largest).
const uint8_t* PrepareLevel(const uint8_t* source, int format, const UploadFormatGLES20& upload, int width,
                            int height, std::vector<uint8_t>& buffer)
{
    if (upload.decompress)
    {
        const GfxDeviceServices& services = GetGfxDeviceServices();
        // A 2 x 1 level is decoded into 4 x 4 pixels; the copy below then takes 2 pixels from the
        // first row only, 8 bytes in all.
        const int paddedWidth = std::max(width, 4), paddedHeight = std::max(height, 4);
        std::vector<uint32_t> decoded(size_t(paddedWidth) * size_t(paddedHeight));
        if (!services.decompressTextureLevel ||
            !services.decompressTextureLevel(format, width, height, source, paddedWidth, paddedHeight, decoded.data()))
        {
            ErrorString(FormatString("OpenGLES: no decoder for texture format %d", format));
            return nullptr;
        }
        // The decoder works in whole blocks: levels narrower than 4 pixels
        // sit in a wider buffer and are repacked to width x height.
        buffer.resize(std::max(buffer.size(), size_t(width) * size_t(height) * 4));
        for (int y = 0; y < height; ++y)
            std::memcpy(buffer.data() + size_t(y) * size_t(width) * 4, decoded.data() + size_t(y) * size_t(paddedWidth),
                        size_t(width) * 4);
        return buffer.data();
    }
    // Also covers compressed data the GPU takes as it is. The result points into source here and
    // into buffer otherwise, so use it before the next call with the same buffer.
    if (upload.format == format)
        return source;
    PixelFormat from, to;
    if (!TexturePixelFormatGLES20(format, from) || !TexturePixelFormatGLES20(upload.format, to))
    {
        ErrorString(FormatString("OpenGLES: cannot convert texture format %d to %d", format, upload.format));
        return nullptr;
    }
    // Rows are packed without padding, which matches the unpack alignment of 1 set by the uploads.
    const size_t bytes = size_t(width) * size_t(height) * size_t(to.GetBytesPerPixel());
    buffer.resize(std::max(buffer.size(), bytes));
    ConvertPixelsGLES20(source, width * from.GetBytesPerPixel(), from, buffer.data(), width * to.GetBytesPerPixel(),
                        to, width, height);
    return buffer.data();
}

// Sends one level to target; false when the upload format has no GL format.
bool SendLevel(GLenum target, int level, const UploadFormatGLES20& upload, bool srgb, int width, int height,
               const uint8_t* pixels)
{
    GlesFunctions& gl = Gl();
    if (upload.isCompressed)
    {
        uint32_t internalFormat = 0;
        int size = 0;
        CompressedLevelSizeGLES20(upload.format, srgb, width, height, internalFormat, size);
        // Also 0 when sRGB is asked of a code whose table row has no sRGB format, such as 30 to
        // 36.
        if (internalFormat == 0)
        {
            ErrorString(FormatString("Format not supported: %u!", unsigned(upload.format)));
            return false;
        }
        gl.glCompressedTexImage2D(target, level, internalFormat, width, height, 0, size, pixels);
        return true;
    }
    const uint32_t format = UploadGLFormatGLES20(upload.format, srgb);
    if (format == 0)
    {
        ErrorString(FormatString("Format not supported: %u!", unsigned(upload.format)));
        return false;
    }
    gl.glTexImage2D(target, level, GLint(UploadGLInternalFormatGLES20(upload.format, srgb)), width, height, 0, format,
                    UploadGLTypeGLES20(upload.format), pixels);
    return true;
}

bool CheckRemaining(int levelSize, int remaining, int level)
{
    // A negative remaining fails too, as when the data ends before a cube face starts.
    if (levelSize <= remaining)
        return true;
    ErrorString(FormatString("OpenGLES: texture data ends inside level %d (%d bytes left, %d needed)", level,
                             remaining, levelSize));
    return false;
}

// total counts source bytes walked, skipped levels included, not the size GL holds after decoding
// or conversion.
void Record(TextureID texture, int total)
{
    RegisterExternalAllocation(TextureMemoryKeyGLES20(texture), size_t(total), nullptr, __FILE__, __LINE__);
}
} // namespace

const void* TextureMemoryKeyGLES20(TextureID texture)
{
    // The ID serves only as a key; the pointer is no address and must not be dereferenced.
    return reinterpret_cast<const void*>(uintptr_t(texture.m_ID));
}

void UploadTexture2DGLES20(GfxDevice& device, TextureID texture, TextureDimension dimension, const uint8_t* data,
                           int dataSize, int width, int height, int format, int mipCount, int skipLevels,
                           int colorSpace)
{
    if (dimension != kTexDim2D)
    {
        ErrorString(FormatString("Incorrect texture dimension! (dimension = %d)", int(dimension)));
        return;
    }
    const UploadFormatGLES20 upload = GetUploadFormatGLES20(format);
    UnregisterExternalAllocation(TextureMemoryKeyGLES20(texture), __FILE__, __LINE__);
    EnsureTextureName(texture);
    Bind(device, texture, kTexDim2D);
    GlesFunctions& gl = Gl();
    // Source rows are tightly packed. With GL's default alignment of 4, a 5-pixel RGB24 row of 15
    // bytes would be read as 16.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (g_GraphicsCaps.hasTextureMaxLevel)
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, mipCount - 1);

    const bool srgb = IsSrgb(colorSpace);
    // Clamped so that the last level is never skipped. Skipped levels are still walked, as their
    // sizes give the offset of the next one.
    const int skip = std::max(0, std::min(mipCount - 1, skipLevels));
    int dropped = 0, total = 0;
    std::vector<uint8_t> buffer;
    for (int i = 0; i < mipCount; ++i)
    {
        const int levelSize = TextureLevelSizeGLES20(format, width, height);
        if (!data || !CheckRemaining(levelSize, dataSize - total, i))
            break;
        if (i >= skip)
        {
            // Levels too large for the GPU are dropped and the rest move up: with a limit of 2048,
            // a 4096 texture sends its level 1 as GL level 0 (1 - 0 - 1).
            if (width > g_GraphicsCaps.maxTextureSize || height > g_GraphicsCaps.maxTextureSize)
                ++dropped;
            else
            {
                const uint8_t* pixels = PrepareLevel(data + total, format, upload, width, height, buffer);
                // A failure ends the loop but not the function, so the levels walked before it are
                // still recorded.
                if (!pixels || !SendLevel(GL_TEXTURE_2D, i - skip - dropped, upload, srgb, width, height, pixels))
                    break;
            }
        }
        total += levelSize;
        // Each side halves on its own and stops at 1: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    Record(texture, total);
}

void UploadTextureSubData2DGLES20(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                                  int mipLevel, int x, int y, int width, int height, int format, int colorSpace)
{
    UploadFormatGLES20 upload = GetUploadFormatGLES20(format);
    // Without a GL name there is no storage to update, so the texture must have been uploaded
    // before.
    if (FindNativeTexture(texture) == 0 || !data || width <= 0 || height <= 0)
        return;
    // Both flags are tested, since a compressed format the GPU lacks has isCompressed cleared and
    // decompress set.
    if (upload.isCompressed || upload.decompress)
    {
        ErrorString(FormatString("OpenGLES: compressed format %d cannot update a rectangle", format));
        return;
    }
    if (!CheckRemaining(TextureLevelSizeGLES20(format, width, height), dataSize, mipLevel))
        return;
    Bind(device, texture, kTexDim2D);
    GlesFunctions& gl = Gl();
    // glTexSubImage2D writes to the active unit's texture, and Bind put this one on unit 0.
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> buffer;
    const uint8_t* pixels = PrepareLevel(data, format, upload, width, height, buffer);
    const bool srgb = IsSrgb(colorSpace);
    // mipLevel goes to GL as it is, so it counts the levels GL holds, after those a full upload
    // skipped or dropped. ES 2.0 wants the same format as at upload, so colorSpace has to agree as
    // well.
    if (pixels)
        gl.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, UploadGLFormatGLES20(upload.format, srgb),
                           UploadGLTypeGLES20(upload.format), pixels);
}

void UploadTextureCubeGLES20(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                             int faceDataSize, int size, int format, int mipCount, int colorSpace)
{
    const UploadFormatGLES20 upload = GetUploadFormatGLES20(format);
    UnregisterExternalAllocation(TextureMemoryKeyGLES20(texture), __FILE__, __LINE__);
    EnsureTextureName(texture);
    Bind(device, texture, kTexDimCube);
    Gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool srgb = IsSrgb(colorSpace);
    std::vector<uint8_t> buffer;
    int total = 0;
    // Faces lie faceDataSize bytes apart, each with its whole mip chain. For size 4, RGBA32 and 3
    // levels a face needs 64 + 16 + 4 = 84 bytes, so with packed faces number 2 starts at 168.
    for (int face = 0; face < 6 && data; ++face)
    {
        const int faceStart = face * faceDataSize;
        int offset = 0;
        int levelSizePixels = size;
        for (int level = 0; level < mipCount; ++level)
        {
            const int levelSize = TextureLevelSizeGLES20(format, levelSizePixels, levelSizePixels);
            // The first test keeps a level from running into the next face's data and ends the
            // upload without a message; the second checks against the whole buffer.
            if (offset + levelSize > faceDataSize || !CheckRemaining(levelSize, dataSize - faceStart - offset, level))
            {
                // The old record is already gone, so what was sent so far has to be recorded
                // before leaving.
                Record(texture, total);
                return;
            }
            const uint8_t* pixels =
                PrepareLevel(data + faceStart + offset, format, upload, levelSizePixels, levelSizePixels, buffer);
            if (!pixels || !SendLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, upload, srgb, levelSizePixels,
                                      levelSizePixels, pixels))
            {
                Record(texture, total);
                return;
            }
            offset += levelSize;
            total += levelSize;
            levelSizePixels = std::max(1, levelSizePixels / 2);
        }
    }
    Record(texture, total);
}

bool ReadbackImageGLES20(const ImageReference& image, int x, int y, int width, int height, int destinationX,
                         int destinationY)
{
    // Must come first: the framebuffer check and glReadPixels below act on the framebuffer bound
    // at that time.
    BindPendingTargetsGLES20();
    GlesFunctions& gl = Gl();
    if (image.IsEmpty() || width <= 0 || height <= 0 || destinationX < 0 || destinationY < 0 ||
        destinationX + width > image.width || destinationY + height > image.height)
        return false;
    static constexpr int kReadable[] = {1, 3, 4, 5, 7};
    int code = 0;
    // Finds the format code whose layout equals the image's; without one the function gives up
    // before any read.
    for (int candidate : kReadable)
    {
        PixelFormat layout;
        TexturePixelFormatGLES20(candidate, layout);
        if (PixelFormatEquals(layout, image.format))
            code = candidate;
    }
    if (code == 0)
        return false;
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    // Clears errors left by earlier calls, which would otherwise make a good read look failed.
    while (gl.glGetError() != GL_NO_ERROR)
    {
    }
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const int bytesPerPixel = image.format.GetBytesPerPixel();
    uint8_t* destination = image.pixels + size_t(destinationY) * size_t(image.rowBytes) +
                           size_t(destinationX) * size_t(bytesPerPixel);
    GLint readFormat = 0, readType = 0;
    gl.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    gl.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    // Reads straight into the image only when the GPU's preferred format matches and the rows have
    // no gaps, because ES 2.0 has no row length setting for glReadPixels. A code without a GL
    // format, such as 5, takes the route below.
    if (uint32_t(readFormat) == UploadGLFormatGLES20(code, false) && uint32_t(readType) == UploadGLTypeGLES20(code) &&
        image.width == width && image.rowBytes == width * bytesPerPixel)
    {
        gl.glReadPixels(x, y, width, height, GLenum(readFormat), GLenum(readType), destination);
        return gl.glGetError() == GL_NO_ERROR;
    }
    // RGBA with unsigned bytes is the pair ES 2.0 accepts for ordinary colour buffers. Reading
    // into a temporary leaves the image untouched on failure, and the conversion then steps by
    // image.rowBytes, so a rectangle inside a wider image works.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (gl.glGetError() != GL_NO_ERROR)
        return false;
    PixelFormat rgbaLayout;
    TexturePixelFormatGLES20(4, rgbaLayout);
    ConvertPixelsGLES20(rgba.data(), width * 4, rgbaLayout, destination, image.rowBytes, image.format, width, height);
    return true;
}
