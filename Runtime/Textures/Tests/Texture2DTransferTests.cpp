/*
 * Pins down how a Texture2D is stored, read, described by a type tree and loaded from a built
 * file. The tests write a small texture to bytes, change or shorten those bytes where needed, and
 * read them into a second texture to see what it accepts. The byte-for-byte test fixes the layout
 * that the offset constants rely on, so a change in the field order has to be made in both places.
 * Upload is a separate step after reading, and the recording device shows what was sent.
 */
#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/InMemoryForm.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <algorithm>
#include <cstring>

namespace
{
std::vector<uint8_t> WriteObject(Object& object) { return WriteInMemoryForm(object); }

// Copying the bytes avoids any alignment requirement on the offset. The value lands in the
// machine's own byte order, which has to match the little-endian layout of the stream. At least
// four bytes must exist from the offset on.
void Put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }

// Offsets in the stream of a texture with an empty name.
constexpr size_t kWidthAt = 4, kCompleteSizeAt = 12, kFormatAt = 16, kDimensionAt = 28, kCountAt = 56;
} // namespace

TEST_F(TexturesTest, FourByFourRGBA32IsWrittenByteForByte)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(4, 4, kTexFormatRGBA32, 0, 1, nullptr));
    // The highest value is 63 * 3 = 189, so no byte wraps and all 64 differ, which makes a
    // misplaced byte visible.
    for (int i = 0; i < 64; ++i)
        texture->GetRawImageData()[i] = uint8_t(i * 3);
    // The fields add up to the offsets above: the dimension follows 4 bytes of name, 16 of sizes
    // and format, 4 of flags and 4 of image count, so it is at 28. The data count follows at 56,
    // and the pixels start at 60.
    std::vector<uint8_t> expected = {
        0, 0, 0, 0,  // m_Name ""
        4, 0, 0, 0,  4, 0, 0, 0,  64, 0, 0, 0, 4, 0, 0, 0, // width, height, complete size, format
        0, 1, 1, 0,                                       // mip map, readable, read allowed, padding
        1, 0, 0, 0,  2, 0, 0, 0,                          // image count, dimension
        1, 0, 0, 0,  1, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, // filter, aniso, mip bias 0.0, wrap
        0, 0, 0, 0,  0, 0, 0, 0,                          // lightmap format, colour space
        64, 0, 0, 0,                                      // image data byte count
    };
    for (int i = 0; i < 64; ++i)
        expected.push_back(uint8_t(i * 3));
    EXPECT_EQ(WriteObject(*texture), expected);
}

TEST_F(TexturesTest, TransferRoundTripsAnAsymmetricTexture)
{
    Texture2D* texture = NewTexture();
    texture->SetName("wall");
    // Both sides are odd and differ, and a pixel has three bytes, so swapped sides or an assumed
    // four-byte pixel would show up.
    ASSERT_TRUE(texture->InitStorage(5, 3, kTexFormatRGB24, Texture2D::kStorageMipMap, 1, nullptr));
    for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
        texture->GetRawImageData()[i] = uint8_t(i * 7 + 1);
    // The order is filter, aniso, mip bias, wrap. The values differ from one another, so two
    // exchanged fields cannot cancel out.
    texture->GetSettings() = GLTextureSettings{2, 4, -0.25f, 1};
    texture->SetLightmapFormat(3);
    texture->SetColorSpaceNoApply(1);
    texture->SetIsReadable(false);
    const std::vector<uint8_t> first = WriteObject(*texture);

    Texture2D* copy = NewTexture();
    EXPECT_TRUE(ReadInMemoryForm(*copy, first));
    EXPECT_EQ(WriteObject(*copy), first);
    EXPECT_STREQ(copy->GetName(), "wall");
    EXPECT_EQ(copy->GetImageWidth(), 5);
    EXPECT_EQ(copy->GetImageHeight(), 3);
    // The mip levels are 5 x 3, 2 x 1 and 1 x 1; at three bytes per pixel they take 45, 6 and 3
    // bytes.
    EXPECT_EQ(copy->GetCompleteImageSize(), 45 + 6 + 3);
    EXPECT_TRUE(copy->HasMipMaps());
    EXPECT_FALSE(copy->IsReadable());
    EXPECT_EQ(copy->GetSettings().m_MipBias, -0.25f);
    EXPECT_EQ(copy->GetLightmapFormat(), 3);
    EXPECT_EQ(copy->GetGLWidth(), 8); // no non-power-of-two support in the starting capabilities
    // The texel size follows the padded width of 8, not the stored width of 5.
    EXPECT_FLOAT_EQ(copy->GetTexelSizeX(), 1.0f / 8.0f);
    // Reading fills memory only and sends nothing to the device.
    EXPECT_FALSE(copy->IsUploaded());
}

TEST_F(TexturesTest, StoredDimensionOneBecomesTwoAtTheFirstUpload)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(4, 4, kTexFormatRGBA32, 0, 1, nullptr));
    std::vector<uint8_t> bytes = WriteObject(*texture);
    Put32(bytes, kDimensionAt, 1);
    Texture2D* read = NewTexture();
    EXPECT_TRUE(ReadInMemoryForm(*read, bytes));
    // The read keeps the stored 1 as it is. The correction belongs to the upload, and the device
    // then already receives 2.
    EXPECT_EQ(read->GetStoredDimension(), 1);
    read->UploadToDevice(false);
    EXPECT_EQ(read->GetStoredDimension(), 2);
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].dimension, 2);
}

TEST_F(TexturesTest, ReadingChecksTheImageDataAgainstTheOtherFields)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(4, 4, kTexFormatRGBA32, 0, 1, nullptr));
    std::memset(texture->GetRawImageData(), 0x42, 64);
    const std::vector<uint8_t> good = WriteObject(*texture);

    // One altered stream and its outcome. The lambdas in the table capture nothing, so they
    // convert to plain function pointers.
    struct Change
    {
        const char* name;
        void (*apply)(std::vector<uint8_t>&);
        const char* message; // null: accepted
    };
    // A case that changes the data count also adds or removes the same number of bytes at the end.
    // The stream itself therefore stays complete, and the refusal comes from comparing the fields:
    // 4 x 4 pixels of four bytes need 64, whatever the stored sizes claim.
    const Change changes[] = {
        {"count smaller than the image", [](std::vector<uint8_t>& b) { Put32(b, kCountAt, 60); b.erase(b.end() - 4, b.end()); },
         "has 60 bytes of image data"},
        {"complete size smaller than the mip chain",
         [](std::vector<uint8_t>& b) { Put32(b, kCompleteSizeAt, 32); Put32(b, kCountAt, 32); b.erase(b.end() - 32, b.end()); },
         "need 64 bytes per image"},
        {"unnamed compressed format", [](std::vector<uint8_t>& b) { Put32(b, kFormatAt, 39); }, "TextureFormat is invalid!"},
        {"invalid format", [](std::vector<uint8_t>& b) { Put32(b, kFormatAt, 15); }, "TextureFormat is invalid!"},
        {"width out of range", [](std::vector<uint8_t>& b) { Put32(b, kWidthAt, 20000); },
         "Texture has out of range width / height"},
        {"surplus bytes", [](std::vector<uint8_t>& b) { Put32(b, kCountAt, 68); for (int i = 0; i < 4; ++i) b.push_back(9); },
         nullptr},
    };
    for (const Change& change : changes)
    {
        std::vector<uint8_t> bytes = good;
        change.apply(bytes);
        ConsoleCapture console;
        Texture2D* read = NewTexture();
        // Even a refused image counts as a successful read. The texture remains, with no data and
        // its sizes set back to zero.
        EXPECT_TRUE(ReadInMemoryForm(*read, bytes)) << change.name;
        if (change.message)
        {
            EXPECT_EQ(console.Count(change.message), 1) << change.name << "\n" << console.Text();
            EXPECT_EQ(read->GetRawImageData(), nullptr) << change.name;
            EXPECT_EQ(read->GetCompleteImageSize(), 0) << change.name;
            EXPECT_EQ(read->GetImageWidth(), 0) << change.name;
            // Written again, it holds no image.
            const std::vector<uint8_t> rewritten = WriteObject(*read);
            // Without image data the stream ends with the four-byte data count, so the fourth byte
            // from the end is the lowest byte of that count and must be zero.
            EXPECT_EQ(rewritten[rewritten.size() - 4], 0) << change.name;
        }
        else
        {
            EXPECT_EQ(console.WriteCount(), 0u) << change.name << "\n" << console.Text();
            ASSERT_NE(read->GetRawImageData(), nullptr) << change.name;
            EXPECT_EQ(read->GetRawImageData()[63], 0x42);
            // The surplus is dropped, not kept: 68 bytes were offered, and writing again gives the
            // original stream with its 64.
            EXPECT_EQ(WriteObject(*read), good) << change.name;
        }
        DestroySingleObject(read);
    }
}

TEST_F(TexturesTest, EveryTruncationOfTheStreamIsReadSafely)
{
    Texture2D* texture = NewTexture();
    texture->SetName("cut");
    ASSERT_TRUE(texture->InitStorage(4, 2, kTexFormatARGB32, Texture2D::kStorageMipMap, 1, nullptr));
    const std::vector<uint8_t> bytes = WriteObject(*texture);
    ConsoleCapture console;
    // Covers lengths from nothing up to one byte short of the full stream, so a cut falls inside
    // every field and at every boundary.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        Texture2D* read = NewTexture();
        ReadInMemoryForm(*read, std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(length)));
        if (read->GetRawImageData())
        {
            // The result is all or nothing: a texture that has data has the whole mip chain, 4 x
            // 2, 2 x 1 and 1 x 1 pixels of four bytes. A cut in the pixels must not leave a partly
            // filled image.
            EXPECT_GE(read->GetCompleteImageSize(), 32 + 8 + 4) << length;
        }
        // The upload runs for textures left without an image too, so it has to cope with missing
        // data.
        read->UploadToDevice(false);
        DestroySingleObject(read);
    }
}

TEST_F(TexturesTest, TypeTreeNamesTheFieldsAndTheirFlags)
{
    Texture2D* texture = NewTexture();
    TypeTree tree;
    GenerateTypeTree(*texture, tree, kTransferNoFlags);
    EXPECT_EQ(tree.m_Type, "Texture2D");
    EXPECT_EQ(tree.m_Name, "Base");
    const struct
    {
        const char* name;
        const char* type;
        uint32_t meta;
    } expected[] = {
        {"m_Name", "string", 1},           {"m_Width", "int", 0x10},         {"m_Height", "int", 0x10},
        {"m_CompleteImageSize", "int", 0x10}, {"m_TextureFormat", "int", 1}, {"m_MipMap", "bool", 0x10},
        {"m_IsReadable", "bool", 0},       {"m_ReadAllowed", "bool", 0x10 | 0x4000}, {"m_ImageCount", "int", 0x10},
        {"m_TextureDimension", "int", 1},  {"m_TextureSettings", "GLTextureSettings", 0},
        {"m_LightmapFormat", "int", 0},    {"m_ColorSpace", "int", 0},       {"image data", "TypelessData", 1 | 0x4000},
    };
    // The count is asserted first because the loop indexes the table once per child and would
    // otherwise run past its end. The table is in stream order, so the loop checks the order as
    // well.
    ASSERT_EQ(tree.m_Children.size(), std::size(expected));
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_EQ(child.m_Name, expected[i].name);
        EXPECT_EQ(child.m_Type, expected[i].type) << expected[i].name;
        // The kMetaDescendantAligns bit is masked out, so the table only states the other flags of
        // each field.
        EXPECT_EQ(child.m_MetaFlag & ~uint32_t(kMetaDescendantAligns), expected[i].meta) << expected[i].name;
        ++i;
    }
    const TypeTree* settings = FindInTypeTreeByPath(tree, "m_TextureSettings");
    ASSERT_NE(settings, nullptr);
    // Four settings of four bytes each.
    EXPECT_EQ(settings->m_ByteSize, 16);
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_TextureSettings.m_MipBias")->m_Type, "float");
}

TEST_F(TexturesTest, DataBuilderTexturesLoadThroughThePersistentManager)
{
    FileTestFolder folder;
    {
        DataBuilder builder;
        std::string error;
        const char* description = R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
            { "id": 1, "class": "Texture2D", "fields": { "m_Name": "checker", "m_IsReadable": true },
              "pixels": { "width": 8, "height": 4, "format": "RGB24", "mipmaps": true, "pattern": "checkerboard",
                          "cell": 2, "colors": [[255, 0, 0, 255], [0, 0, 255, 255]] } },
            { "id": 2, "class": "Texture2D", "fields": { "m_Name": "solid", "m_IsReadable": false },
              "pixels": { "width": 4, "height": 4, "pattern": "solid", "colors": [[1, 2, 3, 4]] } } ] } ] })";
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    }
    // The objects in memory are cleared first, so the textures checked below must come from the
    // files just written.
    DestroyAllTestObjects();
    SetBasePath(folder.Path());
    CreatePathNamePersistentManager();

    const int32_t checkerID = GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1);
    Texture2D* checker = PPtr<Texture2D>(checkerID).Dereference();
    ASSERT_NE(checker, nullptr);
    EXPECT_STREQ(checker->GetName(), "checker");
    EXPECT_EQ(checker->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_TRUE(checker->IsUploaded());
    // A single upload at this point shows that textures load one at a time: the second one in the
    // file is not touched until it is dereferenced.
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    // An 8 x 4 image halves to 4 x 2, 2 x 1 and 1 x 1, which makes four levels.
    EXPECT_EQ(m_Device->uploads[0].mipCount, 4);
    const uint8_t* pixels = checker->GetRawImageData();
    ASSERT_NE(pixels, nullptr);
    // RGB24 keeps three bytes per pixel and drops the alpha given in the description. With cells
    // of two pixels, (2, 2) is one cell across and one up from the corner, so the colour is red
    // again; its offset is (2 * 8 + 2) * 3 = 54.
    const uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    EXPECT_EQ(std::memcmp(pixels + 0, red, 3), 0);                // (0, 0): bottom-left cell
    EXPECT_EQ(std::memcmp(pixels + 2 * 3, blue, 3), 0);           // (2, 0)
    EXPECT_EQ(std::memcmp(pixels + (2 * 8 + 2) * 3, red, 3), 0);  // (2, 2)

    const int32_t solidID = GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 2);
    Texture2D* solid = PPtr<Texture2D>(solidID).Dereference();
    ASSERT_NE(solid, nullptr);
    ASSERT_EQ(m_Device->uploads.size(), 2u);
    const uint8_t rgba[4] = {1, 2, 3, 4};
    // The pixels are checked in the device's record because the texture itself no longer has them.
    // No format was named in the description, and the data arrives as four bytes in RGBA order.
    EXPECT_EQ(std::memcmp(m_Device->uploads[1].data.data(), rgba, 4), 0);
    EXPECT_EQ(solid->GetRawImageData(), nullptr); // not readable: the copy went with the upload

    // The objects are destroyed while their manager still exists, and the base path is cleared
    // last. This fixture does not know about the manager, so the test does it by hand.
    DestroyAllTestObjects();
    DeletePersistentManager();
    ClearBasePath();
}
