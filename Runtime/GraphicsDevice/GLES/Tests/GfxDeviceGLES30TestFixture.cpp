/*
 * Gives a test a real OpenGL ES 3.0 context, a framebuffer that plays the part of the display, and
 * a device that draws into it. MakeDevice builds them in that order and finishes with the display
 * surfaces, which it makes through the backend the device has registered. TearDown goes backwards
 * and keeps the context current until the GL names are deleted. The log of GL calls is global, so
 * it is emptied between tests. Calls filters it down to calls other than queries,
 * RecordedArgumentsOf searches it by exact name, and ReadPixel judges the result by the bound
 * framebuffer's pixels.
 */
#include "GfxDeviceGLES30TestFixture.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferPoolGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/DisplaySurfaceBackend.h"
#include "Runtime/Shaders/CapabilityHelpers.h"

#include <cstring>

std::vector<std::string> RecordedArgumentsOf(const char* name)
{
    std::vector<std::string> found;
    for (const GlesCall& call : GetGlesCalls())
    {
        // Compares the text, because equal C strings need not share an address.
        if (std::strcmp(call.name, name) == 0)
            found.push_back(call.arguments);
    }
    return found;
}

void GfxDeviceGLES30Test::SetUp()
{
    GlesTest::SetUp();
    InitGraphicsCaps();
}

void GfxDeviceGLES30Test::TearDown()
{
    StopGlesRecording();
    ClearGlesCalls();
    if (m_Device)
    {
        // The display surfaces go first: the backend that destroys them disappears with the
        // device, as the expectation below checks.
        const DisplaySurfaceBackend* shell = GetDisplaySurfaceBackend(3);
        shell->destroyColorSurface(m_DisplayColour);
        shell->destroyDepthSurface(m_DisplayDepth);
        // Clears the global pointer before the delete so that it never dangles, but leaves another
        // device's registration alone.
        if (GetGfxDeviceNoCheck() == m_Device)
            SetGfxDevice(nullptr);
        KELTO_DELETE(m_Device, kMemGfxDevice);
        // The pool serves the process: its buffers' names belong to this
        // test's context and must not be deleted or reused in the next one.
        GetDataBufferPoolGLES30().ForgetAll();
        m_Device = nullptr;
        EXPECT_EQ(GetDisplaySurfaceBackend(3), nullptr) << "the device takes its display functions along";
    }
    m_DisplayColour = m_DisplayDepth = nullptr;
    if (m_Context)
    {
        // GL deletes names only in the current context, so this must precede SetCurrent(nullptr).
        Gl().glDeleteFramebuffers(1, &m_DisplayFramebuffer);
        Gl().glDeleteRenderbuffers(2, m_DisplayRenderbuffers);
    }
    GlesContext::SetCurrent(nullptr);
    m_Context.reset();
    g_GlesEntryPoints = nullptr;
    SetGLExtensionStringQuery(nullptr);
    InitGraphicsCaps();
    GlesTest::TearDown();
}

bool GfxDeviceGLES30Test::MakeDevice()
{
    m_Context = MakeCurrentContext(3);
    if (!m_Context)
        return false;
    GlesFunctions& gl = Gl();
    gl.glGenRenderbuffers(2, m_DisplayRenderbuffers);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m_DisplayRenderbuffers[0]);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kDisplaySize, kDisplaySize);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m_DisplayRenderbuffers[1]);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kDisplaySize, kDisplaySize);
    gl.glGenFramebuffers(1, &m_DisplayFramebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_DisplayFramebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_DisplayRenderbuffers[0]);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                 m_DisplayRenderbuffers[1]);
    EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    {
        ConsoleCapture quiet;
        m_Device = static_cast<GfxDeviceGLES30*>(CreateGfxDeviceGLES30());
    }
    if (!m_Device)
    {
        ADD_FAILURE() << "no device";
        return false;
    }
    // The global device, as in the player: programs announce their uniform
    // blocks to it.
    SetGfxDevice(m_Device);
    const DisplaySurfaceBackend* shell = GetDisplaySurfaceBackend(3);
    if (!shell)
    {
        ADD_FAILURE() << "the device registered no display-surface functions";
        return false;
    }
    m_DisplayColour = shell->createColorSurface(RenderSurfaceHandle(), 0, m_DisplayRenderbuffers[0], kDisplaySize,
                                                kDisplaySize, true, 1, true);
    m_DisplayDepth = shell->createDepthSurface(RenderSurfaceHandle(), 0, m_DisplayRenderbuffers[1], kDisplaySize,
                                               kDisplaySize, true, 1, true);
    // Ties the pair to the framebuffer built above before it becomes the target. Without this the
    // device would make a framebuffer of its own for the pair.
    shell->setSurfaceFramebuffer(m_DisplayColour, m_DisplayDepth, m_DisplayFramebuffer);
    shell->setRenderTarget(m_DisplayColour, m_DisplayDepth);
    m_Device->SetViewport(0, 0, kDisplaySize, kDisplaySize);
    return true;
}

std::vector<std::string> GfxDeviceGLES30Test::Calls()
{
    std::vector<std::string> calls;
    for (const GlesCall& call : GetGlesCalls())
    {
        // Queries change no state, so tests need not expect them. The prefix is glIs and not glI:
        // glIsEnabled is dropped while glInvalidateFramebuffer is kept.
        if (std::strncmp(call.name, "glGet", 5) == 0 || std::strncmp(call.name, "glIs", 4) == 0 ||
            std::strcmp(call.name, "glCheckFramebufferStatus") == 0)
            continue;
        calls.push_back(std::string(call.name) + call.arguments);
    }
    return calls;
}

// A backward search from position 0 can match only at the start, which makes it a prefix test. The
// prefix "glClear" would also count glClearColor, so callers add the opening bracket when that
// matters.
size_t GfxDeviceGLES30Test::CountStartingWith(const std::vector<std::string>& calls, const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& call : calls)
        count += call.rfind(prefix, 0) == 0;
    return count;
}

std::vector<int> GfxDeviceGLES30Test::ReadPixel(int x, int y)
{
    // Starts at zero so that a failed read yields zeros and not stack contents.
    uint8_t pixel[4] = {};
    Gl().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}
