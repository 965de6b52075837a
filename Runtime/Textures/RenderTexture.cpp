/*
 * Keeps the parameters of a render target and turns them into device surfaces. Setters mostly
 * refuse changes while surfaces exist, so size, format and sampling are set first, then Create
 * checks them against the device's capabilities, builds colour, depth and possibly resolve
 * surfaces, and registers their memory. Release and the destructor go through DestroySurfaces,
 * which returns exactly the registered amount. Loaded objects bypass the setters, so
 * AwakeAfterLoad repairs their values instead.
 */
#include "Runtime/Textures/RenderTexture.h"

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/TextureServices.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>

KELTO_IMPLEMENT_OBJECT(RenderTexture)

namespace
{
// Bytes per pixel, indexed by colour format; the order must follow the format numbering.
constexpr int kRenderTextureFormatBytes[RenderTexture::kFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8,
                                                                        16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
// Bytes per pixel for depth formats 0 (no depth buffer), 1 (16 bit) and 2.
constexpr int kRenderTextureDepthBytes[3] = {0, 2, 4};

bool IsRenderTexturePowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

bool RenderTexturesUsable() { return g_GraphicsCaps.hasRenderToTexture && GetGfxDeviceNoCheck() != nullptr; }

bool CanRenderToColorFormat(int format)
{
    // The range test comes first because the format indexes the capability array directly.
    return format >= 0 && format < kRenderTextureFormatCapsCount && g_GraphicsCaps.supportsRenderTextureFormat[format];
}

bool MipMapAllowed(int dimension)
{
    return g_GraphicsCaps.hasMipMappedRenderTextures &&
           !(dimension == kTexDimCube && g_GraphicsCaps.buggyMipmappedCubemaps) &&
           !(dimension == kTexDim3D && g_GraphicsCaps.buggyMipmapped3DTextures);
}

// Surface hint values for a texture whose old contents need not survive reuse.
constexpr uint32_t kReuseSurfaceHint = 2;
// 0xFFFFFFFC, every bit except the lowest two, which is where the hint value 2 lies.
constexpr uint32_t kReuseSurfaceKeepMask = uint32_t(-4);
} // namespace

RenderTexture::RenderTexture(MemLabel label, ObjectCreationMode mode)
    : Texture(label, mode), m_DepthTextureID(CreateDeviceTextureID())
{
    // Clamp, in place of the repeat mode that the settings start with.
    m_TextureSettings.m_WrapMode = 1;
}

RenderTexture::~RenderTexture()
{
    // Surfaces go before the texture ID, since the depth surface may have been created on
    // m_DepthTextureID.
    Release();
    Unlink();
    FreeDeviceTextureID(m_DepthTextureID);
    m_DepthTextureID = TextureID();
}

int RenderTexture::GetColorFormatBytes(int format)
{
    return format >= 0 && format < kFormatCount ? kRenderTextureFormatBytes[format] : 0;
}

// True when the depth surface itself is what gets sampled. Create then marks the colour surface as
// never used, and the memory footprint counts no colour.
bool RenderTexture::IsNativeDepth() const
{
    return (m_ColorFormat == kFormatShadowMap && g_GraphicsCaps.hasShadowSamplers) ||
           (m_ColorFormat == kFormatDepth && g_GraphicsCaps.hasDepthTextures);
}

// The formats that AwakeAfterLoad switches to point filtering when the device cannot filter half
// floats linearly.
bool RenderTexture::IsHalfOrDepthFormat() const
{
    return IsDepthColorFormat(m_ColorFormat) || m_ColorFormat == kFormatARGBHalf || m_ColorFormat == 13 ||
           m_ColorFormat == 15;
}

// --- Parameters.

bool RenderTexture::IsCreatedForSetter(const char* message) const
{
    if (!IsCreated())
        return false;
    ErrorStringObject(message, GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int width)
{
    if (IsCreatedForSetter("Resizing of render texture that is loaded not supported!"))
        return;
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (IsCreatedForSetter("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetAntiAliasing(int samples)
{
    // An unchanged value returns before the created check, so repeating the current setting on a
    // live texture logs nothing. SetWidth and SetHeight have no such shortcut.
    if (samples == m_AntiAliasing)
        return;
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (IsCreatedForSetter("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetDepthFormat(int format)
{
    if (IsCreatedForSetter("Setting depth of render texture that is loaded not supported!"))
        return;
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    if (IsCreatedForSetter("Changing format of render texture that is loaded not supported!"))
        return;
    // The default is resolved once, at this call; a later change of the device's target format
    // does not reach this texture.
    if (format == kFormatDefault)
        format = GetGfxDevice().GetCurrentTargetFormat();
    m_ColorFormat = format;
    if (IsDepthColorFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDimension(int dimension)
{
    if (dimension == m_Dimension)
        return;
    if (IsCreatedForSetter("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetMipMap(bool mipmap)
{
    // Unsupported mipmaps count as a request for none, so they are dropped without an error. The
    // test uses the current dimension, so SetDimension belongs before this call; Create tests
    // again.
    mipmap = mipmap && MipMapAllowed(m_Dimension);
    if (mipmap == m_MipMap)
        return;
    if (IsCreatedForSetter("Setting mipmap mode of render texture that is loaded not supported!"))
        return;
    m_MipMap = mipmap;
}

void RenderTexture::SetSRGBReadWrite(bool srgb)
{
    if (IsCreatedForSetter("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    // Depends on the colour format and colour space at the time of the call, so the format has to
    // be set first. Otherwise the flag would be judged against the old format.
    m_SRGB = srgb && QueryActiveColorSpace() == 1 && m_ColorFormat != GetGfxDevice().GetDefaultHDRTargetFormat();
}

void RenderTexture::UpdateTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    ApplyUVScaleToTexEnvs();
    // A zero side would divide by zero, so the previous texel size stays. A 256 x 128 texture gets
    // 1/256 and 1/128.
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
}

// --- Creation.

bool RenderTexture::Create()
{
    if (!RenderTexturesUsable())
        return false;
    // Old surfaces go before the checks, so a Create that fails on a live texture has already
    // given them up.
    DestroySurfaces();
    GfxDevice& device = GetGfxDevice();
    const int instanceID = GetInstanceID();

    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", instanceID);
        return false;
    }
    if (m_Dimension == kTexDimCube &&
        (!IsRenderTexturePowerOfTwo(m_Width) || !IsRenderTexturePowerOfTwo(m_Height) || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height",
                          instanceID);
        return false;
    }
    // Power-of-two sizes shrink until the device accepts them, with no side set below 4; other
    // sizes fail at once. With a limit of 2048 per side, 8192 x 1024 becomes 4096 x 512, then 2048
    // x 256. The smaller size is stored, so the surfaces, the footprint and the texel size all
    // follow it.
    while (!device.SupportsRenderTextureSize(m_Width, m_Height))
    {
        if (!IsRenderTexturePowerOfTwo(m_Width) || !IsRenderTexturePowerOfTwo(m_Height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", instanceID);
            return false;
        }
        if (g_GraphicsCaps.maxRenderTextureSize < 4)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", instanceID);
            return false;
        }
        m_Width = std::max(m_Width / 2, 4);
        m_Height = std::max(m_Height / 2, 4);
    }
    if (!CanRenderToColorFormat(m_ColorFormat))
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", instanceID);
        return false;
    }
    // Tested after the loop above, as it may have changed the size.
    const bool powerOfTwo = IsRenderTexturePowerOfTwo(m_Width) && IsRenderTexturePowerOfTwo(m_Height);
    if (!powerOfTwo && g_GraphicsCaps.npotRenderTextureSupport == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", instanceID);
        return false;
    }
    if (m_Dimension == kTexDimCube && (!g_GraphicsCaps.hasRenderToCubemap || IsDepthColorFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", instanceID);
        return false;
    }
    if (m_Dimension == kTexDim3D && (!g_GraphicsCaps.has3DTextures || !g_GraphicsCaps.hasRenderTo3D))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", instanceID);
        return false;
    }

    const bool nativeDepth = IsNativeDepth();
    // For these formats the depth buffer is the content, so one is forced. The change stays in
    // m_DepthFormat.
    if (nativeDepth && m_DepthFormat == 0)
    {
        WarningStringObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                            "Changing to a 16 bit depth buffer.",
                            instanceID);
        m_DepthFormat = 1;
    }
    // Multisampling applies only to 2D textures on devices that support it. In other cases the
    // surfaces get one sample while m_AntiAliasing keeps the requested value.
    int samples = 1;
    if (g_GraphicsCaps.hasMultisampledRenderTextures && m_Dimension == kTexDim2D)
        samples = std::clamp(m_AntiAliasing, 1, 8);
    const bool mips = m_MipMap && MipMapAllowed(m_Dimension) && powerOfTwo && samples < 2;
    // Without automatic resolve, a multisampled surface cannot be sampled directly and needs a
    // single-sample copy.
    const bool needsResolveSurface = samples > 1 && !g_GraphicsCaps.hasMultisampleAutoResolve;

    // The texture's own ID goes to the surface that is to be sampled: depth for single-sampled
    // native depth formats, the resolve surface where one is needed, otherwise colour. With 4
    // samples and no automatic resolve, colorID stays invalid and resolveID takes the ID.
    const TextureID ownID = EnsureDeviceTextureID();
    TextureID colorID, resolveID, depthID;
    m_DepthIsTexture = false;
    if (nativeDepth)
    {
        if (samples < 2)
            depthID = ownID;
    }
    else
    {
        if (needsResolveSurface)
            resolveID = ownID;
        else
            colorID = ownID;
        // A single-sampled 2D colour texture can expose its depth buffer as a second texture under
        // its own ID. m_DepthIsTexture then makes ApplySamplerSettings configure that one as well.
        if (m_Dimension == kTexDim2D && samples < 2 && m_DepthFormat != 0 &&
            g_GraphicsCaps.hasDepthStencilRenderTexture && !g_GraphicsCaps.buggyDepthStencilForColorRenderTextures)
        {
            if (!m_DepthTextureID.IsValid())
                m_DepthTextureID = CreateDeviceTextureID();
            depthID = m_DepthTextureID;
            m_DepthIsTexture = true;
        }
    }

    uint32_t colorFlags = 0;
    if (mips)
        colorFlags |= kSurfaceCreateMipmap;
    if (mips && m_GenerateMips)
        colorFlags |= kSurfaceCreateAutoGenMips;
    if (m_SRGB)
        colorFlags |= kSurfaceCreateSRGB;
    // A native depth format still gets a colour surface, because the validity check below wants
    // both handles; the flag tells the device it holds no content.
    if ((!colorID.IsValid() && samples < 2) || nativeDepth)
        colorFlags |= kSurfaceCreateNeverUsed;
    const TextureDimension dimension = TextureDimension(m_Dimension);
    m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, dimension,
                                                     m_ColorFormat, colorFlags);
    if (samples > 1 && needsResolveSurface)
        m_ResolveSurface = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth, dimension,
                                                           m_ColorFormat, colorFlags);

    uint32_t depthFlags = 0;
    if (m_ColorFormat == kFormatShadowMap)
        depthFlags |= kSurfaceCreateShadowmap;
    if (m_DepthSurfaceHint)
        depthFlags |= kSurfaceCreateDepthHint;
    // Depth format 0 without a texture ID still creates a surface, marked as never used, so every
    // created texture has a colour and depth pair.
    if (!depthID.IsValid() && m_DepthFormat == 0)
        depthFlags |= kSurfaceCreateNeverUsed;
    m_DepthSurface =
        device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, dimension, m_DepthFormat, depthFlags);

    if (!m_ColorSurface.IsValid() || !m_DepthSurface.IsValid())
    {
        ErrorStringObject("RenderTexture.Create failed", instanceID);
        // Nothing was counted yet.
        m_RegisteredMemorySize = 0;
        if (m_ColorSurface.IsValid())
            device.DestroyRenderSurface(m_ColorSurface);
        if (m_ResolveSurface.IsValid())
            device.DestroyRenderSurface(m_ResolveSurface);
        if (m_DepthSurface.IsValid())
            device.DestroyRenderSurface(m_DepthSurface);
        return false;
    }
    // The amount is stored, not worked out again on release, so DestroySurfaces subtracts the same
    // number that was added here.
    m_RegisteredMemorySize = int32_t(GetMemoryFootprint());
    device.AddRenderTextureMemory(m_RegisteredMemorySize);
    if (m_DiscardOnReuse)
    {
        device.SetSurfaceFlags(m_ColorSurface, kReuseSurfaceHint, kReuseSurfaceKeepMask);
        device.SetSurfaceFlags(m_DepthSurface, kReuseSurfaceHint, kReuseSurfaceKeepMask);
    }
    // Set without applying, since ApplySamplerSettings on the next line sends the colour space
    // along with the other sampler state.
    SetColorSpaceNoApply(m_SRGB ? 1 : 0);
    ApplySamplerSettings();
    // Needed again here because the size may have been halved above.
    UpdateTexelSize();
    return true;
}

// Estimates bytes in 64-bit arithmetic. For 256 x 256 with 4-byte colour, depth format 2, no
// mipmaps and one sample it is (4 + 4) * 65536 = 524288. Cube maps count six colour faces and
// volumes count their slices, while depth is counted once.
size_t RenderTexture::GetMemoryFootprint() const
{
    const int64_t pixels = int64_t(m_Width) * int64_t(m_Height);
    int64_t colorBytes = IsNativeDepth() ? 0 : int64_t(GetColorFormatBytes(m_ColorFormat)) * pixels;
    if (m_Dimension == kTexDimCube)
        colorBytes *= 6;
    else if (m_Dimension == kTexDim3D)
        colorBytes *= m_VolumeDepth;
    // A full mip chain adds 1/4 + 1/16 + ..., close to a third of the top level.
    if (g_GraphicsCaps.hasMipMappedRenderTextures && m_MipMap)
        colorBytes += colorBytes / 3;
    const int depthBytes = m_DepthFormat >= 0 && m_DepthFormat <= 2 ? kRenderTextureDepthBytes[m_DepthFormat] : 0;
    const int64_t total = (colorBytes + int64_t(depthBytes) * pixels) * int64_t(std::max(m_AntiAliasing, 1));
    return total > 0 ? size_t(total) : 0;
}

void RenderTexture::DestroySurfaces()
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
        return;
    // Memory is given back before the handles are destroyed, as their validity shows whether
    // anything was registered. Zeroing the amount keeps a second call from subtracting it twice.
    if (m_ColorSurface.IsValid() || m_DepthSurface.IsValid())
    {
        device->AddRenderTextureMemory(-int64_t(m_RegisteredMemorySize));
        m_RegisteredMemorySize = 0;
    }
    if (m_ColorSurface.IsValid())
        device->DestroyRenderSurface(m_ColorSurface);
    if (m_ResolveSurface.IsValid())
        device->DestroyRenderSurface(m_ResolveSurface);
    if (m_DepthSurface.IsValid())
        device->DestroyRenderSurface(m_DepthSurface);
}

void RenderTexture::Release()
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    // The active record is reset before the surfaces go, so the device is not left pointing at a
    // target without surfaces.
    if (device && device->GetActiveRenderTextures().textures[0] == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        device->GetActiveRenderTextures() = ActiveRenderTextureRecord();
    }
    DestroySurfaces();
}

void RenderTexture::DiscardContents()
{
    if (IsCreated())
        DiscardContents(this, true, true);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Does nothing unless Create made a separate resolve surface.
    if (m_ResolveSurface.IsValid())
        GetGfxDevice().ResolveColorSurface(m_ColorSurface, m_ResolveSurface);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsCreated())
        Create();
    // A failed Create leaves no valid handle, which the check below catches.
    RenderSurfaceHandle target = m_AntiAliasing > 1 ? m_ResolveSurface : m_ColorSurface;
    if (!target.IsValid())
        return;
    // The part beyond the left edge is cut off: x = -10 with width 100 becomes x = 0 with width
    // 90. The same goes for y.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(target, m_DepthSurface, x, y, width, height);
    device.CountGrab();
}

void RenderTexture::ApplySamplerSettings()
{
    // Written into the stored settings, so anisotropy stays off for depth content after this call.
    if (IsDepthColorFormat(m_ColorFormat) || m_DepthIsTexture)
        m_TextureSettings.m_Aniso = 0;
    const int colorSpace = GetDeviceColorSpace();
    ApplySettingsToTexture(m_DeviceTextureID, GetDimension(), HasMipMaps(), colorSpace);
    if (m_DepthIsTexture)
        ApplySettingsToTexture(m_DepthTextureID, GetDimension(), HasMipMaps(), colorSpace);
    ApplyMipBiasToTexEnvs();
}

// --- Object.

void RenderTexture::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Loaded values did not pass the setters. Sizes of at least 1 also keep the texel size
    // division valid.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthColorFormat(m_ColorFormat))
        m_MipMap = false;
    // Create rejects cube maps whose sides differ, so the width decides.
    if (m_Dimension == kTexDimCube)
        m_Height = m_Width;
    const bool powerOfTwo = IsRenderTexturePowerOfTwo(m_Width) && IsRenderTexturePowerOfTwo(m_Height);
    // Repeat wrapping is replaced by clamp for sizes that are not powers of two.
    if (!powerOfTwo && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsDepthColorFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    if (IsHalfOrDepthFormat() && !g_GraphicsCaps.hasHalfFloatLinearFilter)
        m_TextureSettings.m_FilterMode = 0;
    // Unlinking first keeps an object that awakes more than once from being linked twice.
    Unlink();
    Link();
    UpdateTexelSize();
}

// The order of these calls is the stream layout, so moving one breaks reading of stored data.
// m_Dimension and m_VolumeDepth are not among the fields written here.
template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    // Pads the stream after the flags, so the 32-bit settings fields start aligned.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(RenderTexture)
