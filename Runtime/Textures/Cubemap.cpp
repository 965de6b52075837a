/*
 * Keeps six square faces in Texture2D storage and hands them to the device as one cube texture.
 * The faces lie one after another in m_TexData, m_CompleteImageSize bytes apart, and mip
 * generation, upload and the built-in maker all rely on that stride. InitStorage has to succeed
 * before texels can be written; an upload then frees them unless the texture is readable.
 */
#include "Runtime/Textures/Cubemap.h"

#include "Runtime/Image/PixelImage.h"
#include "Runtime/Textures/Texture2D_Local.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Vector3f.h"

KELTO_IMPLEMENT_OBJECT(Cubemap)

namespace
{
// Hidden and not saved, as every built-in texture.
constexpr int32_t kBuiltinCubeHideFlags = 13;

// Clearing the lowest set bit leaves zero for a power of two: 64 & 63 is 0, while 96 & 95 is 64
// and fails.
bool IsCubeEdgePowerOfTwo(int v) { return v >= 0 && (v & (v - 1)) == 0; }

// The direction a cube texel centre shows, from its face coordinates s and t
// in [-1, 1] (t grows with the row), as the GL cube-map face table has it.
Vector3f CubeFaceDirection(int face, float s, float t)
{
    // The result is not normalised: the face's own axis is 1 or -1 and the other two follow s and
    // t, so a generator needing a unit vector must scale it. Face 5 (-Z) takes the default branch.
    switch (face)
    {
    case 0: return Vector3f(1.0f, -t, -s);
    case 1: return Vector3f(-1.0f, -t, s);
    case 2: return Vector3f(s, 1.0f, t);
    case 3: return Vector3f(s, -1.0f, -t);
    case 4: return Vector3f(s, -t, 1.0f);
    default: return Vector3f(-s, -t, -1.0f);
    }
}
} // namespace

Cubemap::Cubemap(MemLabel label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(6) {}

Cubemap::~Cubemap() = default;

bool Cubemap::InitStorage(int width, int height, int32_t format, int32_t flags, int, void* nativeTexture)
{
    // Both size checks come before the base call, so a refused size leaves the existing storage
    // alone.
    if (!IsCubeEdgePowerOfTwo(width) || !IsCubeEdgePowerOfTwo(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    if (!Texture2D::InitStorage(width, width, format, flags, 6, nativeTexture))
        return false;
    m_TextureDimension = kTexDimCube;
    return true;
}

void Cubemap::UploadToDevice(bool fullReupload)
{
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != 6)
    {
        // Fewer faces than six would be read past the end of the texel data.
        ErrorStringObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", GetInstanceID());
        return;
    }
    // A second upload of a non-readable cube also ends here, because the first one freed the
    // texels.
    if (!m_TexData)
    {
        ErrorStringObject("No Texture memory available to upload", GetInstanceID());
        return;
    }
    if (m_Width == 0)
        return;
    // Without a device the texels stay in memory and m_IsUploaded is unchanged, so a later call
    // can still upload them.
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
        return;
    EnsureDeviceTextureID();
    m_TextureDimension = kTexDimCube;
    // The first upload counts as a full one whatever the caller passed.
    const uint32_t flags = (fullReupload || !m_IsUploaded) ? 1u : 0u;
    // Total bytes go first, then bytes per face: faces of 16384 bytes make 98304.
    device->UploadTextureCube(m_DeviceTextureID, m_TexData, 6 * m_CompleteImageSize, m_CompleteImageSize,
                              GetGLWidth(), m_TextureFormat, GetMipCount(), flags, GetDeviceColorSpace());
    // Wrap mode 1 is clamp. It replaces any earlier setting at each upload and has to be set
    // before the sampler settings are applied.
    m_TextureSettings.m_WrapMode = 1;
    ApplySamplerSettings();
    m_IsUploaded = true;
    if (!m_IsReadable)
    {
        // Freed only once the device call has returned; pointer and size are cleared together so
        // that the null test above catches later uploads.
        FreeTextureData(m_TexData);
        m_TexData = nullptr;
        m_CompleteImageSize = 0;
    }
}

void Cubemap::GenerateMipMapsForAllImages()
{
    if (!m_TexData || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_ImageCount != 6)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // Faces read from a file may not be square: their levels are not width x width.
    if (m_Width != m_Height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return;
    }
    if (m_Width == 0)
        return;
    // Each face gets its own mip chain, built in place as a single image; face 2 starts at 2 *
    // m_CompleteImageSize.
    for (int face = 0; face < 6; ++face)
        GenerateMipMaps(m_TexData + size_t(face) * size_t(m_CompleteImageSize), m_Width, m_Width, 1,
                        m_TextureFormat);
}

Texture* Cubemap::CreateBuiltin(int size, int32_t format, BuiltinCubeGenerator generator)
{
    Cubemap* cube = KELTO_NEW(Cubemap, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    // The ID is assigned before InitStorage, whose error messages refer to it.
    Object::AssignRuntimeInstanceID(cube);
    cube->ResetToDefaults();
    cube->AwakeAfterLoad(AwakeMode(kAwakeCreatedFromCodeBit));
    cube->SetHideFlags(kBuiltinCubeHideFlags);
    // A refused size still returns the object, without generated texels or an upload, so a
    // non-null result does not prove success.
    if (!cube->InitStorage(size, size, format, 0, 6, nullptr))
        return cube;
    const int bpp = GetBytesPerPixel(format);
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* pixel = cube->m_TexData + size_t(face) * size_t(cube->m_CompleteImageSize);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x, pixel += bpp)
            {
                // Half a texel is added to sample centres: at size 4, x 0 gives -0.75 and x 3
                // gives 0.75, so s and t never reach the face edge.
                const float s = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
                const float t = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
                generator(pixel, CubeFaceDirection(face, s, t));
            }
    }
    cube->UploadKeepingMipMaps();
    return cube;
}

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The call order is the serialized layout: base fields first, then this array, then the
    // alignment.
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Cubemap)
