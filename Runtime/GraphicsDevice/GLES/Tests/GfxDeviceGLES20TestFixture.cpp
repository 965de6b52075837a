#include "GfxDeviceGLES20TestFixture.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GlslCompileGLES.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/DisplaySurfaceBackend.h"
#include "Runtime/Shaders/CapabilityHelpers.h"

#include <cstring>

void GfxDeviceGLES20Test::SetUp()
{
    GlesTest::SetUp();
    InitGraphicsCaps();
}

void GfxDeviceGLES20Test::TearDown()
{
    StopGlesRecording();
    ClearGlesCalls();
    if (m_Device)
    {
        const DisplaySurfaceBackend* shell = GetDisplaySurfaceBackend(2);
        shell->destroyColorSurface(m_DisplayColour);
        shell->destroyDepthSurface(m_DisplayDepth);
        KELTO_DELETE(m_Device, kMemGfxDevice);
        m_Device = nullptr;
        EXPECT_EQ(GetDisplaySurfaceBackend(2), nullptr) << "the device takes its display functions along";
    }
    m_DisplayColour = m_DisplayDepth = nullptr;
    if (m_Context)
    {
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

void GfxDeviceGLES20Test::UseFixedFunction()
{
    GfxDeviceGLES20& device = Device();
    device.SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
    TextureCombinersHandle none = device.CreateTextureCombiners(0, nullptr, nullptr, false, false);
    device.SetTextureCombinersThreadable(none, nullptr, nullptr);
    device.DeleteTextureCombiners(none);
    device.SetFFLighting(false, false, kColorMatDisabled);
    device.SetProjectionMatrix(Matrix4x4f::Identity());
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
}

bool GfxDeviceGLES20Test::MakeDevice()
{
    m_Context = MakeCurrentContext(2);
    if (!m_Context)
        return false;
    GlesFunctions& gl = Gl();
    gl.glGenRenderbuffers(2, m_DisplayRenderbuffers);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m_DisplayRenderbuffers[0]);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kDisplaySize, kDisplaySize);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m_DisplayRenderbuffers[1]);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kDisplaySize, kDisplaySize);
    gl.glGenFramebuffers(1, &m_DisplayFramebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_DisplayFramebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_DisplayRenderbuffers[0]);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DisplayRenderbuffers[1]);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DisplayRenderbuffers[1]);
    EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    {
        ConsoleCapture quiet;
        m_Device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
    }
    if (!m_Device)
    {
        ADD_FAILURE() << "no device";
        return false;
    }
    // As the shell does it, through the functions the device registered.
    const DisplaySurfaceBackend* shell = GetDisplaySurfaceBackend(2);
    if (!shell)
    {
        ADD_FAILURE() << "the device registered no display-surface functions";
        return false;
    }
    m_DisplayColour = shell->createColorSurface(RenderSurfaceHandle(), 0, m_DisplayRenderbuffers[0], kDisplaySize,
                                                kDisplaySize, true, 1, true);
    m_DisplayDepth = shell->createDepthSurface(RenderSurfaceHandle(), 0, m_DisplayRenderbuffers[1], kDisplaySize,
                                               kDisplaySize, true, 1, true);
    shell->setSurfaceFramebuffer(m_DisplayColour, m_DisplayDepth, m_DisplayFramebuffer);
    shell->setRenderTarget(m_DisplayColour, m_DisplayDepth);
    m_Device->SetViewport(0, 0, kDisplaySize, kDisplaySize);
    m_Device->BeforeDrawCall(false);
    return true;
}

std::vector<std::string> GfxDeviceGLES20Test::Calls()
{
    std::vector<std::string> calls;
    for (const GlesCall& call : GetGlesCalls())
    {
        if (std::strncmp(call.name, "glGet", 5) == 0 || std::strncmp(call.name, "glIs", 4) == 0 ||
            std::strcmp(call.name, "glCheckFramebufferStatus") == 0)
            continue;
        calls.push_back(std::string(call.name) + call.arguments);
    }
    return calls;
}

std::string GfxDeviceGLES20Test::Call(const char* name, std::initializer_list<long long> arguments)
{
    std::string text = std::string(name) + "(";
    bool first = true;
    for (long long argument : arguments)
    {
        text += (first ? "" : ", ") + std::to_string(argument);
        first = false;
    }
    return text + ")";
}

unsigned GfxDeviceGLES20Test::LinkProgram(const char* vertexSource, const char* fragmentSource,
                                          std::initializer_list<const char*> attributes)
{
    GlesFunctions& gl = Gl();
    const GLuint vertex = gl.glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = gl.glCreateShader(GL_FRAGMENT_SHADER);
    const bool compiled = CompileShaderGLES(vertex, kGlslVertexShader, vertexSource) &&
                          CompileShaderGLES(fragment, kGlslFragmentShader, fragmentSource);
    GLuint program = 0;
    if (compiled)
    {
        program = gl.glCreateProgram();
        gl.glAttachShader(program, vertex);
        gl.glAttachShader(program, fragment);
        GLuint location = 0;
        for (const char* name : attributes)
            gl.glBindAttribLocation(program, location++, name);
        gl.glLinkProgram(program);
    }
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(fragment);
    EXPECT_NE(program, 0u) << "the test program does not compile";
    return program;
}

std::vector<int> GfxDeviceGLES20Test::ReadPixel(int x, int y)
{
    unsigned char pixel[4] = {0, 0, 0, 0};
    Gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
    Gl().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}
