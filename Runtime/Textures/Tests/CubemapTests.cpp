/*
 * Exercises cube map storage, mip building, upload and serialisation. The six faces lie one after
 * another in a single block, each with its own full mip chain, so byte offsets are the face index
 * times the size of one face. Tests reach states that Cubemap::InitStorage would refuse by calling
 * the Texture2D version directly. Results are read from the recorded device calls, the captured
 * console and the raw bytes.
 */
#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Textures/Cubemap.h"

#include "Tools/DataBuilder/InMemoryForm.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
using CubemapTest = TexturesTest;
} // namespace

TEST_F(CubemapTest, StorageNeedsSquarePowerOfTwoFacesAndAlwaysHoldsSix)
{
    const struct
    {
        int width, height, imageCount;
        const char* message; // null: accepted
    } kCases[] = {
        {64, 32, 6, "Cubemap faces must be square"},
        {48, 48, 6, "Texture has non-power of two size"},
        {-4, -4, 6, "Texture has non-power of two size"},
        {0, 0, 6, nullptr},
        {8, 8, 1, nullptr},
    };
    // Each case has its own cube and console capture, so a message cannot be credited to the wrong
    // case. An edge of -4 is square but fails the power-of-two check, while an edge of 0 is
    // accepted.
    for (const auto& c : kCases)
    {
        Cubemap* cube = NewTextureFromCode<Cubemap>();
        ConsoleCapture console;
        const bool accepted = cube->InitStorage(c.width, c.height, kTexFormatRGBA32, 0, c.imageCount, nullptr);
        EXPECT_EQ(accepted, c.message == nullptr) << c.width << " x " << c.height;
        if (c.message)
            EXPECT_TRUE(console.Contains(c.message)) << c.message;
        else
        {
            // The case that asks for one image still gets six.
            EXPECT_EQ(cube->GetImageCount(), 6);
            // The size is that of one face, not of all six: 8 x 8 x 4 = 256 bytes, and 0 for the
            // empty cube.
            EXPECT_EQ(cube->GetCompleteImageSize(), c.width * c.width * 4);
        }
        EXPECT_EQ(cube->GetDimension(), kTexDimCube);
    }
}

TEST_F(CubemapTest, MipmappedFacesAreBuiltAndUploadedTogetherAndClamp)
{
    Cubemap* cube = NewTextureFromCode<Cubemap>();
    ASSERT_TRUE(cube->InitStorage(16, 16, kTexFormatRGBA32, Texture2D::kStorageMipMap, 6, nullptr));
    EXPECT_EQ(cube->GetCompleteImageSize(), 1024 + 256 + 64 + 16 + 4);
    // Each face gets its own constant, 1, 41, 81 up to 201. Averaging a constant leaves it
    // unchanged, so a foreign value in a small level would show that faces were mixed.
    for (int face = 0; face < 6; ++face)
        std::memset(cube->GetRawImageData() + face * 1364, face * 40 + 1, 1024);
    cube->SetWrapMode(0);
    cube->Apply(true, false);
    // Each face's last level comes from that face alone.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(cube->GetRawImageData()[face * 1364 + 1360], face * 40 + 1) << face;
    // Offset 1360 is 1024 + 256 + 64 + 16, the start of the 1 x 1 level within a face.
    const uint32_t id = cube->GetTextureID().m_ID;
    // 8184 is 6 x 1364, and five levels lead from 16 down to 1. The 1 after the level count marks
    // a full upload.
    EXPECT_EQ(CountDeviceCalls("UploadTextureCube(" + std::to_string(id) + ", 8184, 1364, 16, 4, 5, 1, 0)"), 1u);
    EXPECT_EQ(CountDeviceCalls("UploadTexture2D"), 0u);
    // Wrap mode 0 was set before Apply; uploading turns it into 1.
    EXPECT_EQ(cube->GetWrapMode(), 1);
    EXPECT_EQ(CountDeviceCalls("SetTextureParams(" + std::to_string(id) + ", 4, 1, 1,"), 1u);

    // Later uploads are not full ones; a script's repeat is undone again.
    cube->SetWrapMode(0);
    // Readability has to be dropped before the upload, since it is the upload that then releases
    // the CPU copy.
    cube->SetIsReadable(false);
    cube->UploadToDevice(false);
    EXPECT_EQ(CountDeviceCalls("UploadTextureCube(" + std::to_string(id) + ", 8184, 1364, 16, 4, 5, 0, 0)"), 1u);
    EXPECT_EQ(cube->GetWrapMode(), 1);
    EXPECT_EQ(cube->GetRawImageData(), nullptr);
    EXPECT_EQ(cube->GetCompleteImageSize(), 0);
}

TEST_F(CubemapTest, StorageOfOtherThanSixFacesIsRefusedAfterTheLog)
{
    Cubemap* cube = NewTextureFromCode<Cubemap>();
    // The qualified call bypasses the Cubemap override, which would have raised the image count to
    // six.
    ASSERT_TRUE(cube->Texture2D::InitStorage(4, 4, kTexFormatRGBA32, Texture2D::kStorageMipMap, 2, nullptr));
    ConsoleCapture console;
    cube->Apply(true, false);
    EXPECT_TRUE(console.Contains("Cubemap must have 6 faces"));
    EXPECT_TRUE(console.Contains("GetGLWidth() != GetGLHeight() || m_ImageCount != 6"));
    EXPECT_EQ(CountDeviceCalls("UploadTextureCube"), 0u);
    EXPECT_FALSE(cube->IsUploaded());

    // Faces that are not square (as a file may describe them) build no levels.
    Cubemap* oblong = NewTextureFromCode<Cubemap>();
    // Both edges are powers of two, so the square check is the one that has to refuse.
    ASSERT_TRUE(oblong->Texture2D::InitStorage(8, 2, kTexFormatRGBA32, Texture2D::kStorageMipMap, 6, nullptr));
    oblong->GenerateMipMapsForAllImages();
    EXPECT_TRUE(console.Contains("Cubemap faces must be square"));

    Cubemap* compressed = NewTextureFromCode<Cubemap>();
    // Compressed faces can be stored; it is only rebuilding their levels that is refused.
    ASSERT_TRUE(compressed->InitStorage(8, 8, kTexFormatDXT1, Texture2D::kStorageMipMap, 6, nullptr));
    compressed->GenerateMipMapsForAllImages();
    EXPECT_TRUE(console.Contains("Rebuilding mipmaps of compressed textures is not supported"));
}

TEST_F(CubemapTest, TransferKeepsTheSourceTextures)
{
    Cubemap* cube = NewTextureFromCode<Cubemap>();
    cube->SetName("sky");
    ASSERT_TRUE(cube->InitStorage(2, 2, kTexFormatRGB24, 0, 6, nullptr));
    // The values wrap at 256, but since 5 is odd all 72 of them differ, so a shifted or swapped
    // texel would be noticed.
    for (int i = 0; i < 6 * 12; ++i)
        cube->GetRawImageData()[i] = uint8_t(i * 5 + 3);
    Texture2D* source = NewTexture();
    // One texture sits in two slots to show that slots are kept separately and duplicates survive.
    cube->GetSourceTextures()[1] = source;
    cube->GetSourceTextures()[4] = source;
    const std::vector<uint8_t> first = WriteInMemoryForm(*cube);
    // The Texture2D layout ends with the 72 texel bytes; six references follow.
    ASSERT_GT(first.size(), 52u + 72u);
    // The tail is 52 bytes: a 4-byte count and six references of 8 bytes.
    uint32_t count = 0;
    std::memcpy(&count, &first[first.size() - 52], 4);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(std::memcmp(&first[first.size() - 52 - 72], cube->GetRawImageData(), 72), 0);

    Cubemap* copy = NewTextureFromCode<Cubemap>();
    ASSERT_TRUE(ReadInMemoryForm(*copy, first));
    // Writing the copy again must give identical bytes, which also covers fields not compared one
    // by one below.
    EXPECT_EQ(WriteInMemoryForm(*copy), first);
    ASSERT_EQ(copy->GetSourceTextures().size(), 6u);
    EXPECT_EQ(copy->GetSourceTextures()[1].GetInstanceID(), source->GetInstanceID());
    EXPECT_EQ(copy->GetSourceTextures()[4].GetInstanceID(), source->GetInstanceID());
    // A slot left unset comes back as instance ID 0.
    EXPECT_EQ(copy->GetSourceTextures()[0].GetInstanceID(), 0);
    EXPECT_EQ(copy->GetImageCount(), 6);
    EXPECT_EQ(std::memcmp(copy->GetRawImageData(), cube->GetRawImageData(), 72), 0);
}
