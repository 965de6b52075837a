// Textures and samplers of the Metal device: texture IDs map to records in
// the native-texture map; uploads convert formats the GPU lacks; sampling
// parameters pick one shared sampler state per distinct key.

#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/GraphicsDevice/Metal/TextureRecordMetal.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"
#include "Runtime/Image/Blit.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/PixelFormat.h"
#include "Runtime/Image/TextureFormat.h"

#include <algorithm>
#include <vector>

namespace
{
// The key of a texture's record in the memory statistics.
const void* TextureMemoryKeyMetal(TextureID id)
{
    // The ID's number itself becomes the pointer value, so it serves as a key and must not be
    // dereferenced. Registering and unregistering both build it here, which keeps the two in
    // agreement.
    return reinterpret_cast<const void*>(uintptr_t(id.m_ID));
}

// Longest side UploadTexture2D will create; it drops leading mip levels until both sides fit.
const int kMaxTextureSizeMetal = 4096;
const int kTextureFormatRGBA32 = 4;
const int kTextureFormatARGB32 = 5;
const int kTextureFormatRGBA4444 = 13;

// How one source format is held: the format the bytes must have when handed to Metal, then the
// pixel format of the texture, then the one used when colorSpace is 1. Where the last two are
// equal, the colour space makes no difference.
struct TextureFormatMetal
{
    int uploadFormat;
    int pixelFormat;
    int srgbPixelFormat;
};

// An uploadFormat that differs from the argument is what makes UploadImageMetal convert, so a row
// here decides both the texture's pixel format and whether its data is rewritten.
TextureFormatMetal PixelFormatForTextureMetal(int format)
{
    switch (format)
    {
    case 1: return {1, 1, 1};
    case 2: case 13: return {kTextureFormatRGBA4444, 42, 42};
    // Four source formats share one 32-bit layout. Format 4 already has it and passes through
    // unchanged, while 3, 5 and 8 are converted first.
    case 3: case 4: case 5: case 8: return {kTextureFormatRGBA32, 70, 71};
    case 6: return {6, 125, 125};
    case 7: return {7, 40, 40};
    case 9: return {9, 20, 20};
    case 14: return {14, 80, 81};
    case 17: return {17, 115, 115};
    case 30: return {30, 160, 161};
    case 31: return {31, 164, 165};
    case 32: return {32, 162, 163};
    case 33: return {33, 166, 167};
    case 41: return {41, 170, 170};
    case 42: return {42, 172, 172};
    case 43: return {43, 174, 174};
    case 44: return {44, 176, 176};
    case 45: return {45, 180, 181};
    case 46: return {46, 182, 183};
    case 47: return {47, 178, 179};
    // Pixel format 0 marks a format without an entry; UploadTextureSubData2D tests for it and
    // refuses the upload.
    default: return {format, 0, 0};
    }
}

bool IsPVRTCFormat(int format)
{
    return format >= 30 && format <= 33;
}

// A handle from the native-texture map is a record pointer in integer form.
// RegisterNativeTextureThreadable takes a handle that is the texture itself, so this cast must not
// be used on that one.
TextureRecordMetal* RecordFromHandle(NativeTextureHandle handle)
{
    return reinterpret_cast<TextureRecordMetal*>(handle);
}

// Bytes left of an upload; a level that does not fit stops it with an error.
struct UploadCursor
{
    const uint8_t* data;
    size_t remaining;

    // Only checks; it moves nothing. Each successful Take is followed by Advance with the same
    // size once the bytes are used. With 20 bytes left, Take(16) passes and Advance(16) leaves 4,
    // so another Take(16) reports the error and returns false.
    bool Take(size_t bytes, const char* what)
    {
        if (!data || bytes > remaining)
        {
            ErrorString(FormatString("Metal: %s upload stopped: its data ends before the level that needs %zu bytes",
                                     what, bytes));
            return false;
        }
        return true;
    }
    // Needs a preceding Take of the same size: remaining is unsigned and would wrap to a huge
    // value if more were subtracted than is left.
    void Advance(size_t bytes)
    {
        data += bytes;
        remaining -= bytes;
    }
};

// One image (a level, a depth slice or a rectangle of one) into the texture,
// converted when the upload format differs from the source format.
void UploadImageMetal(const uint8_t* data, int sourceFormat, const Mtl::Region& region, Mtl::Texture* texture,
                      int uploadFormat, int level, int slice)
{
    // The texture is null when its creation failed. Callers still walk their levels, and each
    // upload ends here.
    if (!texture)
        return;
    const int width = region.size.width;
    const int height = region.size.height;
    size_t rowBytes = size_t(GetRowBytes(width, sourceFormat));
    size_t imageBytes = CalculateImageSize(width, height, sourceFormat);
    // Declared outside the branch because data may point into it until ReplaceRegion has run.
    std::vector<uint8_t> converted;
    if (uploadFormat != sourceFormat)
    {
        // Both strides must describe the converted image from here on, not the source. Source rows
        // keep their own length in the reference below.
        rowBytes = size_t(GetRowBytes(width, uploadFormat));
        imageBytes = CalculateImageSize(width, height, uploadFormat);
        converted.resize(imageBytes);
        // ImageReference takes a mutable pointer, hence the const_cast; this one is used just as
        // the source of the Blit.
        const ImageReference from(width, height, GetRowBytes(width, sourceFormat),
                                  GetPixelFormatForTextureFormat(sourceFormat), const_cast<uint8_t*>(data));
        const ImageReference to(width, height, int(rowBytes), GetPixelFormatForTextureFormat(uploadFormat),
                                converted.data());
        Blit(to, from, kBlitNoScale);
        data = converted.data();
    }
    // Metal expects 0 for both strides of PVRTC data, which is not stored as rows of pixels.
    if (IsPVRTCFormat(uploadFormat))
        rowBytes = imageBytes = 0;
    texture->ReplaceRegion(region, level, slice, data, rowBytes, imageBytes);
}

// Uploads a full image at the origin. The two indices differ: slice picks a cube face, depthSlice
// is the z position inside a volume. The cube path passes the first, the volume path the second,
// and 2D textures leave both at 0.
void UploadLevelMetal(const uint8_t* data, int sourceFormat, int width, int height, Mtl::Texture* texture,
                      int uploadFormat, int level, int slice, int depthSlice)
{
    UploadImageMetal(data, sourceFormat, Mtl::Region{{0, 0, depthSlice}, {width, height, 1}}, texture, uploadFormat,
                     level, slice);
}
} // namespace

// The returned record still belongs to the map. UnregisterNativeTexture deletes it, so the pointer
// must not be kept across that call.
TextureRecordMetal* FindTextureMetal(TextureID texture)
{
    return RecordFromHandle(FindNativeTexture(texture));
}

// The returned sampler is owned by m_Samplers, so callers don't release it. Each record field read
// below has to be part of SamplerKey, or textures with different settings would share the first
// one's sampler.
Mtl::SamplerState* GfxDeviceMetal::GetSamplerMetal(const TextureRecordMetal& record)
{
    const uint64_t key = record.SamplerKey();
    auto found = m_Samplers.find(key);
    if (found != m_Samplers.end())
        return found->second.get();
    auto d = NewMetalObject<Mtl::SamplerDescriptor>(kMtlSamplerDescriptor);
    // Filter 0 yields 0 for min and mag with mip 1, filter 1 yields 1 with mip 1, and filter 2
    // yields 1 with mip 2. Filters 1 and 2 therefore differ only in how mip levels are sampled.
    const int filter = record.filter > 0 ? 1 : 0;
    d->minFilter = filter;
    d->magFilter = filter;
    d->mipFilter = record.filter == 2 ? 2 : 1;
    // Zero keeps the descriptor's default. Larger values are capped at 16, the most Metal accepts,
    // so a stored 40 becomes 16.
    if (record.anisotropy != 0)
        d->maxAnisotropy = std::min<int>(record.anisotropy, 16);
    const int address = record.wrap == 0 ? 2 : 0;
    d->rAddressMode = d->tAddressMode = d->sAddressMode = address;
    d->label = FormatString("Sampler_flt%i_wrap%i", int(record.filter), int(record.wrap));
    // Adopt takes over the reference that the New call returns; the plain Strong constructor, used
    // for borrowed textures elsewhere, adds one of its own.
    auto sampler = Mtl::Strong<Mtl::SamplerState>::Adopt(m_Device->NewSamplerStateWithDescriptor(*d.get()));
    return m_Samplers.emplace(key, sampler).first->second.get();
}

void GfxDeviceMetal::SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, TextureDimension,
                                float)
{
    // The stage indexes m_BoundTextures below, so it is checked before anything else.
    if (stage < 0 || stage >= kShaderTypeCount)
        return;
    // Units come from shader data: a bad file must not index past the
    // per-stage slots. Said once, since every draw would repeat it.
    if (samplerUnit < 0)
        samplerUnit = unit;
    // After the fallback above, samplerUnit can be negative only when unit is, so the single
    // lower-bound test on unit covers both.
    if (unit < 0 || unit >= kTextureUnitsMetal || samplerUnit >= kSamplerUnitsMetal)
    {
        if (!m_ReportedBadTextureUnit)
            ErrorString(FormatString("Metal: texture binding refused: unit %d, sampler %d (limits %d and %d)", unit,
                                     samplerUnit, kTextureUnitsMetal, kSamplerUnitsMetal));
        m_ReportedBadTextureUnit = true;
        return;
    }
    if (m_BoundTextures[stage][unit] == texture)
        return;
    TextureRecordMetal* record = FindTextureMetal(texture);
    if (!record)
        return;
    Mtl::SamplerState* sampler = GetSamplerMetal(*record);
    // The encoder is read only after this call, which may start the pass it belongs to. It can
    // still be null, hence the test that follows.
    MetalEnsureRenderPass();
    Mtl::RenderCommandEncoder* encoder = GetMetalModule().encoder.get();
    if (!encoder)
        return;
    if (stage == kShaderFragment)
    {
        encoder->SetFragmentTexture(record->texture.get(), unit);
        encoder->SetFragmentSamplerState(sampler, samplerUnit);
    }
    else if (stage == kShaderVertex)
    {
        encoder->SetVertexTexture(record->texture.get(), unit);
        encoder->SetVertexSamplerState(sampler, samplerUnit);
    }
    // Recorded only once the encoder has taken the texture. A call that left early for want of a
    // record or an encoder leaves the slot as it was, and the next call tries again.
    m_BoundTextures[stage][unit] = texture;
}

// Stores the settings in the record and touches no Metal object; GetSamplerMetal turns them into a
// sampler when SetTexture binds the texture. IDs without a record are ignored.
void GfxDeviceMetal::SetTextureParams(TextureID texture, TextureDimension, int filter, int wrap, int anisoLevel,
                                      bool hasMipMap, int)
{
    TextureRecordMetal* record = FindTextureMetal(texture);
    if (!record)
        return;
    record->filter = uint8_t(std::clamp(filter, 0, 2));
    record->wrap = uint8_t(std::clamp(wrap, 0, 1));
    // Clamped before narrowing: an unclamped 256 would become 0 in eight bits, which
    // GetSamplerMetal reads as "leave the default".
    record->anisotropy = uint8_t(std::clamp(anisoLevel, 0, 255));
    // Bit 0 holds whether the texture has mips; the other bits are kept.
    record->flags = uint8_t((record->flags & ~1u) | (hasMipMap ? 1u : 0u));
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    TextureRecordMetal* record = FindTextureMetal(texture);
    if (record && record->texture && name)
        record->texture->SetLabel(name);
}

// The new record retains the texture and belongs to whoever holds the handle, until
// RegisterNativeTexture consumes and deletes it.
NativeTextureHandle GfxDeviceMetal::WrapNativeTexture(void* nativeTexture)
{
    TextureRecordMetal* record = new TextureRecordMetal();
    record->texture = Mtl::Strong<Mtl::Texture>(static_cast<Mtl::Texture*>(nativeTexture));
    return NativeTextureHandle(record);
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, NativeTextureHandle handle)
{
    // The handle is WrapNativeTexture's record, not a texture: taking it as
    // one would retain a record as an object. Its texture is registered and
    // the wrapper freed.
    TextureRecordMetal* wrapper = RecordFromHandle(handle);
    // Must come before the delete: the wrapper's reference keeps the texture alive until the
    // registered record holds its own. A null handle registers a record without a texture.
    RegisterNativeTextureThreadable(texture, NativeTextureHandle(wrapper ? wrapper->texture.get() : nullptr));
    delete wrapper;
}

// Here the handle is the Metal texture itself. An ID that already has a record gets its texture
// swapped in place, so its filter, wrap and anisotropy settings survive; a new ID gets a fresh
// record.
void GfxDeviceMetal::RegisterNativeTextureThreadable(TextureID texture, NativeTextureHandle handle)
{
    Mtl::Texture* metalTexture = reinterpret_cast<Mtl::Texture*>(handle);
    if (TextureRecordMetal* record = FindTextureMetal(texture))
    {
        if (record->texture.get() == metalTexture)
            return;
        // The assignment retains the new texture and drops the record's reference to the old one.
        record->texture = Mtl::Strong<Mtl::Texture>(metalTexture);
        // Units that hold the ID still hold the old texture: bind again.
        for (auto& units : m_BoundTextures)
            for (TextureID& bound : units)
                if (bound == texture)
                    bound = TextureID(0xffffffffu);
        return;
    }
    TextureRecordMetal* record = new TextureRecordMetal();
    record->texture = Mtl::Strong<Mtl::Texture>(metalTexture);
    SetNativeTexture(texture, NativeTextureHandle(record));
    // Kept in step with the map: an ID enters the set when its record is made and leaves it in
    // UnregisterNativeTexture.
    m_RegisteredTextures.insert(texture.m_ID);
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    // Its memory leaves the statistics with it.
    UnregisterExternalAllocation(TextureMemoryKeyMetal(texture), __FILE__, __LINE__);
    // The record is found through the map, so it has to be deleted before the entry is removed.
    // For an unknown ID this deletes null, which does nothing.
    delete FindTextureMetal(texture);
    RemoveNativeTexture(texture);
    m_RegisteredTextures.erase(texture.m_ID);
}

void GfxDeviceMetal::RegisterPlaceholderTextureMetal(TextureID texture)
{
    // Made at first use and shared by each ID registered here. Every record holds its own
    // reference, so unregistering one ID leaves the texture alive for the others. If creation
    // fails the member stays null and the next call tries again.
    if (!m_PlaceholderTexture)
    {
        auto d = Mtl::Strong<Mtl::TextureDescriptor>::Adopt(Mtl::TextureDescriptor::Texture2D(80, 4, 4, false));
        m_PlaceholderTexture = Mtl::Strong<Mtl::Texture>::Adopt(m_Device->NewTextureWithDescriptor(*d.get()));
    }
    RegisterNativeTextureThreadable(texture, NativeTextureHandle(m_PlaceholderTexture.get()));
    SetTextureParams(texture, kTexDim2D, 1, 1, 1, false, 0);
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    UnregisterNativeTexture(texture);
}

// The pointer is borrowed from the record. It is null for an unknown ID and also for a record
// whose texture could not be made.
void* GfxDeviceMetal::GetNativeTexture(TextureID texture)
{
    TextureRecordMetal* record = FindTextureMetal(texture);
    return record ? record->texture.get() : nullptr;
}

namespace
{
// The registered texture of an ID, or a new one from descriptor values
// registered under it (a failed make registers a record without texture).
// Reports a new texture's memory: images x level-0 size, x 1.33 with mips;
// formats 3 and 8 are held as 32-bit pixels.
void ReportTextureMemoryMetal(TextureID id, int format, int width, int height, int images, int levels)
{
    const double level0 = format == 3 || format == 8 ? 4.0 * width * height : double(CalculateImageSize(width, height, format));
    // Example: a 256 x 256 texture of format 3 with 9 levels counts 4 x 65536 = 262144 bytes,
    // times 1.33, so 348651 are reported. A cube map passes 6 images and a volume its depth.
    const double bytes = level0 * images * (levels > 1 ? 1.33 : 1.0);
    // Drops the ID's earlier entry first, so a texture made again in another size is not counted
    // twice.
    UnregisterExternalAllocation(TextureMemoryKeyMetal(id), __FILE__, __LINE__);
    RegisterExternalAllocation(TextureMemoryKeyMetal(id), size_t(bytes), nullptr, __FILE__, __LINE__);
}

// Decides whether new data can go into the existing texture. Pixel format is compared too, so
// uploading again in the other colour space makes a new texture where the two formats differ.
bool IsSameTextureShapeMetal(const Mtl::Texture& texture, int type, int width, int height, int depth, int pixelFormat,
                             int levels)
{
    return texture.GetTextureType() == type && texture.GetWidth() == width && texture.GetHeight() == height &&
           texture.GetDepth() == depth && texture.GetPixelFormat() == pixelFormat &&
           texture.GetMipmapLevelCount() == levels;
}

// Returns a borrowed pointer, or null when there is nothing to write to. A record without a
// texture yields null at once, so a failed creation is not repeated on every upload while that
// record stands.
Mtl::Texture* TextureForUploadMetal(GfxDeviceMetal& device, TextureID id, int type, int width, int height, int depth,
                                    int pixelFormat, int levels, int format, int images)
{
    TextureRecordMetal* record = FindTextureMetal(id);
    // An ID uploaded again with another shape (a resized texture) needs a
    // new texture: the old one's levels would be written out of range.
    if (record && (!record->texture || IsSameTextureShapeMetal(*record->texture.get(), type, width, height, depth,
                                                                pixelFormat, levels)))
        return record->texture.get();
    auto d = NewMetalObject<Mtl::TextureDescriptor>(kMtlTextureDescriptor);
    d->textureType = type;
    d->width = width;
    d->height = height;
    d->depth = depth;
    d->pixelFormat = pixelFormat;
    d->arrayLength = 1;
    d->mipmapLevelCount = levels;
    auto texture = Mtl::Strong<Mtl::Texture>::Adopt(device.GetMetalDeviceObject()->NewTextureWithDescriptor(*d.get()));
    // Gives the record its own reference; without it the texture would go away with the local
    // Strong at the end of this function, and the returned pointer would dangle.
    device.RegisterNativeTextureThreadable(id, NativeTextureHandle(texture.get()));
    if (texture)
        ReportTextureMemoryMetal(id, format, width, height, images, levels);
    return texture.get();
}

// The cursor comes by value and must already stand at the first level to be created. If the data
// runs out midway, the levels written so far stay in the texture.
void CreateTexture2DMetal(GfxDeviceMetal& device, TextureID id, UploadCursor data, int width, int height, int format,
                          int mipCount, int colorSpace)
{
    if (width == 0 || height == 0)
        return;
    const TextureFormatMetal f = PixelFormatForTextureMetal(format);
    Mtl::Texture* texture = TextureForUploadMetal(device, id, Mtl::kTextureType2D, width, height, 1,
                                                  colorSpace == 1 ? f.srgbPixelFormat : f.pixelFormat, mipCount, format, 1);
    for (int level = 0; level < mipCount; ++level)
    {
        const size_t bytes = CalculateImageSize(width, height, format);
        if (!data.Take(bytes, "texture"))
            return;
        UploadLevelMetal(data.data, format, width, height, texture, f.uploadFormat, level, 0, 0);
        data.Advance(bytes);
        // Each level halves both sides, never below 1: from 8 x 2 the levels are 8 x 2, 4 x 1, 2 x
        // 1 and 1 x 1.
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
}
} // namespace

// Leading levels are dropped for two reasons, first the caller's skipMipLevels and then the size
// limit. Dropping one moves the cursor past its bytes and shrinks width and height, so
// CreateTexture2DMetal sees the rest as an ordinary, smaller texture.
void GfxDeviceMetal::UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, int dataSize, int width,
                                     int height, int format, int mipCount, uint32_t, int skipMipLevels, int,
                                     int colorSpace)
{
    UploadCursor cursor{data, size_t(std::max(dataSize, 0))};
    const int last = mipCount - 1;
    // Capped at the last level's index, so at least one level remains; a texture with a single
    // level skips nothing.
    int skip = std::clamp(skipMipLevels, 0, std::max(last, 0));
    // Lowers the skip until both sides keep at least 8 pixels. For 64 x 16 with a skip of 2 the
    // height would be 4, so the skip becomes 1 and the upload starts at 32 x 8.
    while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    int skipped = 0;
    auto skipLevel = [&]() {
        const size_t bytes = CalculateImageSize(width, height, format);
        if (!cursor.Take(bytes, "texture"))
            return false;
        cursor.Advance(bytes);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++skipped;
        return true;
    };
    for (int i = 0; i < skip; ++i)
        if (!skipLevel())
            return;
    // Counts on from the levels already skipped and stops at the last one. An 8192 x 8192 texture
    // with 14 levels loses one and is created at 4096 x 4096 with 13.
    while (skipped < last && (width > kMaxTextureSizeMetal || height > kMaxTextureSizeMetal))
        if (!skipLevel())
            return;
    if (width > kMaxTextureSizeMetal || height > kMaxTextureSizeMetal)
    {
        static const uint8_t kPlaceholder[4] = {0xff, 0x80, 0x80, 0xff};
        CreateTexture2DMetal(*this, texture, UploadCursor{kPlaceholder, sizeof(kPlaceholder)}, 1, 1,
                             kTextureFormatARGB32, 1, 0);
        return;
    }
    CreateTexture2DMetal(*this, texture, cursor, width, height, format, mipCount - skipped, colorSpace);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                            int y, int width, int height, int format, int)
{
    TextureRecordMetal* record = FindTextureMetal(texture);
    if (!record || !record->texture)
        return;
    const Mtl::Texture& target = *record->texture.get();
    // Comparing against the level's size minus the offset avoids overflow in x + width, since x is
    // known not to be negative by then. On a level 64 wide, x = 60 with width 8 is refused because
    // 8 > 4.
    if (mipLevel < 0 || mipLevel >= target.GetMipmapLevelCount() || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        width > target.LevelWidth(mipLevel) - x || height > target.LevelHeight(mipLevel) - y)
    {
        ErrorString(FormatString("Metal: sub-rectangle upload (%d, %d, %d x %d) at level %d lies outside the texture",
                                 x, y, width, height, mipLevel));
        return;
    }
    // The rows must be laid out as the texture holds them: formats stored
    // converted (24-bit RGB as RGBA) are converted like whole uploads, and
    // another format's rows would be read past the end of the data.
    const TextureFormatMetal f = PixelFormatForTextureMetal(format);
    // Both the plain and the colorSpace 1 variant are accepted, because this call isn't told which
    // one the texture was created with.
    if (f.pixelFormat == 0 || (target.GetPixelFormat() != f.pixelFormat && target.GetPixelFormat() != f.srgbPixelFormat))
    {
        ErrorString(FormatString("Metal: sub-rectangle upload of texture format %d into a texture of another format",
                                 format));
        return;
    }
    UploadCursor cursor{data, size_t(std::max(dataSize, 0))};
    if (!cursor.Take(CalculateImageSize(width, height, format), "sub-rectangle"))
        return;
    // The source rows are packed to the rectangle's width, not the texture's. With a single image
    // to write, the cursor serves only for the size check.
    UploadImageMetal(data, format, Mtl::Region{{x, y, 0}, {width, height, 1}}, record->texture.get(), f.uploadFormat,
                     mipLevel, 0);
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                       int size, int format, int mipCount, uint32_t, int colorSpace)
{
    // Levels smaller than this side are left out of the cube map: 16 for PVRTC, otherwise the
    // format's block size.
    const int minimum = IsPVRTCFormat(format) ? 16 : GetTextureFormatBlockSize(format);
    const int minimumLevels = CalculateMipCount(minimum, minimum, 1);
    // If a 16 x 16 chain counts 5 levels (16, 8, 4, 2, 1), a PVRTC cube of size 256 with 9 levels
    // keeps 9 - 5 + 1 = 5, ending at 16. A chain shorter than the minimum count is kept whole.
    const int levels = mipCount < minimumLevels ? mipCount : mipCount - minimumLevels + 1;
    const TextureFormatMetal f = PixelFormatForTextureMetal(format);
    Mtl::Texture* metalTexture = TextureForUploadMetal(*this, texture, Mtl::kTextureTypeCube, size, size, 1,
                                                       colorSpace == 1 ? f.srgbPixelFormat : f.pixelFormat, levels, format, 6);
    for (int face = 0; face < 6; ++face)
    {
        // Faces are located by faceDataSize rather than by where the previous cursor ended, since
        // the small levels left out above still take up room in each face's data.
        const size_t faceStart = size_t(face) * size_t(std::max(faceDataSize, 0));
        if (faceStart > size_t(std::max(dataSize, 0)))
        {
            ErrorString("Metal: cube map upload stopped: its data ends before a face");
            return;
        }
        UploadCursor cursor{data ? data + faceStart : nullptr, size_t(dataSize) - faceStart};
        int levelSize = size;
        for (int level = 0; level < levels; ++level)
        {
            const size_t bytes = CalculateImageSize(levelSize, levelSize, format);
            if (!cursor.Take(bytes, "cube map"))
                return;
            UploadLevelMetal(cursor.data, format, levelSize, levelSize, metalTexture, f.uploadFormat, level, face, 0);
            cursor.Advance(bytes);
            levelSize = std::max(1, levelSize / 2);
        }
    }
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                     int depth, int format, int mipCount, uint32_t)
{
    const TextureFormatMetal f = PixelFormatForTextureMetal(format);
    // There is no colour space argument here, so the plain pixel format is used. Depth also serves
    // as the image count for the memory report.
    Mtl::Texture* metalTexture =
        TextureForUploadMetal(*this, texture, Mtl::kTextureType3D, width, height, depth, f.pixelFormat, mipCount, format,
                              depth);
    UploadCursor cursor{data, size_t(std::max(dataSize, 0))};
    for (int level = 0; level < mipCount; ++level)
    {
        const size_t bytes = CalculateImageSize(width, height, format);
        // The data holds every depth slice of one level before the next level begins. Depth halves
        // along with the sides, so a volume 4 deep with 3 levels is read as 4 + 2 + 1 = 7 images.
        for (int slice = 0; slice < depth; ++slice)
        {
            if (!cursor.Take(bytes, "volume texture"))
                return;
            UploadLevelMetal(cursor.data, format, width, height, metalTexture, f.uploadFormat, level, 0, slice);
            cursor.Advance(bytes);
        }
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        depth = std::max(1, depth / 2);
    }
}
