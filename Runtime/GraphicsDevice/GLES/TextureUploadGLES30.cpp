/*
 * Turns texture bytes in memory into OpenGL ES 3.0 texture levels for 2D, cube and 3D textures and
 * for rectangles of a level. A whole 2D or cube upload chooses a path from the format, binds the
 * texture, and hands the chain of levels to a per-level writer, which walks it with a running byte
 * offset and stops at the first level that does not fit. What was sent then sets
 * GL_TEXTURE_MAX_LEVEL and the size in the allocation registry. The writers fill whatever texture
 * is bound and rely on an unpack alignment of 1, so the binding step has to come before them.
 */
#include "TextureUploadGLES30.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/GLES/TextureFormatsGLES30.h"
#include "Runtime/GraphicsDevice/GLES/TextureUploadGLES20.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"
#include "Runtime/Image/Blit.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace
{

// How the bytes of a format reach GL. ChooseUploadPathGLES30 settles it once per upload, and all
// levels and cube faces of that upload then share it.
enum class UploadPathGLES30
{
    Plain,
    Convert,
    Compressed,
    Decompress,
};

// Halves by shifting and stops at 1, because a mip chain keeps a finished edge at 1 while the
// other goes on shrinking. An edge of 10 gives 10, 5, 2, 1 and then 1 again.
int LevelEdgeGLES30(int size, int level)
{
    return std::max(1, size >> level);
}

// Adds 3 and clears the two low bits: 1 becomes 4, 5 becomes 8 and 8 stays 8. Decoded images are
// laid out with both edges rounded this way.
int RoundUpTo4GLES30(int value)
{
    return (value + 3) & ~3;
}

// The order of the tests matters. A compressed format is settled first by the caps table, and a
// code outside the table counts as unsupported instead of being looked up out of range. Of the
// remaining formats only codes 5 and 8 are converted; the rest go out as they are.
UploadPathGLES30 ChooseUploadPathGLES30(int format)
{
    const bool compressed = IsCompressedFormatGLES30(format);
    if (compressed && !(format >= 0 && format < kTextureFormatCapsCount && g_GraphicsCaps.supportsTextureFormat[format]))
    {
        ConsolePrintf("WARNING: %s compressed texture format not supported, decompressing!\n",
                      CompressedFormatFamilyName(format));
        return UploadPathGLES30::Decompress;
    }
    if (format == 5 || format == 8)
    {
        ConsolePrintf("WARNING: no native support for texture format %d, converting to %d!\n", format,
                      GetTextureFormatRowGLES30(format).conversionTarget);
        return UploadPathGLES30::Convert;
    }
    return compressed ? UploadPathGLES30::Compressed : UploadPathGLES30::Plain;
}

// Gives the texture a GL name before the device is asked to bind it. The upload calls that follow
// address the bound texture, not a name, so nothing may bind another one in between.
void PrepareUploadTargetGLES30(GfxDevice& device, TextureID texture, TextureDimension dimension)
{
    EnsureTextureNameGLES30(texture);
    device.SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
    // With alignment 1 GL steps from row to row by exactly the bytes of its pixels. Under the
    // default of 4, a row of 5 three-byte pixels would be taken as 16 bytes instead of 15 and the
    // image would shear.
    Gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// False (with an error) when a level of size bytes does not fit in what is left.
bool LevelFitsGLES30(int64_t levelSize, int64_t remaining, int level)
{
    // remaining may be negative, as for a cube face that starts past the end of the data. The
    // comparison then fails as it should, and only the message clamps the number to 0.
    if (levelSize <= remaining)
        return true;
    ErrorString(FormatString("OpenGLES: texture data ends inside level %d (%lld bytes left, %lld needed)", level,
                             (long long)std::max<int64_t>(remaining, 0), (long long)levelSize));
    return false;
}

// Unregisters first, so that uploading again under the same texture ID replaces the old record
// instead of adding to it. A negative count is recorded as 0.
void RecordTextureBytesGLES30(TextureID texture, int bytes)
{
    const void* key = TextureMemoryKeyGLES20(texture);
    UnregisterExternalAllocation(key, __FILE__, __LINE__);
    RegisterExternalAllocation(key, size_t(std::max(bytes, 0)), nullptr, __FILE__, __LINE__);
}

// A view of width x height pixels of a texture format code.
ImageReference ImageViewGLES30(int format, int width, int height, const uint8_t* pixels)
{
    // The view needs a writable pointer, hence the cast. Views made over source data are used here
    // only as the source of a Blit, which keeps the caller's bytes unchanged.
    return ImageReference(width, height, GetRowBytes(width, format), GetPixelFormatForTextureFormat(format),
                          const_cast<uint8_t*>(pixels));
}

// Decodes one compressed image into rgba (stride paddedWidth pixels).
bool DecodeLevelGLES30(int format, int width, int height, const uint8_t* source, int paddedWidth, int paddedHeight,
                 uint8_t* rgba)
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    // The decoder is a service that may be unset; a null pointer counts as a failed decode.
    return services.decompressTextureLevel &&
           services.decompressTextureLevel(format, width, height, source, paddedWidth, paddedHeight,
                                           reinterpret_cast<uint32_t*>(rgba));
}

// Levels that go to GL straight from the data, as compressed blocks or as
// pixels of the row's format and type.
UploadedLevelsGLES30 UploadLevelsAsTheyAreGLES30(GLenum target, int format, bool srgb, int width, int height,
                                          int levelCount, const uint8_t* data, int dataSize, bool compressed)
{
    const TextureFormatRowGLES30& row = GetTextureFormatRowGLES30(format);
    // The sRGB format is taken only when the row has one. With 0 there, the level is stored as
    // linear even though srgb is true.
    const GLenum internalFormat = srgb && row.srgbInternalFormat ? row.srgbInternalFormat : row.linearInternalFormat;
    UploadedLevelsGLES30 sent;
    int64_t offset = 0;
    for (int i = 0; i < levelCount; ++i)
    {
        const int w = LevelEdgeGLES30(width, i), h = LevelEdgeGLES30(height, i);
        const int64_t size = CalculateImageSize(w, h, format);
        // Checked before GL sees the pointer, because GL reads the level without knowing where the
        // data ends. With 100 bytes given, a first level of 64 goes out and a second of 64 would
        // end the loop, as 36 are left.
        if (!data || !LevelFitsGLES30(size, dataSize - offset, i))
            break;
        if (compressed)
            Gl().glCompressedTexImage2D(target, i, internalFormat, w, h, 0, GLsizei(size), data + offset);
        else
            Gl().glTexImage2D(target, i, GLint(internalFormat), w, h, 0, row.format, row.type, data + offset);
        // Levels lie one after another without gaps, so the size of this one is also the distance
        // to the next.
        offset += size;
        sent.bytes += int(size);
        ++sent.levels;
    }
    return sent;
}

// Expects the texture to be bound already. Plain leaves the switch for the last return, which also
// covers a value outside the enumerators.
UploadedLevelsGLES30 RunUploadPathGLES30(UploadPathGLES30 path, GLenum target, int format, bool srgb, int width,
                                   int height, int levelCount, const uint8_t* data, int dataSize)
{
    switch (path)
    {
    case UploadPathGLES30::Decompress:
        return UploadDecompressedLevelsGLES30(target, format, srgb, width, height, levelCount, data, dataSize);
    case UploadPathGLES30::Convert:
        return UploadConvertedLevelsGLES30(target, format, GetTextureFormatRowGLES30(format).conversionTarget, srgb,
                                           width, height, levelCount, data, dataSize);
    case UploadPathGLES30::Compressed:
        return UploadCompressedLevelsGLES30(target, format, srgb, width, height, levelCount, data, dataSize);
    case UploadPathGLES30::Plain:
        break;
    }
    return UploadPlainLevelsGLES30(target, format, srgb, width, height, levelCount, data, dataSize);
}
} // namespace

uint32_t EnsureTextureNameGLES30(TextureID texture)
{
    GLuint name = GLuint(FindNativeTexture(texture));
    if (name == 0)
    {
        Gl().glGenTextures(1, &name);
        // Stored at once, or the next lookup would find nothing and make a second name for the
        // same texture.
        SetNativeTexture(texture, name);
    }
    return name;
}

// Does not ask whether the GPU takes the format. ChooseUploadPathGLES30 has done so for the
// uploads in this file; a direct caller has to do it first.
UploadedLevelsGLES30 UploadCompressedLevelsGLES30(uint32_t target, int format, bool srgb, int width, int height,
                                                  int levelCount, const uint8_t* data, int dataSize)
{
    return UploadLevelsAsTheyAreGLES30(target, format, srgb, width, height, levelCount, data, dataSize, true);
}

UploadedLevelsGLES30 UploadPlainLevelsGLES30(uint32_t target, int format, bool srgb, int width, int height,
                                             int levelCount, const uint8_t* data, int dataSize)
{
    // The plain path is where formats end up that fit no other, so the row is checked here. A
    // format of another kind logs an error and reports no levels and no bytes.
    if (GetTextureFormatRowGLES30(format).kind != TextureUploadKindGLES30::Plain)
    {
        ErrorString(FormatString("OpenGLES: texture format %d cannot be uploaded", format));
        return UploadedLevelsGLES30();
    }
    return UploadLevelsAsTheyAreGLES30(target, format, srgb, width, height, levelCount, data, dataSize, false);
}

// Blits each level into a CPU buffer in the target format and uploads that. What GL is told about
// the pixels therefore comes from the target's row, while the offset into data still moves by the
// level size of the original format.
UploadedLevelsGLES30 UploadConvertedLevelsGLES30(uint32_t target, int format, int conversionTarget, bool srgb,
                                                 int width, int height, int levelCount, const uint8_t* data,
                                                 int dataSize)
{
    const TextureFormatRowGLES30& row = GetTextureFormatRowGLES30(conversionTarget);
    const GLenum internalFormat = srgb && row.srgbInternalFormat ? row.srgbInternalFormat : row.linearInternalFormat;
    // Sized for the first level, which is the largest, so the later ones reuse it and overwrite
    // only its beginning.
    std::vector<uint8_t> buffer(CalculateImageSize(width, height, conversionTarget), 0);
    UploadedLevelsGLES30 sent;
    int64_t offset = 0;
    for (int i = 0; i < levelCount; ++i)
    {
        const int w = LevelEdgeGLES30(width, i), h = LevelEdgeGLES30(height, i);
        const int64_t size = CalculateImageSize(w, h, format);
        if (!data || !LevelFitsGLES30(size, dataSize - offset, i))
            break;
        Blit(ImageViewGLES30(conversionTarget, w, h, buffer.data()), ImageViewGLES30(format, w, h, data + offset), kBlitNoScale);
        Gl().glTexImage2D(target, i, GLint(internalFormat), w, h, 0, row.format, row.type, buffer.data());
        offset += size;
        // Counts the converted size, not the source size, because the converted pixels are what GL
        // receives.
        sent.bytes += int(CalculateImageSize(w, h, conversionTarget));
        ++sent.levels;
    }
    return sent;
}

UploadedLevelsGLES30 UploadDecompressedLevelsGLES30(uint32_t target, int format, bool srgb, int width, int height,
                                                    int levelCount, const uint8_t* data, int dataSize)
{
    const GLenum internalFormat = srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    // Room for the first level with both edges rounded up to 4, at 4 bytes a pixel. A 10 x 6 level
    // takes 12 x 8 x 4 = 384 bytes; the next, 5 x 3, takes 8 x 4 x 4 = 128 and fits in the same
    // buffer.
    std::vector<uint8_t> buffer(size_t(RoundUpTo4GLES30(width)) * size_t(RoundUpTo4GLES30(height)) * 4, 0);
    UploadedLevelsGLES30 sent;
    GlesFunctions& gl = Gl();
    int64_t offset = 0;
    for (int i = 0; i < levelCount; ++i)
    {
        const int w = LevelEdgeGLES30(width, i), h = LevelEdgeGLES30(height, i);
        const int paddedWidth = RoundUpTo4GLES30(w), paddedHeight = RoundUpTo4GLES30(h);
        const int64_t size = CalculateImageSize(w, h, format);
        if (!data || !LevelFitsGLES30(size, dataSize - offset, i))
            break;
        if (!DecodeLevelGLES30(format, w, h, data + offset, paddedWidth, paddedHeight, buffer.data()))
            ErrorString(FormatString("Decompressing level %d failed!", i));
        // The decoded rows are paddedWidth pixels apart: GL must skip the
        // padding or every row after the first would be skewed.
        if (paddedWidth != w)
            gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, paddedWidth);
        gl.glTexImage2D(target, i, GLint(internalFormat), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
        if (paddedWidth != w)
            gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        offset += size;
        sent.bytes += paddedWidth * paddedHeight * 4;
        ++sent.levels;
    }
    return sent;
}

void UploadTexture2DGLES30(GfxDevice& device, TextureID texture, TextureDimension dimension, const uint8_t* data,
                           int dataSize, int width, int height, int format, int mipCount, int skipLevels,
                           int colorSpace)
{
    const UploadPathGLES30 path = ChooseUploadPathGLES30(format);
    PrepareUploadTargetGLES30(device, texture, dimension);
    mipCount = std::max(mipCount, 1);
    // Leaves at least one level to upload: of 5 levels, a request to skip 7 skips 4.
    const int skip = std::clamp(skipLevels, 0, mipCount - 1);
    int64_t offset = 0;
    // Skipped levels are still present in the data, so their sizes are added up to find the first
    // one to send.
    for (int i = 0; i < skip; ++i)
        offset += CalculateImageSize(LevelEdgeGLES30(width, i), LevelEdgeGLES30(height, i), format);
    // Tests whether the skipped levels themselves lie within the data. After this dataSize -
    // offset cannot be negative, which the narrowing to int below relies on.
    if (!data || !LevelFitsGLES30(offset, dataSize, skip))
    {
        RecordTextureBytesGLES30(texture, 0);
        return;
    }
    // The first level kept becomes GL level 0, so its edges are passed as the base size. A 256 x
    // 128 texture with 2 levels skipped starts at 64 x 32.
    const UploadedLevelsGLES30 sent =
        RunUploadPathGLES30(path, GL_TEXTURE_2D, format, UsesSRGBGLES30(format, colorSpace), LevelEdgeGLES30(width, skip),
                      LevelEdgeGLES30(height, skip), mipCount - skip, data + offset, int(dataSize - offset));
    // Mipmapped sampling needs all levels up to this one to exist. Ending the range at the last
    // level sent keeps a chain that was cut short usable: 3 levels sent give 2 here.
    Gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(sent.levels, 1) - 1);
    RecordTextureBytesGLES30(texture, sent.bytes);
}

// Goes by the kind in the format's row, since the per-level writers define whole levels and this
// replaces part of an existing one. The fit is checked before the texture is bound, so data that
// is too short changes no GL state. The allocation record stays as it is, because the storage does
// not grow.
void UploadTextureSubData2DGLES30(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                                  int mipLevel, int x, int y, int width, int height, int format, int colorSpace)
{
    if (!data || width <= 0 || height <= 0)
        return;
    const TextureFormatRowGLES30& row = GetTextureFormatRowGLES30(format);
    const int64_t size = CalculateImageSize(width, height, format);
    if (!LevelFitsGLES30(size, dataSize, mipLevel))
        return;
    PrepareUploadTargetGLES30(device, texture, kTexDim2D);
    GlesFunctions& gl = Gl();
    const bool supported = format >= 0 && format < kTextureFormatCapsCount && g_GraphicsCaps.supportsTextureFormat[format];
    std::vector<uint8_t> buffer;
    if (row.kind == TextureUploadKindGLES30::Compressed && supported)
        gl.glCompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.linearInternalFormat,
                                     GLsizei(size), data);
    else if (row.kind == TextureUploadKindGLES30::Compressed)
    {
        ConsolePrintf("WARNING: %s compressed texture format not supported, decompressing!\n",
                      CompressedFormatFamilyName(format));
        const int paddedWidth = RoundUpTo4GLES30(width), paddedHeight = RoundUpTo4GLES30(height);
        buffer.assign(size_t(paddedWidth) * size_t(paddedHeight) * 4, 0);
        if (!DecodeLevelGLES30(format, width, height, data, paddedWidth, paddedHeight, buffer.data()))
            ErrorString("Decompressing texture data failed!");
        if (paddedWidth != width)
            gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, paddedWidth);
        gl.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
        if (paddedWidth != width)
            gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    else if (row.kind == TextureUploadKindGLES30::Convert)
    {
        ConsolePrintf("WARNING: no native support for texture format %d, converting to %d!\n", format,
                      row.conversionTarget);
        // A full upload of such a format stores its levels in the conversion target's layout, so
        // the rectangle has to arrive in that layout too.
        const TextureFormatRowGLES30& targetRow = GetTextureFormatRowGLES30(row.conversionTarget);
        buffer.assign(CalculateImageSize(width, height, row.conversionTarget), 0);
        Blit(ImageViewGLES30(row.conversionTarget, width, height, buffer.data()), ImageViewGLES30(format, width, height, data),
             kBlitNoScale);
        gl.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, targetRow.format, targetRow.type,
                           buffer.data());
    }
    else if (row.kind == TextureUploadKindGLES30::Plain)
        gl.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.format, row.type, data);
    else
        ErrorString(FormatString("OpenGLES: texture format %d cannot be uploaded", format));
    (void)colorSpace;
}

void UploadTextureCubeGLES30(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                             int faceDataSize, int size, int format, int mipCount, int colorSpace)
{
    const UploadPathGLES30 path = ChooseUploadPathGLES30(format);
    PrepareUploadTargetGLES30(device, texture, kTexDimCube);
    mipCount = std::max(mipCount, 1);
    const bool srgb = UsesSRGBGLES30(format, colorSpace);
    int total = 0;
    int levels = mipCount;
    for (int face = 0; face < 6; ++face)
    {
        const int64_t start = int64_t(face) * faceDataSize;
        // A face reads only its own bytes, and never past the data.
        const int64_t available = std::min<int64_t>(faceDataSize, dataSize - start);
        // Asks for a single byte, just to catch a face that starts at or past the end of the data.
        // The levels themselves are checked by the writer.
        if (!data || !LevelFitsGLES30(1, available, 0))
        {
            levels = 0;
            break;
        }
        // The six face targets are consecutive GL values, in the order +X, -X, +Y, -Y, +Z, -Z, so
        // adding the face number selects one.
        const UploadedLevelsGLES30 sent = RunUploadPathGLES30(path, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, format, srgb,
                                                        size, size, mipCount, data + start, int(available));
        total += sent.bytes;
        // A cube map needs the same levels on all faces, so the shortest face decides. If five
        // faces got 5 levels and one got 3, the highest level becomes 2.
        levels = std::min(levels, sent.levels);
    }
    Gl().glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, std::max(levels, 1) - 1);
    RecordTextureBytesGLES30(texture, total);
}

// Has its own level loop because depth halves as well and the data goes through glTexImage3D.
// Compressed formats are refused and recorded as 0 bytes. No colour space is passed in, so the
// linear internal format is used.
void UploadTexture3DGLES30(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize, int width,
                           int height, int depth, int format, int mipCount)
{
    const TextureFormatRowGLES30& own = GetTextureFormatRowGLES30(format);
    const bool convert = own.kind == TextureUploadKindGLES30::Convert;
    if (convert)
        ConsolePrintf("WARNING: no native support for texture format %d, converting to %d!\n", format,
                      own.conversionTarget);
    PrepareUploadTargetGLES30(device, texture, kTexDim3D);
    if (IsCompressedFormatGLES30(format))
    {
        ErrorString("Compressed 3D textures are not supported!");
        RecordTextureBytesGLES30(texture, 0);
        return;
    }
    const int uploadFormat = convert ? own.conversionTarget : format;
    const TextureFormatRowGLES30& row = GetTextureFormatRowGLES30(uploadFormat);
    if (row.kind != TextureUploadKindGLES30::Plain)
    {
        ErrorString(FormatString("OpenGLES: texture format %d cannot be uploaded", format));
        RecordTextureBytesGLES30(texture, 0);
        return;
    }
    mipCount = std::max(mipCount, 1);
    std::vector<uint8_t> buffer;
    // Holds the first level with all its slices; the later, smaller levels reuse it.
    if (convert)
        buffer.assign(size_t(std::max(depth, 1)) * size_t(height) * size_t(GetRowBytes(width, uploadFormat)), 0);
    GlesFunctions& gl = Gl();
    int64_t offset = 0;
    int total = 0, levels = 0;
    for (int i = 0; i < mipCount; ++i)
    {
        const int w = LevelEdgeGLES30(width, i), h = LevelEdgeGLES30(height, i), d = LevelEdgeGLES30(depth, i);
        // Rows times height times depth: 8 x 8 x 4 pixels of 4 bytes are 32 * 8 * 4 = 1024 bytes,
        // and the next level, 4 x 4 x 2, is 128.
        const int64_t sourceSize = int64_t(GetRowBytes(w, format)) * h * d;
        if (!data || !LevelFitsGLES30(sourceSize, dataSize - offset, i))
            break;
        const uint8_t* pixels = data + offset;
        if (convert)
        {
            // Blit works on flat images, so each slice gets its own pair of views. The two formats
            // can differ in row bytes, hence one slice distance for the source and one for the
            // target.
            const int64_t sliceSource = int64_t(GetRowBytes(w, format)) * h;
            const int64_t sliceTarget = int64_t(GetRowBytes(w, uploadFormat)) * h;
            for (int slice = 0; slice < d; ++slice)
                Blit(ImageViewGLES30(uploadFormat, w, h, buffer.data() + slice * sliceTarget),
                     ImageViewGLES30(format, w, h, pixels + slice * sliceSource), kBlitNoScale);
            pixels = buffer.data();
        }
        gl.glTexImage3D(GL_TEXTURE_3D, i, GLint(row.linearInternalFormat), w, h, d, 0, row.format, row.type, pixels);
        offset += sourceSize;
        total += int(int64_t(GetRowBytes(w, uploadFormat)) * h * d);
        ++levels;
    }
    gl.glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, std::max(levels, 1) - 1);
    RecordTextureBytesGLES30(texture, total);
}
