/*
 * Draws a 2x2 texture through DrawTextureOverViewport into an offscreen 4x6 renderbuffer and reads
 * the pixels back to compare them with the source texels. Each pass of the loop makes its own
 * context and GL objects and lets them go before the next. The refused inputs are checked while a
 * context is still current, and the case without one comes after the loop.
 */
#include "GlesTestFixture.h"

#include "Platform/Gles/GlesTextureBlit.h"

#include <vector>

namespace
{
class GlesTextureBlitTest : public GlesTest
{
};
} // namespace

// A 2x2 texture of four colours stretched over a 4x6 framebuffer: each
// quadrant shows its texel (nearest sampling), the right way up, on both
// APIs; the program is remade for a second share group.
TEST_F(GlesTextureBlitTest, DrawsTheTextureOverTheWholeViewport)
{
    for (int api : {2, 3, 2})
    {
        // No share group is passed, so the third pass cannot use GL objects made in the first,
        // though both ask for API 2.
        std::unique_ptr<GlesContext> context = MakeCurrentContext(api);
        KELTO_REQUIRE_GLES_CONTEXT(context);
        GlesFunctions& gl = Gl();
        const std::vector<uint8_t> texels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
        GLuint texture = 0;
        gl.glGenTextures(1, &texture);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // The default minifying filter wants mipmaps; with only level 0 uploaded, the texture
        // would be incomplete and sample as black.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GLuint renderbuffer = 0, framebuffer = 0;
        gl.glGenRenderbuffers(1, &renderbuffer);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 4, 6);
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        // Depth testing and blending are switched on to give the draw state it must cope with; the
        // glIsEnabled check below expects depth testing to be off afterwards.
        gl.glEnable(GL_DEPTH_TEST);
        gl.glEnable(GL_BLEND);

        ASSERT_TRUE(DrawTextureOverViewport(texture, 4, 6)) << api;
        std::vector<uint8_t> pixels(4 * 6 * 4, 0);
        gl.glReadPixels(0, 0, 4, 6, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Four bytes per pixel, four pixels per row: texel(3, 5) starts at byte (5 * 4 + 3) * 4 =
        // 92 of 96. Row 0 is the bottom row, as glReadPixels returns it.
        const auto texel = [&](int x, int y) { return std::vector<uint8_t>(&pixels[(y * 4 + x) * 4], &pixels[(y * 4 + x) * 4] + 4); };
        EXPECT_EQ(texel(0, 0), std::vector<uint8_t>(texels.begin(), texels.begin() + 4)) << api;
        EXPECT_EQ(texel(3, 0), std::vector<uint8_t>(texels.begin() + 4, texels.begin() + 8)) << api;
        EXPECT_EQ(texel(0, 5), std::vector<uint8_t>(texels.begin() + 8, texels.begin() + 12)) << api;
        EXPECT_EQ(texel(3, 5), std::vector<uint8_t>(texels.begin() + 12, texels.end())) << api;
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_FALSE(gl.glIsEnabled(GL_DEPTH_TEST));

        EXPECT_FALSE(DrawTextureOverViewport(0, 4, 6));
        EXPECT_FALSE(DrawTextureOverViewport(texture, 0, 6));
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteRenderbuffers(1, &renderbuffer);
        gl.glDeleteTextures(1, &texture);
        // The context is destroyed at the end of this pass, so it stops being current first; the
        // check after the loop also depends on this.
        GlesContext::SetCurrent(nullptr);
    }
    EXPECT_FALSE(DrawTextureOverViewport(1, 4, 6)) << "no current context";
}
