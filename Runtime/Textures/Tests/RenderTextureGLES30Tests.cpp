// Render textures on the OpenGL ES 3.0 device (Mesa): a scene drawn into a
// 4x multisampled texture, resolved when the target changes, reads back as
// the same scene drawn single-sampled, edges aside.
#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES30TestFixture.h"

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Testing/TextureTestSupport.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// A slanted triangle in red on black: its long edge crosses many pixels.
constexpr const char* kSceneVertexShader = R"(#version 300 es
void main()
{
    vec2 corners[3] = vec2[3](vec2(-0.9, -0.8), vec2(0.85, -0.6), vec2(-0.3, 0.95));
    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);
}
)";
// Pure red makes the red byte a measure of coverage, 255 inside and 0 outside, while green has to
// stay 0 everywhere.
constexpr const char* kSceneFragmentShader = R"(#version 300 es
precision mediump float;
out vec4 o_Colour;
void main() { o_Colour = vec4(1.0, 0.0, 0.0, 1.0); }
)";
// Sizes both the targets and the readback buffer, so the two images can be compared pixel by
// pixel.
constexpr int kSceneSize = 32;

class RenderTextureGLES30Test : public GfxDeviceGLES30Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES30Test::SetUp();
        StartTextureTestObjectModel();
    }
    void TearDown() override
    {
        // The test body makes the device, so it can be null here, and then there is no context for
        // GL calls. With a device, the target is deactivated before its texture is destroyed, and
        // the program is deleted while the context still exists.
        if (m_Device)
        {
            RenderTexture::SetActive(nullptr);
            DestroyAllTestObjects();
            if (m_Program)
                Gl().glDeleteProgram(m_Program);
        }
        StopTextureTestObjectModel();
        GfxDeviceGLES30Test::TearDown();
    }


    // Draws the scene into texture through activation, leaves it, and reads
    // the texture's own (resolved) image.
    std::vector<uint8_t> RenderScene(RenderTexture& texture)
    {
        GlesFunctions& gl = Gl();
        // Linked on first use because the context does not exist yet in SetUp, then kept for the
        // second scene.
        if (!m_Program)
            m_Program = LinkTestProgram(kSceneVertexShader, kSceneFragmentShader);
        EXPECT_TRUE(RenderTexture::SetActive(&texture));
        Device().Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        // From here the calls go straight to GL, so each state that could hide the triangle is set
        // explicitly. Vertex array 0 is enough because the shader takes its corners from
        // gl_VertexID.
        gl.glUseProgram(m_Program);
        gl.glDisable(GL_DEPTH_TEST);
        gl.glDisable(GL_BLEND);
        gl.glDisable(GL_CULL_FACE);
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glBindVertexArray(0);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        // The raw calls changed GL state behind the device's back, so its record of that state
        // must be dropped before it is used again.
        Device().InvalidateState();
        RenderTexture::SetActive(nullptr); // resolves a multisampled texture

        GLuint framebuffer = 0;
        // A framebuffer of its own, attached to the texture's image, makes the read see the
        // resolved pixels and not the multisampled surface.
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                  GLuint(FindNativeTexture(texture.GetTextureID())), 0);
        std::vector<uint8_t> pixels(kSceneSize * kSceneSize * 4);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, kSceneSize, kSceneSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        Device().InvalidateState();
        // The buffer starts as zeros, so a failed read would look like a black picture. This check
        // tells the two apart.
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }

    // Sets parameters only. The surfaces are made when RenderScene activates the texture.
    RenderTexture* NewTarget(int antiAliasing)
    {
        RenderTexture* texture = NewTextureFromCode<RenderTexture>();
        texture->SetWidth(kSceneSize);
        texture->SetHeight(kSceneSize);
        texture->SetAntiAliasing(antiAliasing);
        return texture;
    }

    GLuint m_Program = 0;
};
} // namespace

TEST_F(RenderTextureGLES30Test, MultisampledSceneResolvesToTheSingleSampledSceneAwayFromEdges)
{
    if (!MakeDevice())
        return;
    ASSERT_TRUE(g_GraphicsCaps.hasRenderToTexture);
    ASSERT_TRUE(g_GraphicsCaps.hasMultisampledRenderTextures);
    RenderTexture* plain = NewTarget(1);
    RenderTexture* multisampled = NewTarget(4);
    const std::vector<uint8_t> expected = RenderScene(*plain);
    const std::vector<uint8_t> actual = RenderScene(*multisampled);
    // Shows that multisampling really took place; two single-sampled pictures would also agree
    // away from the edges.
    ASSERT_TRUE(multisampled->GetResolveSurface().IsValid()) << "4 samples resolve into the texture";

    int inside = 0, edges = 0;
    for (int i = 0; i < kSceneSize * kSceneSize; ++i)
    {
        // Compares the red bytes. With one of four samples covered, red resolves to about 64, so
        // against a full 255 the difference is about 191, far above the tolerance of 2.
        const int difference = std::abs(int(expected[size_t(i) * 4]) - int(actual[size_t(i) * 4]));
        if (expected[size_t(i) * 4] == 255)
            ++inside;
        // Anti-aliased edge pixels take partial coverage; everything else matches.
        if (difference > 2)
        {
            ++edges;
            EXPECT_GT(actual[size_t(i) * 4], 0) << "pixel " << i << ": a partly covered pixel is never black";
        }
        EXPECT_EQ(actual[size_t(i) * 4 + 1], 0);
    }
    // The triangle covers about 37 percent of the 1024 pixels, roughly 377, so 200 leaves room for
    // differences in rasterization.
    EXPECT_GT(inside, 200) << "the triangle was drawn";
    EXPECT_GT(edges, 0) << "the edges are anti-aliased";
    // The limit is 96: each of the three sides crosses at most 32 rows or columns.
    EXPECT_LT(edges, 3 * kSceneSize) << "only the edges differ";
}
