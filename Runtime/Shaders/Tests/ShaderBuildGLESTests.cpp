// Shader texts compiled on a real Mesa context: the sub-program of the
// renderer's own GLSL flavour becomes the one usable variant.
#include "Runtime/GraphicsDevice/GLES/Tests/GlesSupportTestFixture.h"

#include "Runtime/GraphicsDevice/CreateGpuProgram.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/Program.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderFinder.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/GraphicsDevice/SubProgram.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/Shadewright/ParsedShader.h"
#include "Runtime/Shaders/Shadewright/ShaderBuilder.h"
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"

#include <memory>
#include <string>

namespace
{
// The text below has no fallback and borrows no passes, so a finder that knows no shaders is
// enough.
struct NoShaders : ShaderFinder
{
    Shadewright::RuntimeShader* FindShader(const std::string&) override { return nullptr; }
};

// Each source contains both stages, separated by VERTEX and FRAGMENT, so a single entry under "vp"
// describes a complete GLSL program.
const char kShaderText[] = R"(Shader "Gles/Both" { SubShader { Pass {
  Program "vp" {
    SubProgram "gles " { Bind "vertex" Vertex "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0); }
#endif
" }
    SubProgram "gles3 " { Bind "vertex" Vertex "!!GLES3
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(1.0); }
#endif
" }
  }
} } })";
} // namespace

class ShaderBuildGlesTest : public GlesSupportTest
{
};

TEST_F(ShaderBuildGlesTest, EachApiKeepsItsOwnSubProgram)
{
    for (int api : {2, 3})
    {
        SCOPED_TRACE(api);
        std::unique_ptr<GlesContext> context = MakeSupportContext(api);
        KELTO_REQUIRE_GLES_CONTEXT(context);
        // Real GLSL is compiled further down, so the context, the program factory and the device
        // with its renderer must all be in place before the text is parsed.
        RegisterGlslProgramFactoryGLES();
        RecordingNullGfxDevice device;
        device.SetRenderer(api == 3 ? kGfxRendererGLES30 : kGfxRendererGLES20);
        SetGfxDevice(&device);
        InitializeShadewright();

        NoShaders finder;
        ShaderMessageSet messages;
        std::unique_ptr<Shadewright::ParserShader> parsed;
        // The length leaves out the terminating zero of the array. The renderer passed here
        // decides which of the two sub-programs is kept.
        std::unique_ptr<Shadewright::RuntimeShader> shader(Shadewright::ParseShader(
            kShaderText, sizeof kShaderText - 1, finder, parsed, messages, device.GetRenderer()));
        ASSERT_TRUE(shader) << messages.size();
        Shadewright::Program* program = shader->GetSubShader(0).GetPass(0)->GetState().GetProgram(1);
        ASSERT_TRUE(program);
        // The text lists two sub-programs, and the one for the other API is dropped.
        ASSERT_EQ(program->GetSubProgramCount(), 1);
        GpuProgram* gpu = program->GetSubProgramAt(0)->GetGpuProgram();
        ASSERT_TRUE(gpu);
        EXPECT_TRUE(gpu->IsSupported());
        // A program name other than 0 shows that GL really created the program. The cast relies on
        // the GLSL factory registered above.
        EXPECT_NE(static_cast<GlslGpuProgramGLES*>(gpu)->GetProgramName(0), 0u);

        // The order matters: the shader goes while runtime, device and context still exist, then
        // the runtime is cleaned up. The device pointer is cleared because the device is local to
        // this round of the loop, and the factories are removed so that the next round registers
        // them afresh.
        shader.reset();
        CleanupShadewright();
        SetGfxDevice(nullptr);
        for (int renderer : {kGfxRendererGLES20, kGfxRendererGLES20Alt, kGfxRendererGLES30})
            RegisterGpuProgramFactory(renderer, nullptr);
    }
}
