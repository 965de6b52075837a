/*
 * Generates the small textures that rendering falls back on, such as solid colours, a ramp, light
 * falloffs and a dither mask, and publishes them to the graphics device. InitBuiltinTextures runs
 * a generator over each texel, uploads the result and stores its instance ID in one shared state;
 * the getters resolve those IDs on each call. Makers for 3D textures and cubemaps come from
 * outside and must be set before initialization, since a second call does nothing until
 * CleanupBuiltinTextures has reset the state.
 */
#include "Runtime/Textures/BuiltinTextures.h"

#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2D_Local.h"
#include "Runtime/Textures/TextureServices.h"
#include "Runtime/Image/UnitToByte.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Math/Rand.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Core/Memory/Memory.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int32_t kHiddenAndNotSaved = 13;

struct BuiltinTextureState
{
    bool initialized = false;
    // Instance IDs rather than pointers, with 0 for a texture that was not made.
    int32_t white = 0, black = 0, bump = 0, red = 0, gray = 0, ramp = 0, randomRotation = 0;
    int32_t haloFalloff = 0, attenuation = 0, default2D = 0, default3D = 0, defaultCube = 0, ditherMask = 0;
    // Indexed by the kTexDim values. Entries without a texture keep a default TextureID.
    TextureID defaults[6];
    Rand random{0}; // seeded at program start, advanced once per random-rotation pixel
};
BuiltinTextureState s_Builtins;
BuiltinTextureKindMakers s_KindMakers;


void Fill4(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = a;
}

void WhitePixel(Texture2D&, uint8_t* p, int, int, int, int) { Fill4(p, 255, 255, 255, 255); }
// Alpha is 0 here and in RedPixel, so a shader that reads alpha from either gets 0, not full
// opacity.
void BlackPixel(Texture2D&, uint8_t* p, int, int, int, int) { Fill4(p, 0, 0, 0, 0); }
void BumpPixel(Texture2D&, uint8_t* p, int, int, int, int) { Fill4(p, 127, 127, 255, 127); }
void RedPixel(Texture2D&, uint8_t* p, int, int, int, int) { Fill4(p, 255, 0, 0, 0); }
void GrayPixel(Texture2D&, uint8_t* p, int, int, int, int) { Fill4(p, 127, 127, 127, 127); }
void DefaultPixel(Texture2D&, uint8_t* p, int, int, int, int) { Fill4(p, 128, 128, 128, 128); }
// Relies on a width of at most 256, so that x fits a byte: column 0 is 0 and column 255 is 255.
void RampPixel(Texture2D&, uint8_t* p, int x, int, int, int) { Fill4(p, uint8_t(x), uint8_t(x), uint8_t(x), uint8_t(x)); }

void RandomRotationPixel(Texture2D&, uint8_t* p, int, int, int, int)
{
    const float angle = s_Builtins.random.GetFloat() * 6.2831855f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Fill4(p, UnitFloatToByte(0.5f * c + 0.5f), UnitFloatToByte(0.5f - 0.5f * s), UnitFloatToByte(0.5f * s + 0.5f),
          UnitFloatToByte(0.5f * c + 0.5f));
}

// Falls off with the squared distance from the centre and is 0 outside the unit circle. In the 64
// x 64 texture, x = 32, y = 32 gives 255, and x = 48, y = 32 gives d = 0.25 and so 191. Width and
// height must be at least 2, or the half sizes used as divisors become 0.
void HaloFalloffPixel(Texture2D&, uint8_t* p, int x, int y, int width, int height)
{
    const int halfX = width / 2, halfY = height / 2;
    const float u = float(x - halfX) / float(halfX);
    const float v = float(y - halfY) / float(halfY);
    const float d = u * u + v * v;
    *p = d > 1.0f ? 0 : uint8_t((1.0f - d) * 255.0f + 0.5f);
}

// The rendering core's light attenuation curve at t.
float LightAttenuation(float t)
{
    if (t > 1.0f)
        return 0.0f;
    // The curve alone would still be 1/26 at t = 1. From 0.64 on, a linear factor falling from 1
    // to 0 brings it down to zero. At t = 0.82 the curve gives 0.0465 and the factor 0.5, so the
    // result is about 0.023.
    float a = 1.0f / (25.0f * t + 1.0f);
    if (t >= 0.64000005f)
        a *= (t - 0.64000005f) / -0.35999995f + 1.0f;
    return a;
}

// Column x stands for t = x / 1024, so the last column stays just below 1. Column 512 gives 1 /
// 13.5 and is stored as 19. The divisor must match the texture width used in InitBuiltinTextures.
void Attenuation8Pixel(Texture2D&, uint8_t* p, int x, int, int, int)
{
    *p = uint8_t(LightAttenuation(float(x) / 1024.0f) * 255.0f + 0.5f);
}

// The same curve in 16 bits, which keeps more steps in the dark tail: column 512 is stored as
// 4854.
void Attenuation16Pixel(Texture2D&, uint16_t* p, int x, int, int, int)
{
    *p = uint16_t(LightAttenuation(float(x) / 1024.0f) * 65535.0f + 0.5f);
}

// Each slice z is a 4 x 4 on/off pattern that covers more texels as z grows. Slices 0 to 7 cover z
// texels, those whose value is below z. From slice 8 on the test is reversed, and z + 1 texels are
// covered: slice 8 takes the value 7 and the eight 9s, which makes 9, and slice 15 takes all 16.
void DitherMaskVoxel(uint8_t* p, int x, int y, int z, int, int, int)
{
    static constexpr uint8_t kPattern[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    // Only a 4 x 4 footprint is valid, since x and y index the table directly.
    const int value = kPattern[y * 4 + x];
    const bool covered = z < 8 ? value < z : value >= 15 - z;
    *p = covered ? 255 : 0;
}

// Writes four bytes, so this generator and the cubemap one below fit only formats of four bytes
// per pixel.
void DefaultVoxel(uint8_t* p, int, int, int, int, int, int) { std::memset(p, 128, 4); }
void DefaultCubePixel(uint8_t* p, const Vector3f&) { std::memset(p, 128, 4); }

// Gives null for ID 0, for an object that is gone and for one of another class, so the cast is
// made only after the class check.
Texture2D* FindTexture2D(int32_t instanceID)
{
    Object* object = instanceID ? Object::FindByInstanceID(instanceID) : nullptr;
    return object && IsDerivedFrom(object->GetClassID(), ClassID::Texture2D) ? static_cast<Texture2D*>(object)
                                                                              : nullptr;
}

Texture* FindTexture(int32_t instanceID)
{
    Object* object = instanceID ? Object::FindByInstanceID(instanceID) : nullptr;
    return object && IsDerivedFrom(object->GetClassID(), ClassID::Texture) ? static_cast<Texture*>(object) : nullptr;
}

int32_t IDOf(const Texture* texture) { return texture ? texture->GetInstanceID() : 0; }

// Creates the hidden texture and its storage. When the storage cannot be set up, the texture is
// still returned, so callers test the pixel pointer and not the texture.
Texture2D* StartBuiltinTexture2D(int width, int height, int32_t format, bool mipmaps)
{
    Texture2D* texture = NewTexture2DFromCode(AwakeMode(kAwakeCreatedFromCodeBit), kMemBaseObject);
    texture->SetHideFlags(kHiddenAndNotSaved);
    if (!texture->InitStorage(width, height, format, mipmaps ? Texture2D::kStorageMipMap : 0, 1, nullptr))
        return texture;
    texture->SetAnisoLevel(0);
    return texture;
}

// Must come after the pixels are written, because this is the step that uploads them. With
// mipmaps, the smaller levels are derived from the finished top level first.
void FinishBuiltinTexture2D(Texture2D& texture, bool mipmaps)
{
    if (mipmaps)
        texture.RegenerateMipsAndUpload();
    else
        texture.UploadKeepingMipMaps();
}

// Built-in texture slots in the device's order, with their texel-size vectors.
struct BuiltinSlot
{
    int slot;
    int vector;
};
// The array has kShaderTexEnvCount entries. If that count grows without a new row here, the
// missing rows become zeros, and the registration loop would handle them as slot 0.
constexpr BuiltinSlot kSlots[kShaderTexEnvCount] = {
    {kShaderTexEnvWhite, kShaderVecWhiteTexelSize + 0},
    {kShaderTexEnvBlack, kShaderVecWhiteTexelSize + 1},
    {kShaderTexEnvRed, kShaderVecWhiteTexelSize + 2},
    {kShaderTexEnvGray, kShaderVecWhiteTexelSize + 3},
    {kShaderTexEnvGrey, kShaderVecWhiteTexelSize + 4},
    {kShaderTexEnvGrayscaleRamp, kShaderVecWhiteTexelSize + 5},
    {kShaderTexEnvGreyscaleRamp, kShaderVecWhiteTexelSize + 6},
    {kShaderTexEnvBump, kShaderVecWhiteTexelSize + 7},
    {kShaderTexEnvLightmap, kShaderVecWhiteTexelSize + 8},
    {kShaderTexEnvKeltoLightmap, kShaderVecWhiteTexelSize + 9},
    {kShaderTexEnvKeltoLightmapInd, kShaderVecWhiteTexelSize + 10},
    {kShaderTexEnvKeltoLightmapThird, kShaderVecWhiteTexelSize + 11},
    {kShaderTexEnvDitherMaskLOD, kShaderVecWhiteTexelSize + 14}, // after "_LightTextureB0" and "_GUIClipTexture"
    {kShaderTexEnvRandomRotation16, kShaderVecWhiteTexelSize + 15},
};

// Maps a device slot to the ID of its texture. Both spellings of gray and of the ramp share one
// texture. A new slot without a case of its own gets black.
int32_t SlotTexture(int slot)
{
    switch (slot)
    {
    case kShaderTexEnvWhite: return s_Builtins.white;
    case kShaderTexEnvRed: return s_Builtins.red;
    case kShaderTexEnvGray:
    case kShaderTexEnvGrey: return s_Builtins.gray;
    case kShaderTexEnvGrayscaleRamp:
    case kShaderTexEnvGreyscaleRamp: return s_Builtins.ramp;
    case kShaderTexEnvBump: return s_Builtins.bump;
    case kShaderTexEnvDitherMaskLOD: return s_Builtins.ditherMask;
    case kShaderTexEnvRandomRotation16: return s_Builtins.randomRotation;
    default: return s_Builtins.black; // "black" and the four lightmap slots
    }
}

void RegisterBuiltinTextureProperties()
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    // Without a device there is nothing to publish to; the textures themselves remain usable
    // through the getters.
    if (!device)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    const TextureServices& services = GetTextureServices();
    for (const BuiltinSlot& slot : kSlots)
    {
        // Null when the texture was not made, as with the dither mask when 3D textures are
        // unavailable. The slot is still passed on with null, but its size vector is left
        // untouched.
        Texture* texture = FindTexture(SlotTexture(slot.slot));
        if (services.setBuiltinTextureSlot)
            services.setBuiltinTextureSlot(values.texEnvs[slot.slot], texture);
        if (texture)
        {
            // The vector holds texel width, texel height, width and height, in that order.
            values.SetVectorParam(BuiltinShaderVectorParam(slot.vector),
                                  Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                           float(texture->GetGLWidth()), float(texture->GetGLHeight())));
        }
    }
}
} // namespace

// Copies the makers into state that CleanupBuiltinTextures does not reset, so they also serve a
// later initialization.
void SetBuiltinTextureKindMakers(const BuiltinTextureKindMakers& makers) { s_KindMakers = makers; }

Texture2D* NewTexture2DFromCode(AwakeMode mode, MemLabel label)
{
    Texture2D* texture = KELTO_NEW(Texture2D, kMemBaseObject)(label, kRegisterNow);
    // The runtime ID is assigned before the defaults and the awake step. The texture gets its size
    // and pixels only afterwards, through InitStorage.
    Object::AssignRuntimeInstanceID(texture);
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(mode);
    return texture;
}

// Calls the generator once per texel, row by row with x running fastest, and steps by the format's
// bytes per pixel. The generator must write no more than that many bytes.
Texture2D* CreateBuiltinTexture2D(int width, int height, int32_t format, BuiltinPixelGenerator generator, bool mipmaps)
{
    Texture2D* texture = StartBuiltinTexture2D(width, height, format, mipmaps);
    uint8_t* pixel = texture->GetRawImageData();
    const int bpp = GetBytesPerPixel(format);
    if (pixel)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, pixel += bpp)
                generator(*texture, pixel, x, y, width, height);
    }
    FinishBuiltinTexture2D(*texture, mipmaps);
    return texture;
}

// Steps one 16-bit value per texel, so the format must use exactly two bytes per pixel.
Texture2D* CreateBuiltinTexture2D16(int width, int height, int32_t format, BuiltinPixel16Generator generator,
                                    bool mipmaps)
{
    Texture2D* texture = StartBuiltinTexture2D(width, height, format, mipmaps);
    if (uint8_t* bytes = texture->GetRawImageData())
    {
        uint16_t* pixel = reinterpret_cast<uint16_t*>(bytes);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, ++pixel)
                generator(*texture, pixel, x, y, width, height);
    }
    FinishBuiltinTexture2D(*texture, mipmaps);
    return texture;
}

void InitBuiltinTextures()
{
    if (s_Builtins.initialized)
        return;
    // Stays set until CleanupBuiltinTextures, so makers set after this point have no effect on the
    // current textures.
    s_Builtins.initialized = true;
    s_Builtins.bump = IDOf(CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, &BumpPixel, false));
    s_Builtins.white = IDOf(CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, &WhitePixel, false));
    s_Builtins.black = IDOf(CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, &BlackPixel, false));
    s_Builtins.randomRotation = IDOf(CreateBuiltinTexture2D(16, 16, kTexFormatRGBA32, &RandomRotationPixel, false));
    s_Builtins.red = IDOf(CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, &RedPixel, true));
    s_Builtins.gray = IDOf(CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, &GrayPixel, false));

    Texture2D* ramp = CreateBuiltinTexture2D(256, 2, kTexFormatRGBA32, &RampPixel, false);
    ramp->GetSettings().m_WrapMode = 1;
    ramp->ApplySamplerSettings();
    s_Builtins.ramp = IDOf(ramp);

    Texture2D* halo = CreateBuiltinTexture2D(64, 64, kTexFormatAlpha8, &HaloFalloffPixel, false);
    halo->SetWrapMode(1);
    s_Builtins.haloFalloff = IDOf(halo);

    // Prefers 16-bit alpha and falls back to 8 bits when the device lacks that format. The getter
    // returns whichever was made.
    Texture2D* attenuation = g_GraphicsCaps.supportsTextureFormat[kTexFormatAlpha16]
                                 ? CreateBuiltinTexture2D16(1024, 1, kTexFormatAlpha16, &Attenuation16Pixel, false)
                                 : CreateBuiltinTexture2D(1024, 1, kTexFormatAlpha8, &Attenuation8Pixel, false);
    attenuation->SetWrapMode(1);
    s_Builtins.attenuation = IDOf(attenuation);

    Texture2D* default2D = CreateBuiltinTexture2D(16, 16, kTexFormatRGBA32, &DefaultPixel, false);
    s_Builtins.default2D = IDOf(default2D);
    s_Builtins.defaults[kTexDim2D] = default2D->GetTextureID();

    // 3D textures need both device support and a maker. Otherwise the 3D default and the dither
    // mask are not made, and their IDs stay 0.
    const bool has3D = g_GraphicsCaps.has3DTextures && s_KindMakers.createTexture3D;
    if (has3D)
    {
        Texture* default3D = s_KindMakers.createTexture3D(1, 1, 1, kTexFormatRGBA32, 1, &DefaultVoxel);
        s_Builtins.default3D = IDOf(default3D);
        // A maker may return null, which leaves ID 0 and a default TextureID here and for the
        // cubemap below.
        s_Builtins.defaults[kTexDim3D] = default3D ? default3D->GetTextureID() : TextureID();
    }
    if (s_KindMakers.createCubemap)
    {
        Texture* cube = s_KindMakers.createCubemap(1, kTexFormatRGBA32, &DefaultCubePixel);
        s_Builtins.defaultCube = IDOf(cube);
        s_Builtins.defaults[kTexDimCube] = cube ? cube->GetTextureID() : TextureID();
    }
    if (has3D)
        s_Builtins.ditherMask = IDOf(s_KindMakers.createTexture3D(4, 4, 16, kTexFormatAlpha8, 0, &DitherMaskVoxel));
    // A request for any dimension gets the 2D default, so this has to follow its creation.
    s_Builtins.defaults[kTexDimAny] = s_Builtins.defaults[kTexDim2D];
    // Comes last because it reads the IDs stored above, the dither mask's included.
    RegisterBuiltinTextureProperties();
}

// Destroys each texture that was made, then resets the state. The reset clears the initialized
// flag and puts the random generator back to its seed, so InitBuiltinTextures can run again from
// the start.
void CleanupBuiltinTextures()
{
    for (int32_t id : {s_Builtins.white, s_Builtins.black, s_Builtins.bump, s_Builtins.red, s_Builtins.gray,
                       s_Builtins.ramp, s_Builtins.randomRotation, s_Builtins.haloFalloff, s_Builtins.attenuation,
                       s_Builtins.default2D, s_Builtins.default3D, s_Builtins.defaultCube, s_Builtins.ditherMask})
    {
        if (id != 0)
            DestroySingleObject(Object::FindByInstanceID(id));
    }
    // Must follow the loop, because the IDs in this state are what the loop uses to find the
    // textures.
    s_Builtins = BuiltinTextureState();
}

// This getter and the ones below return null before initialization and after cleanup, when the
// stored IDs are 0.
Texture2D* GetWhiteTexture() { return FindTexture2D(s_Builtins.white); }
Texture2D* GetBlackTexture() { return FindTexture2D(s_Builtins.black); }
Texture2D* GetAttenuationTexture() { return FindTexture2D(s_Builtins.attenuation); }
Texture2D* GetHaloFalloffTexture() { return FindTexture2D(s_Builtins.haloFalloff); }

TextureID GetBlackTextureID()
{
    const Texture2D* black = GetBlackTexture();
    return black ? black->GetTextureID() : TextureID();
}

TextureID GetDefaultTextureForDimension(int dimension)
{
    // Values outside 0 to 5 give a default TextureID instead of reading past the array.
    return dimension >= 0 && dimension < 6 ? s_Builtins.defaults[dimension] : TextureID();
}
