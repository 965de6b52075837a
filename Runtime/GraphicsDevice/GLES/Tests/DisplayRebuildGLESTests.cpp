// A display rebuilt by the shell (a rotation, a new resolution) on both GL ES
// devices: the shell hands its old surface records back, they keep their
// addresses, and whoever kept them (a camera's targets, the back buffer)
// renders into the new framebuffer, which is complete and holds the pixels.

#include "GlesDeviceTestFixture.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/GraphicsDevice/DisplaySurfaceBackend.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"

#include "Platform/Gles/GlesFunctions.h"

#include <gtest/gtest.h>

namespace
{
class DisplayRebuildGLESTest : public GlesDeviceTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(DisplayRebuildGLESTest, KeptSurfacesRenderIntoTheRebuiltFramebuffer)
{
    GfxDevice* device = StartDevice(GetParam());
    if (!device)
        return;
    device->SetBackBufferColorSurface(m_DisplayColour);
    device->SetBackBufferDepthSurface(m_DisplayDepth);
    // What a camera made before the rebuild keeps.
    const RenderSurfaceHandle keptColour = m_DisplayColour;
    const RenderSurfaceHandle keptDepth = m_DisplayDepth;
    const std::vector<int> red = {255, 0, 0, 255};

    // Twice: portrait to landscape and back, the old GL objects deleted
    // before the new ones are made, as the shell does.
    const int sizes[][2] = {{24, 8}, {8, 24}};
    for (const auto& size : sizes)
    {
        const int width = size[0], height = size[1];
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        GlesFunctions& gl = Gl();
        gl.glDeleteFramebuffers(1, &m_DisplayFramebuffer);
        gl.glDeleteRenderbuffers(2, m_DisplayRenderbuffers);
        gl.glGenRenderbuffers(2, m_DisplayRenderbuffers);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, m_DisplayRenderbuffers[0]);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, m_DisplayRenderbuffers[1]);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
        gl.glGenFramebuffers(1, &m_DisplayFramebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_DisplayFramebuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_DisplayRenderbuffers[0]);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DisplayRenderbuffers[1]);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     m_DisplayRenderbuffers[1]);

        const DisplaySurfaceBackend* shell = GetDisplaySurfaceBackend(GetParam());
        ASSERT_NE(shell, nullptr);
        m_DisplayColour = shell->createColorSurface(m_DisplayColour, 0, m_DisplayRenderbuffers[0], width, height,
                                                    true, 1, true);
        m_DisplayDepth = shell->createDepthSurface(m_DisplayDepth, 0, m_DisplayRenderbuffers[1], width, height, true,
                                                   1, true);
        EXPECT_EQ(m_DisplayColour, keptColour) << "the record is refilled, not replaced";
        EXPECT_EQ(m_DisplayDepth, keptDepth);
        EXPECT_EQ(keptColour.object->width, width);
        EXPECT_EQ(keptDepth.object->height, height);
        shell->setSurfaceFramebuffer(m_DisplayColour, m_DisplayDepth, m_DisplayFramebuffer);
        shell->setRenderTarget(m_DisplayColour, m_DisplayDepth);

        // A camera's frame on what it kept.
        device->SetRenderTargets(1, &keptColour, keptDepth, 0, kCubeFaceUnknown);
        device->SetViewport(0, 0, width, height);
        device->Clear(kGfxClearAll, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
        GLint bound = 0;
        gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, GLint(m_DisplayFramebuffer)) << "the camera's target is the rebuilt framebuffer";
        EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_DisplayFramebuffer);
        EXPECT_EQ(ReadPixel(width - 1, height - 1), red);
        EXPECT_EQ(ReadPixel(0, 0), red);
    }
}

INSTANTIATE_TEST_SUITE_P(Apis, DisplayRebuildGLESTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
