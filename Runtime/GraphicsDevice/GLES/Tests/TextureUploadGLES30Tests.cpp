// Texture uploads of the OpenGL ES 3.0 device on Mesa, read back through a
// framebuffer: skipped levels, CPU conversion with sRGB, software-decoded
// levels narrower than their 4-aligned buffer, the fallback warnings, and
// data that ends before the levels do.

#include "GfxDeviceGLES30TestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/TextureFormatsGLES30.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// These tests upload textures through the 3.0 device while recording GL calls and console output,
// then attach the result to a framebuffer and compare the bytes it holds. NewTexture hands out the
// IDs and TearDown deletes them, so a test that stops early leaves none behind. ReadLevel creates
// one read framebuffer on first use and attaches each requested level to it in turn. MaxLevel asks
// about whatever texture is bound, so it has to follow the upload it checks. Tests that need an
// unsupported format switch off its caps flag after the device is made and before uploading.
class TextureUploadGLES30Test : public GfxDeviceGLES30Test
{
protected:
    void TearDown() override
    {
        // Without a context there is nothing to delete and no GL to call.
        if (m_Context)
        {
            // ReadLevel leaves its framebuffer bound, so the default one is bound again before
            // that framebuffer and its attached textures are deleted.
            Gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
            if (m_ReadFramebuffer)
                Gl().glDeleteFramebuffers(1, &m_ReadFramebuffer);
            for (TextureID texture : m_Textures)
                Device().DeleteTexture(texture);
        }
        GfxDeviceGLES30Test::TearDown();
    }

    // The ID is stored before it is returned, so a failed ASSERT in the test cannot lose it.
    TextureID NewTexture()
    {
        m_Textures.push_back(Device().CreateTextureID());
        return m_Textures.back();
    }

    // RGBA bytes of width x height pixels of a level of a 2D texture.
    std::vector<uint8_t> ReadLevel(TextureID texture, int level, int width, int height)
    {
        GlesFunctions& gl = Gl();
        if (!m_ReadFramebuffer)
            gl.glGenFramebuffers(1, &m_ReadFramebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_ReadFramebuffer);
        // Attaching replaces the previous level or texture, so a single framebuffer serves every
        // read of a test.
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                  GLuint(FindNativeTexture(texture)), level);
        // An incomplete framebuffer cannot be read, and then the pixels would say nothing about
        // the upload.
        EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        // Rows must be packed tightly to fit the buffer. At an alignment of 8, a row of 3 pixels,
        // 12 bytes, would take up 16.
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Reads the texture bound to target on the active unit, so call it before another texture is
    // bound there. The result stays -1 if the query fails.
    static GLint MaxLevel(GLenum target)
    {
        GLint level = -1;
        Gl().glGetTexParameteriv(target, GL_TEXTURE_MAX_LEVEL, &level);
        return level;
    }

    std::vector<TextureID> m_Textures;
    unsigned m_ReadFramebuffer = 0;
};

// Level i of an RGBA32 chain is filled with (i * 40, 255 - i, 7, 255).
std::vector<uint8_t> MipChainGLES30(int width, int height, int levels)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < levels; ++i)
    {
        // Each side halves separately and stops at 1. A chain of 8 x 8 with 4 levels has 64 + 16 +
        // 4 + 1 = 85 pixels, or 340 bytes.
        const int pixels = std::max(1, width >> i) * std::max(1, height >> i);
        // The first two bytes identify the source level after an upload has renumbered it. i * 40
        // fits in a byte up to level 6.
        for (int p = 0; p < pixels; ++p)
            data.insert(data.end(), {uint8_t(i * 40), uint8_t(255 - i), 7, 255});
    }
    return data;
}

// Of six levels, 32 down to 1, two are skipped, so four remain with widths 8, 4, 2 and 1 and are
// numbered again from 0.
TEST_F(TextureUploadGLES30Test, SkippedLevelsLeaveTheRestStartingSmaller)
{
    if (!MakeDevice())
        return;
    const std::vector<uint8_t> data = MipChainGLES30(32, 32, 6);
    const TextureID texture = NewTexture();
    const auto calls = Record([&] {
        Device().UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 32, 32, kTexFormatRGBA32, 6, 1, 2,
                                 0, 0);
    });
    EXPECT_EQ(CountStartingWith(calls, "glTexImage2D("), 4u);
    EXPECT_EQ(CountStartingWith(calls, "glTexImage2D(3553, 0, 32856, 8, 8, "), 1u) << "first level a quarter";
    EXPECT_EQ(CountStartingWith(calls, "glTexImage2D(3553, 3, 32856, 1, 1, "), 1u);
    EXPECT_EQ(MaxLevel(GL_TEXTURE_2D), 3);
    // Level 2 of the source was filled with 2 * 40 = 80 and 255 - 2 = 253, which shows that the
    // data pointer moved along with the level number.
    const std::vector<uint8_t> level0 = ReadLevel(texture, 0, 8, 8);
    EXPECT_EQ(std::vector<uint8_t>(level0.begin(), level0.begin() + 4), (std::vector<uint8_t>{80, 253, 7, 255}))
        << "source level 2 became level 0";
}

// A format GL cannot take is converted first, and the sRGB choice then applies to the format it
// was converted to. The upload checks this end to end; the lookups at the end check the table
// directly.
TEST_F(TextureUploadGLES30Test, ConvertedFormatsUseTheTargetsSRGBFormat)
{
    if (!MakeDevice())
        return;
    // ARGB32: alpha first.
    const std::vector<uint8_t> argb = {200, 10, 20, 30, 200, 40, 50, 60, 200, 70, 80, 90, 200, 100, 110, 120};
    const TextureID texture = NewTexture();
    ConsoleCapture console;
    const auto calls = Record([&] {
        Device().UploadTexture2D(texture, kTexDim2D, argb.data(), int(argb.size()), 2, 2, kTexFormatARGB32, 1, 1, 0, 0,
                                 1);
    });
    EXPECT_TRUE(console.Contains("WARNING: no native support for texture format 5, converting to 4!"));
    EXPECT_EQ(CountStartingWith(calls, "glTexImage2D(3553, 0, " + std::to_string(GL_SRGB8_ALPHA8) + ", 2, 2, 0, 6408, 5121"),
              1u);
    // Alpha moves from first to last, {200, 10, 20, 30} becoming {10, 20, 30, 200}. The bytes are
    // otherwise expected back as sent: the sRGB format affects sampling, not what is stored.
    EXPECT_EQ(ReadLevel(texture, 0, 2, 2),
              (std::vector<uint8_t>{10, 20, 30, 200, 40, 50, 60, 200, 70, 80, 90, 200, 100, 110, 120, 200}));
    // The second argument picks the colour space: 0 gives the linear format, while 1 and 2 give
    // the sRGB one where it exists.
    EXPECT_EQ(TextureInternalFormatGLES30(kTexFormatARGB32, 0), uint32_t(GL_RGBA8));
    EXPECT_EQ(TextureInternalFormatGLES30(kTexFormatBGR24, 2), uint32_t(GL_SRGB8));
    EXPECT_EQ(TextureInternalFormatGLES30(kTexFormatRGB565, 1), uint32_t(GL_RGB565)) << "no sRGB column";
}

TEST_F(TextureUploadGLES30Test, BGRA32GoesToGLAsBGRA)
{
    if (!MakeDevice())
        return;
    // BGRA textures are an extension in GL ES, so their absence is no failure of the device.
    if (!g_GraphicsCaps.supportsTextureFormat[kTexFormatBGRA32])
        GTEST_SKIP() << "the driver has no BGRA8888 textures";
    const std::vector<uint8_t> bgra = {10, 20, 30, 40, 50, 60, 70, 80};
    const TextureID texture = NewTexture();
    Device().UploadTexture2D(texture, kTexDim2D, bgra.data(), int(bgra.size()), 2, 1, kTexFormatBGRA32, 1, 1, 0, 0,
                             0);
    // Red and blue change places and alpha stays: {10, 20, 30, 40} reads back as {30, 20, 10, 40}.
    EXPECT_EQ(ReadLevel(texture, 0, 2, 1), (std::vector<uint8_t>{30, 20, 10, 40, 70, 60, 50, 80}));
}

// Writes into a zeroed 4 x 4 texture: one pixel as it is at (0, 0), one converted at (3, 3), and
// one rectangle at (1, 1) that must be refused. The zeros show where nothing was written.
TEST_F(TextureUploadGLES30Test, RectanglesAreWrittenAsTheyAreOrConverted)
{
    if (!MakeDevice())
        return;
    const std::vector<uint8_t> base(4 * 4 * 4, 0);
    const TextureID texture = NewTexture();
    Device().UploadTexture2D(texture, kTexDim2D, base.data(), int(base.size()), 4, 4, kTexFormatRGBA32, 1, 1, 0, 0, 0);
    const std::vector<uint8_t> rgba = {1, 2, 3, 4};
    Device().UploadTextureSubData2D(texture, rgba.data(), int(rgba.size()), 0, 0, 0, 1, 1, kTexFormatRGBA32, 0);
    const std::vector<uint8_t> argb = {40, 10, 20, 30};
    ConsoleCapture console;
    Device().UploadTextureSubData2D(texture, argb.data(), int(argb.size()), 0, 3, 3, 1, 1, kTexFormatARGB32, 0);
    EXPECT_TRUE(console.Contains("converting to 4!"));
    // Too little data for the rectangle: nothing is written.
    Device().UploadTextureSubData2D(texture, rgba.data(), int(rgba.size()), 0, 1, 1, 2, 2, kTexFormatRGBA32, 0);
    // The 2 x 2 rectangle needs 16 bytes and is given 4.
    EXPECT_TRUE(console.Contains("texture data ends inside level 0"));
    const std::vector<uint8_t> pixels = ReadLevel(texture, 0, 4, 4);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), rgba);
    EXPECT_EQ(std::vector<uint8_t>(pixels.end() - 4, pixels.end()), (std::vector<uint8_t>{10, 20, 30, 40}));
    // Pixel (1, 1) starts at byte (1 * 4 + 1) * 4 = 20. It is the first one the refused rectangle
    // would have touched, so even a partial write would show.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 20, pixels.begin() + 24), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// A 6 x 6 level is decoded into a buffer 8 pixels wide and a 3 x 3 level into one 4 wide. Read as
// if tightly packed, each row after the first would start too early and the picture would slant.
TEST_F(TextureUploadGLES30Test, DecodedLevelsNarrowerThanTheirBufferReadBackUnskewed)
{
    if (!MakeDevice())
        return;
    GfxDeviceServices services;
    // Pixel (x, y) of the level as (x * 20, y * 20, level size, 255), in a
    // buffer of the padded width.
    services.decompressTextureLevel = [](int, int width, int height, const uint8_t*, int paddedWidth, int,
                                         uint32_t* out) {
        // Only the real pixels are filled, at the padded stride: pixel (0, 1) of the 6-wide level
        // goes to out[8], not out[6].
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // The width in the third byte tells the two levels apart, so one uploaded in place
                // of the other is noticed.
                const uint8_t rgba[4] = {uint8_t(x * 20), uint8_t(y * 20), uint8_t(width), 255};
                std::memcpy(out + y * paddedWidth + x, rgba, 4);
            }
        return true;
    };
    ScopedGfxDeviceServices scoped(services);
    g_GraphicsCaps.supportsTextureFormat[kTexFormatDXT1] = false;
    // DXT1 stores each 4 x 4 block in 8 bytes, so 6 x 6 takes four blocks and 3 x 3 one: 32 + 8 =
    // 40 bytes.
    const int size = int(CalculateImageSize(6, 6, kTexFormatDXT1) + CalculateImageSize(3, 3, kTexFormatDXT1));
    const std::vector<uint8_t> blocks(size_t(size), 0);
    const TextureID texture = NewTexture();
    ConsoleCapture console;
    Device().UploadTexture2D(texture, kTexDim2D, blocks.data(), size, 6, 6, kTexFormatDXT1, 2, 1, 0, 0, 0);
    EXPECT_TRUE(console.Contains("WARNING: DXT compressed texture format not supported, decompressing!"));
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
    GLint rowLength = -1;
    Gl().glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    // The row length is GL state that outlasts the call; left set, it would skew later uploads
    // from tightly packed data.
    EXPECT_EQ(rowLength, 0) << "the row length is put back";
    for (const auto& [level, edge] : {std::pair{0, 6}, std::pair{1, 3}})
    {
        const std::vector<uint8_t> pixels = ReadLevel(texture, level, edge, edge);
        for (int y = 0; y < edge; ++y)
            for (int x = 0; x < edge; ++x)
            {
                const uint8_t* p = &pixels[size_t(y * edge + x) * 4];
                // An ASSERT, so a skewed level reports its first wrong pixel instead of dozens.
                ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{x * 20, y * 20, edge, 255}))
                    << "level " << level << " pixel " << x << ", " << y;
            }
    }
}

// The warning names the format's family, and a format outside the known families, as ASTC is here,
// is reported as UNKNOWN.
TEST_F(TextureUploadGLES30Test, UnsupportedCompressedFormatsWarnWithTheirFamily)
{
    if (!MakeDevice())
        return;
    const struct
    {
        int format;
        const char* family;
    } cases[] = {{kTexFormatPVRTC_RGBA4, "PVRTC"}, {kTexFormatASTC_6x6, "UNKNOWN"}, {kTexFormatATC_RGB, "ATC"}};
    for (const auto& c : cases)
    {
        g_GraphicsCaps.supportsTextureFormat[c.format] = false;
        const int size = int(CalculateImageSize(8, 8, c.format));
        const std::vector<uint8_t> data(size_t(size), 0);
        // Captured anew for each format, so a message from an earlier one cannot satisfy the
        // checks.
        ConsoleCapture console;
        // No decoder is installed: the level logs its failure and the
        // zeroed buffer is uploaded as RGBA8 all the same.
        const TextureID texture = NewTexture();
        const auto calls = Record([&] {
            Device().UploadTexture2D(texture, kTexDim2D, data.data(), size, 8, 8, c.format, 1, 1, 0, 0, 0);
        });
        EXPECT_TRUE(console.Contains(std::string("WARNING: ") + c.family +
                                     " compressed texture format not supported, decompressing!"))
            << console.Text();
        EXPECT_TRUE(console.Contains("Decompressing level 0 failed!"));
        EXPECT_EQ(CountStartingWith(calls, "glTexImage2D(3553, 0, 32856, 8, 8, 0, 6408, 5121, "), 1u) << c.family;
    }
    // Families the upload cases do not cover are looked up directly.
    EXPECT_STREQ(CompressedFormatFamilyName(kTexFormatETC1_RGB), "ETC1");
    EXPECT_STREQ(CompressedFormatFamilyName(kTexFormatEAC_RG), "EAC");
    EXPECT_STREQ(CompressedFormatFamilyName(kTexFormatETC2_RGBA8), "ETC2");
}

// A level is uploaded only if all its bytes are there, and the texture's last level is then
// lowered to match what arrived.
TEST_F(TextureUploadGLES30Test, DataEndingInsideALevelStopsTheUploadThere)
{
    if (!MakeDevice())
        return;
    const std::vector<uint8_t> data = MipChainGLES30(8, 8, 4);
    // Of 340 bytes the first three levels take 336, so level 3 has 3 of the 4 bytes it needs.
    const int cut = int(data.size()) - 1; // the last (1 x 1) level is missing a byte
    const TextureID texture = NewTexture();
    ConsoleCapture console;
    const auto calls = Record([&] {
        Device().UploadTexture2D(texture, kTexDim2D, data.data(), cut, 8, 8, kTexFormatRGBA32, 4, 1, 0, 0, 0);
    });
    EXPECT_TRUE(console.Contains("texture data ends inside level 3")) << console.Text();
    EXPECT_EQ(CountStartingWith(calls, "glTexImage2D("), 3u);
    // Left at 3, the maximum would include a level that was never given, and the texture would be
    // incomplete for mipmapped sampling.
    EXPECT_EQ(MaxLevel(GL_TEXTURE_2D), 2) << "the texture stays complete with the levels it got";

    // Skipping past the data uploads nothing.
    const TextureID other = NewTexture();
    const auto none = Record([&] {
        // Skipping two levels passes over 256 + 64 = 320 bytes, but only 16 are given.
        Device().UploadTexture2D(other, kTexDim2D, data.data(), 16, 8, 8, kTexFormatRGBA32, 4, 1, 2, 0, 0);
    });
    EXPECT_EQ(CountStartingWith(none, "glTexImage2D("), 0u);
}

TEST_F(TextureUploadGLES30Test, CubeAnd3DTextures)
{
    if (!MakeDevice())
        return;
    // One face is 16 + 4 + 1 = 21 pixels, 84 bytes. That size is also passed to the upload as the
    // distance from one face to the next.
    const std::vector<uint8_t> face = MipChainGLES30(4, 4, 3);
    std::vector<uint8_t> faces;
    for (int f = 0; f < 6; ++f)
        faces.insert(faces.end(), face.begin(), face.end());
    const TextureID cube = NewTexture();
    auto calls = Record([&] {
        Device().UploadTextureCube(cube, faces.data(), int(faces.size()), int(face.size()), 4, kTexFormatRGBA32, 3, 1,
                                   0);
    });
    // Six faces of three levels each.
    EXPECT_EQ(CountStartingWith(calls, "glTexImage2D("), 18u);
    // The last face and level, so the offsets were right through to the end of the data.
    EXPECT_EQ(CountStartingWith(calls, "glTexImage2D(34074, 2, 32856, 1, 1, "), 1u) << "negative Z, level 2";
    EXPECT_EQ(MaxLevel(GL_TEXTURE_CUBE_MAP), 2);

    // BGR24 converted slice by slice to RGB24.
    std::vector<uint8_t> volume;
    // Level 0 has 8 pixels of 3 bytes, 24 in all; the three bytes added after the loop are the
    // single pixel of level 1.
    for (int i = 0; i < 2 * 2 * 2; ++i)
        volume.insert(volume.end(), {1, 2, uint8_t(i)});
    volume.insert(volume.end(), {9, 9, 9});
    const TextureID texture3D = NewTexture();
    ConsoleCapture console;
    calls = Record([&] {
        Device().UploadTexture3D(texture3D, volume.data(), int(volume.size()), 2, 2, 2, kTexFormatBGR24, 2, 1);
    });
    EXPECT_TRUE(console.Contains("converting to 3!"));
    EXPECT_EQ(CountStartingWith(calls, "glTexImage3D(32879, 0, 32849, 2, 2, 2, 0, 6407, 5121, "), 1u);
    // Depth halves along with width and height, so 2 x 2 x 2 is followed by 1 x 1 x 1.
    EXPECT_EQ(CountStartingWith(calls, "glTexImage3D(32879, 1, 32849, 1, 1, 1, "), 1u);
    EXPECT_EQ(MaxLevel(GL_TEXTURE_3D), 1);

    // The upload is refused because of its format, before any GL upload, so the leftover volume
    // bytes will do as data.
    const TextureID compressed3D = NewTexture();
    calls = Record([&] {
        Device().UploadTexture3D(compressed3D, volume.data(), int(volume.size()), 4, 4, 1, kTexFormatDXT5, 1, 1);
    });
    EXPECT_TRUE(console.Contains("Compressed 3D textures are not supported!"));
    EXPECT_EQ(CountStartingWith(calls, "glTexImage3D"), 0u);
}
} // namespace
