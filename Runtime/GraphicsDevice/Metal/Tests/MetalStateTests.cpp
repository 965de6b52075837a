// State objects, pipeline and depth-stencil states of the Metal device, and
// the shared render-state conformance suite run against it.

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/Tests/MetalTestPrograms.h"
#include "Runtime/GraphicsDevice/Metal/Tests/MetalTestShell.h"
#include "Runtime/GraphicsDevice/Testing/RenderStateConformance.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A frame with the back buffer as target and two compiled programs.
struct MetalDrawSetup
{
    MetalDrawSetup()
    {
        shell.BeginFrame();
        vertex.reset(GpuProgramMetal::Create(kTestVertexProgram));
        fragment.reset(GpuProgramMetal::Create(kTestFragmentProgram));
    }
    bool Apply() { return shell.Device()->ApplyMetalStates(vertex.get(), fragment.get(), nullptr); }
    Mtl::RenderCommandEncoder* Encoder() const;

    // Declared first so that it is destroyed last: destroying a program removes its pipelines from
    // the device's cache, so the shell's device must still exist then.
    MetalTestShell shell;
    std::unique_ptr<GpuProgramMetal> vertex;
    std::unique_ptr<GpuProgramMetal> fragment;
};

// Counts what the device sends: encoder state calls, and the alpha
// reference that reaches the programs' uniforms at the next draw.
class MetalConformanceHost : public GfxDeviceTestHost
{
public:
    GfxDevice& GetDevice() override { return *m_Setup.shell.Device(); }
    bool IsDepthTestEnabled() override
    {
        // Set calls are recorded and reach the encoder when states are applied, so pending state
        // is flushed before the encoder is asked.
        m_Setup.Apply();
        Mtl::RenderCommandEncoder* encoder = CurrentEncoder();
        // Without an open encoder or a depth-stencil state the test is reported as off, and so it
        // is for compare function 7.
        return encoder && encoder->GetDepthStencilState() &&
               encoder->GetDepthStencilState()->depthCompareFunction != 7;
    }
    // Returns a running total, so a caller has to compare two readings. Applying first makes
    // pending changes count, while a pipeline equal to the one already sent adds nothing.
    uint64_t GetStateApplyCount() override
    {
        m_Setup.Apply();
        uint64_t count = 0;
        for (const char* call : {"setRenderPipelineState:", "setDepthStencilState:", "setStencilReferenceValue:",
                                 "setCullMode:", "setFrontFacingWinding:", "setDepthBias:", "setTriangleFillMode:"})
            count += uint64_t(Mtl::CountCalls(call));
        // The alpha reference travels as a uniform and leaves no encoder call in the log, so a
        // change is found by comparing it with the value at the previous reading. Two changes
        // between readings count as one, and a change undone in between counts as none.
        const float alphaRef =
            m_Setup.shell.Device()->GetBuiltinParamValues().vectors[kShaderVecFFAlphaTestRef].x;
        if (alphaRef != m_LastAlphaRef)
            ++m_AlphaRefChanges;
        m_LastAlphaRef = alphaRef;
        return count + m_AlphaRefChanges;
    }

private:
    static Mtl::RenderCommandEncoder* CurrentEncoder();
    MetalDrawSetup m_Setup;
    // Starting at -1 makes the first reading count as a change for a reference of 0 or more.
    float m_LastAlphaRef = -1.0f;
    uint64_t m_AlphaRefChanges = 0;
};
Mtl::RenderCommandEncoder* MetalConformanceHost::CurrentEncoder()
{
    return GetMetalModule().encoder.get();
}

Mtl::RenderCommandEncoder* MetalDrawSetup::Encoder() const
{
    return GetMetalModule().encoder.get();
}

// A new host brings its own MetalTestShell, which is reached through one static pointer, so two
// hosts must not be alive at once.
std::unique_ptr<GfxDeviceTestHost> MakeMetalHost(std::string&)
{
    return std::make_unique<MetalConformanceHost>();
}

INSTANTIATE_TEST_SUITE_P(Metal, RenderStateConformance, ::testing::Values(GfxDeviceTestTarget{"Metal", &MakeMetalHost}),
                         RenderStateConformanceName);

class MetalStateTest : public ::testing::Test
{
protected:
    GfxDeviceMetal& Device() { return *setup.Device(); }
    void SetDefaults()
    {
        Device().SetDepthState(Device().CreateDepthState(GfxDepthDesc()));
        Device().SetRasterState(Device().CreateRasterState(GfxRasterDesc()));
        Device().SetBlendState(Device().CreateBlendState(GfxBlendDesc()), 0.0f);
    }
    struct Setup : MetalDrawSetup
    {
        GfxDeviceMetal* Device() { return shell.Device(); }
    } setup;
};

TEST_F(MetalStateTest, EqualDescriptionsGiveOneStateObjectAndOnePipelineKey)
{
    SetDefaults();
    GfxBlendDesc a;
    a.srcBlend = kBlendSrcAlpha;
    a.dstBlend = kBlendOneMinusSrcAlpha;
    GfxBlendDesc b = a;
    GfxBlendState* first = Device().CreateBlendState(a);
    EXPECT_EQ(Device().CreateBlendState(b), first);
    Device().SetBlendState(first, 0.0f);
    ASSERT_TRUE(setup.Apply());
    const size_t pipelines = Device().GetPipelineCacheSize();
    Device().SetBlendState(Device().CreateBlendState(b), 0.0f);
    ASSERT_TRUE(setup.Apply());
    EXPECT_EQ(Device().GetPipelineCacheSize(), pipelines);
    // The log is not cleared in this test, so the count covers both Apply calls. SetDefaults only
    // records state, so the default blend state never becomes a pipeline here.
    EXPECT_EQ(Mtl::CountCalls("setRenderPipelineState:"), 1) << "the same pipeline is not sent again";
}

TEST_F(MetalStateTest, BlendingIsOffOnlyForReplaceWithTheFullWriteMask)
{
    SetDefaults();
    // Mask 15 has all four channel bits set. Mask 7 leaves one out, and blending is then expected
    // on although the factors are the same as in the first case.
    struct Case
    {
        int writeMask, srcBlend;
        bool blending;
        int sourceFactor;
    } cases[] = {{15, kBlendOne, false, 1}, {7, kBlendOne, true, 1}, {15, kBlendSrcAlpha, true, 4}};
    for (const Case& c : cases)
    {
        GfxBlendDesc d;
        d.renderTargetWriteMask = c.writeMask;
        d.srcBlend = c.srcBlend;
        Device().SetBlendState(Device().CreateBlendState(d), 0.0f);
        ASSERT_TRUE(setup.Apply());
        const Mtl::ColorAttachmentBlend& a = setup.Encoder()->GetPipelineState()->colorAttachments[0];
        EXPECT_EQ(a.blendingEnabled, c.blending) << c.writeMask << " " << c.srcBlend;
        EXPECT_EQ(a.writeMask, c.writeMask);
        EXPECT_EQ(a.sourceRGBBlendFactor, c.sourceFactor);
    }
}

TEST_F(MetalStateTest, FailedPipelineLogsOnceAndItsDrawIsSkipped)
{
    SetDefaults();
    setup.shell.MetalDevice()->SetFailPipelines(true);
    ConsoleCapture console;
    Mtl::ClearCallLog();
    EXPECT_FALSE(setup.Apply());
    // The second call meets the key that already failed: it returns false again without asking the
    // fake device or logging.
    EXPECT_FALSE(setup.Apply());
    EXPECT_EQ(console.Count("Metal: Error creating pipeline state: Render pipeline state could not be created\n"
                            "the test made pipeline creation fail\n"),
              1);
    EXPECT_EQ(Mtl::CountCalls("setRenderPipelineState:"), 0);
    EXPECT_EQ(Mtl::CountCalls("newRenderPipelineStateWithDescriptor:"), 1) << "a failed key is not retried";

    // The fake device still refuses pipelines, so three vertices, enough for one triangle, reach
    // ImmediateEnd and yield no draw call.
    Device().ImmediateBegin(kPrimitiveTriangles);
    for (int i = 0; i < 3; ++i)
        Device().ImmediateVertex(float(i), 0.0f, 0.0f);
    Device().ImmediateEnd();
    EXPECT_EQ(Mtl::CountCalls("drawPrimitives"), 0) << "a draw without a pipeline is not encoded";
}

TEST_F(MetalStateTest, ADestroyedProgramTakesItsPipelinesWithIt)
{
    SetDefaults();
    ASSERT_TRUE(setup.Apply());
    ASSERT_EQ(Device().GetPipelineCacheSize(), 1u);
    setup.fragment.reset();
    EXPECT_EQ(Device().GetPipelineCacheSize(), 0u) << "a later program at the same address must not find it";
    // The new program may be allocated where the old one was, and a remembered pointer would then
    // match. The device therefore has to drop the pipeline from its cache and also forget it as
    // the one last sent; otherwise the count below would be 0.
    setup.fragment.reset(GpuProgramMetal::Create(kTestFragmentProgram));
    Mtl::ClearCallLog();
    ASSERT_TRUE(setup.Apply());
    EXPECT_EQ(Mtl::CountCalls("setRenderPipelineState:"), 1);
}

TEST_F(MetalStateTest, WindingFollowsCullingFlipAndBackface)
{
    // With culling on, the winding is 1 when exactly one of flipped and backface is true; both
    // together cancel out to 0. With kCullOff the flip leaves it at 0.
    struct Case
    {
        int cull;
        bool flipped, backface;
        int winding;
    } cases[] = {
        {kCullOff, false, false, 0}, {kCullOff, true, false, 0}, {kCullBack, false, false, 0},
        {kCullBack, true, false, 1}, {kCullBack, false, true, 1}, {kCullFront, true, true, 0},
    };
    for (const Case& c : cases)
    {
        SetDefaults();
        GfxRasterDesc r;
        r.cullMode = c.cull;
        Device().SetRasterState(Device().CreateRasterState(r));
        Device().SetFlipProjectionY(c.flipped);
        Device().SetNormalizationBackface(kNormalizationDisabled, c.backface);
        Mtl::ClearCallLog();
        ASSERT_TRUE(setup.Apply());
        EXPECT_EQ(Mtl::CountCalls(("setFrontFacingWinding: " + std::to_string(c.winding)).c_str()), 1)
            << "cull " << c.cull << " flipped " << c.flipped << " backface " << c.backface;
        EXPECT_EQ(Mtl::CountCalls(("setCullMode: " + std::to_string(c.cull)).c_str()), 1);
        // Makes the device forget what it sent last. The first two cases share cull mode and
        // winding, so without this the second would send neither and its counts would be 0.
        Device().InvalidateState();
    }
}

TEST_F(MetalStateTest, StencilReferenceAloneResendsTheDepthStencilState)
{
    SetDefaults();
    GfxStencilDesc s;
    s.stencilEnable = true;
    s.stencilFuncFront = s.stencilFuncBack = kFuncEqual;
    GfxStencilState* stencil = Device().CreateStencilState(s);
    Device().SetStencilState(stencil, 3);
    ASSERT_TRUE(setup.Apply());
    Mtl::DepthStencilState* first = setup.Encoder()->GetDepthStencilState();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->hasFrontStencil);
    EXPECT_EQ(first->front.stencilCompareFunction, 2);
    Mtl::ClearCallLog();
    ASSERT_TRUE(setup.Apply());
    EXPECT_EQ(Mtl::CountCalls("setDepthStencilState:"), 0);
    // The state object stays the same and just the reference goes from 3 to 4. Both calls are
    // expected again, so the reference is part of what decides whether to send.
    Device().SetStencilState(stencil, 4);
    ASSERT_TRUE(setup.Apply());
    EXPECT_EQ(Mtl::CountCalls("setDepthStencilState: DepthState_#0"), 1);
    EXPECT_EQ(Mtl::CountCalls("setStencilReferenceValue: 4"), 1);
}
} // namespace
