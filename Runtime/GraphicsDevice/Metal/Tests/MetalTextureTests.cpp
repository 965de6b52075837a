// Textures and samplers of the Metal device: uploads round-trip through the
// fake's texture memory.

#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/TextureRecordMetal.h"
#include "Runtime/GraphicsDevice/Metal/Tests/MetalTestShell.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
// Format numbers as the uploads take them. They are not the pixel formats a texture reports:
// kRGB24 is 3, while its texture reports 70.
const int kAlpha8 = 1;
const int kRGB24 = 3;
const int kRGBA32 = 4;

// No frame is open at the start, and uploads work without one. Tests that bind textures call
// shell.BeginFrame first, since binding goes to an encoder.
class MetalTextureTest : public ::testing::Test
{
protected:
    GfxDeviceMetal& Device() { return *shell.Device(); }
    Mtl::Texture* TextureOf(TextureID id) { return static_cast<Mtl::Texture*>(Device().GetNativeTexture(id)); }
    TextureID NewID() { return ids.emplace_back(Device().CreateTextureID()); }
    void TearDown() override
    {
        // Some tests delete an ID themselves, so DeleteTexture has to accept an ID that is already
        // gone. The shell is a member and still alive here.
        for (TextureID id : ids)
            Device().DeleteTexture(id);
    }
    static std::vector<uint8_t> Bytes(size_t count, uint8_t start = 1)
    {
        std::vector<uint8_t> bytes(count);
        // Values count up from start and wrap after 255, so neighbouring bytes differ and a
        // shifted or mixed-up copy shows.
        std::iota(bytes.begin(), bytes.end(), start);
        return bytes;
    }

    MetalTestShell shell;
    std::vector<TextureID> ids;
};

TEST_F(MetalTextureTest, Texture2DLevelsAndSubRectanglesRoundTrip)
{
    const TextureID id = NewID();
    // Three levels stored one after the other: 64 bytes for 4 x 4, 16 for 2 x 2 and 4 for 1 x 1,
    // together 84 with values 1 to 84.
    const std::vector<uint8_t> data = Bytes(4 * 4 * 4 + 2 * 2 * 4 + 4);
    Device().UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 4, 4, kRGBA32, 3, 1, 0, 0, 0);
    Mtl::Texture* texture = TextureOf(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetMipmapLevelCount(), 3);
    std::vector<uint8_t> back(16 * 4);
    texture->GetBytes(back.data(), 16, Mtl::Region{{0, 0, 0}, {4, 4, 1}}, 0);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin()));
    texture->GetBytes(back.data(), 4, Mtl::Region{{0, 0, 0}, {1, 1, 1}}, 2);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 4, data.end() - 4));

    // Values 200 to 215 do not occur in the first upload, so old contents cannot pass for the
    // patch.
    const std::vector<uint8_t> patch = Bytes(2 * 2 * 4, 200);
    Device().UploadTextureSubData2D(id, patch.data(), int(patch.size()), 0, 1, 2, 2, 2, kRGBA32, 0);
    texture->GetBytes(back.data(), 8, Mtl::Region{{1, 2, 0}, {2, 2, 1}}, 0);
    EXPECT_TRUE(std::equal(patch.begin(), patch.end(), back.begin()));
}

TEST_F(MetalTextureTest, RGB24IsConvertedToRGBAOnUpload)
{
    const TextureID id = NewID();
    const uint8_t rgb[2 * 2 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    Device().UploadTexture2D(id, kTexDim2D, rgb, sizeof(rgb), 2, 2, kRGB24, 1, 1, 0, 0, 0);
    Mtl::Texture* texture = TextureOf(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetPixelFormat(), 70);
    uint8_t back[16];
    texture->GetBytes(back, 8, Mtl::Region{{0, 0, 0}, {2, 2, 1}}, 0);
    const uint8_t expected[16] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
    EXPECT_EQ(std::vector<uint8_t>(back, back + 16), std::vector<uint8_t>(expected, expected + 16));

    // A sub-rectangle of the same format is converted too: its 3-byte rows
    // would otherwise be read as 4-byte ones, past the end of the data.
    const std::vector<uint8_t> column = {1, 2, 3, 4, 5, 6};
    // Level 0, x = 1, y = 0, one pixel wide and two high: the right-hand pixel of both rows
    // changes and the left column must stay.
    Device().UploadTextureSubData2D(id, column.data(), int(column.size()), 0, 1, 0, 1, 2, kRGB24, 0);
    texture->GetBytes(back, 8, Mtl::Region{{0, 0, 0}, {2, 2, 1}}, 0);
    const uint8_t patched[16] = {10, 20, 30, 255, 1, 2, 3, 255, 70, 80, 90, 255, 4, 5, 6, 255};
    EXPECT_EQ(std::vector<uint8_t>(back, back + 16), std::vector<uint8_t>(patched, patched + 16));

    ConsoleCapture console;
    const uint8_t alpha[4] = {};
    // Four bytes are enough for 2 x 2 pixels of kAlpha8, so it is the format and not the length
    // that gets this refused.
    Device().UploadTextureSubData2D(id, alpha, 4, 0, 0, 0, 2, 2, kAlpha8, 0);
    EXPECT_EQ(console.Count("into a texture of another format"), 1) << "one-byte rows into a four-byte texture";
}

TEST_F(MetalTextureTest, CubeFacesRoundTrip)
{
    const TextureID id = NewID();
    const size_t level0 = 4 * 4 * 4, level1 = 2 * 2 * 4;
    const size_t faceBytes = level0 + level1;
    // The data holds one face after another, each with both its levels, 64 + 16 = 80 bytes. The
    // faces start with the values 1, 81, 161, 241, 65 and 145, so swapped faces are noticed even
    // though the values wrap.
    const std::vector<uint8_t> data = Bytes(faceBytes * 6);
    Device().UploadTextureCube(id, data.data(), int(data.size()), int(faceBytes), 4, kRGBA32, 2, 1, 0);
    Mtl::Texture* texture = TextureOf(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureType(), Mtl::kTextureTypeCube);
    EXPECT_EQ(texture->GetMipmapLevelCount(), 2);
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t* start = data.data() + size_t(face) * faceBytes;
        std::vector<uint8_t> back(level0);
        // The last argument picks the cube face as a slice of the texture.
        texture->GetBytes(back.data(), 16, Mtl::Region{{0, 0, 0}, {4, 4, 1}}, 0, face);
        EXPECT_TRUE(std::equal(back.begin(), back.end(), start)) << "face " << face << " level 0";
        back.resize(level1);
        texture->GetBytes(back.data(), 8, Mtl::Region{{0, 0, 0}, {2, 2, 1}}, 1, face);
        EXPECT_TRUE(std::equal(back.begin(), back.end(), start + level0)) << "face " << face << " level 1";
    }
}

TEST_F(MetalTextureTest, TextureMemoryIsReportedWhileTheTextureLives)
{
    struct Case
    {
        const char* name;
        int format;
        int levels;
        bool cube;
        size_t bytes;
    };
    // With mips the report is the first level times 1.33, cut to a whole number: 64 * 1.33 gives
    // 85, although the levels add up to 84. RGB24 counts four bytes a pixel, so 64 rather than 48,
    // and the cube counts all its faces, 6 * 16 = 96.
    const Case cases[] = {
        {"one level", kRGBA32, 1, false, 4 * 4 * 4},
        {"mips count 1.33", kRGBA32, 3, false, size_t(4 * 4 * 4 * 1.33)},
        {"RGB24 held as 32-bit", kRGB24, 1, false, 4 * 4 * 4},
        {"six faces", kAlpha8, 1, true, 6 * 4 * 4},
    };
    for (const Case& c : cases)
    {
        // Not taken from NewID, as the loop deletes the texture itself to see its record
        // disappear.
        const TextureID id = Device().CreateTextureID();
        const std::vector<uint8_t> data = Bytes(4096);
        if (c.cube)
            Device().UploadTextureCube(id, data.data(), int(data.size()), 16, 4, c.format, 1, 1, 0);
        else
            Device().UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 4, 4, c.format, c.levels, 1, 0, 0,
                                     0);
        // Allocations are recorded under the ID's number turned into a pointer, not under the
        // address of the texture.
        const void* key = reinterpret_cast<const void*>(uintptr_t(id.m_ID));
        ExternalAllocation record{};
        ASSERT_TRUE(FindExternalAllocation(key, &record)) << c.name;
        EXPECT_EQ(record.size, c.bytes) << c.name;
        Device().DeleteTexture(id);
        EXPECT_FALSE(FindExternalAllocation(key, nullptr)) << c.name << ": freed with the texture";
    }
}

TEST_F(MetalTextureTest, LevelsAreSkippedForSizeAndRequest)
{
    // Case one asks for no skipping, yet its first level is dropped for size, leaving 13 of 14.
    // Case two asks for three levels to be skipped but loses one, because a second would go below
    // 16 x 8.
    struct Case
    {
        int width, height, levels, skip;
        int expectWidth, expectHeight, expectLevels;
    } cases[] = {
        {8192, 8192, 14, 0, 4096, 4096, 13}, // larger than the GPU takes
        {32, 16, 6, 3, 16, 8, 5},            // 16 x 8 is the smallest kept
    };
    for (const Case& c : cases)
    {
        size_t bytes = 0;
        // Adds up the whole chain at one byte a pixel. The sides shrink separately and stop at 1:
        // 32 x 16 gives 512 + 128 + 32 + 8 + 2 + 1 = 683 bytes.
        for (int level = 0; level < c.levels; ++level)
            bytes += size_t(std::max(1, c.width >> level)) * size_t(std::max(1, c.height >> level));
        std::vector<uint8_t> data(bytes, 7);
        const TextureID id = NewID();
        Device().UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), c.width, c.height, kAlpha8, c.levels,
                                 1, c.skip, 0, 0);
        Mtl::Texture* texture = TextureOf(id);
        ASSERT_NE(texture, nullptr) << c.width;
        EXPECT_EQ(texture->GetWidth(), c.expectWidth);
        EXPECT_EQ(texture->GetHeight(), c.expectHeight);
        EXPECT_EQ(texture->GetMipmapLevelCount(), c.expectLevels);
        Device().DeleteTexture(id);
    }
}

TEST_F(MetalTextureTest, UploadsStopAtTheEndOfTheirData)
{
    const TextureID id = NewID();
    const std::vector<uint8_t> data = Bytes(4 * 4 * 4 + 3); // level 1 is cut short
    ConsoleCapture console;
    Mtl::ClearCallLog();
    Device().UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 4, 4, kRGBA32, 2, 1, 0, 0, 0);
    EXPECT_EQ(Mtl::CountCalls("replaceRegion:"), 1) << "level 0 only";
    EXPECT_EQ(console.Count("upload stopped"), 1);
    // 2 x 2 pixels need 16 bytes and 15 are given, so nothing is written at all. The counts below
    // include the first upload, which is why they read 1 and 2.
    Device().UploadTextureSubData2D(id, data.data(), 15, 0, 0, 0, 2, 2, kRGBA32, 0);
    EXPECT_EQ(Mtl::CountCalls("replaceRegion:"), 1);
    EXPECT_EQ(console.Count("upload stopped"), 2);
}

TEST_F(MetalTextureTest, AnUploadOfAnotherSizeMakesANewTextureThatKeepsTheSampling)
{
    shell.BeginFrame();
    const TextureID id = NewID();
    const std::vector<uint8_t> small = Bytes(2 * 2 * 4);
    Device().UploadTexture2D(id, kTexDim2D, small.data(), int(small.size()), 2, 2, kRGBA32, 1, 1, 0, 0, 0);
    Mtl::Texture* first = TextureOf(id);
    Device().UploadTexture2D(id, kTexDim2D, small.data(), int(small.size()), 2, 2, kRGBA32, 1, 1, 0, 0, 0);
    EXPECT_EQ(TextureOf(id), first) << "the same shape reuses the texture";
    Device().SetTextureParams(id, kTexDim2D, 1, 1, 0, false, 0);
    // Binds the small texture, so that the unit remembers it when the ID gets a new one.
    Device().SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, 0);

    const std::vector<uint8_t> large = Bytes(4 * 4 * 4, 50);
    Mtl::ClearCallLog();
    Device().UploadTexture2D(id, kTexDim2D, large.data(), int(large.size()), 4, 4, kRGBA32, 1, 1, 0, 0, 0);
    Mtl::Texture* resized = TextureOf(id);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->GetWidth(), 4);
    // Writing 4 x 4 pixels into the old 2 x 2 texture would not fit, so the device has to replace
    // the texture before it uploads.
    EXPECT_EQ(Mtl::CountCalls("replaceRegion refused"), 0);
    std::vector<uint8_t> back(large.size());
    resized->GetBytes(back.data(), 16, Mtl::Region{{0, 0, 0}, {4, 4, 1}}, 0);
    EXPECT_EQ(back, large);
    EXPECT_EQ(FindTextureMetal(id)->filter, 1) << "sampling parameters stay with the ID";
    // The ID is the same as in the earlier binding. The device has to notice that the texture
    // behind it changed, or it would skip the call.
    Device().SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, 0);
    EXPECT_EQ(Mtl::CountCalls("setFragmentTexture:"), 1) << "the unit gets the new texture";
    shell.EndFrame();
}

TEST_F(MetalTextureTest, SubRectanglesOutsideTheTextureAreRefused)
{
    const TextureID id = NewID();
    const std::vector<uint8_t> data = Bytes(4 * 4 * 4 + 2 * 2 * 4 + 4);
    Device().UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 4, 4, kRGBA32, 3, 1, 0, 0, 0);
    // In order: columns 3 and 4 of a texture 4 wide, a row above the first, 3 columns of level 1
    // that is 2 wide, a level after the last one (2), and a negative level.
    struct Case
    {
        int level, x, y, width, height;
    } cases[] = {{0, 3, 0, 2, 1}, {0, 0, -1, 1, 1}, {1, 0, 0, 3, 1}, {3, 0, 0, 1, 1}, {-1, 0, 0, 1, 1}};
    ConsoleCapture console;
    Mtl::ClearCallLog();
    for (const Case& c : cases)
        Device().UploadTextureSubData2D(id, data.data(), int(data.size()), c.level, c.x, c.y, c.width, c.height,
                                        kRGBA32, 0);
    EXPECT_EQ(console.Count("lies outside the texture"), 5);
    EXPECT_EQ(Mtl::CountCalls("replaceRegion"), 0);
    Device().UploadTextureSubData2D(id, data.data(), int(data.size()), 1, 1, 1, 1, 1, kRGBA32, 0);
    EXPECT_EQ(Mtl::CountCalls("replaceRegion:(1,1,0 1x1x1) mipmapLevel:1"), 1) << "the last pixel of level 1 fits";
}

TEST_F(MetalTextureTest, AWrappedNativeTextureIsRegisteredAsItsTexture)
{
    auto d = Mtl::Strong<Mtl::TextureDescriptor>::Adopt(Mtl::TextureDescriptor::Texture2D(70, 2, 2, false));
    auto native = Mtl::Strong<Mtl::Texture>::Adopt(shell.MetalDevice()->NewTextureWithDescriptor(*d.get()));
    const TextureID id = NewID();
    // The wrapper is just a step on the way to the ID: once registered, it must hold no reference
    // of its own, or the retain count below would be 3.
    Device().RegisterNativeTexture(id, Device().WrapNativeTexture(native.get()));
    EXPECT_EQ(TextureOf(id), native.get());
    EXPECT_EQ(native->GetRetainCount(), 2) << "held by the test and the ID's record only";
    Device().DeleteTexture(id);
    EXPECT_EQ(native->GetRetainCount(), 1);
}

TEST_F(MetalTextureTest, PlaceholderTexturesShareOneBilinearClampedTexture)
{
    const TextureID a = NewID(), b = NewID();
    Device().RegisterPlaceholderTextureMetal(a);
    Device().RegisterPlaceholderTextureMetal(b);
    ASSERT_NE(TextureOf(a), nullptr);
    // The texture object is shared, so deleting one ID must leave it usable for the other. The
    // sampling values checked below are read from the record of a.
    EXPECT_EQ(TextureOf(a), TextureOf(b));
    EXPECT_EQ(TextureOf(a)->GetPixelFormat(), 80);
    const TextureRecordMetal* record = FindTextureMetal(a);
    EXPECT_EQ(record->filter, 1);
    EXPECT_EQ(record->wrap, 1);
    EXPECT_EQ(record->anisotropy, 1);
    EXPECT_EQ(record->flags, 0);
}

TEST_F(MetalTextureTest, EqualSamplingSharesOneSamplerAndChangesApplyAtTheNextBinding)
{
    shell.BeginFrame();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    const TextureID a = NewID(), b = NewID();
    for (TextureID id : {a, b})
    {
        Device().UploadTexture2D(id, kTexDim2D, pixel, 4, 1, 1, kRGBA32, 1, 1, 0, 0, 0);
        Device().SetTextureParams(id, kTexDim2D, 1, 1, 0, false, 0);
    }
    Device().SetTexture(kShaderFragment, 0, 0, a, kTexDim2D, 0);
    Device().SetTexture(kShaderFragment, 1, 1, b, kTexDim2D, 0);
    EXPECT_EQ(Device().GetSamplerCount(), 1u);
    // One sampler object is sent twice because each unit has its own slot to fill.
    EXPECT_EQ(Mtl::CountCalls("setFragmentSamplerState: Sampler_flt1_wrap1"), 2);

    Device().SetTextureParams(a, kTexDim2D, 2, 0, 4, true, 0);
    Mtl::ClearCallLog();
    // The new parameters are stored with the ID, but the unit still holds the same texture, so
    // this binding is skipped and the sampler with it. InvalidateState makes the device forget its
    // bindings, and the next call sends both.
    Device().SetTexture(kShaderFragment, 0, 0, a, kTexDim2D, 0);
    EXPECT_EQ(Mtl::CountCalls("setFragmentTexture:"), 0) << "still bound: nothing sent";
    Device().InvalidateState();
    Device().SetTexture(kShaderFragment, 0, 0, a, kTexDim2D, 0);
    EXPECT_EQ(Mtl::CountCalls("setFragmentSamplerState: Sampler_flt2_wrap0"), 1);
    // The first sampler stays in the cache, where b still uses it.
    EXPECT_EQ(Device().GetSamplerCount(), 2u);

    Device().SetTexture(kShaderFragment, 2, 2, TextureID(999999), kTexDim2D, 0);
    EXPECT_EQ(Mtl::CountCalls("setFragmentTexture:"), 1) << "an unknown ID binds nothing";
    shell.EndFrame();
}

TEST_F(MetalTextureTest, UnitsOutsideThePerStageSlotsAreRefusedWithOneError)
{
    shell.BeginFrame();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    const TextureID id = NewID();
    Device().UploadTexture2D(id, kTexDim2D, pixel, 4, 1, 1, kRGBA32, 1, 1, 0, 0, 0);
    ConsoleCapture console;
    Mtl::ClearCallLog();
    // Units run from 0 to 31 and samplers from 0 to 15. {0, 16} has a valid unit but no such
    // sampler. {20, -1} fails because -1 means the sampler with the unit's number, and 20 is above
    // 15.
    const struct
    {
        int unit, sampler;
    } bad[] = {{32, 0}, {-1, 0}, {0, 16}, {20, -1}, {1000000, 1000000}};
    for (const auto& binding : bad)
    {
        Device().SetTexture(kShaderFragment, binding.unit, binding.sampler, id, kTexDim2D, 0);
        Device().SetTexture(kShaderVertex, binding.unit, binding.sampler, id, kTexDim2D, 0);
    }
    for (const char* call : {"setFragmentTexture:", "setVertexTexture:", "setFragmentSamplerState:",
                             "setVertexSamplerState:"})
        EXPECT_EQ(Mtl::CountCalls(call), 0) << call;
    // Ten refused calls, five for each stage, share a single message.
    EXPECT_EQ(console.Count("texture binding refused"), 1);

    // The highest unit and the highest sampler that are accepted.
    Device().SetTexture(kShaderFragment, 31, 15, id, kTexDim2D, 0);
    Device().SetTexture(kShaderFragment, 3, -1, id, kTexDim2D, 0);
    EXPECT_EQ(Mtl::CountCalls("setFragmentTexture:"), 2);
    std::vector<std::string> samplerCalls;
    // rfind with position 0 tests for the prefix. The text after the last space of the entry is
    // the sampler slot.
    for (const std::string& call : Mtl::GetCallLog())
        if (call.rfind("setFragmentSamplerState:", 0) == 0)
            samplerCalls.push_back(call.substr(call.rfind(' ') + 1));
    EXPECT_EQ(samplerCalls, (std::vector<std::string>{"15", "3"})) << "-1: the unit's own sampler";
    shell.EndFrame();
}
} // namespace
