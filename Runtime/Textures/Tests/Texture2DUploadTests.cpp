/*
 * Checks how a two-dimensional texture moves from its CPU copy to a recording device: which size
 * and format are sent, how odd sizes are scaled or padded, and when the CPU copy is kept. Each
 * test sets up storage, writes bytes into it, triggers an upload and then compares the entries in
 * m_Device->uploads, which are appended in the order sent. Capability and mip-skip settings are
 * shared by all textures, so they are set before the storage or upload that depends on them. Later
 * tests cover uploads queued by a loading thread, CPU reads of single levels, and sizes whose
 * stored bytes are fewer than the decoder needs.
 */
#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Textures/CompressedImageDecoding.h"
#include "Runtime/Image/PixelImage.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstring>
#include <random>
#include <thread>

namespace
{
// A picture whose every pixel differs: ARGB32 bytes (a, r, g, b).
void FillPattern(Texture2D& texture)
{
    // The image is a view into the texture's storage, so writing its pixels changes level 0 of the
    // texture itself. A failed ASSERT here leaves only this helper; the calling test goes on.
    PixelImage level;
    ASSERT_TRUE(texture.GetPixelImage(level, 0, 0));
    for (int y = 0; y < level.GetHeight(); ++y)
        for (int x = 0; x < level.GetWidth(); ++x)
        {
            // Rows are stepped by the image's own row size. Byte 1 encodes the column and byte 2
            // the row, so pixels stay distinct up to 128 x 64. At 100 x 60 the largest values are
            // 198, 236 and 158, so nothing wraps around a byte.
            uint8_t* p = level.GetPixels() + y * level.GetRowBytes() + x * 4;
            p[0] = 255;
            p[1] = uint8_t(x * 2);
            p[2] = uint8_t(y * 4);
            p[3] = uint8_t(x + y);
        }
}

// Expects four-byte pixels in rows without padding, starting at level 0. The cast to size_t comes
// before the multiplication, so the offset is computed in the wide type.
const uint8_t* PixelAt(const std::vector<uint8_t>& data, int width, int x, int y) { return &data[(size_t(y) * width + x) * 4]; }
} // namespace

TEST_F(TexturesTest, MipmappedNonPowerOfTwoIsScaledUpWithAPaddedCopy)
{
    UseRestrictedNPOTCaps();
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(100, 60, kTexFormatARGB32, Texture2D::kStorageMipMap, 1, nullptr));
    FillPattern(*texture);
    // The pattern fills level 0 only. The lower levels have to be built before the upload, because
    // the padded copy takes its level 1 from here.
    texture->GenerateMipMapsForAllImages();
    // The device size is already rounded up to powers of two before anything is uploaded: 100
    // becomes 128 and 60 becomes 64.
    EXPECT_EQ(texture->GetGLWidth(), 128);
    EXPECT_EQ(texture->GetGLHeight(), 64);
    EXPECT_FALSE(texture->IsPowerOfTwo());
    texture->UploadToDevice(false);

    // One upload call sends two device textures, the scaled one first and the padded one second.
    // The checks below rely on that order.
    ASSERT_EQ(m_Device->uploads.size(), 2u);
    const RecordedUpload& scaled = m_Device->uploads[0];
    const RecordedUpload& padded = m_Device->uploads[1];
    EXPECT_EQ(scaled.texture, texture->GetTextureID().m_ID);
    EXPECT_EQ(scaled.width, 128);
    EXPECT_EQ(scaled.height, 64);
    EXPECT_EQ(scaled.format, kTexFormatARGB32);
    // The count follows the enlarged width, not the source: 128, 64, 32, 16, 8, 4, 2, 1 makes
    // eight levels.
    EXPECT_EQ(scaled.mipCount, 8);
    EXPECT_EQ(scaled.data.size(), size_t(CalculateFullMipChainSize(128, 64, kTexFormatARGB32)));
    EXPECT_EQ(scaled.flags, 1u);
    // Bilinear enlarging starts on the first source pixel; a scaled row lies
    // between two source rows.
    PixelImage level0;
    ASSERT_TRUE(texture->GetPixelImage(level0, 0, 0));
    EXPECT_EQ(std::memcmp(PixelAt(scaled.data, 128, 0, 0), level0.GetPixels(), 4), 0);
    // Repeats the scaler's 16.16 fixed-point walk. The step is 59 * 65536 / 63 = 61374, so target
    // row 32 lies at 1963968, which is source row 29 with fraction 63424. Green is four times the
    // row, so 116 and 120 blend to 119 after the shift. The division truncates before the
    // multiplication by 32, and that order must match.
    const uint32_t position = 32 * (((60u << 16) - 0x10000u) / 63u);
    const uint32_t row = position >> 16, fraction = position & 0xFFFF;
    EXPECT_EQ(PixelAt(scaled.data, 128, 0, 32)[2], uint8_t((4 * row * (0x10000 - fraction) + 4 * (row + 1) * fraction) >> 16));

    EXPECT_EQ(padded.texture, texture->GetPaddedTextureID().m_ID);
    EXPECT_NE(padded.texture, scaled.texture);
    EXPECT_TRUE(texture->IsPaddedUploaded());
    EXPECT_EQ(padded.width, 128);
    EXPECT_EQ(padded.height, 64);
    EXPECT_EQ(padded.mipCount, 8);
    // Level 0: the picture unscaled in the corner, its last column and row stretched.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
        {
            // A source row is 100 pixels of 4 bytes, hence 400. Clamping the coordinates gives the
            // stretched border: target pixel (120, 62) must equal source pixel (99, 59).
            const uint8_t* expected = level0.GetPixels() + std::min(y, 59) * 400 + std::min(x, 99) * 4;
            ASSERT_EQ(std::memcmp(PixelAt(padded.data, 128, x, y), expected, 4), 0) << x << ", " << y;
        }
    // Level 1 comes from the texture's own level 1 (50 x 30), padded to 64 x 32.
    PixelImage level1;
    ASSERT_TRUE(texture->GetPixelImage(level1, 0, 1));
    // Levels follow each other without gaps, so level 1 begins right after the 128 x 64 pixels of
    // level 0.
    const uint8_t* padded1 = padded.data.data() + 128 * 64 * 4;
    // The far corner (63, 31) repeats the last source pixel (49, 29), while (20, 10) on the next
    // line is found at the same place in both images, which shows that the level was not scaled.
    EXPECT_EQ(std::memcmp(padded1 + (31 * 64 + 63) * 4, level1.GetPixels() + (29 * 50 + 49) * 4, 4), 0);
    EXPECT_EQ(std::memcmp(padded1 + (10 * 64 + 20) * 4, level1.GetPixels() + (10 * 50 + 20) * 4, 4), 0);

    // Both device textures got their sampler settings.
    EXPECT_EQ(m_Device->CountCalls("SetTextureParams"), 2);
    // A second upload replaces the contents (flag bit 0 clear).
    texture->UploadToDevice(false);
    // The second pair is read by index, since scaled and padded still name the first pair.
    EXPECT_EQ(m_Device->uploads[2].flags, 0u);
    EXPECT_EQ(m_Device->uploads[3].flags, 0u);
}

// With the same restricted capabilities, leaving out the mip chain is what lets a 100 x 60 texture
// keep its size. Only one device texture is made, and its bytes equal the CPU copy exactly.
TEST_F(TexturesTest, NonPowerOfTwoWithoutMipsStaysAndClamps)
{
    UseRestrictedNPOTCaps();
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(100, 60, kTexFormatARGB32, 0, 1, nullptr));
    FillPattern(*texture);
    EXPECT_EQ(texture->GetWrapMode(), 1);
    EXPECT_EQ(texture->GetGLWidth(), 100);
    EXPECT_EQ(texture->GetGLHeight(), 60);
    texture->UploadToDevice(false);
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    const RecordedUpload& upload = m_Device->uploads[0];
    EXPECT_EQ(upload.width, 100);
    EXPECT_EQ(upload.height, 60);
    EXPECT_EQ(upload.mipCount, 1);
    EXPECT_EQ(std::memcmp(upload.data.data(), texture->GetRawImageData(), 100 * 60 * 4), 0);
    EXPECT_FALSE(texture->IsPaddedUploaded());
    // With no padded copy, the padded id falls back to the main one, so a caller can bind it
    // without asking which case applies.
    EXPECT_EQ(texture->GetPaddedTextureID(), texture->GetTextureID());
    // Only the tail of the recorded call is searched for, so the arguments in front of it are left
    // open. The full call text is printed on failure.
    EXPECT_NE(m_Device->GetCallsText().find(", 2, 1, 1, 1, 0, 0)"), std::string::npos) << m_Device->GetCallsText();
}

// This format changes what goes into the main texture: the picture is padded to 128 x 64 there,
// and no second device texture is created. The format has to be set before the upload, as it
// steers that choice.
TEST_F(TexturesTest, LightmapFormatSixPadsInsteadOfScaling)
{
    UseRestrictedNPOTCaps();
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(100, 60, kTexFormatARGB32, Texture2D::kStorageMipMap, 1, nullptr));
    FillPattern(*texture);
    texture->SetLightmapFormat(6);
    texture->UploadToDevice(false);
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    const RecordedUpload& upload = m_Device->uploads[0];
    EXPECT_EQ(upload.usage, 6);
    EXPECT_EQ(upload.width, 128);
    EXPECT_EQ(upload.height, 64);
    PixelImage level0;
    ASSERT_TRUE(texture->GetPixelImage(level0, 0, 0));
    // Column 120 lies beyond the picture, so padding repeats column 99. Scaling would have sampled
    // near column 93 instead, so this pixel tells the two methods apart.
    EXPECT_EQ(std::memcmp(PixelAt(upload.data, 128, 120, 3), level0.GetPixels() + 3 * 400 + 99 * 4, 4), 0);
    EXPECT_EQ(texture->GetGLWidth(), 128);
    // The texel size follows the enlarged device width of 128, not the 100 pixels of the picture.
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 128.0f);
    // Stays false although the pixels are padded, because the flag concerns the separate second
    // texture.
    EXPECT_FALSE(texture->IsPaddedUploaded());
}

TEST_F(TexturesTest, InitStorageChecksSizeAndFormat)
{
    ConsoleCapture console;
    Texture2D* texture = NewTexture();
    // The edges may reach 10000 (a DXT1 image keeps the allocation small).
    EXPECT_TRUE(texture->InitStorage(10000, 10000, kTexFormatDXT1, 0, 1, nullptr));
    // DXT1 takes 8 bytes for each 4 x 4 block: 2500 * 2500 * 8 = 50000000.
    EXPECT_EQ(texture->GetCompleteImageSize(), 50000000);
    // This small storage is also the one that has to survive the refused calls below.
    EXPECT_TRUE(texture->InitStorage(10000, 1, kTexFormatARGB32, 0, 1, nullptr));
    EXPECT_EQ(console.Count("out of range"), 0);
    const struct
    {
        int width, height;
        int32_t format;
        const char* message;
    } refused[] = {
        {10001, 1, kTexFormatARGB32, "Texture has out of range width / height"},
        {1, -1, kTexFormatARGB32, "Texture has out of range width / height"},
        {4, 4, 15, "TextureFormat is invalid!"},
        {4, 4, 39, "TextureFormat is invalid!"},
    };
    for (const auto& c : refused)
    {
        // Cleared for each case, so a count of one belongs to this call alone.
        console.Clear();
        EXPECT_FALSE(texture->InitStorage(c.width, c.height, c.format, 0, 1, nullptr));
        EXPECT_EQ(console.Count(c.message), 1) << c.width << "x" << c.height;
    }
    // A byte count beyond 32 bits fails without a message; the old storage stays.
    console.Clear();
    // Eleven images of 400000000 bytes come to 4400000000, above the 32-bit limit of 4294967295.
    // Both edges are within range, so only the total can cause the refusal.
    EXPECT_FALSE(texture->InitStorage(10000, 10000, kTexFormatARGB32, 0, 11, nullptr));
    EXPECT_EQ(console.WriteCount(), 0u);
    // The size is still that of the last accepted call, 10000 x 1, so a refused call changes
    // neither the dimensions nor the storage.
    EXPECT_EQ(texture->GetImageWidth(), 10000);
    EXPECT_EQ(texture->GetImageHeight(), 1);
}

// Readability is cleared before the upload, which then frees the CPU bytes once the device has
// them. After that, views fail, and a second upload logs an error and sends nothing, so the upload
// count stays at one.
TEST_F(TexturesTest, NonReadableTexturesDropTheirCopyAfterUpload)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(8, 8, kTexFormatRGBA32, Texture2D::kStorageMipMap, 1, nullptr));
    texture->SetIsReadable(false);
    texture->UploadToDevice(false);
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    PixelImage view;
    EXPECT_FALSE(texture->GetPixelImage(view, 0, 0));
    ConsoleCapture console;
    texture->UploadToDevice(false);
    EXPECT_EQ(console.Count("No Texture memory available to upload"), 1);
    EXPECT_EQ(m_Device->uploads.size(), 1u);
}

TEST_F(TexturesTest, SkippedMipLevelsSetTheBaseLevel)
{
    // The setting belongs to the class, so both textures below are uploaded under it.
    Texture::SetSkippedMipLevels(2, false);
    Texture2D* threeLevels = NewTexture();
    ASSERT_TRUE(threeLevels->InitStorage(4, 4, kTexFormatRGBA32, Texture2D::kStorageMipMap, 1, nullptr));
    threeLevels->UploadToDevice(false);
    Texture2D* oneLevel = NewTexture();
    ASSERT_TRUE(oneLevel->InitStorage(4, 4, kTexFormatRGBA32, 0, 1, nullptr));
    oneLevel->UploadToDevice(false);
    ASSERT_EQ(m_Device->uploads.size(), 2u);
    // A 4 x 4 chain has levels 0 to 2, so skipping two leaves the last one. The texture with a
    // single level has nothing to skip and stays at base level 0.
    EXPECT_EQ(m_Device->uploads[0].baseLevel, 2);
    EXPECT_EQ(m_Device->uploads[1].baseLevel, 0);
}

TEST_F(TexturesTest, ApplyOnACompressedTextureKeepsItsMipsAndMakesItUnreloadable)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(8, 8, kTexFormatDXT1, Texture2D::kStorageMipMap | Texture2D::kStorageUploadFlag,
                                     1, nullptr));
    // A copy is taken because Apply makes the texture unreadable, so its bytes cannot be counted
    // on afterwards.
    const std::vector<uint8_t> before(texture->GetRawImageData(),
                                      texture->GetRawImageData() + texture->GetCompleteImageSize());
    ConsoleCapture console;
    texture->Apply(true, true);
    EXPECT_EQ(console.Count("Rebuilding mipmaps"), 0);
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    // Equal bytes show that the stored chain was sent as it was, although the first argument asks
    // for new mip levels.
    EXPECT_EQ(m_Device->uploads[0].data, before);
    EXPECT_EQ(m_Device->uploads[0].flags, 3u); // first upload, plus the storage's device flag
    EXPECT_TRUE(texture->IsUnreloadable());
    EXPECT_FALSE(texture->IsReadable());

    m_Device->ClearCalls();
    // Changing the skip count must leave this texture on the device. Its pixels cannot be uploaded
    // again, so deleting it would lose them.
    Texture::SetSkippedMipLevels(1, true);
    EXPECT_EQ(m_Device->CountCalls("DeleteTexture"), 0);
    EXPECT_TRUE(texture->IsUploaded());
}

TEST_F(TexturesTest, TheMainThreadUploadsWhatTheLoadingThreadQueued)
{
    std::vector<Texture2D*> textures;
    for (int i = 0; i < 3; ++i)
    {
        // The last edge gives 512 * 512 * 4 bytes, or 1 MiB, while each small texture adds only 64
        // bytes.
        Texture2D* texture = NewTexture();
        // The third makes the batch larger than 512 KiB: it is uploaded under the lock.
        const int edge = i == 2 ? 512 : 4;
        ASSERT_TRUE(texture->InitStorage(edge, edge, kTexFormatRGBA32, 0, 1, nullptr));
        textures.push_back(texture);
    }
    Texture2D* destroyed = NewTexture();
    ASSERT_TRUE(destroyed->InitStorage(4, 4, kTexFormatRGBA32, 0, 1, nullptr));

    std::thread loader([&] {
        for (Texture2D* texture : textures)
            texture->AwakeAfterThreadedLoad();
        destroyed->AwakeAfterThreadedLoad();
    });
    // The thread uses the local variables by reference, so it must end before they do. Joining
    // here also makes the pending count below exact.
    loader.join();
    EXPECT_EQ(Texture2D::GetPendingUploadCount(), 4u);
    // Destroying a queued texture has to take it out of the queue, or the integration step would
    // later work on a dead object.
    DestroySingleObject(destroyed);
    EXPECT_EQ(Texture2D::GetPendingUploadCount(), 3u);

    Texture2D::IntegratePendingUploads();
    EXPECT_EQ(Texture2D::GetPendingUploadCount(), 0u);
    ASSERT_EQ(m_Device->uploads.size(), 3u);
    for (Texture2D* texture : textures)
        EXPECT_TRUE(texture->IsUploaded());
    // Their threaded after-load step finds them uploaded already.
    for (Texture2D* texture : textures)
        texture->AwakeAfterLoad(kAwakeThreadedLoad);
    EXPECT_EQ(m_Device->uploads.size(), 3u);
    // A plain load uploads again.
    textures[0]->AwakeAfterLoad(kAwakeLoadedOnDemand);
    EXPECT_EQ(m_Device->uploads.size(), 4u);
}

// Two of the awake modes accept a texture without storage in silence. The on-demand mode expects
// data and logs one error, yet it sends nothing either.
TEST_F(TexturesTest, AwakeFromCodeWithoutDataUploadsNothing)
{
    ConsoleCapture console;
    Texture2D* texture = NewTexture();
    texture->AwakeAfterLoad(AwakeMode(4));
    texture->AwakeAfterLoad(kAwakePlain);
    EXPECT_EQ(console.WriteCount(), 0u);
    texture->AwakeAfterLoad(kAwakeLoadedOnDemand);
    EXPECT_EQ(console.Count("No Texture memory available to upload"), 1);
    EXPECT_TRUE(m_Device->uploads.empty());
}

TEST_F(TexturesTest, CopyToPixelImagePicksTheBestLevel)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(8, 8, kTexFormatRGBA32, Texture2D::kStorageMipMap, 1, nullptr));
    // Covers the 256 bytes of level 0 only; the generated levels then hold 10 as well.
    std::memset(texture->GetRawImageData(), 10, 8 * 8 * 4);
    texture->GenerateMipMapsForAllImages();
    PixelImage level2;
    ASSERT_TRUE(texture->GetPixelImage(level2, 0, 2));
    std::memset(level2.GetPixels(), 200, 2 * 2 * 4); // a level that differs
    EXPECT_EQ(texture->GetLevelForSize(2, 2), 2);
    EXPECT_EQ(texture->GetLevelForSize(8, 8), 0);
    // For 3 x 8 the choice is the 4 x 4 level, not level 0, whose height would fit.
    EXPECT_EQ(texture->GetLevelForSize(3, 8), 1);
    EXPECT_EQ(texture->GetLevelForSize(1, 1), 3);

    std::vector<uint8_t> out(4 * 4, 0);
    // The target wraps the vector's memory with rows of 8 bytes. Reading 200 from it proves that
    // level 2 was the source, since the other levels hold 10.
    ASSERT_TRUE(texture->CopyToPixelImage(PixelImage(2, 2, 8, kTexFormatRGBA32, out.data()), 0));
    EXPECT_EQ(out[0], 200);
    std::vector<uint8_t> rgba(2 * 2 * 4, 0);
    ASSERT_TRUE(texture->ReadMipAsRGBA32(2, rgba.data()));
    EXPECT_EQ(rgba[5], 200);
    // An 8 x 8 chain ends at level 3, so level 4 is refused.
    EXPECT_FALSE(texture->ReadMipAsRGBA32(4, rgba.data()));
}

TEST_F(TexturesTest, AnEmptyEdgeMeansNoPixelsWhateverTheOtherEdge)
{
    // 249 x 0 with a mip chain: the chain has no bytes, and nothing may treat
    // the levels as 124 x 1, 62 x 1, ...
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(249, 0, kTexFormatRGB24, Texture2D::kStorageMipMap, 1, nullptr));
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);
    texture->GenerateMipMapsForAllImages();
    PixelImage view;
    EXPECT_FALSE(texture->GetPixelImage(view, 0, 1));
    // The filler value 7 reveals any write: both failing reads below must leave the buffer
    // untouched.
    std::vector<uint8_t> out(16 * 16 * 4, 7);
    EXPECT_FALSE(texture->CopyToPixelImage(PixelImage(16, 16, 64, kTexFormatRGBA32, out.data()), 0));
    EXPECT_FALSE(texture->ReadMipAsRGBA32(1, out.data()));
    EXPECT_EQ(out, std::vector<uint8_t>(16 * 16 * 4, 7));
    texture->UploadToDevice(false);
    EXPECT_TRUE(m_Device->uploads.empty());
}

TEST_F(TexturesTest, UnalignedETC2IsScaledFromItsDecodedTexelsWithABlockCopy)
{
    // No non-power-of-two support: a 30 x 30 ETC2_RGBA8 texture goes up at 32 x 32.
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(30, 30, kTexFormatETC2_RGBA8, 0, 1, nullptr));
    // Stored at one byte per texel; the 8 x 8 blocks need 1024 bytes.
    ASSERT_EQ(texture->GetCompleteImageSize(), 900);
    // The fixed seed gives the same bytes in each run.
    std::mt19937 random(30);
    for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
        texture->GetRawImageData()[i] = uint8_t(random());
    texture->UploadToDevice(false);
    EXPECT_EQ(texture->GetGLWidth(), 32);
    ASSERT_EQ(m_Device->uploads.size(), 2u);
    const RecordedUpload& scaled = m_Device->uploads[0];
    const RecordedUpload& padded = m_Device->uploads[1];
    EXPECT_EQ(scaled.format, kTexFormatRGBA32);
    EXPECT_EQ(scaled.width, 32);
    EXPECT_EQ(scaled.height, 32);
    // The 900 stored bytes fill 56 blocks of 16 bytes and a quarter of the next. The rest is zero,
    // so the expected data is the same whole 8 x 8 block grid that the decoder reads.
    std::vector<uint8_t> blocks(1024, 0);
    std::memcpy(blocks.data(), texture->GetRawImageData(), 900);
    std::vector<uint8_t> decoded(32 * 32 * 4);
    ASSERT_TRUE(DecodeCompressedImageToRGBA32(kTexFormatETC2_RGBA8, blocks.data(), 32, 32, decoded.data()));
    // Scaling up starts on the first texel and ends on the last one of the 30 x 30 picture.
    EXPECT_EQ(std::memcmp(scaled.data.data(), decoded.data(), 4), 0);
    // Texel (29, 29) lies in block 63, at byte 1008, which is past the stored bytes. The
    // comparison therefore also covers the zero padding.
    EXPECT_EQ(std::memcmp(PixelAt(scaled.data, 32, 31, 31), PixelAt(decoded, 32, 29, 29), 4), 0);

    EXPECT_EQ(padded.format, kTexFormatETC2_RGBA8);
    EXPECT_EQ(padded.width, 32);
    EXPECT_EQ(padded.height, 32);
    // Block copies of the zero-padded blocks.
    EXPECT_EQ(padded.data, blocks);
    // CPU reads decode the same blocks.
    std::vector<uint8_t> read(30 * 30 * 4);
    ASSERT_TRUE(texture->ReadMipAsRGBA32(0, read.data()));
    // Each row is 30 texels, or 120 bytes, in the result, but the decoded picture is 32 texels
    // wide, so rows are compared one by one.
    for (int y = 0; y < 30; ++y)
        ASSERT_EQ(std::memcmp(&read[size_t(y) * 120], PixelAt(decoded, 32, 0, y), 120), 0) << y;
}

// The texel values do not matter here, only whether the reads succeed. A direct read must work for
// each format, while the scaled copy depends on whether the 4-aligned size can be decoded.
TEST_F(TexturesTest, CompressedLevelsStoredInFewerBytesThanTheDecoderReadsArePadded)
{
    const struct
    {
        int32_t format;
        int width, height;
        int readWidth, readHeight; // the level raised to the format's minimum size
        bool scalable;             // extraction decodes a 4-aligned size, which PVRTC refuses unless a power of two
    } kCases[] = {
        {kTexFormatPVRTC_RGB2, 20, 8, 20, 16, false},
        {kTexFormatPVRTC_RGBA4, 12, 2, 12, 8, false},
        {kTexFormatETC2_RGB, 6, 6, 6, 6, true},
        {kTexFormatDXT5, 5, 3, 5, 4, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.format);
        Texture2D* texture = NewTexture();
        ASSERT_TRUE(texture->InitStorage(c.width, c.height, c.format, 0, 1, nullptr));
        std::memset(texture->GetRawImageData(), 0x5A, size_t(texture->GetCompleteImageSize()));
        // Sized for the raised level: the 12 x 2 case gets 12 * 8 * 4 = 384 bytes, not 96.
        std::vector<uint8_t> read(size_t(c.readWidth) * c.readHeight * 4);
        EXPECT_TRUE(texture->ReadMipAsRGBA32(0, read.data()));
        std::vector<uint8_t> scaled(8 * 8 * 4);
        // The aligned sizes are 20 x 8 and 12 x 4 for the PVRTC cases, whose widths are not powers
        // of two, so the copy must fail. The others align to 8 x 8 and 8 x 4 and succeed.
        EXPECT_EQ(texture->CopyToPixelImage(PixelImage(8, 8, 32, kTexFormatRGBA32, scaled.data()), 0), c.scalable);
    }
}
