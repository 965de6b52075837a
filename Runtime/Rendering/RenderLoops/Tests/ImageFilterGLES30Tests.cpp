// The image-filter chain on the OpenGL ES 3.0 device (Mesa): two filters
// that each invert their source hand the display the original frame back.
#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES30TestFixture.h"

#include "Runtime/Rendering/RenderLoops/ImageFilters.h"

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"
#include "Runtime/Textures/TextureServices.h"
#include "Runtime/Textures/Testing/TextureTestSupport.h"

#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Runtime/Core/Math/ColorRGBA.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Runs the filter chain on OpenGL ES and checks the resulting pixels. The test draws a scene into
// the chain's first target, keeps a copy of the pixels and lets DoRender call a colour-inverting
// filter twice, which should put the same picture on the display. The filter is a plain function
// that issues GL calls itself, so the GL table, the program and the call count reach it through
// globals that the test fills first.
constexpr const char* kInvertVertexShader = R"(#version 300 es
void main()
{
    gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1), 0.0, 1.0);
}
)";
// texelFetch reads the pixel at the same position without filtering, so source and destination
// need the same size.
constexpr const char* kInvertFragmentShader = R"(#version 300 es
precision highp float;
uniform highp sampler2D u_Source;
out vec4 o_Colour;
void main()
{
    vec4 c = texelFetch(u_Source, ivec2(gl_FragCoord.xy), 0);
    o_Colour = vec4(1.0 - c.rgb, 1.0);
}
)";

// The fixture's display size.
constexpr int kFilterDisplaySize = 16;
GlesFunctions* s_InvertGl = nullptr;
GLuint s_InvertProgram = 0;
int s_InvertCalls = 0;

// The filter: the destination (already the target) gets 1 - source.
void InvertFilter(Object*, RenderTexture* source, RenderTexture*)
{
    GlesFunctions& gl = *s_InvertGl;
    ++s_InvertCalls;
    gl.glUseProgram(s_InvertProgram);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, GLuint(FindNativeTexture(source->GetTextureID())));
    gl.glUniform1i(gl.glGetUniformLocation(s_InvertProgram, "u_Source"), 0);
    // State left over from earlier draws could clip, blend or discard the triangle, so the filter
    // sets what it depends on itself.
    gl.glViewport(0, 0, kFilterDisplaySize, kFilterDisplaySize);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_CULL_FACE);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glBindVertexArray(0);
    // No vertex data is needed: vertices 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), one
    // triangle that covers the whole target.
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
}

class ImageFilterGLES30Test : public GfxDeviceGLES30Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES30Test::SetUp();
        StartTextureTestObjectModel();
        TextureServices services = GetTextureServices();
        services.getCurrentCameraPixelSize = [](int* width, int* height) {
            *width = *height = kDisplaySize;
            return true;
        };
        m_Services = std::make_unique<ScopedTextureServices>(services);
        CreateTemporaryRenderTexturePool();
    }
    void TearDown() override
    {
        // Without a device there is no GL to call, so only the pool is destroyed. With one, the
        // active target is let go before the pool that may own it.
        if (m_Device)
        {
            RenderTexture::SetActive(nullptr);
            DestroyTemporaryRenderTexturePool();
            if (s_InvertProgram)
                Gl().glDeleteProgram(s_InvertProgram);
        }
        else
        {
            DestroyTemporaryRenderTexturePool();
        }
        // Zero means no program, so the next teardown won't delete a stale name.
        s_InvertProgram = 0;
        DestroyAllTestObjects();
        m_Services.reset();
        StopTextureTestObjectModel();
        GfxDeviceGLES30Test::TearDown();
    }


    std::unique_ptr<ScopedTextureServices> m_Services;
};
} // namespace

TEST_F(ImageFilterGLES30Test, TwoInvertingFiltersGiveTheOriginalFrameBack)
{
    if (!MakeDevice())
        return;
    GlesFunctions& gl = Gl();
    s_InvertGl = &gl;
    s_InvertCalls = 0;
    s_InvertProgram = LinkTestProgram(kInvertVertexShader, kInvertFragmentShader);

    ImageFilters filters;
    filters.AddImageFilter({nullptr, &InvertFilter, false, false});
    filters.AddImageFilter({nullptr, &InvertFilter, false, false});
    filters.Prepare(false, false, 1);
    RenderTexture* scene = filters.GetFirstTarget();
    ASSERT_NE(scene, nullptr);

    // The "scene": a dark blue frame with a light orange square.
    ASSERT_TRUE(RenderTexture::SetActive(scene));
    Device().DisableScissor();
    Device().Clear(kGfxClearAll, ColorRGBA(0.1f, 0.2f, 0.6f, 1), 1.0f, 0);
    Device().SetScissorRect(4, 4, 6, 6);
    Device().Clear(kGfxClearColor, ColorRGBA(0.9f, 0.7f, 0.3f, 1), 1.0f, 0);
    Device().DisableScissor();
    std::vector<uint8_t> expected(kDisplaySize * kDisplaySize * 4);
    // Read back from the target instead of computed from the colours, so 8-bit rounding is already
    // in the expected values.
    ASSERT_TRUE(Device().ReadbackPixels(0, 0, kDisplaySize, kDisplaySize, expected.data()));

    filters.DoRender(nullptr, false, false, false, false);
    // The filters changed GL state behind the device's back, so what it remembers of that state
    // must be dropped before it's used again.
    Device().InvalidateState();
    EXPECT_EQ(s_InvertCalls, 2);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the last filter wrote the display";
    std::vector<uint8_t> actual(kDisplaySize * kDisplaySize * 4);
    ASSERT_TRUE(Device().ReadbackPixels(0, 0, kDisplaySize, kDisplaySize, actual.data()));
    for (size_t i = 0; i < actual.size(); ++i)
    {
        // Alpha is left out, since the shader writes 1 instead of passing the source's value on.
        if (i % 4 == 3)
            continue;
        EXPECT_LE(std::abs(int(actual[i]) - int(expected[i])), 1) << "byte " << i;
    }
    // Pixel (5, 5) lies inside the square, which spans 4 to 9 both ways.
    EXPECT_EQ(actual[(5 * kDisplaySize + 5) * 4], expected[(5 * kDisplaySize + 5) * 4]) << "the square is back";
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}
