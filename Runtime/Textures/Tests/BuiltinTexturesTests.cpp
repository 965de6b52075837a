/*
 * Checks the small textures that InitBuiltinTextures creates: that they are made once, that they
 * reach the shader slots, and that they hold the expected bytes. Two static recorders collect what
 * the code under test hands out, one mapping texture environments to textures and one keeping
 * generated voxels. They outlive a test, so a test that reads one clears it before initialising.
 * Where a graphics capability changes between two initialisations, the textures are cleaned up
 * first, because initialising again on its own does nothing.
 */
#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/TextureServices.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <map>

namespace
{
// The texture each built-in slot received, by the environment pointer's slot.
std::map<Shadewright::TexEnv*, Texture*>& SlotAssignments()
{
    static std::map<Shadewright::TexEnv*, Texture*> s_Assignments;
    return s_Assignments;
}

// Replaces just the slot setter; the result takes effect when a ScopedTextureServices is built
// from it.
TextureServices RecordingSlotServices()
{
    TextureServices services;
    services.setBuiltinTextureSlot = [](Shadewright::TexEnv* texEnv, Texture* texture) {
        // A null texture is stored as an entry too, so a slot that was cleared can be told from
        // one that was never set.
        SlotAssignments()[texEnv] = texture;
    };
    return services;
}

// Stand-in volume textures: the voxels each call generated.
std::vector<std::vector<uint8_t>>& GeneratedVolumes()
{
    static std::vector<std::vector<uint8_t>> s_Volumes;
    return s_Volumes;
}

// Runs the generator over the volume with x fastest, then y, then z, so slice z starts at byte z *
// width * height * bpp.
Texture* FakeCreateTexture3D(int width, int height, int depth, int32_t format, int, BuiltinVoxelGenerator generator)
{
    const int bpp = GetBytesPerPixel(format);
    std::vector<uint8_t> voxels(size_t(width) * height * depth * bpp);
    uint8_t* p = voxels.data();
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, p += bpp)
                generator(p, x, y, z, width, height, depth);
    // Volumes are kept in call order, which lets a test address them by creation index.
    GeneratedVolumes().push_back(voxels);
    // Any texture object serves as the handle in this test.
    Texture2D* texture = NewTexture2DFromCode(AwakeMode(4), kMemBaseObject);
    texture->SetHideFlags(13);
    return texture;
}

// Rows are taken as tightly packed, so the row stride is the width times the bytes per pixel.
const uint8_t* Pixel(const Texture2D& texture, int x, int y)
{
    return texture.GetRawImageData() + (size_t(y) * texture.GetImageWidth() + x) * GetBytesPerPixel(texture.GetTextureFormat());
}
} // namespace

TEST_F(TexturesTest, BuiltinTexturesAreMadeOnceAndRegistered)
{
    EXPECT_EQ(GetWhiteTexture(), nullptr);
    EXPECT_EQ(GetDefaultTextureForDimension(2), TextureID());
    // The map is static and may hold entries from an earlier initialisation.
    SlotAssignments().clear();
    ScopedTextureServices services(RecordingSlotServices());
    // A device whose built-in environments are told apart by their slot.
    GfxDeviceServices deviceServices;
    // Index 0 gives address 16, index 1 gives 32 and so on: distinct and not null, but with no
    // object behind them. They serve as map keys and must not be dereferenced, which is why
    // destroying one does nothing.
    deviceServices.createBuiltinTexEnv = [](int index) { return reinterpret_cast<Shadewright::TexEnv*>(uintptr_t(index + 1) * 16); };
    deviceServices.destroyTexEnv = [](Shadewright::TexEnv*) {};
    ScopedGfxDeviceServices scopedDeviceServices(deviceServices);
    // The global device is unset before the assignment below destroys the object it may point to.
    // The new device is built while the scoped services are in force, so its environments come
    // from the lambda above.
    SetGfxDevice(nullptr);
    m_Device = std::make_unique<UploadCapturingDevice>();
    SetGfxDevice(m_Device.get());
    InitBuiltinTextures();
    const size_t uploads = m_Device->uploads.size();
    EXPECT_EQ(uploads, 10u); // bump, white, black, rotation, red, gray, ramp, halo, attenuation, default 2D
    // The second call must find the textures in place and upload nothing more.
    InitBuiltinTextures();
    EXPECT_EQ(m_Device->uploads.size(), uploads);

    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->GetHideFlags(), 13);
    EXPECT_EQ(white->GetAnisoLevel(), 0);
    const uint8_t opaqueWhite[4] = {255, 255, 255, 255};
    EXPECT_EQ(std::memcmp(Pixel(*white, 3, 3), opaqueWhite, 4), 0);
    EXPECT_EQ(GetBlackTextureID(), GetBlackTexture()->GetTextureID());
    EXPECT_NE(GetDefaultTextureForDimension(2), TextureID());
    EXPECT_EQ(GetDefaultTextureForDimension(5), GetDefaultTextureForDimension(2));
    EXPECT_EQ(GetDefaultTextureForDimension(0), TextureID());
    EXPECT_EQ(GetDefaultTextureForDimension(3), TextureID()); // no 3D support
    // The default cube map: one grey texel per face, uploaded as a cube.
    const TextureID cube = GetDefaultTextureForDimension(4);
    EXPECT_NE(cube, TextureID());
    const auto& calls = m_Device->GetCalls();
    // The 24 bytes are six faces of one 4-byte texel each. std::count compares whole strings, so
    // exactly one call must match in every argument.
    EXPECT_EQ(std::count(calls.begin(), calls.end(),
                         "UploadTextureCube(" + std::to_string(cube.m_ID) + ", 24, 4, 1, 4, 1, 1, 0)"),
              1);

    // Slots: the lightmap slots show the black texture; the dither mask slot is cleared.
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    EXPECT_EQ(SlotAssignments()[values.texEnvs[kShaderTexEnvKeltoLightmapThird]], GetBlackTexture());
    EXPECT_EQ(SlotAssignments()[values.texEnvs[kShaderTexEnvWhite]], white);
    // This check has to come before the lookup below, because operator[] would itself insert a
    // null entry for a missing key.
    EXPECT_EQ(SlotAssignments().count(values.texEnvs[kShaderTexEnvDitherMaskLOD]), 1u);
    EXPECT_EQ(SlotAssignments()[values.texEnvs[kShaderTexEnvDitherMaskLOD]], nullptr);
    // The texel-size vectors are addressed by offset from the white one. For the 256 x 2 ramp x is
    // 1 / 256 and w is the height, 2.
    const Vector4f ramp = values.GetVectorParam(BuiltinShaderVectorParam(kShaderVecWhiteTexelSize + 5));
    EXPECT_FLOAT_EQ(ramp.x, 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(ramp.w, 2.0f);
    const Vector4f rotation = values.GetVectorParam(BuiltinShaderVectorParam(kShaderVecWhiteTexelSize + 15));
    EXPECT_FLOAT_EQ(rotation.z, 16.0f);
}

TEST_F(TexturesTest, BuiltinPixelValues)
{
    InitBuiltinTextures();
    Texture2D* halo = GetHaloFalloffTexture();
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(halo->GetWrapMode(), 1);
    EXPECT_EQ(*Pixel(*halo, 32, 32), 255);
    EXPECT_EQ(*Pixel(*halo, 0, 32), 0);  // exactly d = 1
    EXPECT_EQ(*Pixel(*halo, 0, 0), 0);
    // 16 texels from the centre is half the 32-texel radius, so the squared distance is 0.25 and
    // 191.75 is cut to 191.
    EXPECT_EQ(*Pixel(*halo, 48, 32), uint8_t((1.0f - 0.25f) * 255.0f + 0.5f));

    Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    ASSERT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha16); // supported by the starting capabilities
    const uint16_t* values = reinterpret_cast<const uint16_t*>(attenuation->GetRawImageData());
    // At t = 0 the curve is 1 / 1, the full 16-bit range.
    EXPECT_EQ(values[0], 65535);
    // Up to 655 only the 1 / (25 t + 1) curve; from 656 (t = 0.640625) the fade too.
    EXPECT_EQ(values[655], uint16_t(65535.0f / (25.0f * (655.0f / 1024.0f) + 1.0f) + 0.5f));
    // The plain curve would give 3851 here, so the fade must already pull the stored value below
    // that.
    EXPECT_LT(values[656], uint16_t(65535.0f / (25.0f * (656.0f / 1024.0f) + 1.0f) + 0.5f));
    EXPECT_GT(values[1023], 0);
    // Without the fade the last entry would still be about 2523.
    EXPECT_LT(values[1023], 20);

    // Without Alpha16 support the curve is stored in bytes.
    CleanupBuiltinTextures();
    // The format is chosen during initialisation, so the capability has to change between cleanup
    // and the next call.
    g_GraphicsCaps.supportsTextureFormat[kTexFormatAlpha16] = false;
    InitBuiltinTextures();
    attenuation = GetAttenuationTexture();
    ASSERT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(*Pixel(*attenuation, 0, 0), 255);

    // Only the red texture has mip levels.
    int mipmapped = 0;
    for (const RecordedUpload& upload : m_Device->uploads)
    {
        if (upload.mipCount > 1)
        {
            ++mipmapped;
            const uint8_t red[4] = {255, 0, 0, 0};
            // Level 0 takes 4 x 4 x 4 = 64 bytes and level 1 takes 2 x 2 x 4 = 16, so the single
            // texel of level 2 starts at byte 80.
            EXPECT_EQ(std::memcmp(upload.data.data() + 64 + 16, red, 4), 0); // level 2
        }
    }
    // The upload list was not cleared in between, so it still holds both initialisations.
    EXPECT_EQ(mipmapped, 2); // once per initialisation
}

TEST_F(TexturesTest, RandomRotationRepeatsFromTheSameSeed)
{
    InitBuiltinTextures();
    std::vector<uint8_t> first;
    // The rotation texture is found by its 16 x 16 size; the empty() test keeps the first match.
    for (const RecordedUpload& upload : m_Device->uploads)
        if (upload.width == 16 && upload.height == 16 && first.empty())
            first = upload.data;
    ASSERT_EQ(first.size(), 16u * 16u * 4u);
    // Each pixel encodes (cos, -sin, sin, cos) of its angle around 0.5.
    for (size_t i = 0; i < first.size(); i += 4)
    {
        EXPECT_EQ(first[i], first[i + 3]);
        // The two sine bytes mirror each other around 0.5, so they add up to 255, give or take one
        // for rounding.
        EXPECT_NEAR(int(first[i + 1]) + int(first[i + 2]), 255, 1);
    }
    CleanupBuiltinTextures();
    // The first image was copied out, so the list can be emptied and the next search sees just the
    // second initialisation.
    m_Device->uploads.clear();
    InitBuiltinTextures();
    for (const RecordedUpload& upload : m_Device->uploads)
        if (upload.width == 16 && upload.height == 16)
        {
            EXPECT_EQ(upload.data, first);
            break;
        }
}

TEST_F(TexturesTest, DitherMaskOnlyWithThreeDimensionalTextures)
{
    BuiltinTextureKindMakers makers;
    makers.createTexture3D = &FakeCreateTexture3D;
    SetBuiltinTextureKindMakers(makers);
    GeneratedVolumes().clear();
    InitBuiltinTextures();
    EXPECT_TRUE(GeneratedVolumes().empty()); // no 3D support: no default 3D, no dither mask
    CleanupBuiltinTextures();

    g_GraphicsCaps.has3DTextures = true;
    InitBuiltinTextures();
    ASSERT_EQ(GeneratedVolumes().size(), 2u);
    EXPECT_NE(GetDefaultTextureForDimension(3), TextureID());
    // The default volume is a single texel with four bytes of 128.
    EXPECT_EQ(GeneratedVolumes()[0], std::vector<uint8_t>(4, 128));
    const std::vector<uint8_t>& mask = GeneratedVolumes()[1];
    ASSERT_EQ(mask.size(), 4u * 4u * 16u);
    for (int z = 0; z < 16; ++z)
    {
        int covered = 0;
        for (int j = 0; j < 16; ++j)
            covered += mask[size_t(z) * 16 + j] == 255;
        // Coverage grows by one texel per slice but skips 8: slices 0 to 7 cover 0 to 7 texels and
        // slices 8 to 15 cover 9 to 16, so the first slice is empty and the last is full.
        EXPECT_EQ(covered, z < 8 ? z : z + 1) << "slice " << z;
    }
}
