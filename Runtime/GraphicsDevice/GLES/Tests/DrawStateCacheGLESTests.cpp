// What the GLES devices' per-draw caches could get wrong, on both devices
// and on Mesa: a matrix changed between two draws of one mesh (through each
// setter, and the projection flipped outside them) must reach the shader;
// meshes with different channels and layouts drawn in turn must each be
// drawn from their own attributes; GL state changed behind the caches (GL
// calls of other code followed by InvalidateState, a lost context) must be
// set again by the next draw; an input of the fixed-function program
// changed between draws must reach the next one.

#include "GlesDeviceTestFixture.h"
#include "QuadMeshGLESTest.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include "Platform/Gles/GlesFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The meshes of a test that picks one per row.
struct QuadsCacheTest
{
    VBO* red = nullptr;
    VBO* plain = nullptr;
};
const uint8_t kBlackCacheTestBytes[4] = {0, 0, 0, 255};
const std::vector<int> kBlackCacheTest = {0, 0, 0, 255};

class DrawStateCacheGLESTest : public GlesDeviceTest, public ::testing::WithParamInterface<int>
{
protected:
    void TearDown() override
    {
        m_Device = nullptr;
        GlesDeviceTest::TearDown();
    }
    bool MakeDevice()
    {
        m_Device = static_cast<GfxThreadableDevice*>(StartDevice(GetParam()));
        if (!m_Device)
            return false;
        UseUnblendedFixedFunction();
        m_Device->SetViewport(0, 0, kDisplaySize, kDisplaySize);
        return true;
    }
    // Fixed function, no blending, every fragment passes the depth test.
    void UseUnblendedFixedFunction()
    {
        UseFixedFunctionOn(*m_Device);
        GfxDepthDesc depth;
        depth.depthFunc = kFuncAlways;
        depth.depthWrite = false;
        m_Device->SetDepthState(m_Device->CreateDepthState(depth));
        m_Device->SetBlendState(m_Device->CreateBlendState(GfxBlendDesc()), 0.0f);
    }
    void ClearToBlack() { m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 0, 1), 1.0f, 0); }
    // The device's per-draw set-up as a renderer makes it for one object.
    void DrawObject(VBO& vbo, const ChannelBindings& bindings)
    {
        m_Device->SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
        vbo.Draw(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    }
    // The pixel a quarter of the display in from the left (or right), at
    // mid height; and at the centre.
    static std::vector<int> Left() { return ReadPixel(kDisplaySize / 4, kDisplaySize / 2); }
    static std::vector<int> Right() { return ReadPixel(kDisplaySize * 3 / 4, kDisplaySize / 2); }
    static std::vector<int> Centre() { return ReadPixel(kDisplaySize / 2, kDisplaySize / 2); }
    static std::vector<int> Top() { return ReadPixel(kDisplaySize / 2, kDisplaySize * 3 / 4); }
    static std::vector<int> Bottom() { return ReadPixel(kDisplaySize / 2, kDisplaySize / 4); }

    GfxThreadableDevice* m_Device = nullptr;
};

ChannelBindings ColourBindingsCacheTest()
{
    ChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
    bindings.Bind(kShaderChannelColor, kVertexCompColor);
    return bindings;
}

ChannelBindings PositionBindingsCacheTest()
{
    ChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
    return bindings;
}

// Each row moves the quad from the left half to the right half between two
// draws of the same mesh, through one way of changing a matrix.
struct MatrixChangeCacheTest
{
    const char* name;
    void (*toLeft)(GfxThreadableDevice&);
    void (*toRight)(GfxThreadableDevice&);
};

const MatrixChangeCacheTest kMatrixChangesCacheTest[] = {
    {"world",
     [](GfxThreadableDevice& d) { d.SetWorldMatrix(TranslationGLESTest(-0.5f, 0)); },
     [](GfxThreadableDevice& d) { d.SetWorldMatrix(TranslationGLESTest(0.5f, 0)); }},
    {"view (the world set again after it)",
     [](GfxThreadableDevice& d) {
         d.SetViewMatrix(TranslationGLESTest(-0.5f, 0));
         d.SetWorldMatrix(Matrix4x4f::Identity());
     },
     [](GfxThreadableDevice& d) {
         d.SetViewMatrix(TranslationGLESTest(0.5f, 0));
         d.SetWorldMatrix(Matrix4x4f::Identity());
     }},
    {"projection alone",
     [](GfxThreadableDevice& d) { d.SetProjectionMatrix(TranslationGLESTest(-0.5f, 0)); },
     [](GfxThreadableDevice& d) { d.SetProjectionMatrix(TranslationGLESTest(0.5f, 0)); }},
    {"world, then the same world with another projection",
     [](GfxThreadableDevice& d) {
         d.SetProjectionMatrix(Matrix4x4f::Identity());
         d.SetWorldMatrix(TranslationGLESTest(-0.5f, 0));
     },
     [](GfxThreadableDevice& d) {
         Matrix4x4f mirror;
         mirror.SetScale(Vector3f(-1, 1, 1));
         d.SetProjectionMatrix(mirror);
     }},
};

TEST_P(DrawStateCacheGLESTest, MatrixChangesBetweenDrawsOfOneMeshReachTheShader)
{
    if (!MakeDevice())
        return;
    VBO* vbo = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
    const ChannelBindings bindings = ColourBindingsCacheTest();
    const std::vector<int> red = {255, 0, 0, 255};
    for (const MatrixChangeCacheTest& change : kMatrixChangesCacheTest)
    {
        SCOPED_TRACE(change.name);
        UseFixedFunctionOn(*m_Device);
        ClearToBlack();
        change.toLeft(*m_Device);
        DrawObject(*vbo, bindings);
        EXPECT_EQ(Left(), red);
        EXPECT_EQ(Right(), kBlackCacheTest);
        ClearToBlack();
        change.toRight(*m_Device);
        DrawObject(*vbo, bindings);
        EXPECT_EQ(Left(), kBlackCacheTest) << "the first draw's matrix was used again";
        EXPECT_EQ(Right(), red);
    }

    // A projection changed outside the setters (the flip of render-texture
    // passes) moves the same object from the top half to the bottom half.
    UseFixedFunctionOn(*m_Device);
    m_Device->SetProjectionMatrix(TranslationGLESTest(0, 0.5f));
    ClearToBlack();
    DrawObject(*vbo, bindings);
    EXPECT_EQ(Top(), red);
    m_Device->SetFlipProjectionY(true);
    ClearToBlack();
    DrawObject(*vbo, bindings);
    EXPECT_EQ(Top(), kBlackCacheTest) << "the flipped projection did not reach the shader";
    EXPECT_EQ(Bottom(), red);
    m_Device->SetFlipProjectionY(false);
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
    m_Device->DeleteVBO(vbo);
}

TEST_P(DrawStateCacheGLESTest, MeshesWithDifferentChannelsAreEachDrawnFromTheirOwnAttributes)
{
    if (!MakeDevice())
        return;
    VBO* red = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
    VBO* blue = MakeQuadGLESTest(*m_Device, kColourFirstGLESTest, kBlueGLESTest);
    VBO* plain = MakeQuadGLESTest(*m_Device, kPositionOnlyGLESTest, kBlackCacheTestBytes);
    m_Device->SetColor(ColorRGBA(0, 1, 0, 1));
    const ChannelBindings colour = ColourBindingsCacheTest();
    const ChannelBindings position = PositionBindingsCacheTest();
    struct Step
    {
        VBO* vbo;
        const ChannelBindings* bindings;
        std::vector<int> expected;
        const char* name;
    };
    // Every switch between the three layouts, each way.
    const Step steps[] = {
        {red, &colour, {255, 0, 0, 255}, "position + colour"},
        {blue, &colour, {0, 0, 255, 255}, "colour first, other stride"},
        {plain, &position, {0, 255, 0, 255}, "position only, current colour"},
        {red, &colour, {255, 0, 0, 255}, "position + colour again"},
        {plain, &position, {0, 255, 0, 255}, "position only again"},
        {blue, &colour, {0, 0, 255, 255}, "colour first again"},
        {blue, &colour, {0, 0, 255, 255}, "the same mesh twice"},
        {red, &colour, {255, 0, 0, 255}, "back to the first"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        ClearToBlack();
        DrawObject(*step.vbo, *step.bindings);
        EXPECT_EQ(Centre(), step.expected);
    }
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
    m_Device->DeleteVBO(red);
    m_Device->DeleteVBO(blue);
    m_Device->DeleteVBO(plain);
}

// GL calls of code outside the device that change what its caches remember:
// another program, other buffers and arrays, blending, depth testing and
// a colour mask.
void ChangeStateBehindTheDeviceCacheTest(unsigned program)
{
    GlesFunctions& gl = Gl();
    if (gl.glBindVertexArray)
        gl.glBindVertexArray(0);
    gl.glUseProgram(program);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (GLuint attribute = 0; attribute < 4; ++attribute)
        gl.glDisableVertexAttribArray(attribute);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_ZERO, GL_ZERO);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_NEVER);
    gl.glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
}

TEST_P(DrawStateCacheGLESTest, StateChangedBehindTheCachesIsSetAgainByTheNextDraw)
{
    if (!MakeDevice())
        return;
    VBO* red = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
    VBO* plain = MakeQuadGLESTest(*m_Device, kPositionOnlyGLESTest, kBlackCacheTestBytes);
    const ChannelBindings colour = ColourBindingsCacheTest();
    const ChannelBindings position = PositionBindingsCacheTest();
    const bool es3 = GetParam() == 3;
    const unsigned program =
        es3 ? LinkTestProgram("#version 300 es\nin vec4 p; void main() { gl_Position = p; }\n",
                              "#version 300 es\nprecision mediump float; out vec4 c;\n"
                              "void main() { c = vec4(1.0, 1.0, 0.0, 1.0); }\n")
            : LinkTestProgram("attribute vec4 p; void main() { gl_Position = p; }\n",
                              "precision mediump float; void main() { gl_FragColor = vec4(1.0, 1.0, 0.0, 1.0); }\n");
    ASSERT_NE(program, 0u);
    const std::vector<int> redPixel = {255, 0, 0, 255};
    const std::vector<int> greenPixel = {0, 255, 0, 255};
    m_Device->SetColor(ColorRGBA(0, 1, 0, 1));
    ClearToBlack();
    DrawObject(*red, colour);
    ASSERT_EQ(Centre(), redPixel);

    // Each row: what happens behind the caches, then how the device hears of it.
    struct Case
    {
        const char* name;
        bool contextLoss;
    };
    for (const Case& c : {Case{"GL calls of other code, then InvalidateState", false},
                          Case{"a lost and recreated context", true}})
    {
        SCOPED_TRACE(c.name);
        ChangeStateBehindTheDeviceCacheTest(program);
        if (c.contextLoss)
            m_Device->RecreateResourcesAfterContextLoss();
        m_Device->InvalidateState();
        UseUnblendedFixedFunction();
        m_Device->SetColor(ColorRGBA(0, 1, 0, 1));
        ClearToBlack();
        DrawObject(*red, colour);
        EXPECT_EQ(Centre(), redPixel) << "the device's program, arrays and switches were not set again";
        ClearToBlack();
        DrawObject(*plain, position);
        EXPECT_EQ(Centre(), greenPixel);
        GLint used = -1;
        Gl().glGetIntegerv(GL_CURRENT_PROGRAM, &used);
        EXPECT_NE(GLuint(used), program);
    }
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
    Gl().glDeleteProgram(program);
    m_Device->DeleteVBO(red);
    m_Device->DeleteVBO(plain);
}

// Each row changes one input of the fixed-function program between two
// draws of one mesh, then takes it back: both changes must reach the next
// draw (the device remembers the last program for unchanged inputs).
struct ProgramInputChangeCacheTest
{
    const char* name;
    VBO* QuadsCacheTest::*mesh;
    void (*change)(GfxThreadableDevice&);
    void (*undo)(GfxThreadableDevice&);
    std::vector<int> changed, undone; // the centre pixel (-1: any value)
};

const ProgramInputChangeCacheTest kProgramInputChangesCacheTest[] = {
    {"linear fog that covers everything",
     &QuadsCacheTest::red,
     [](GfxThreadableDevice& d) {
         GfxFogParams fog;
         fog.mode = kFogLinear;
         fog.color[2] = fog.color[3] = 1.0f;
         fog.start = -10.0f, fog.end = -9.0f; // ends before the quad's depth
         d.EnableFog(fog);
     },
     [](GfxThreadableDevice& d) { d.DisableFog(); },
     {0, 0, 255, 255},
     {255, 0, 0, 255}},
    {"an alpha test the colour fails",
     &QuadsCacheTest::plain,
     [](GfxThreadableDevice& d) {
         GfxBlendDesc blend;
         blend.alphaTest = kFuncGreater;
         d.SetBlendState(d.CreateBlendState(blend), 0.5f);
     },
     [](GfxThreadableDevice& d) { d.SetBlendState(d.CreateBlendState(GfxBlendDesc()), 0.0f); },
     {0, 0, 0, -1},
     {0, 255, 0, -1}},
};

TEST_P(DrawStateCacheGLESTest, ProgramInputsChangedBetweenDrawsReachTheNextDraw)
{
    if (!MakeDevice())
        return;
    QuadsCacheTest quads;
    quads.red = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
    quads.plain = MakeQuadGLESTest(*m_Device, kPositionOnlyGLESTest, kBlackCacheTestBytes);
    const ChannelBindings colour = ColourBindingsCacheTest();
    const ChannelBindings position = PositionBindingsCacheTest();
    // The plain quad takes the current colour: green, its alpha below the
    // test's reference.
    m_Device->SetColor(ColorRGBA(0, 1, 0, 0.25f));
    const auto centre = [](const std::vector<int>& expected) {
        std::vector<int> got = Centre();
        for (size_t i = 0; i < got.size() && i < expected.size(); ++i)
            if (expected[i] < 0)
                got[i] = -1;
        return got;
    };
    for (const ProgramInputChangeCacheTest& row : kProgramInputChangesCacheTest)
    {
        SCOPED_TRACE(row.name);
        VBO& mesh = *(quads.*row.mesh);
        const ChannelBindings& bindings = row.mesh == &QuadsCacheTest::red ? colour : position;
        ClearToBlack();
        DrawObject(mesh, bindings);
        EXPECT_EQ(centre(row.undone), row.undone);
        row.change(*m_Device);
        ClearToBlack();
        DrawObject(mesh, bindings);
        EXPECT_EQ(centre(row.changed), row.changed) << "the program of the unchanged inputs was used again";
        row.undo(*m_Device);
        ClearToBlack();
        DrawObject(mesh, bindings);
        EXPECT_EQ(centre(row.undone), row.undone) << "the changed inputs' program stayed";
    }
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
    m_Device->DeleteVBO(quads.red);
    m_Device->DeleteVBO(quads.plain);
}

// The 3.0 device binds a uniform buffer to its point only when another is
// there as far as it knows; code outside the device that binds its own
// buffer there (then InvalidateState) must see the device's bound again.
class UniformBufferCacheGLESTest : public DrawStateCacheGLESTest
{
};

TEST_P(UniformBufferCacheGLESTest, PointsBoundBehindTheDeviceAreBoundAgain)
{
    if (!MakeDevice())
        return;
    ASSERT_TRUE(g_GlesEntryPoints && g_GlesEntryPoints->bindBufferBase);
    VBO* red = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
    const ChannelBindings colour = ColourBindingsCacheTest();
    const std::vector<int> redPixel = {255, 0, 0, 255};
    ClearToBlack();
    DrawObject(*red, colour);
    ASSERT_EQ(Centre(), redPixel);

    // A buffer of zeros at every point: a zero transform draws nothing.
    GlesFunctions& gl = Gl();
    GLuint zeros = 0;
    gl.glGenBuffers(1, &zeros);
    const std::vector<uint8_t> bytes(4096, 0);
    gl.glBindBuffer(GL_UNIFORM_BUFFER, zeros);
    gl.glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(bytes.size()), bytes.data(), GL_STATIC_DRAW);
    for (GLuint point = 0; point < 8; ++point)
        g_GlesEntryPoints->bindBufferBase(GL_UNIFORM_BUFFER, point, zeros);
    m_Device->InvalidateState();
    UseUnblendedFixedFunction();
    ClearToBlack();
    DrawObject(*red, colour);
    EXPECT_EQ(Centre(), redPixel) << "the device's uniform buffer was not bound again";
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
    gl.glDeleteBuffers(1, &zeros);
    m_Device->DeleteVBO(red);
}

// A program linked while another device (or none) was the global one never
// announced its blocks to this device: the matrices must reach them all the
// same (the device's buffers forgotten here stand for that).
TEST_P(UniformBufferCacheGLESTest, BlocksNeverAnnouncedStillReceiveTheMatrices)
{
    if (!MakeDevice())
        return;
    VBO* red = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
    const ChannelBindings colour = ColourBindingsCacheTest();
    const std::vector<int> redPixel = {255, 0, 0, 255};
    ClearToBlack();
    DrawObject(*red, colour); // links the program, which announces its blocks
    ASSERT_EQ(Centre(), redPixel);
    static_cast<GfxDeviceGLES30&>(*m_Device).GetState().ownConstantBuffers.Clear();
    m_Device->InvalidateState();
    UseUnblendedFixedFunction();
    m_Device->SetWorldMatrix(TranslationGLESTest(0.5f, 0));
    ClearToBlack();
    DrawObject(*red, colour);
    EXPECT_EQ(Right(), redPixel) << "the matrix went nowhere";
    EXPECT_EQ(Centre(), kBlackCacheTest);
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
    m_Device->DeleteVBO(red);
}

// One frame of more draws than the transform block's ring has slots: the
// ring is fenced and waited on mid-frame, and every draw, before and after
// the wrap, still lands where its own matrix puts it.
TEST_P(UniformBufferCacheGLESTest, AFrameLongerThanTheRingDrawsEveryObjectWhereItIs)
{
    if (!MakeDevice())
        return;
    VBO* red = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
    const ChannelBindings colour = ColourBindingsCacheTest();
    ClearToBlack();
    DrawObject(*red, colour);
    const ConstantBuffersGLES& buffers = static_cast<GfxDeviceGLES30&>(*m_Device).GetState().ownConstantBuffers;
    ASSERT_EQ(buffers.GetCount(), 1u);
    const uint32_t slots = std::max(buffers.GetSlotCount(0), 16u);
    const uint32_t draws = 2 * slots + 3, left = slots + 3;
    ClearToBlack();
    for (uint32_t i = 0; i < draws; ++i)
    {
        const float x = i == left ? -0.5f : i == draws - 1 ? 0.5f : 5.0f + float(i % 7); // the rest off screen
        m_Device->SetWorldMatrix(TranslationGLESTest(x, 0));
        DrawObject(*red, colour);
    }
    const std::vector<int> redPixel = {255, 0, 0, 255};
    EXPECT_EQ(Left(), redPixel) << "the draw after the wrap";
    EXPECT_EQ(Right(), redPixel) << "the last draw";
    EXPECT_EQ(Centre(), kBlackCacheTest);
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
    m_Device->DeleteVBO(red);
}

INSTANTIATE_TEST_SUITE_P(BothDevices, DrawStateCacheGLESTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 2 ? "GLES20" : "GLES30");
                         });
// Only the 3.0 device has uniform buffers.
INSTANTIATE_TEST_SUITE_P(TheES3Device, UniformBufferCacheGLESTest, ::testing::Values(3),
                         [](const ::testing::TestParamInfo<int>&) { return std::string("GLES30"); });
} // namespace
