// The present step's reduced-resolution blit on the OpenGL ES 3.0 device
// (Mesa): a frame the shell rendered at half the display's size, drawn
// through the screen manager's blit texture, fills the whole display.
#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES30TestFixture.h"

#include "Runtime/IPhone/EngineInterface.h"
#include "Runtime/IPhone/ScreenManager.h"
#include "Runtime/IPhone/Tests/IPhoneTestEnvironment.h"

#include "Runtime/Textures/LowerResBlitTexture.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Memory/Memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kHalfSize = 8;

// Texel (x, y) of the half-size frame: a colour of its own.
std::vector<int> HalfFrameTexel(int x, int y) { return {30 + 25 * x, 30 + 25 * y, 200 - 20 * x, 255}; }

class LowerResBlitGLES30Test : public GfxDeviceGLES30Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES30Test::SetUp();
        IPhoneTest::StartObjectModelOnce();
        // The text engine's tests take the object model down after them.
        m_OwnObjectModel = !GetInstanceIDMap();
        if (m_OwnObjectModel)
            ObjectStaticInitialize();
        // The fixture's context stands in for the shell's: no platform hooks.
        m_NoPlatformHooks = std::make_unique<ScopedGfxDeviceServices>(GfxDeviceServices());
        SetScreenManager(KELTO_NEW(ScreenManager, kMemManager)());
    }
    void TearDown() override
    {
        SetScreenManager(nullptr);
        if (m_Device)
        {
            Gl().glDeleteTextures(1, &m_Frame);
            Gl().glDeleteFramebuffers(1, &m_FrameBuffer);
        }
        GfxDeviceGLES30Test::TearDown();
        m_NoPlatformHooks.reset();
        if (m_OwnObjectModel)
            ObjectStaticCleanup();
    }

    // Renders the half-size frame, texel by texel, into a texture of its own
    // framebuffer, as the shell's reduced-resolution target holds it.
    void RenderHalfSizeFrame()
    {
        GlesFunctions& gl = Gl();
        gl.glGenTextures(1, &m_Frame);
        gl.glBindTexture(GL_TEXTURE_2D, m_Frame);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kHalfSize, kHalfSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Nearest sampling: each display pixel shows exactly one texel.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glGenFramebuffers(1, &m_FrameBuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Frame, 0);
        ASSERT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        gl.glViewport(0, 0, kHalfSize, kHalfSize);
        gl.glEnable(GL_SCISSOR_TEST);
        for (int y = 0; y < kHalfSize; ++y)
        {
            for (int x = 0; x < kHalfSize; ++x)
            {
                const std::vector<int> c = HalfFrameTexel(x, y);
                gl.glScissor(x, y, 1, 1);
                gl.glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
                gl.glClear(GL_COLOR_BUFFER_BIT);
            }
        }
        gl.glDisable(GL_SCISSOR_TEST);
        Device().InvalidateState();
    }

    std::unique_ptr<ScopedGfxDeviceServices> m_NoPlatformHooks;
    bool m_OwnObjectModel = false;
    GLuint m_Frame = 0;
    GLuint m_FrameBuffer = 0;
};
} // namespace

TEST_F(LowerResBlitGLES30Test, AHalfSizeFramePresentedThroughTheBlitTextureFillsTheDisplay)
{
    if (!MakeDevice())
        return;
    RenderHalfSizeFrame();
    GlesFunctions& gl = Gl();
    // The display's own buffer, with something left over from before.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_DisplayFramebuffer);
    gl.glClearColor(1, 1, 1, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);

    EngineBlitTextureGLES(m_Frame, kHalfSize, kHalfSize, kDisplaySize, kDisplaySize);

    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_DisplayFramebuffer);
    for (int y = 0; y < kDisplaySize; ++y)
    {
        for (int x = 0; x < kDisplaySize; ++x)
            ASSERT_EQ(ReadPixel(x, y), HalfFrameTexel(x / 2, y / 2)) << "display pixel " << x << ", " << y;
    }
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));

    LowerResBlitTexture* blit = GetScreenManager()->GetLowerResBlitTexture();
    EXPECT_EQ(blit->GetImageWidth(), kHalfSize);
    EXPECT_EQ(blit->GetImageHeight(), kHalfSize);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 1.0f / kHalfSize);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeY(), 1.0f / kHalfSize) << "GL frames are not flipped";
    EXPECT_EQ(FindNativeTexture(blit->GetTextureID()), NativeTextureHandle(m_Frame));
    const TextureID id = blit->GetTextureID();
    SetScreenManager(nullptr);
    EXPECT_EQ(FindNativeTexture(id), 0u) << "the shell's texture is unbound with the blit texture";
}
