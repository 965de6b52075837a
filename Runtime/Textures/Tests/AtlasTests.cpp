/*
 * Tests Texture2D::PackIntoAtlas: placement, choice of format and size, failure, and atlases that
 * keep no readable texels. Solid makes single-colour inputs, so a single texel or block read from
 * the atlas shows which input landed there. The last two arguments of PackIntoAtlas decide whether
 * the atlas is uploaded and whether it stops being readable, and the tests check both effects.
 */
#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Image/PixelImage.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstring>
#include <vector>

namespace
{
class AtlasTest : public TexturesTest
{
protected:
    // A texture of one colour (ARGB32 bytes a, r, g, b for uncompressed
    // formats; for DXT formats every block shows colour0 = red565).
    Texture2D* Solid(int width, int height, int32_t format, bool mipmaps, uint8_t value)
    {
        Texture2D* texture = NewTexture();
        EXPECT_TRUE(texture->InitStorage(width, height, format, mipmaps ? Texture2D::kStorageMipMap : 0, 1, nullptr));
        uint8_t* data = texture->GetRawImageData();
        if (format == kTexFormatDXT1 || format == kTexFormatDXT5)
        {
            const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
            // Walks the complete image size, so with mipmaps the blocks of the smaller levels are
            // filled as well.
            for (int i = 0; i + blockBytes <= texture->GetCompleteImageSize(); i += blockBytes)
            {
                // The colour part is the last 8 bytes of a block: offset 0 in an 8-byte DXT1
                // block, offset 8 in a DXT5 block, after its alpha part.
                uint8_t* colour = data + i + blockBytes - 8;
                std::memset(data + i, 0, size_t(blockBytes));
                if (blockBytes == 16)
                    data[i] = value; // alpha0, every index 0
                colour[0] = 0x00;
                colour[1] = 0xF8; // colour0 red, colour1 black, every index 0
            }
        }
        else
        {
            // All four bytes of a 32-bit texel get the same value, so checks on them do not depend
            // on channel order.
            std::memset(data, value, size_t(texture->GetCompleteImageSize()));
        }
        return texture;
    }
};

void ExpectRect(const Rectf& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}
} // namespace

TEST_F(AtlasTest, TexturesArePlacedSideBySideAndCopied)
{
    g_GraphicsCaps.maxTextureSize = 4096;
    Texture2D* a = Solid(64, 64, kTexFormatRGBA32, false, 10);
    Texture2D* b = Solid(64, 64, kTexFormatRGBA32, false, 20);
    Texture2D* atlas = NewTexture();
    // Covers a null entry and a repeated texture: the null gets an empty rectangle, and the second
    // a shares the rectangle of the first instead of taking more room.
    Texture2D* inputs[] = {a, nullptr, b, a};
    Rectf rects[4];
    ASSERT_TRUE(Texture2D::PackIntoAtlas(*atlas, 2048, 4, inputs, rects, 0, false, false));
    EXPECT_EQ(atlas->GetImageWidth(), 128);
    EXPECT_EQ(atlas->GetImageHeight(), 64);
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    ExpectRect(rects[0], 0, 0, 0.5f, 1);
    ExpectRect(rects[1], 0, 0, 0, 0);
    ExpectRect(rects[2], 0.5f, 0, 0.5f, 1);
    ExpectRect(rects[3], 0, 0, 0.5f, 1);
    PixelImage level;
    ASSERT_TRUE(atlas->GetPixelImage(level, 0, 0));
    // Columns 63 and 64 are the last of a and the first of b, so the two reads prove that the
    // inputs touch without a gap or overlap.
    EXPECT_EQ(level.GetPixels()[63 * 4 + 40 * level.GetRowBytes()], 10);
    EXPECT_EQ(level.GetPixels()[64 * 4 + 40 * level.GetRowBytes()], 20);
    EXPECT_FALSE(atlas->IsUploaded()); // no upload asked

    // Only null entries: the atlas stays as it is.
    Texture2D* none[] = {nullptr};
    // Starts non-zero so that the check below shows the rectangle was really cleared.
    Rectf noneRect(1, 1, 1, 1);
    EXPECT_TRUE(Texture2D::PackIntoAtlas(*atlas, 2048, 1, none, &noneRect, 0, false, false));
    ExpectRect(noneRect, 0, 0, 0, 0);
    EXPECT_EQ(atlas->GetImageWidth(), 128);
}

// Runs a table of input formats against the expected atlas. The block-compressed format survives
// only when all inputs are DXT, with DXT5 winning over DXT1; otherwise the atlas is uncompressed,
// 16-bit for the 16-bit inputs.
TEST_F(AtlasTest, FormatAndSizeFollowTheInputs)
{
    const struct
    {
        const char* name;
        // -1 means no second input.
        int32_t formats[2];
        int size;
        int maxSize;
        bool mipmaps;
        bool argb4444Supported;
        int32_t atlasFormat;
        int atlasWidth, atlasHeight;
    } kCases[] = {
        {"one texture larger than the maximum", {kTexFormatDXT1, -1}, 300, 256, false, true, kTexFormatARGB32, 256, 256},
        {"16-bit inputs", {kTexFormatARGB4444, kTexFormatRGBA4444}, 32, 2048, false, true, kTexFormatARGB4444, 64, 32},
        {"16-bit inputs without ARGB4444", {kTexFormatARGB4444, kTexFormatARGB4444}, 32, 2048, false, false,
         kTexFormatRGBA4444, 64, 32},
        {"DXT1 only", {kTexFormatDXT1, kTexFormatDXT1}, 8, 2048, true, true, kTexFormatDXT1, 16, 8},
        {"DXT1 and DXT5", {kTexFormatDXT1, kTexFormatDXT5}, 8, 2048, true, true, kTexFormatDXT5, 16, 8},
        {"DXT and RGBA32", {kTexFormatDXT1, kTexFormatRGBA32}, 8, 2048, true, true, kTexFormatARGB32, 16, 8},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        g_GraphicsCaps.maxTextureSize = 4096;
        // Set on every pass, so the case that turns ARGB4444 off does not affect the ones after
        // it.
        g_GraphicsCaps.supportsTextureFormat[kTexFormatARGB4444] = c.argb4444Supported;
        std::vector<Texture2D*> inputs;
        // Gives 0x88 to the first input and 0xCC to the second. Both repeat one hex digit, so they
        // keep their value through a 4-bit channel: 0xC expands back to 0xCC.
        for (int32_t format : c.formats)
            if (format >= 0)
                inputs.push_back(Solid(c.size, c.size, format, c.mipmaps, uint8_t(0x44 * inputs.size() + 0x88)));
        Texture2D* atlas = NewTexture();
        std::vector<Rectf> rects(inputs.size());
        ASSERT_TRUE(Texture2D::PackIntoAtlas(*atlas, c.maxSize, int(inputs.size()), inputs.data(), rects.data(), 0,
                                             true, false));
        EXPECT_EQ(atlas->GetTextureFormat(), c.atlasFormat);
        EXPECT_EQ(atlas->GetImageWidth(), c.atlasWidth);
        EXPECT_EQ(atlas->GetImageHeight(), c.atlasHeight);
        EXPECT_EQ(atlas->HasMipMaps(), c.mipmaps);
        EXPECT_TRUE(atlas->IsUploaded());
        // Every input shows in its rectangle (the DXT inputs as opaque red).
        std::vector<uint8_t> rgba(size_t(c.atlasWidth) * c.atlasHeight * 4);
        ASSERT_TRUE(atlas->ReadMipAsRGBA32(0, rgba.data()));
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            // One texel in from the rectangle's corner: in a 16 x 8 atlas, a rectangle at x = 0.5
            // is sampled at column 9, row 1.
            const int x = int(rects[i].x * float(c.atlasWidth)) + 1, y = int(rects[i].y * float(c.atlasHeight)) + 1;
            const uint8_t* texel = &rgba[(size_t(y) * c.atlasWidth + x) * 4];
            // DXT1 inputs must come out red even in an ARGB32 atlas, which shows they were
            // decoded. For DXT5 the alpha 0xCC is checked, and for the rest a non-zero alpha only
            // rules out an area left empty.
            if (c.formats[i] == kTexFormatDXT1)
                EXPECT_EQ(std::vector<int>(texel, texel + 4), (std::vector<int>{255, 0, 0, 255})) << i;
            else if (c.formats[i] == kTexFormatDXT5)
                EXPECT_EQ(texel[3], uint8_t(0xCC)) << i;
            else
                EXPECT_NE(texel[3], 0) << i;
        }
        if (c.size == 300)
        {
            // 300 does not fit into 256, so the input is halved to 150 texels.
            EXPECT_FLOAT_EQ(rects[0].width, 150.0f / 256.0f);
        }
    }
}

TEST_F(AtlasTest, NothingFittingAfterAHundredShrinksFailsAndKeepsTheAtlas)
{
    std::vector<Texture2D*> inputs;
    for (int i = 0; i < 10; ++i)
        inputs.push_back(Solid(16, 16, kTexFormatRGBA32, false, 1));
    // The atlas and the rectangles start with recognisable values, 77 and 9, so any write during
    // the failed call would show. The atlas must also stay readable although the call asks for the
    // opposite.
    Texture2D* atlas = Solid(4, 4, kTexFormatRGBA32, false, 77);
    std::vector<Rectf> rects(inputs.size(), Rectf(9, 9, 9, 9));
    EXPECT_FALSE(Texture2D::PackIntoAtlas(*atlas, 8, int(inputs.size()), inputs.data(), rects.data(), 0, true, true));
    EXPECT_EQ(atlas->GetImageWidth(), 4);
    EXPECT_EQ(atlas->GetRawImageData()[0], 77);
    EXPECT_TRUE(atlas->IsReadable());
    ExpectRect(rects[0], 9, 9, 9, 9);

    // A maximum that is not a power of two bounds the growth too.
    Texture2D* wide = Solid(200, 8, kTexFormatRGBA32, false, 1);
    Texture2D* tall = Solid(8, 200, kTexFormatRGBA32, false, 1);
    Texture2D* pair[] = {wide, tall};
    Rectf pairRects[2];
    EXPECT_TRUE(Texture2D::PackIntoAtlas(*atlas, 250, 2, pair, pairRects, 0, false, false));
    EXPECT_LE(atlas->GetImageWidth(), 250);
    EXPECT_LE(atlas->GetImageHeight(), 250);
}

TEST_F(AtlasTest, ANonReadableAtlasSurvivesADeviceReload)
{
    Texture2D* atlas = NewTexture();
    Texture2D* inputs[] = {Solid(8, 8, kTexFormatRGBA32, false, 5)};
    Rectf rect;
    ASSERT_TRUE(Texture2D::PackIntoAtlas(*atlas, 64, 1, inputs, &rect, 0, true, true));
    EXPECT_FALSE(atlas->IsReadable());
    EXPECT_EQ(atlas->GetRawImageData(), nullptr);
    EXPECT_TRUE(atlas->IsUnreloadable());
    // The texels in main memory are gone, so dropping the device copy here would lose the image
    // for good.
    atlas->ReleaseFromDevice(false);
    EXPECT_TRUE(atlas->IsUploaded()) << "only its device copy holds the texels";

    // DXT inputs without texel data are named, and their area stays zero.
    Texture2D* gone = Solid(8, 8, kTexFormatDXT1, false, 0);
    gone->SetName("gone");
    // Clearing the readable flag and then uploading drops the texels from main memory; the
    // assertion below confirms this before the packing relies on it.
    gone->SetIsReadable(false);
    gone->UploadToDevice(false);
    ASSERT_EQ(gone->GetRawImageData(), nullptr);
    Texture2D* kept = Solid(8, 8, kTexFormatDXT1, false, 0);
    Texture2D* blocks[] = {gone, kept};
    Rectf rects[2];
    Texture2D* dxtAtlas = NewTexture();
    ConsoleCapture console;
    ASSERT_TRUE(Texture2D::PackIntoAtlas(*dxtAtlas, 64, 2, blocks, rects, 0, false, false));
    EXPECT_TRUE(console.Contains("Could not read texture data for texture 'gone'. Make sure that Read/Write access "
                                 "is enabled in the texture importer advanced settings"));
    EXPECT_EQ(dxtAtlas->GetTextureFormat(), kTexFormatDXT1);
    // First block of each texture in the atlas's first block row.
    const int goneBlock = int(rects[0].x * 16.0f) / 4, keptBlock = int(rects[1].x * 16.0f) / 4;
    // Byte 1 of a DXT1 block is the high byte of colour0: 0xF8 where Solid's red was copied, 0
    // where nothing was written.
    EXPECT_EQ(dxtAtlas->GetRawImageData()[goneBlock * 8 + 1], 0);
    EXPECT_EQ(dxtAtlas->GetRawImageData()[keptBlock * 8 + 1], 0xF8);
}
