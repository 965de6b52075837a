// Texture slots of the OpenGL ES 2.0 device on Mesa: uploads that really
// land (drawn and read back), the level bookkeeping, CPU conversion and
// decoding, sampler state, the per-unit binding cache and image readback.

#include "GfxDeviceGLES20TestFixture.h"

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GlslCompileGLES.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GraphicsDevice/GLES/TextureFormatsGLES20.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/GraphicsDevice/TextureStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
using Rgba = std::array<int, 4>;
using CallList = std::vector<std::string>;

// The tests below drive the 2.0 device's texture functions and judge them in two ways: by drawing
// a texture over the display and reading texels back, and by inspecting the recorded GL calls, the
// console and the device's state record. Source bytes come from Pack or a plain fill, go through
// an upload and are drawn by DrawTexture, after which Texel samples the display. Sampler
// parameters are set before a texture is drawn or bound, since a texture ID without a GL name
// would only unbind its unit. Several tests change the global g_GraphicsCaps to force a path and
// put the saved copy back afterwards.
int CountPrefix(const CallList& calls, const std::string& prefix)
{
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test that does not scan the rest of the string. A bare function name counts its
    // calls whatever their arguments, while a full Call(...) string also pins the arguments.
    return int(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// Packs one RGBA colour into a texture format through the converter under
// test's own layouts (so every format starts from the same colours).
std::vector<uint8_t> Pack(const std::vector<Rgba>& colours, int format)
{
    PixelFormat rgba, to;
    TexturePixelFormatGLES20(4, rgba);
    TexturePixelFormatGLES20(format, to);
    std::vector<uint8_t> source;
    for (const Rgba& c : colours)
        for (int v : c)
            source.push_back(uint8_t(v));
    // The size follows the destination layout: 16 colours in a two-byte format give 32 bytes, in
    // RGBA 64.
    std::vector<uint8_t> out(colours.size() * size_t(to.GetBytesPerPixel()));
    // The colours are converted as a single row, count wide and 1 high, so no row stride has to be
    // worked out for either side.
    ConvertPixelsGLES20(source.data(), int(source.size()), rgba, out.data(), int(out.size()), to, int(colours.size()), 1);
    return out;
}

class TextureGLES20Test : public GfxDeviceGLES20Test
{
protected:
    void TearDown() override
    {
        // Zero means DrawTexture never linked a program in this test. The delete comes before the
        // base class tears down what the GL call relies on.
        if (m_Program)
            Gl().glDeleteProgram(m_Program);
        GfxDeviceGLES20Test::TearDown();
    }

    // Draws texture over the whole display with a plain textured program.
    void DrawTexture(TextureID texture)
    {
        GlesFunctions& gl = Gl();
        // Linked on the first draw and then reused, so a test that draws six formats links once.
        if (!m_Program)
            m_Program = LinkProgram("attribute vec2 p; varying vec2 uv;\n"
                                    "void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n",
                                    "precision mediump float; uniform sampler2D t; varying vec2 uv;\n"
                                    "void main() { gl_FragColor = texture2D(t, uv); }\n",
                                    {"p"});
        // A failed ASSERT leaves only this helper, not the calling test, which goes on to compare
        // whatever the display holds.
        ASSERT_NE(m_Program, 0u);
        gl.glUseProgram(m_Program);
        // The sampler reads unit 0, the unit the texture is set on next. glUniform1i writes to the
        // program in use, so it has to follow glUseProgram.
        gl.glUniform1i(gl.glGetUniformLocation(m_Program, "t"), 0);
        Device().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0);
        // Four corners of clip space in strip order. The vertex shader maps -1 to 0 and 1 to 1, so
        // the texture covers the display exactly once and its first row lands at the bottom.
        const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        // With a buffer bound, the pointer to quad would be taken as an offset into that buffer
        // instead of as client memory.
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl.glEnableVertexAttribArray(0);
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        // The raw glDrawArrays bypasses the device, so the render targets it has pending are bound
        // by hand first.
        BindPendingTargetsGLES20();
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // The attribute points at the local array quad, which is gone once this function returns,
        // so it must not stay enabled for a later draw.
        gl.glDisableVertexAttribArray(0);
        gl.glUseProgram(0);
        InvalidateProgramCacheGLES(); // the program in use changed behind the device
    }

    // The colour at the centre of texel (u, v) of a size x size texture
    // drawn over the display.
    Rgba Texel(int u, int v, int size)
    {
        // Display pixels per texel; size should divide kDisplaySize evenly. With a display of 64
        // and size 4 a cell is 16 pixels, and texel 3 is read at 3 * 16 + 8 = 56, well away from
        // its neighbours.
        const int cell = kDisplaySize / size;
        uint8_t pixel[4];
        EXPECT_TRUE(Device().ReadbackPixels(u * cell + cell / 2, v * cell + cell / 2, 1, 1, pixel));
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    // Shared by all draws of one test; 0 until the first of them.
    GLuint m_Program = 0;
};

// A checkerboard in each uploadable layout (passed through, converted on
// the CPU, BGRA sent as is) draws back with the same colours.
TEST_F(TextureGLES20Test, CheckerboardUploadsDrawBack)
{
    if (!MakeDevice())
        return;
    // Pure red and blue show a swap of channels, and 0 and 255 survive the trip through 4, 5 or 6
    // bits per channel unchanged, so one exact comparison serves the small formats too.
    const Rgba a = {255, 0, 0, 255}, b = {0, 0, 255, 255};
    std::vector<Rgba> board;
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 4; ++u)
            board.push_back((u + v) % 2 ? b : a);
    for (int format : {4, 5, 3, 7, 14, 13})
    {
        GfxDevice& device = Device();
        const TextureID texture = device.CreateTextureID();
        const std::vector<uint8_t> data = Pack(board, format);
        device.UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 4, 4, format, 1, 0, 0, 0, 0);
        // Filter 0 magnifies with GL_NEAREST, so the enlarged texels keep hard edges. Mipmapping
        // is off because only one level was uploaded, and a mipmapped filter would make the
        // texture incomplete.
        device.SetTextureParams(texture, kTexDim2D, 0, 1, 1, false, 0);
        DrawTexture(texture);
        for (int v = 0; v < 4; ++v)
            for (int u = 0; u < 4; ++u)
                EXPECT_EQ(Texel(u, v, 4), (u + v) % 2 ? b : a) << "format " << format << " texel " << u << "," << v;
        device.DeleteTexture(texture);
    }
}

// Levels above the size limit and skipped levels are dropped and the rest
// move up; data shorter than the chain stops the upload without reading on.
TEST_F(TextureGLES20Test, LevelBookkeeping)
{
    if (!MakeDevice())
        return;
    // The first case halves 2048 once to meet the limit of 1024, leaving 11 of 12 levels. The
    // second asks to skip 9 of 4 levels and still keeps the last one. The third skips one, so
    // width 4 becomes level 0. The fourth claims 4 levels but brings data for 2, so two are
    // uploaded and an error is logged.
    const struct
    {
        // mipCount is what the upload is told, dataLevels what the buffer really holds; they
        // differ only in the failing case.
        int size, mipCount, skip, maxSize, dataLevels;
        std::vector<std::string> uploads; // "level:width" per glTexImage2D
        bool error;
    } cases[] = {
        {2048, 12, 0, 1024, 12, {"0:1024", "1:512", "2:256", "3:128", "4:64", "5:32", "6:16", "7:8", "8:4", "9:2", "10:1"}, false},
        {8, 4, 9, 4096, 4, {"0:1"}, false},
        {8, 4, 1, 4096, 4, {"0:4", "1:2", "2:1"}, false},
        {8, 4, 0, 4096, 2, {"0:8", "1:4"}, true},
    };
    // The caps are global, so the changed limit would reach later tests if it were not restored
    // after the loop.
    const GraphicsCaps saved = g_GraphicsCaps;
    for (const auto& c : cases)
    {
        g_GraphicsCaps.maxTextureSize = c.maxSize;
        int bytes = 0;
        // Format 1 takes one byte per texel, so a level is s * s bytes: size 8 with two levels
        // gives 64 + 16 = 80.
        for (int i = 0, s = c.size; i < c.dataLevels; ++i, s = std::max(1, s / 2))
            bytes += s * s;
        std::vector<uint8_t> data(size_t(bytes), 0x80);
        const TextureID texture = Device().CreateTextureID();
        // A fresh capture for each case keeps one case's error from counting in the next.
        ConsoleCapture console;
        ClearGlesCalls();
        StartGlesRecording();
        Device().UploadTexture2D(texture, kTexDim2D, data.data(), bytes, c.size, c.size, 1, c.mipCount, 0, c.skip, 0, 0);
        StopGlesRecording();
        std::vector<std::string> uploads;
        for (const GlesCall& call : GetGlesCalls())
        {
            // An exact comparison, so calls with similar names are left out of the list.
            if (std::strcmp(call.name, "glTexImage2D") != 0)
                continue;
            int target = 0, level = 0, internal = 0, width = 0;
            // Arguments are recorded as text, from which only the first four numbers are needed;
            // level and width make up the entry compared below.
            std::sscanf(call.arguments.c_str(), "(%d, %d, %d, %d", &target, &level, &internal, &width);
            uploads.push_back(std::to_string(level) + ":" + std::to_string(width));
        }
        EXPECT_EQ(uploads, c.uploads) << c.size << " skip " << c.skip << " max " << c.maxSize;
        // Any console output counts as the error, so a stray warning in a good case fails the test
        // as well.
        EXPECT_EQ(!console.Writes().empty(), c.error) << c.size << " with " << c.dataLevels << " levels of data";
        Device().DeleteTexture(texture);
    }
    g_GraphicsCaps = saved;
}

// An unsupported compressed format is decoded by the supplied decoder with
// one warning; a 2x2 level decoded into a 4-wide block buffer is repacked
// so each texel keeps its colour.
TEST_F(TextureGLES20Test, UnsupportedCompressedFormatIsDecoded)
{
    if (!MakeDevice())
        return;
    // Starting from the services in force leaves everything but the decoder as it was.
    GfxDeviceServices services = GetGfxDeviceServices();
    // The size passed here is that of the padded block buffer, 4 x 4 for this 2 x 2 level. If the
    // buffer were uploaded without repacking, texel (0, 1) would come from out[2] and show red 200
    // instead of green 100.
    services.decompressTextureLevel = [](int, int, int, const uint8_t*, int width, int height, uint32_t* out) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[y * width + x] = 0xFF000000u | uint32_t(x * 100) | uint32_t(y * 100) << 8;
        return true;
    };
    ScopedGfxDeviceServices scoped(services);
    const GraphicsCaps saved = g_GraphicsCaps;
    // Forces the decoding path even where the driver supports the format.
    g_GraphicsCaps.supportsTextureFormat[33] = false;
    const TextureID texture = Device().CreateTextureID();
    std::vector<uint8_t> data(32);
    ConsoleCapture console;
    Device().UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 2, 2, 33, 1, 0, 0, 0, 0);
    // Restored before the first ASSERT, which could otherwise leave the test with the caps still
    // changed.
    g_GraphicsCaps = saved;
    ASSERT_EQ(console.Writes().size(), 1u);
    EXPECT_EQ(console.Writes()[0].text, "WARNING: PVRTC texture format is not supported, decompressing texture\n");
    Device().SetTextureParams(texture, kTexDim2D, 0, 1, 1, false, 0);
    DrawTexture(texture);
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 2; ++u)
            EXPECT_EQ(Texel(u, v, 2), (Rgba{u * 100, v * 100, 0, 255})) << u << "," << v;
    Device().DeleteTexture(texture);
}

// Follows one texture through binding, sampler changes, displacement by another texture and
// texture matrices, counting GL calls to show which requests reach GL and which the cache absorbs.
TEST_F(TextureGLES20Test, BindingCacheAndSamplerState)
{
    if (!MakeDevice())
        return;
    GfxDevice& device = Device();
    DeviceStateGLES20& state = Device().GetState();
    const TextureID texture = device.CreateTextureID();
    // Gives the ID its GL name, outside the recording so that these calls are not counted.
    device.SetTextureParams(texture, kTexDim2D, 2, 0, 1, false, 0);
    const CallList twice = Record([&] {
        device.SetTexture(kShaderFragment, 1, 1, texture, kTexDim2D, 0);
        device.SetTexture(kShaderFragment, 2, 2, texture, kTexDim2D, 0);
        device.SetTexture(kShaderFragment, 2, 2, texture, kTexDim2D, 0);
    });
    EXPECT_EQ(CountPrefix(twice, "glBindTexture"), 2) << "the repeat binds nothing";
    EXPECT_EQ(CountPrefix(twice, "glActiveTexture"), 2) << "at most one unit change per call";
    // Unit 2 is the highest in use, so the count is 3 although unit 0 holds nothing.
    EXPECT_EQ(state.activeUnitCount, 3);

    // Magnification depends on the filter alone; the mips flag only changes minification. Filters
    // 1 and 2 give the same pair without mips.
    const struct
    {
        int filter;
        bool mips;
        int magnification, minification;
    } filters[] = {
        {2, false, GL_LINEAR, GL_LINEAR},
        {2, true, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {0, true, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
        {1, false, GL_LINEAR, GL_LINEAR},
    };
    for (const auto& f : filters)
    {
        // The second row repeats the first row's magnification and still expects it once, so
        // parameters are sent on each call, not just when they change.
        const CallList calls = Record([&] { device.SetTextureParams(texture, kTexDim2D, f.filter, 1, 1, f.mips, 0); });
        EXPECT_EQ(CountPrefix(calls, Call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f.magnification})), 1)
            << "filter " << f.filter << " mips " << f.mips;
        EXPECT_EQ(CountPrefix(calls, Call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f.minification})), 1)
            << "filter " << f.filter << " mips " << f.mips;
        EXPECT_EQ(CountPrefix(calls, Call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE})), 1);
    }
    EXPECT_EQ(state.textureUnits[0].boundTextures[kTextureSlot2DGLES], 0) << "sampler state leaves unit 0 unbound";

    // Deleting a texture forgets it on every unit, so it binds again.
    const TextureID other = device.CreateTextureID();
    device.SetTextureParams(other, kTexDim2D, 0, 0, 1, false, 0);
    device.SetTexture(kShaderFragment, 2, 2, other, kTexDim2D, 0);
    device.DeleteTexture(other);
    const CallList again = Record([&] { device.SetTexture(kShaderFragment, 2, 2, texture, kTexDim2D, 0); });
    EXPECT_EQ(CountPrefix(again, "glBindTexture"), 1);

    // The texture matrix is projected unless its bottom row is (0, 0, 0, 1).
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.SetTextureTransform(1, kTexDim2D, 0, false, matrix);
    EXPECT_FALSE(state.textureUnits[1].projectedTexCoords);
    // The matrix is stored by columns, so its bottom row is elements 3, 7, 11 and 15. This makes
    // it (0, 0, 0.5, 1), which calls for the projective divide.
    matrix[11] = 0.5f;
    device.SetTextureTransform(1, kTexDim2D, 0, false, matrix);
    EXPECT_TRUE(state.textureUnits[1].projectedTexCoords);
    device.DeleteTexture(texture);
}

// Image readback: a direct read when GL's preferred layout matches, else
// through RGBA into the image's layout at the destination offset; never
// outside the image.
TEST_F(TextureGLES20Test, ReadbackIntoImages)
{
    if (!MakeDevice())
        return;
    Device().Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    for (int format : {4, 7, 3, 5, 1})
    {
        PixelFormat layout;
        TexturePixelFormatGLES20(format, layout);
        const int bytes = layout.GetBytesPerPixel();
        // The image is 6 x 6 and the rectangle 4 x 4 at (1, 1), which leaves a border one pixel
        // wide that must stay zero.
        std::vector<uint8_t> pixels(size_t(6 * 6 * bytes), 0);
        ImageReference image(6, 6, 6 * bytes, layout, pixels.data());
        ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, 4, 4, 1, 1)) << "format " << format;
        PixelFormat rgbaLayout;
        TexturePixelFormatGLES20(4, rgbaLayout);
        uint8_t inside[4];
        // Pixel (1, 1) is index 1 * 6 + 1 = 7, the first one the readback writes.
        ConvertPixelsGLES20(&pixels[size_t(1 * 6 + 1) * bytes], bytes, layout, inside, 4, rgbaLayout, 1, 1);
        // Red as the layout holds it, read back through the same blitter
        // (RGB565 keeps 5 bits of red: 248).
        const uint8_t opaqueRed[4] = {255, 0, 0, 255};
        uint8_t stored[4] = {}, red[4] = {};
        ConvertPixelsGLES20(opaqueRed, 4, rgbaLayout, stored, bytes, layout, 1, 1);
        ConvertPixelsGLES20(stored, bytes, layout, red, 4, rgbaLayout, 1, 1);
        EXPECT_EQ((Rgba{inside[0], inside[1], inside[2], inside[3]}), (Rgba{red[0], red[1], red[2], red[3]}))
            << "format " << format;
        // The comparison above uses the same converter on both sides and would miss an error
        // common to both, so the red value is also checked against fixed numbers. Format 1 holds
        // no red and gives 0.
        EXPECT_EQ(inside[0], format == 1 ? 0 : format == 7 ? 248 : 255) << "format " << format;
        // Checks the first row, which lies wholly before the rectangle.
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.begin() + 6 * bytes, [](uint8_t v) { return v == 0; }))
            << "format " << format << ": nothing written outside the rectangle";
    }
    PixelFormat rgb565;
    TexturePixelFormatGLES20(7, rgb565);
    std::vector<uint8_t> small(4 * 4 * 2);
    ImageReference narrow(4, 4, 8, rgb565, small.data());
    EXPECT_FALSE(Device().ReadbackImage(narrow, 0, 0, 8, 4, 0, 0)) << "a rectangle wider than the image";
    PixelFormat unreadable;
    TexturePixelFormatGLES20(13, unreadable);
    // The rectangle fits this image, so the refusal can only come from the layout. The buffer is
    // reused because both formats take two bytes per pixel.
    ImageReference other(4, 4, 8, unreadable, small.data());
    EXPECT_FALSE(Device().ReadbackImage(other, 0, 0, 4, 4, 0, 0)) << "RGBA4444 is not read";
}
} // namespace

namespace
{
// Combiner objects: refused when their coordinate sets would not fit the
// vertex attributes; applying one binds each stage's texture and matrix,
// stores its combiner words and colour, drops the user program and leaves
// unit 0 active.
TEST_F(TextureGLES20Test, TextureCombiners)
{
    if (!MakeDevice())
        return;
    GfxDevice& device = Device();
    const GraphicsCaps saved = g_GraphicsCaps;
    // The stage count plus 3 must stay below the limit: 26 + 3 = 29 is refused, 25 + 3 = 28 is
    // accepted.
    g_GraphicsCaps.maxVertexAttribs = 29;
    std::vector<Shadewright::TextureStage> stages(26);
    EXPECT_EQ(device.CreateTextureCombiners(26, stages.data(), nullptr, false, false), nullptr) << "26 + 3 of 29";
    TextureCombinersHandle fits = device.CreateTextureCombiners(25, stages.data(), nullptr, false, false);
    EXPECT_NE(fits, nullptr);
    device.DeleteTextureCombiners(fits);
    // Deleting also clears the caller's handle.
    EXPECT_EQ(fits, nullptr);
    g_GraphicsCaps = saved;

    g_GraphicsCaps.maxTexUnits = 2;
    stages.resize(2);
    // Every byte of the two words differs, so swapped words or reordered bytes would show in the
    // state.
    stages[1].colorCombiner = 0x01020304u;
    stages[1].alphaCombiner = 0x05060708u;
    TextureCombinersHandle combiners = device.CreateTextureCombiners(2, stages.data(), nullptr, false, false);
    ASSERT_NE(combiners, nullptr);
    const TextureID textures[2] = {device.CreateTextureID(), device.CreateTextureID()};
    TextureBindingRecord bindings[2];
    for (int i = 0; i < 2; ++i)
    {
        device.SetTextureParams(textures[i], kTexDim2D, 0, 0, 1, false, 0);
        bindings[i].texture = textures[i];
        // The texture dimension and the flags share one 16-bit field, and the texgen mode is added
        // to it by shifting.
        bindings[i].flags = uint16_t(int(kTexDim2D) | int(TextureBindingRecord::kIdentityMatrix));
    }
    bindings[1].flags |= 2 << TextureBindingRecord::kTexGenShift; // object linear: needs the position
    const Vector4f colours[2] = {Vector4f(0.25f, 0.5f, 0.75f, 1.0f), Vector4f(1, 0, 0, 1)};
    DeviceStateGLES20& state = Device().GetState();
    // Only a non-null value is needed. There is no GpuProgram behind this address, so the call
    // must drop the pointer without reading through it.
    state.program = reinterpret_cast<GpuProgram*>(&state); // any user program
    const CallList calls = Record([&] { Device().SetTextureCombinersThreadable(combiners, bindings, colours); });
    g_GraphicsCaps = saved;
    EXPECT_EQ(CountPrefix(calls, "glBindTexture"), 2);
    EXPECT_EQ(calls.back(), Call("glActiveTexture", {GL_TEXTURE0}));
    EXPECT_EQ(state.program, nullptr);
    EXPECT_EQ(state.activeUnitCount, 2);
    EXPECT_EQ(state.textureUnits[1].colorCombiner, 0x01020304);
    EXPECT_EQ(state.textureUnits[1].alphaCombiner, 0x05060708);
    EXPECT_EQ(state.textureUnits[0].environmentColor[2], 0.75f);
    // Only the second binding carries a texgen mode, so unit 1 needs the position and unit 0 does
    // not.
    EXPECT_TRUE(device.IsPositionRequiredForTexGen(1));
    EXPECT_FALSE(device.IsPositionRequiredForTexGen(0));
    device.DeleteTextureCombiners(combiners);
    for (const TextureID& texture : textures)
        device.DeleteTexture(texture);
}
} // namespace
