// Draw preparation and immediate geometry of the OpenGL ES 3.0 device on
// Mesa: fixed-function transforms in their uniform block (uploaded only when
// changed, bound through a binding point), a user program's block matrices
// written into the device's buffer, and immediate batches split at whole
// primitives, drawn from client memory or a pooled buffer.

#include "GfxDeviceGLES30TestFixture.h"

#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/GraphicsDevice/GLES/ConstantBuffersGLES.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/ImmediateGeometryGLES30.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceStats.h"
#include "Runtime/GraphicsDevice/GpuProgramCreateOutput.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
constexpr const char* kUniformBufferDataGLES30Test = "glBufferData(35345, ";
constexpr const char* kUniformBufferBindGLES30Test = "glBindBufferBase(35345, ";
constexpr const char* kUniformBufferRangeGLES30Test = "glBindBufferRange(35345, ";

void SetTransformsGLES30Test(GfxDevice& device, float x)
{
    Matrix4x4f projection, view, world;
    projection.SetPerspective(60.0f, 1.0f, 0.5f, 10.0f);
    view.SetTranslate(Vector3f(0, 0, -3));
    world.SetTRS(Vector3f(x, 0.5f, 0), kQuaternionfIdentity, Vector3f(2, 2, 2));
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

// The fixed-function key of an unlit, untextured draw.
void UseFixedFunctionGLES30Test(GfxDeviceGLES30& device)
{
    device.SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
    device.GetState().activeUnitCount = 0;
    device.SetFFLighting(false, false, kColorMatDisabled);
    device.DisableFog();
}

// The model-view-projection matrix of the fixed-function program sits in
// "_ffTransform": no glUniformMatrix4fv, the block's buffer uploaded when
// its bytes change and bound to its binding point when another buffer may
// be there (the first draw, after InvalidateState). Streaming, an upload is
// a fresh slot of the ring and its range bound, with no GL upload call.
TEST_F(GfxDeviceGLES30Test, FixedFunctionTransformsTravelInTheirUniformBlock)
{
    if (!MakeDevice())
        return;
    GfxDeviceGLES30& device = Device();
    ConstantBuffersGLES& buffers = device.GetState().ownConstantBuffers;
    EXPECT_EQ(buffers.IsStreaming(), ConstantBuffersGLES::CanStream()) << "the device streams where it can";
    const bool streaming = buffers.IsStreaming();
    const char* const upload = streaming ? kUniformBufferRangeGLES30Test : kUniformBufferDataGLES30Test;
    const char* const bind = streaming ? kUniformBufferRangeGLES30Test : kUniformBufferBindGLES30Test;
    UseFixedFunctionGLES30Test(device);
    SetTransformsGLES30Test(device, -1.0f);
    device.BeforeDrawCall(false); // makes the program and its block's buffer
    ASSERT_EQ(buffers.GetCount(), 1u) << "only _ffTransform: no texture matrices";
    const uint32_t firstOffset = buffers.GetOffset(0);
    SetTransformsGLES30Test(device, 1.0f);
    auto calls = Record([&] { device.BeforeDrawCall(false); });
    EXPECT_EQ(CountStartingWith(calls, "glUniformMatrix4fv"), 0u);
    EXPECT_EQ(CountStartingWith(calls, upload), 1u) << "a moved object";
    if (streaming)
    {
        EXPECT_EQ(CountStartingWith(calls, kUniformBufferDataGLES30Test), 0u);
        EXPECT_EQ(CountStartingWith(calls, "glBufferSubData"), 0u);
        EXPECT_EQ(CountStartingWith(calls, "glMapBufferRange"), 0u);
        EXPECT_NE(buffers.GetOffset(0), firstOffset) << "the earlier draw's slot was written over";
    }
    else
    {
        EXPECT_EQ(CountStartingWith(calls, bind), 0u) << "bound by the first draw";
    }

    Matrix4x4f worldView;
    device.GetWorldViewMatrix(worldView);
    const Matrix4x4f mvp = device.GetProjectionMatrix() * worldView;
    float sent[16];
    std::memcpy(sent, buffers.GetShadow(0), sizeof(sent));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(sent[i], mvp[i], 1e-5f) << "element " << i;

    calls = Record([&] { device.BeforeDrawCall(false); });
    EXPECT_EQ(CountStartingWith(calls, upload), 0u) << "unchanged: not uploaded";
    EXPECT_EQ(CountStartingWith(calls, bind), 0u) << "still bound";
    const uint32_t offset = buffers.GetOffset(0);
    device.InvalidateState();
    UseFixedFunctionGLES30Test(device);
    calls = Record([&] { device.BeforeDrawCall(false); });
    EXPECT_EQ(CountStartingWith(calls, bind), 1u) << "bound again after InvalidateState";
    EXPECT_EQ(buffers.GetOffset(0), offset) << "nothing changed: the same slot";

    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
}

// A lost context took the uniform buffers (and the rings' mappings) with
// it: nothing is deleted, and the program made again gets a new buffer that
// receives the matrix, rather than the old name (or a dead mapping).
TEST_F(GfxDeviceGLES30Test, AfterAContextLossTheTransformBlockGetsANewBuffer)
{
    if (!MakeDevice())
        return;
    GfxDeviceGLES30& device = Device();
    ConstantBuffersGLES& buffers = device.GetState().ownConstantBuffers;
    UseFixedFunctionGLES30Test(device);
    SetTransformsGLES30Test(device, -1.0f);
    device.BeforeDrawCall(false);
    ASSERT_EQ(buffers.GetCount(), 1u);

    GfxDeviceServices services;
    services.checkGraphicsContext = [] { return 2; };
    ScopedGfxDeviceServices scoped(services);
    const auto lost = Record([&] { EXPECT_TRUE(device.HandleInvalidState()); });
    EXPECT_EQ(CountStartingWith(lost, "glDeleteBuffers"), 0u);
    EXPECT_EQ(CountStartingWith(lost, "glDeleteSync"), 0u);
    EXPECT_EQ(buffers.GetCount(), 0u) << "the lost buffers are forgotten";

    UseFixedFunctionGLES30Test(device);
    SetTransformsGLES30Test(device, 1.0f);
    const auto again = Record([&] { device.BeforeDrawCall(false); });
    EXPECT_EQ(CountStartingWith(again, "glGenBuffers"), 1u);
    ASSERT_EQ(buffers.GetCount(), 1u);
    Matrix4x4f worldView;
    device.GetWorldViewMatrix(worldView);
    const Matrix4x4f mvp = device.GetProjectionMatrix() * worldView;
    EXPECT_EQ(std::memcmp(buffers.GetShadow(0), mvp.GetPtr(), 64), 0);
    EXPECT_FALSE(buffers.IsDirty(0));
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
}

// A user program declaring its matrices in a block gets them in the block's
// buffer (the 3 x 3 normal matrix as padded columns); matrices outside
// blocks still go through glUniformMatrix4fv.
TEST_F(GfxDeviceGLES30Test, UserProgramBlockMatricesGoIntoTheDevicesBuffer)
{
    if (!MakeDevice())
        return;
    GfxDeviceGLES30& device = Device();
    GpuProgramCreateOutput output(nullptr);
    GpuProgram* program = CreateGlslGpuProgramGLES(
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 _glesVertex;\n"
        "in vec3 _glesNormal;\n"
        "uniform PerDraw { mat4 glstate_matrix_mvp; mat3 _glesNormalMatrix; };\n"
        "uniform mat4 _Object2World;\n"
        "out vec3 n;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex + _Object2World * _glesVertex;\n"
        "    n = _glesNormalMatrix * _glesNormal; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "precision mediump float;\n"
        "in vec3 n;\n"
        "out vec4 colour;\n"
        "void main() { colour = vec4(n, 1.0); }\n"
        "#endif\n",
        output);
    ASSERT_NE(program, nullptr);
    std::unique_ptr<GpuProgram> owned(program);
    ASSERT_NE(static_cast<GlslGpuProgramGLES*>(program)->GetProgramName(0), 0u);
    GpuProgramParameters& parameters = *output.GetParams();
    parameters.FinalizeIfNeeded();
    ASSERT_EQ(parameters.GetConstantBuffers().size(), 1u);
    const GpuProgramParameters::ConstantBuffer& block = parameters.GetConstantBuffers()[0];
    GpuProgram* programs[kShaderTypeCount] = {nullptr, program};
    const GpuProgramParameters* lists[kShaderTypeCount] = {nullptr, &parameters};
    device.SetShadersThreadable(nullptr, programs, lists, nullptr);
    SetTransformsGLES30Test(device, 1.0f);

    const auto calls = Record([&] { device.BeforeDrawCall(false); });
    EXPECT_EQ(CountStartingWith(calls, "glUniformMatrix4fv"), 1u) << "_Object2World only";
    EXPECT_EQ(CountStartingWith(calls, "glUniformMatrix3fv"), 0u);
    ConstantBuffersGLES& buffers = device.GetState().ownConstantBuffers;
    const int index = buffers.FindAndBind(block.nameID, -1, block.size);
    ASSERT_GE(index, 0);
    EXPECT_EQ(buffers.GetBindingPoint(index), block.bindIndex);
    const BuiltinShaderParamIndices& indices = parameters.GetBuiltinParams();
    const int normalOffset = indices.matrices[kShaderInstanceMatNormalMatrix].location;
    ASSERT_GT(normalOffset, 0);
    Matrix4x4f worldView;
    device.GetWorldViewMatrix(worldView);
    const float* shadow = reinterpret_cast<const float*>(buffers.GetShadow(index));
    const Matrix4x4f mvp = device.GetProjectionMatrix() * worldView;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(shadow[i], mvp[i], 1e-5f) << "mvp element " << i;
    const float* normal = shadow + normalOffset / 4;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(normal[column * 4 + row], worldView.Get(row, column), 1e-5f)
                << "normal matrix column " << column << " row " << row;
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));

    device.SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
}

// 2,100 triangle vertices draw as 2,046 + 54; 3 vertices (1,236 bytes) come
// from client memory, 15 (6,180 bytes) through a pooled buffer; quads draw
// from the pooled quad index buffer.
TEST_F(GfxDeviceGLES30Test, ImmediateBatchesSplitAtWholePrimitivesAndChooseTheirMemory)
{
    if (!MakeDevice())
        return;
    GfxDeviceGLES30& device = Device();
    UseFixedFunctionGLES30Test(device);
    const auto draw = [&](GfxPrimitiveType mode, int vertices) {
        return Record([&] {
            device.ImmediateBegin(mode);
            for (int i = 0; i < vertices; ++i)
                device.ImmediateVertex(float(i % 3), float(i % 2), 0);
            device.ImmediateEnd();
        });
    };
    GfxDrawStats& stats = device.GetFrameStats().draw;
    const int drawsBefore = stats.drawCalls;
    auto calls = draw(kPrimitiveTriangles, 2100);
    EXPECT_EQ(CountStartingWith(calls, "glDrawArrays("), 2u);
    EXPECT_EQ(CountStartingWith(calls, "glDrawArrays(4, 0, 2046)"), 1u);
    EXPECT_EQ(CountStartingWith(calls, "glDrawArrays(4, 0, 54)"), 1u);
    EXPECT_EQ(stats.drawCalls - drawsBefore, 2);
    EXPECT_TRUE(device.GetImmediateGeometry().vertices.empty());

    const struct
    {
        int vertices;
        bool pooled;
    } cases[] = {{3, false}, {15, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.vertices);
        calls = draw(kPrimitiveTriangles, c.vertices);
        const auto position = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("glVertexAttribPointer(0, 3, 5126, 0, 412, ", 0) == 0;
        });
        ASSERT_NE(position, calls.end());
        EXPECT_EQ(*position == "glVertexAttribPointer(0, 3, 5126, 0, 412, null)", c.pooled) << *position;
        const std::string bytes = std::to_string(412 * c.vertices);
        EXPECT_EQ(CountStartingWith(calls, "glBufferData(34962, " + bytes) +
                      CountStartingWith(calls, "glBufferSubData(34962, 0, " + bytes),
                  c.pooled ? 1u : 0u);
        EXPECT_EQ(CountStartingWith(calls, "glDrawArrays(4, 0, " + std::to_string(c.vertices) + ")"), 1u);
    }

    calls = draw(kPrimitiveQuads, 8);
    EXPECT_EQ(CountStartingWith(calls, "glDrawElements(4, 12, 5123, null)"), 1u);
    ASSERT_NE(device.GetImmediateGeometry().quadIndexBuffer, nullptr);
    EXPECT_EQ(device.GetImmediateGeometry().quadIndexBuffer->GetSize(), 3072 * 2);
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
