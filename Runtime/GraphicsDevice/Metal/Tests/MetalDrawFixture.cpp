/*
 * Gives Metal draw tests a running frame, a vertex and a fragment program with their parameter
 * lists, and ways to look at what a draw bound. SetUp builds these and TearDown releases them,
 * then checks that no fake Metal object outlived the test. A test calls BindPrograms, draws, and
 * then reads the encoder's bindings through the other helpers, which need an encoder to exist.
 */
#include "Runtime/GraphicsDevice/Metal/Tests/MetalDrawFixture.h"

#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/Tests/MetalTestPrograms.h"

#include <cstring>

void MetalDrawTest::SetUp()
{
    // Counted before anything is created, so that TearDown compares against a state without this
    // test's objects.
    m_LiveBefore = Mtl::LiveObjectCount();
    m_Shell = std::make_unique<MetalTestShell>();
    m_Shell->BeginFrame();
    m_Vertex.reset(GpuProgramMetal::Create(kTestVertexProgram));
    m_Fragment.reset(GpuProgramMetal::Create(kTestFragmentProgram));
    // The matrix fills bytes 0 to 63 and _Offset follows at 64.
    const int vertexBuffer = m_VertexParams.AddConstantBuffer("xlatMtlShaderUniform", 80, 0);
    m_VertexParams.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, vertexBuffer, nullptr);
    m_VertexParams.AddVectorParam(64, kShaderParamFloat, 1, "_Offset", vertexBuffer, nullptr);
    m_VertexParams.Finalize();
    const int fragmentBuffer = m_FragmentParams.AddConstantBuffer("xlatMtlShaderUniform", 16, 0);
    m_FragmentParams.AddVectorParam(0, kShaderParamFloat, 4, "_Color", fragmentBuffer, nullptr);
    m_FragmentParams.Finalize();
}

void MetalDrawTest::TearDown()
{
    // The programs hold Metal functions and libraries, so they and the shell must be gone before
    // the count is taken.
    m_Vertex.reset();
    m_Fragment.reset();
    m_Shell.reset();
    EXPECT_EQ(Mtl::LiveObjectCount(), m_LiveBefore) << "fake Metal objects leaked";
}

Mtl::RenderCommandEncoder* MetalDrawTest::Encoder() const
{
    return GetMetalModule().encoder.get();
}

void MetalDrawTest::BindPrograms(const ChannelBindings* bindings, const uint8_t* vertexValues,
                                 const uint8_t* fragmentValues)
{
    // The arrays are indexed by shader type, and entry 0 has no program here.
    GpuProgram* programs[kShaderTypeCount] = {nullptr, m_Vertex.get(), m_Fragment.get()};
    const GpuProgramParameters* lists[kShaderTypeCount] = {nullptr, &m_VertexParams, &m_FragmentParams};
    const uint8_t* values[kShaderTypeCount] = {nullptr, vertexValues, fragmentValues};
    Device().SetShadersThreadable(bindings, programs, lists, values);
}

size_t MetalDrawTest::BoundUniformOffset(int stage) const
{
    const auto& binding = stage == kShaderVertex ? Encoder()->GetVertexBufferBinding(0)
                                                 : Encoder()->GetFragmentBufferBinding(0);
    return binding.offset;
}

std::vector<uint8_t> MetalDrawTest::BoundUniforms(int stage, size_t bytes) const
{
    const auto& binding = stage == kShaderVertex ? Encoder()->GetVertexBufferBinding(0)
                                                 : Encoder()->GetFragmentBufferBinding(0);
    // An empty result means that no buffer is bound. Otherwise the caller must keep the requested
    // size within the buffer, as it is not checked.
    if (!binding.buffer)
        return {};
    const uint8_t* start = static_cast<const uint8_t*>(binding.buffer->Contents()) + binding.offset;
    return std::vector<uint8_t>(start, start + bytes);
}
