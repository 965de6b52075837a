// Cube maps and volume textures sampled by a shader on the OpenGL ES 3.0
// device (Mesa) give back the texels they were filled with, and Mesa's own
// ETC2 decoding (with its EAC alpha) agrees with ours on random blocks.
#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES30TestFixture.h"

#include "Runtime/Textures/CompressedImageDecoding.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/Testing/TextureTestSupport.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
// A full-screen triangle; each pixel of the 16 x 16 display samples the
// texel its coordinates name (mode 0 cube level u_Lod, 1 volume, 2 plain 2D).
constexpr const char* kSampleVertexShader = R"(#version 300 es
void main()
{
    gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1), 0.0, 1.0);
}
)";
// Each pixel aims at a texel centre, so rounding cannot pick a neighbour. The cube branch inverts
// the OpenGL face selection, with faces ordered +X, -X, +Y, -Y, +Z, -Z. For size 2, pixel (5, 1)
// is face 2 with s = t = 0.5, giving the direction (0.5, 1, 0.5). Pixels beyond the sixth face
// also take the last case; the tests do not read them.
constexpr const char* kSampleFragmentShader = R"(#version 300 es
precision highp float;
uniform highp samplerCube u_Cube;
uniform highp sampler3D u_Volume;
uniform highp sampler2D u_Plain;
uniform int u_Mode;
uniform int u_Size;
uniform float u_Lod;
out vec4 o_Colour;
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    if (u_Mode == 0)
    {
        // Faces side by side: face p.x / size, texel (p.x % size, p.y).
        int face = p.x / u_Size;
        float s = (float(p.x % u_Size) + 0.5) / float(u_Size) * 2.0 - 1.0;
        float t = (float(p.y) + 0.5) / float(u_Size) * 2.0 - 1.0;
        vec3 d = face == 0 ? vec3(1.0, -t, -s) : face == 1 ? vec3(-1.0, -t, s) : face == 2 ? vec3(s, 1.0, t)
               : face == 3 ? vec3(s, -1.0, -t) : face == 4 ? vec3(s, -t, 1.0) : vec3(-s, -t, -1.0);
        o_Colour = textureLod(u_Cube, d, u_Lod);
    }
    else if (u_Mode == 1)
    {
        // Slices side by side: slice p.x / 2 of a 2 x 2 x depth volume.
        vec3 c = vec3((float(p.x % 2) + 0.5) / 2.0, (float(p.y) + 0.5) / 2.0, (float(p.x / 2) + 0.5) / 4.0);
        o_Colour = texture(u_Volume, c);
    }
    else
    {
        o_Colour = texture(u_Plain, (vec2(p) + 0.5) / 16.0);
    }
}
)";

// Tests fill a texture, draw it with Sample and compare the pixels read back with the CPU bytes.
// The program is linked at the first Sample and reused for later draws in the same test.
class TextureKindsGLES30Test : public GfxDeviceGLES30Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES30Test::SetUp();
        StartTextureTestObjectModel();
    }
    void TearDown() override
    {
        // The program must go while the base fixture still has its GL functions. It stays 0 when
        // nothing was sampled, and then GL is not touched.
        if (m_Program)
            Gl().glDeleteProgram(m_Program);
        StopTextureTestObjectModel();
        GfxDeviceGLES30Test::TearDown();
    }

    template<class T>
    T* NewKind()
    {
        T* texture = NewTextureFromCode<T>();
        // Point filtering makes each sample a single unblended texel, which is what allows
        // byte-for-byte comparison.
        texture->SetFilterMode(0);
        return texture;
    }

    // The RGBA bytes of the 16 x 16 display after one full-screen draw
    // sampling the texture bound to the mode's unit.
    std::vector<uint8_t> Sample(int mode, GLenum target, TextureID texture, int size = 0, float lod = 0.0f)
    {
        GlesFunctions& gl = Gl();
        if (!m_Program)
            m_Program = LinkTestProgram(kSampleVertexShader, kSampleFragmentShader);
        gl.glUseProgram(m_Program);
        // Samplers of different types may not share a texture unit in one program, or the draw
        // fails with an invalid operation. Each therefore has its own unit, numbered like the mode
        // that reads it, so GL_TEXTURE0 + mode selects the right one.
        gl.glUniform1i(gl.glGetUniformLocation(m_Program, "u_Cube"), 0);
        gl.glUniform1i(gl.glGetUniformLocation(m_Program, "u_Volume"), 1);
        gl.glUniform1i(gl.glGetUniformLocation(m_Program, "u_Plain"), 2);
        gl.glUniform1i(gl.glGetUniformLocation(m_Program, "u_Mode"), mode);
        gl.glUniform1i(gl.glGetUniformLocation(m_Program, "u_Size"), size);
        gl.glUniform1f(gl.glGetUniformLocation(m_Program, "u_Lod"), lod);
        gl.glActiveTexture(GLenum(GL_TEXTURE0 + mode));
        gl.glBindTexture(target, GLuint(FindNativeTexture(texture)));
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_DisplayFramebuffer);
        gl.glViewport(0, 0, kDisplaySize, kDisplaySize);
        // Depth, blend, cull, scissor and colour mask state left over from earlier work could drop
        // or alter pixels, so all of it is set here.
        gl.glDisable(GL_DEPTH_TEST);
        gl.glDisable(GL_BLEND);
        gl.glDisable(GL_CULL_FACE);
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // No vertex data is needed: vertex IDs 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), a
        // triangle that covers the whole viewport.
        gl.glBindVertexArray(0);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        std::vector<uint8_t> pixels(kDisplaySize * kDisplaySize * 4);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, kDisplaySize, kDisplaySize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // One check covers the GL calls above. It is an EXPECT because a fatal assertion cannot be
        // used in a function that returns a value.
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }

    // Row 0 is the bottom row, as in glReadPixels and gl_FragCoord, so x and y here match the
    // shader's p.
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return &pixels[(size_t(y) * kDisplaySize + size_t(x)) * 4];
    }

    GLuint m_Program = 0;
};
} // namespace

TEST_F(TextureKindsGLES30Test, ACubeMapSampledByDirectionGivesItsFaceTexels)
{
    if (!MakeDevice())
        return;
    Cubemap* cube = NewKind<Cubemap>();
    ASSERT_TRUE(cube->InitStorage(2, 2, kTexFormatRGBA32, Texture2D::kStorageMipMap, 6, nullptr));
    const int faceBytes = cube->GetCompleteImageSize(); // 2 x 2 + 1 x 1 texels
    // Five texels of 4 bytes. Both the stride between faces and the level 1 offset of 16 used
    // below depend on this size.
    ASSERT_EQ(faceBytes, 20);
    for (int face = 0; face < 6; ++face)
        for (int texel = 0; texel < 4; ++texel)
        {
            uint8_t* p = cube->GetRawImageData() + face * faceBytes + texel * 4;
            // Red and blue identify the face and green the texel, so a swapped face or flipped row
            // shows up. The extremes, red 208 and blue 50 for face 5 and green 184 for texel 3,
            // stay within a byte.
            p[0] = uint8_t(face * 40 + 8);
            p[1] = uint8_t(texel * 60 + 4);
            p[2] = uint8_t(200 - face * 30);
            p[3] = 255;
        }
    // Only level 0 was written above; the 1 x 1 level read from the image data later is filled in
    // by this call.
    cube->Apply(true, false);
    ASSERT_TRUE(cube->IsUploaded());

    const std::vector<uint8_t> level0 = Sample(0, GL_TEXTURE_CUBE_MAP, cube->GetTextureID(), 2);
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
            {
                const uint8_t* expected = cube->GetRawImageData() + face * faceBytes + (y * 2 + x) * 4;
                EXPECT_EQ(std::vector<uint8_t>(expected, expected + 4),
                          std::vector<uint8_t>(At(level0, face * 2 + x, y), At(level0, face * 2 + x, y) + 4))
                    << "face " << face << " texel " << x << ", " << y;
            }
    // Level 1: each face's own average, built on the CPU and uploaded with it.
    const std::vector<uint8_t> level1 = Sample(0, GL_TEXTURE_CUBE_MAP, cube->GetTextureID(), 2, 1.0f);
    for (int face = 0; face < 6; ++face)
    {
        // Level 1 follows the four level 0 texels, 16 bytes in. Its green, for example, is (4 + 64
        // + 124 + 184) / 4 = 94. The shader still lays faces out two pixels wide, but both columns
        // hit the same texel, so one pixel per face is enough.
        const uint8_t* expected = cube->GetRawImageData() + face * faceBytes + 16;
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(At(level1, face * 2, 0)[c], expected[c]) << "face " << face << " channel " << c;
    }
}

TEST_F(TextureKindsGLES30Test, AVolumeSampledByCoordinateGivesItsTexels)
{
    if (!MakeDevice())
        return;
    ASSERT_TRUE(g_GraphicsCaps.has3DTextures);
    Texture3D* volume = NewKind<Texture3D>();
    ASSERT_TRUE(volume->InitStorage(2, 2, 4, kTexFormatRGBA32, false));
    for (int i = 0; i < 16; ++i)
    {
        // Red steps by 15 up to 225, so it alone tells all 16 texels apart, and the other channels
        // also stay within a byte.
        uint8_t* p = volume->GetImageData() + i * 4;
        p[0] = uint8_t(i * 15);
        p[1] = uint8_t(255 - i * 7);
        p[2] = uint8_t(i * i);
        p[3] = uint8_t(128 + i);
    }
    volume->Apply(false);
    ASSERT_TRUE(volume->IsUploaded());
    const std::vector<uint8_t> pixels = Sample(1, GL_TEXTURE_3D, volume->GetTextureID());
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
            {
                // Rows run fastest after x, then slices: texel (1, 0, 3) is number (3 * 2 + 0) * 2
                // + 1 = 13 and is read at pixel (7, 0).
                const uint8_t* expected = volume->GetImageData() + ((z * 2 + y) * 2 + x) * 4;
                EXPECT_EQ(std::vector<uint8_t>(expected, expected + 4),
                          std::vector<uint8_t>(At(pixels, z * 2 + x, y), At(pixels, z * 2 + x, y) + 4))
                    << "texel " << x << ", " << y << ", " << z;
            }
}

TEST_F(TextureKindsGLES30Test, MesaDecodesRandomETC2BlocksAsWeDo)
{
    if (!MakeDevice())
        return;
    // A tolerance of 0 demands identical bytes. RGBA8 blocks take 16 bytes because 8 bytes of EAC
    // alpha precede the 8 of colour.
    const struct
    {
        int32_t format;
        GLenum glFormat;
        int blockBytes;
        int tolerance;
    } kFormats[] = {
        {kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2, 8, 0},
        {kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 8, 0},
        {kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 16, 0},
    };
    GlesFunctions& gl = Gl();
    // The fixed seed yields the same blocks on each run, so a failing format and round can be
    // reproduced.
    std::mt19937 random(68);
    for (const auto& f : kFormats)
    {
        SCOPED_TRACE("format " + std::to_string(f.format));
        for (int round = 0; round < 8; ++round)
        {
            // 16 x 16 texels: 16 random blocks.
            std::vector<uint8_t> blocks(size_t(16 * f.blockBytes));
            // Random bits also reach the T, H and planar modes, which ETC2 signals through
            // overflowing differential colours.
            for (uint8_t& b : blocks)
                b = uint8_t(random());
            std::vector<uint8_t> ours(16 * 16 * 4);
            ASSERT_TRUE(DecodeCompressedImageToRGBA32(f.format, blocks.data(), 16, 16, ours.data()));

            // The texture is made with plain GL calls, then registered under a device ID because
            // Sample finds its GL name through that map.
            const TextureID id = Device().CreateTextureID();
            GLuint name = 0;
            gl.glGenTextures(1, &name);
            SetNativeTexture(id, NativeTextureHandle(name));
            gl.glBindTexture(GL_TEXTURE_2D, name);
            gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, f.glFormat, 16, 16, 0, GLsizei(blocks.size()), blocks.data());
            // The default minifying filter expects mip levels that are not there, which would
            // leave the texture incomplete and reading as black. Nearest filtering needs none and
            // does not mix texels.
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            ASSERT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
            const std::vector<uint8_t> mesa = Sample(2, GL_TEXTURE_2D, id);
            // Keeps the largest channel difference, so a bad round reports one number instead of
            // up to 1024 failures. Widening to int keeps the subtraction from wrapping.
            int worst = 0;
            for (size_t i = 0; i < ours.size(); ++i)
                worst = std::max(worst, std::abs(int(ours[i]) - int(mesa[i])));
            EXPECT_LE(worst, f.tolerance) << "round " << round;
            // Done each round, since 3 formats times 8 rounds create 24 textures; the map entry
            // goes before its ID is given back.
            gl.glDeleteTextures(1, &name);
            RemoveNativeTexture(id);
            Device().FreeTextureID(id);
        }
    }
}
