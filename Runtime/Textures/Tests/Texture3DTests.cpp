/*
 * Checks volume textures from storage through mip building, upload and serialization to loading
 * from built data files. The device records its calls as text, so uploads are verified by matching
 * argument strings that carry byte counts, edges and level counts. Uploading depends on
 * g_GraphicsCaps.has3DTextures, which a test turns on before the step that should reach the
 * device. Unlike a non-readable two-dimensional texture, a volume keeps its CPU bytes after an
 * upload, and several checks read them back.
 */
#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Image/PixelImageBuffer.h"
#include "Runtime/Textures/Texture3D.h"

#include "Runtime/Textures/Cubemap.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/InMemoryForm.h"

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
using Texture3DTest = TexturesTest;
} // namespace

TEST_F(Texture3DTest, StorageChecksEdgesAndFormatAndSumsTheLevels)
{
    // All three edges halve from level to level, so 16 x 16 x 16 at four bytes sums to 18724. A
    // zero edge is accepted with no bytes. The value -2 is reported as a non-power of two, while
    // 2048 passes that test and fails on range.
    const struct
    {
        int width, height, depth;
        int32_t format;
        bool mipmap;
        uint32_t size;       // when accepted
        const char* message; // null: accepted
    } kCases[] = {
        {16, 16, 16, kTexFormatRGBA32, true, 16384 + 2048 + 256 + 32 + 4, nullptr},
        {8, 4, 2, kTexFormatRGB24, false, 8 * 4 * 2 * 3, nullptr},
        {0, 4, 4, kTexFormatAlpha8, false, 0, nullptr},
        {16, 16, 12, kTexFormatRGBA32, false, 0, "Texture3D has non-power of two size"},
        {-2, 1, 1, kTexFormatRGBA32, false, 0, "Texture3D has non-power of two size"},
        {2048, 1, 1, kTexFormatRGBA32, false, 0, "Texture3D has out of range width / height / depth"},
        {1, 1, 2048, kTexFormatRGBA32, false, 0, "Texture3D has out of range width / height / depth"},
        {16, 16, 16, kTexFormatRGBA4444, false, 0, "Invalid texture format for Texture3D"},
        {4, 4, 4, kTexFormatDXT1, false, 0, "Invalid texture format for Texture3D"},
        {4, 4, 4, 0, false, 0, "Invalid texture format for Texture3D"},
    };
    for (const auto& c : kCases)
    {
        // Each case starts with a fresh object, so the null data after a refusal cannot be left
        // over from an accepted case.
        Texture3D* texture = NewTextureFromCode<Texture3D>();
        ConsoleCapture console;
        EXPECT_EQ(texture->InitStorage(c.width, c.height, c.depth, c.format, c.mipmap), c.message == nullptr)
            << c.width << " x " << c.height << " x " << c.depth;
        if (c.message)
        {
            EXPECT_TRUE(console.Contains(c.message)) << c.message;
            EXPECT_EQ(texture->GetImageData(), nullptr);
            continue;
        }
        EXPECT_EQ(texture->GetDataSize(), c.size);
        EXPECT_EQ(texture->GetMemoryFootprint(), c.size);
        // Reads one byte past the reported size, which is valid only because the allocation holds
        // a spare texel filled with 0xCD. The empty volume has this reserve too, so its data
        // pointer is not null.
        EXPECT_EQ(texture->GetImageData()[c.size], 0xCD) << "reserve of one texel";
        EXPECT_EQ(console.WriteCount(), 0u);
    }
    Texture3D* texture = NewTextureFromCode<Texture3D>();
    ASSERT_TRUE(texture->InitStorage(16, 16, 16, kTexFormatRGBA32, true));
    EXPECT_EQ(texture->GetMipCount(), 5);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 16.0f);
    EXPECT_EQ(texture->GetDimension(), kTexDim3D);
}

TEST_F(Texture3DTest, UploadsOnlyWithThreeDimensionalSupportAndKeepsItsData)
{
    Texture3D* texture = NewTextureFromCode<Texture3D>();
    ASSERT_TRUE(texture->InitStorage(4, 2, 2, kTexFormatARGB32, true));
    // The byte count 76 is the sum of 4 x 2 x 2, 2 x 1 x 1 and 1 x 1 x 1 texels of four bytes: 64
    // + 8 + 4. The last argument is left open, since it separates a first upload (1) from a later
    // one (0).
    const std::string upload = "UploadTexture3D(" + std::to_string(texture->GetTextureID().m_ID) + ", 76, 4, 2, 2, 5, 3, ";
    {
        ConsoleCapture console;
        // Without device support both calls return quietly: no message, no upload, and the texture
        // does not count as uploaded.
        texture->Apply(true);
        texture->RestoreOnDevice();
        EXPECT_EQ(console.WriteCount(), 0u);
    }
    EXPECT_EQ(CountDeviceCalls("UploadTexture3D"), 0u);
    EXPECT_FALSE(texture->IsUploaded());

    g_GraphicsCaps.has3DTextures = true;
    texture->Apply(false);
    texture->Apply(false);
    EXPECT_EQ(CountDeviceCalls(upload + "1)"), 1u);
    EXPECT_EQ(CountDeviceCalls(upload + "0)"), 1u);
    EXPECT_TRUE(texture->IsUploaded());
    texture->ReleaseFromDevice(false);
    EXPECT_EQ(CountDeviceCalls("DeleteTexture(" + std::to_string(texture->GetTextureID().m_ID) + ")"), 1u);
    EXPECT_FALSE(texture->IsUploaded());
    texture->RestoreOnDevice();
    // After a release the next upload counts as a first one again, which makes two in total. The
    // prefix built at the start still matches, so the texture keeps its id, and the restored bytes
    // come from the retained CPU copy.
    EXPECT_EQ(CountDeviceCalls(upload + "1)"), 2u);
    EXPECT_NE(texture->GetImageData(), nullptr);
}

TEST_F(Texture3DTest, MipLevelsAverageScaledSlicePairs)
{
    Texture3D* texture = NewTextureFromCode<Texture3D>();
    // Each slice takes 4 * 4 * 4 = 64 bytes and is filled with one value: 0, 40, 80 and 120.
    // Averages across slices are then easy to predict.
    ASSERT_TRUE(texture->InitStorage(4, 4, 4, kTexFormatRGBA32, true));
    for (int z = 0; z < 4; ++z)
        std::memset(texture->GetImageData() + z * 64, z * 40, 64);
    texture->GenerateMipMaps();
    // Level 0 occupies 256 bytes. Level 1 has two slices of 16 bytes, averaging 20 and 100, and
    // level 2 follows 32 bytes later with their average, 60.
    const uint8_t* level1 = texture->GetImageData() + 256;
    EXPECT_EQ(level1[0], 20);       // slices 0 and 1
    EXPECT_EQ(level1[2 * 2 * 4 + 3], 100); // slices 2 and 3
    EXPECT_EQ(texture->GetImageData()[256 + 32], 60); // level 2 from the two level-1 slices
}

TEST_F(Texture3DTest, TransferRoundTripsAndRefusesDataShorterThanTheFields)
{
    Texture3D* texture = NewTextureFromCode<Texture3D>();
    texture->SetName("fog");
    ASSERT_TRUE(texture->InitStorage(4, 2, 1, kTexFormatRGB24, true));
    // Since 11 is odd, the 33 values all differ even after wrapping, so a shifted or swapped byte
    // would show up in the comparison.
    for (uint32_t i = 0; i < texture->GetDataSize(); ++i)
        texture->GetImageData()[i] = uint8_t(i * 11 + 2);
    const std::vector<uint8_t> first = WriteInMemoryForm(*texture);
    // Name "fog" (8 bytes), width 4, height 2, depth 1, format 3, mip flag and padding, size 24 + 6 + 3.
    const uint8_t header[] = {3, 0, 0, 0, 'f', 'o', 'g', 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                              3, 0, 0, 0, 1, 0, 0, 0, 33, 0, 0, 0};
    // Guards the comparison below against reading past the end. The size must be strictly larger,
    // because the texels follow the header.
    ASSERT_GT(first.size(), sizeof(header));
    EXPECT_EQ(std::memcmp(first.data(), header, sizeof(header)), 0);

    Texture3D* copy = NewTextureFromCode<Texture3D>();
    ASSERT_TRUE(ReadInMemoryForm(*copy, first));
    // Writing the copy again and comparing whole streams also covers fields that the checks below
    // do not name.
    EXPECT_EQ(WriteInMemoryForm(*copy), first);
    EXPECT_EQ(copy->GetDataSize(), 33u);
    EXPECT_EQ(copy->GetDepth(), 1);
    EXPECT_TRUE(copy->HasMipMaps());
    EXPECT_EQ(std::memcmp(copy->GetImageData(), texture->GetImageData(), 33), 0);

    // A depth that needs more bytes than the file holds leaves no texels.
    std::vector<uint8_t> deeper = first;
    // Offset 16 is the low byte of the depth, after the 8-byte name and two 4-byte edges. With
    // depth 64, level 0 alone would need 4 * 2 * 64 * 3 = 1536 bytes, against 33 present.
    deeper[16] = 64;
    Texture3D* refused = NewTextureFromCode<Texture3D>();
    ConsoleCapture console;
    // Reading still reports success: the refusal concerns this texture's texels only, which end up
    // null with a depth of zero and a logged message.
    EXPECT_TRUE(ReadInMemoryForm(*refused, deeper));
    EXPECT_TRUE(console.Contains("Texture3D 'fog' has 33 bytes of image data"));
    EXPECT_EQ(refused->GetImageData(), nullptr);
    EXPECT_EQ(refused->GetDepth(), 0);
    EXPECT_FALSE(refused->CopyToPixelImage(PixelImageBuffer(2, 2, kTexFormatRGBA32), 0));

    // An empty edge holds no texels even with bytes behind it.
    std::vector<uint8_t> flat = first;
    flat[16] = 0;
    Texture3D* empty = NewTextureFromCode<Texture3D>();
    EXPECT_TRUE(ReadInMemoryForm(*empty, flat));
    EXPECT_EQ(empty->GetDataSize(), 0u);
    EXPECT_FALSE(empty->CopyToPixelImage(PixelImageBuffer(2, 2, kTexFormatRGBA32), 0));

    // Slice 0 of level 0 scales into a picture.
    PixelImageBuffer picture(4, 2, kTexFormatRGB24);
    // The picture has the same size and format as the slice, so scaling changes nothing and the 24
    // bytes can be compared directly.
    EXPECT_TRUE(copy->CopyToPixelImage(picture, 0));
    EXPECT_EQ(std::memcmp(picture.GetPixels(), copy->GetImageData(), 24), 0);
}

TEST_F(Texture3DTest, BuiltinVolumesAreMadeWithThreeDimensionalSupport)
{
    // Has to be set before the built-in textures are made, because volumes are created there only
    // with this support.
    g_GraphicsCaps.has3DTextures = true;
    InitBuiltinTextures();
    const TextureID volume = GetDefaultTextureForDimension(kTexDim3D);
    ASSERT_NE(volume, TextureID());
    EXPECT_EQ(CountDeviceCalls("UploadTexture3D(" + std::to_string(volume.m_ID) + ", 4, 1, 1, 1, 4, 1, 1)"), 1u);
    // The dither mask: 4 x 4 x 16 Alpha8, point filtered.
    EXPECT_EQ(CountDeviceCalls("UploadTexture3D"), 2u);
    const auto& calls = m_Device->GetCalls();
    // The mask's id is not known here, so the call is matched by its name and its tail. The 256
    // bytes are 4 * 4 * 16 texels of one byte.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("UploadTexture3D(", 0) == 0 && call.find(", 256, 4, 4, 16, 1, 1, 1)") != std::string::npos;
    }));
}

TEST_F(Texture3DTest, DataBuilderCubeMapsAndVolumesLoadThroughThePersistentManager)
{
    g_GraphicsCaps.has3DTextures = true;
    FileTestFolder folder;
    {
        DataBuilder builder;
        std::string error;
        // The cube map is marked readable because its pixels are inspected after the upload. The
        // volume needs no such mark, as it keeps its data.
        const char* description = R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
            { "id": 1, "class": "Cubemap", "fields": { "m_Name": "sky", "m_IsReadable": true },
              "pixels": { "width": 4, "height": 4, "mipmaps": true, "pattern": "solid", "colors": [[9, 8, 7, 255]] } },
            { "id": 2, "class": "Texture3D", "fields": { "m_Name": "fog" },
              "pixels": { "width": 2, "height": 4, "depth": 8, "format": "RGBA32", "pattern": "gradient" } } ] } ] })";
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();

        // Faces must be square; depth belongs to volumes.
        DataBuilder refused;
        EXPECT_FALSE(LoadJsonDescription(R"({ "files": [ { "name": "a", "objects": [ { "id": 1, "class": "Cubemap",
            "pixels": { "width": 4, "height": 2 } } ] } ] })", refused, error));
        EXPECT_NE(error.find("refused 4 x 2"), std::string::npos) << error;
        EXPECT_FALSE(LoadJsonDescription(R"({ "files": [ { "name": "b", "objects": [ { "id": 1, "class": "Texture2D",
            "pixels": { "width": 4, "height": 4, "depth": 2 } } ] } ] })", refused, error));
        EXPECT_NE(error.find("\"depth\" is for a Texture3D"), std::string::npos) << error;
    }
    // Live objects are removed first, then the base path is set and the manager created, so that
    // the lookups below find the file written above by its name alone.
    DestroyAllTestObjects();
    SetBasePath(folder.Path());
    CreatePathNamePersistentManager();

    Cubemap* sky = PPtr<Cubemap>(GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1))
                       .Dereference();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->GetImageCount(), 6);
    EXPECT_TRUE(sky->IsUploaded());
    // Faces are stored one after another, each with its complete mip chain, so the sixth begins
    // after five chain sizes.
    const uint8_t* lastFace = sky->GetRawImageData() + 5 * sky->GetCompleteImageSize();
    EXPECT_EQ(std::vector<int>(lastFace, lastFace + 4), (std::vector<int>{9, 8, 7, 255}));
    // One face takes 64 + 16 + 4 = 84 bytes over three levels, and six faces make 504.
    EXPECT_EQ(CountDeviceCalls("UploadTextureCube(" + std::to_string(sky->GetTextureID().m_ID) + ", 504, 84, 4, 4, 3, 1, 0)"), 1u);

    Texture3D* fog = PPtr<Texture3D>(GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 2))
                         .Dereference();
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->GetDepth(), 8);
    EXPECT_TRUE(fog->IsUploaded());
    // The gradient: red with x, green with y, blue with the slice.
    const uint8_t* last = fog->GetImageData() + fog->GetDataSize() - 4;
    EXPECT_EQ(std::vector<int>(last, last + 4), (std::vector<int>{255, 255, 255, 255}));
    // A slice is 2 * 4 * 4 = 32 bytes, so this is the blue byte of the first texel in slice 3.
    // Blue rises from 0 to 255 over eight slices, giving 3 * 255 / 7 = 109 in integer division.
    EXPECT_EQ(fog->GetImageData()[2 * 4 * 4 * 3 + 2], 3 * 255 / 7);

    // Taken down in the reverse of the set-up order: loaded objects, then the manager, then the
    // base path.
    DestroyAllTestObjects();
    DeletePersistentManager();
    ClearBasePath();
}
