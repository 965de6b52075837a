/*
 * Builds and takes down a small offscreen display for GL ES device tests, and offers helpers to
 * inspect what a device did. StartDevice makes a context, then a framebuffer, then the device, and
 * last wraps the framebuffer's renderbuffers as display surfaces through functions the device
 * registered. StopDevice undoes this while the context still exists, and TearDown calls it before
 * the base fixture cleans up. The helpers work either on the global list of recorded GL calls or
 * on the current context, so the reading ones need a started device.
 */
#include "GlesDeviceTestFixture.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/DisplaySurfaceBackend.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferPoolGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/CapabilityHelpers.h"

#include <cstring>

std::vector<std::string> RecordedArgumentsOf(const char* name)
{
    // Keeps the order in which the calls were made, and yields an empty list when the function was
    // not called. Names are compared by their text, not by pointer.
    std::vector<std::string> found;
    for (const GlesCall& call : GetGlesCalls())
    {
        if (std::strcmp(call.name, name) == 0)
            found.push_back(call.arguments);
    }
    return found;
}

void GlesDeviceTest::SetUp()
{
    GlesTest::SetUp();
    InitGraphicsCaps();
}

void GlesDeviceTest::TearDown()
{
    StopDevice();
    GlesTest::TearDown();
}

// Can be called twice: the first call clears the device and context pointers, so the second skips
// the blocks that use them. That lets a test stop a device itself before TearDown does.
void GlesDeviceTest::StopDevice()
{
    // Recording ends first, so the GL calls of the teardown do not land in the list that is
    // cleared next.
    StopGlesRecording();
    ClearGlesCalls();
    if (m_GfxDevice)
    {
        // Looked up before the device is deleted, because the lookup is expected to give null
        // afterwards.
        const DisplaySurfaceBackend* shell = GetDisplaySurfaceBackend(m_Api);
        shell->destroyColorSurface(m_DisplayColour);
        shell->destroyDepthSurface(m_DisplayDepth);
        // StartDevice makes only the 3.0 device global, so the global pointer is cleared only if
        // it really is this device.
        if (GetGfxDeviceNoCheck() == m_GfxDevice)
            SetGfxDevice(nullptr);
        KELTO_DELETE(m_GfxDevice, kMemGfxDevice);
        m_GfxDevice = nullptr;
        EXPECT_EQ(GetDisplaySurfaceBackend(m_Api), nullptr) << "the device takes its display functions along";
        // The pool serves the process: its buffers' names belong to this
        // context and must not be deleted or reused in the next one.
        GetDataBufferPoolGLES30().ForgetAll();
    }
    m_DisplayColour = m_DisplayDepth = nullptr;
    // The framebuffer and renderbuffers were made by the fixture, not by the device, so they are
    // deleted here, while there is still a context to delete them in.
    if (m_Context)
    {
        Gl().glDeleteFramebuffers(1, &m_DisplayFramebuffer);
        Gl().glDeleteRenderbuffers(2, m_DisplayRenderbuffers);
    }
    // The context is released from the thread before it is destroyed, and the entry points and
    // extension query that served it are dropped after it.
    GlesContext::SetCurrent(nullptr);
    m_Context.reset();
    g_GlesEntryPoints = nullptr;
    SetGLExtensionStringQuery(nullptr);
    InitGraphicsCaps();
}

GfxDevice* GlesDeviceTest::CreateTestDevice(int api)
{
    // An api other than 2 gives the 3.0 device. A derived fixture can override this to put another
    // device on the same context and display.
    return api == 2 ? CreateGfxDeviceGLES20() : CreateGfxDeviceGLES30();
}

// On a null return from device creation the context and the display objects stay in the members,
// and StopDevice frees them.
GfxDevice* GlesDeviceTest::StartDevice(int api)
{
    m_Api = api;
    m_Context = MakeCurrentContext(api);
    if (!m_Context)
        return nullptr;
    GlesFunctions& gl = Gl();
    // Renderbuffer 0 holds colour and renderbuffer 1 holds depth and stencil packed together.
    gl.glGenRenderbuffers(2, m_DisplayRenderbuffers);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m_DisplayRenderbuffers[0]);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kDisplaySize, kDisplaySize);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m_DisplayRenderbuffers[1]);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kDisplaySize, kDisplaySize);
    gl.glGenFramebuffers(1, &m_DisplayFramebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_DisplayFramebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_DisplayRenderbuffers[0]);
    // The packed renderbuffer is attached twice, once for depth and once for stencil, because ES
    // 2.0 has no combined depth-stencil attachment point.
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DisplayRenderbuffers[1]);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DisplayRenderbuffers[1]);
    EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    {
        // Swallows console output only while the device is being created; the scope ends before
        // the checks that follow.
        ConsoleCapture quiet;
        m_GfxDevice = CreateTestDevice(api);
    }
    if (!m_GfxDevice)
    {
        ADD_FAILURE() << "no device";
        return nullptr;
    }
    // The global device, as in the player: programs announce their uniform
    // blocks to it.
    if (api == 3)
        SetGfxDevice(m_GfxDevice);
    // As the shell does it, through the functions the device registered.
    const DisplaySurfaceBackend* shell = GetDisplaySurfaceBackend(api);
    if (!shell)
    {
        ADD_FAILURE() << "the device registered no display-surface functions";
        return nullptr;
    }
    m_DisplayColour = shell->createColorSurface(RenderSurfaceHandle(), 0, m_DisplayRenderbuffers[0], kDisplaySize,
                                                kDisplaySize, true, 1, true);
    m_DisplayDepth = shell->createDepthSurface(RenderSurfaceHandle(), 0, m_DisplayRenderbuffers[1], kDisplaySize,
                                               kDisplaySize, true, 1, true);
    shell->setSurfaceFramebuffer(m_DisplayColour, m_DisplayDepth, m_DisplayFramebuffer);
    shell->setRenderTarget(m_DisplayColour, m_DisplayDepth);
    m_GfxDevice->SetViewport(0, 0, kDisplaySize, kDisplaySize);
    // The 2.0 device binds pending targets at its next draw preparation.
    if (api == 2)
        m_GfxDevice->BeforeDrawCall(false);
    return m_GfxDevice;
}

std::vector<std::string> GlesDeviceTest::Calls()
{
    std::vector<std::string> calls;
    for (const GlesCall& call : GetGlesCalls())
    {
        // The prefix tests drop calls such as glGetError and glIsEnabled, so expected lists name
        // only calls that change state or draw.
        if (std::strncmp(call.name, "glGet", 5) == 0 || std::strncmp(call.name, "glIs", 4) == 0 ||
            std::strcmp(call.name, "glCheckFramebufferStatus") == 0)
            continue;
        calls.push_back(std::string(call.name) + call.arguments);
    }
    return calls;
}

size_t GlesDeviceTest::CountStartingWith(const std::vector<std::string>& calls, const std::string& prefix)
{
    size_t count = 0;
    // Searching backwards from position 0 can match only at the start of the text, and the
    // comparison adds 1 or 0. The prefix "glDraw" counts both glDrawArrays and glDrawElements.
    for (const std::string& call : calls)
        count += call.rfind(prefix, 0) == 0;
    return count;
}

std::string GlesDeviceTest::Call(const char* name, std::initializer_list<long long> arguments)
{
    // Has to give the same text as Calls does: "glViewport" with {0, 0, 16, 16} becomes
    // "glViewport(0, 0, 16, 16)", and no arguments give "name()".
    std::string text = std::string(name) + "(";
    bool first = true;
    for (long long argument : arguments)
    {
        text += (first ? "" : ", ") + std::to_string(argument);
        first = false;
    }
    return text + ")";
}

std::vector<int> GlesDeviceTest::ReadPixel(int x, int y)
{
    // Starts at zero so that a failed read gives four zeros instead of stray bytes. GL counts y
    // from the bottom row.
    unsigned char pixel[4] = {0, 0, 0, 0};
    Gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
    Gl().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// Failures are reported without returning early, so the caller gets a program name even then. The
// caller owns the program.
unsigned GlesDeviceTest::LinkTestProgram(const char* vertexSource, const char* fragmentSource)
{
    GlesFunctions& gl = Gl();
    const GLuint program = gl.glCreateProgram();
    for (const auto& [type, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertexSource},
                                       std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, fragmentSource}})
    {
        const GLuint shader = gl.glCreateShader(type);
        gl.glShaderSource(shader, 1, &source, nullptr);
        gl.glCompileShader(shader);
        GLint ok = 0;
        gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok)
        {
            char log[1024] = {};
            gl.glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
            ADD_FAILURE() << log;
        }
        gl.glAttachShader(program, shader);
        // Deleting an attached shader only marks it: GL keeps it until the program lets go of it,
        // so the link below still works.
        gl.glDeleteShader(shader);
    }
    gl.glLinkProgram(program);
    GLint linked = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked) << "the test program links";
    return program;
}

// The copy-read target is used so that the vertex and index buffer bindings stay as the test left
// them. The count has to be at least 1, since GL refuses to map an empty range; if mapping fails,
// the result is zeros and the test fails.
std::vector<float> GlesDeviceTest::ReadBufferFloats(unsigned buffer, size_t count)
{
    std::vector<float> out(count);
    GlesFunctions& gl = Gl();
    gl.glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    const void* mapped = gl.glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(count * sizeof(float)), GL_MAP_READ_BIT);
    EXPECT_NE(mapped, nullptr);
    if (mapped)
        std::memcpy(out.data(), mapped, count * sizeof(float));
    gl.glUnmapBuffer(GL_COPY_READ_BUFFER);
    gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return out;
}

void GlesDeviceTest::UseFixedFunctionOn(GfxThreadableDevice& device)
{
    device.SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
    TextureCombinersHandle none = device.CreateTextureCombiners(0, nullptr, nullptr, false, false);
    device.SetTextureCombinersThreadable(none, nullptr, nullptr);
    device.DeleteTextureCombiners(none);
    device.SetFFLighting(false, false, kColorMatDisabled);
    device.SetProjectionMatrix(Matrix4x4f::Identity());
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
}

// The pixels have to be read before the back buffer is bound, since the readback takes the current
// target. For size 2 a row is 8 bytes, so bytes 8 to 15 are copied first and bytes 0 to 7 after
// them.
ShellKit::FrameImage GlesDeviceTest::ReadTargetAndBindBackBuffer(GfxDevice& device, int size)
{
    ShellKit::FrameImage frame;
    frame.width = frame.height = size;
    const size_t rowBytes = size_t(size) * 4;
    std::vector<uint8_t> pixels(rowBytes * size_t(size));
    EXPECT_TRUE(device.ReadbackPixels(0, 0, size, size, pixels.data()));
    // Read back bottom row first.
    for (int row = size - 1; row >= 0; --row)
        frame.rgba.insert(frame.rgba.end(), pixels.begin() + row * rowBytes, pixels.begin() + (row + 1) * rowBytes);
    const RenderSurfaceHandle back = device.GetBackBufferColorSurface();
    device.SetRenderTargets(1, &back, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    return frame;
}
