// The OpenGL ES 3.0 framebuffer cache on Mesa: what a description attaches,
// deferred invalidation at the next bind, the incomplete-framebuffer error
// logged once, surfaces forgotten with their framebuffers, and a context
// loss that deletes nothing.

#include "GfxDeviceGLES30TestFixture.h"

#include "Platform/Gles/Tests/GlesTestFixture.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/FramebufferCacheGLES30.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES30.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A depth surface whose stencil is another image: ES 3.0 refuses that
// combination as unsupported.
class SplitDepthStencilSurface : public RenderSurfaceGLES30
{
public:
    SplitDepthStencilSurface()
        : RenderSurfaceGLES30(kSurfaceRenderbufferGLES30, GL_DEPTH_COMPONENT16, 8, 8, 1),
          m_Depth(GL_DEPTH_COMPONENT16, 8, 8, 1, 0), m_Stencil(GL_STENCIL_INDEX8, 8, 8, 1, 0)
    {
    }
    // The surface serves as depth only, so attaching it as colour does nothing.
    void AttachAsColor(int, int) override {}
    void AttachAsDepth(int) override
    {
        // Depth and stencil come from two different renderbuffers; a packed surface would attach
        // the same one at both points.
        Gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth.renderbuffer);
        Gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                       m_Stencil.renderbuffer);
    }

private:
    RenderBufferGLES30 m_Depth;
    RenderBufferGLES30 m_Stencil;
};

class FramebufferCacheGLES30Test : public GlesTest
{
protected:
    // m_Context may be null after this; the tests check it before any GL call, and TearDown allows
    // for it.
    void SetUp() override
    {
        GlesTest::SetUp();
        m_Context = MakeCurrentContext(3);
    }

    // Recording is stopped here too, because a failed ASSERT leaves a test before its own stop
    // call. The framebuffers are deleted while the context is still current; then the context is
    // released, and the base fixture ends last.
    void TearDown() override
    {
        StopGlesRecording();
        ClearGlesCalls();
        if (m_Context)
        {
            DestroyAllFramebuffersGLES30(m_Cache);
            Gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        GlesContext::SetCurrent(nullptr);
        m_Context.reset();
        GlesTest::TearDown();
    }

    // A null colour gives a colour count of 0, and a null depth leaves the description without a
    // depth surface.
    static RenderTargetSetGLES30 Pair(RenderSurfaceGLES30* colour, RenderSurfaceGLES30* depth)
    {
        RenderTargetSetGLES30 description;
        description.colourCount = colour ? 1 : 0;
        description.colour[0] = colour;
        description.depth = depth;
        return description;
    }

    // Asks about the framebuffer currently bound, so the one under test has to be bound first.
    // GL_NONE means nothing is attached; -1 remains if the query itself failed.
    static GLint AttachmentType(GLenum attachment)
    {
        GLint type = -1;
        Gl().glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        return type;
    }


    std::unique_ptr<GlesContext> m_Context;
    FramebufferCacheGLES30 m_Cache;
};

TEST_F(FramebufferCacheGLES30Test, APlaceholderDepthGivesAColourOnlyFramebuffer)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    RenderBufferGLES30 colour(GL_RGBA8, 8, 8, 1, 0);
    DummyRenderSurfaceGLES30 placeholder(8, 8);
    FramebufferGLES30* framebuffer = GetFramebufferGLES30(m_Cache, Pair(&colour, &placeholder));
    ASSERT_NE(framebuffer->name, 0u);
    EXPECT_EQ(GetFramebufferGLES30(m_Cache, Pair(&colour, &placeholder)), framebuffer) << "made once";
    EXPECT_EQ(framebuffer->GetColor(0), &colour);
    // The placeholder stays in the description, although it attaches nothing.
    EXPECT_EQ(framebuffer->GetDepth(), &placeholder);
    GLint bound = -1;
    Gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "making it leaves the binding as it was";

    // The lookup leaves the binding alone, so the framebuffer has to be bound before its state can
    // be queried.
    BindFramebufferGLES30(*framebuffer);
    EXPECT_EQ(Gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(AttachmentType(GL_COLOR_ATTACHMENT0), GL_RENDERBUFFER);
    EXPECT_EQ(AttachmentType(GL_DEPTH_ATTACHMENT), GL_NONE);
    EXPECT_EQ(AttachmentType(GL_STENCIL_ATTACHMENT), GL_NONE);

    // A packed depth-stencil surface attaches as both.
    RenderBufferGLES30 depth(GL_DEPTH24_STENCIL8, 8, 8, 1, 0);
    BindFramebufferGLES30(*GetFramebufferGLES30(m_Cache, Pair(&colour, &depth)));
    EXPECT_EQ(AttachmentType(GL_DEPTH_ATTACHMENT), GL_RENDERBUFFER);
    EXPECT_EQ(AttachmentType(GL_STENCIL_ATTACHMENT), GL_RENDERBUFFER);
    EXPECT_EQ(m_Cache.framebuffers.size(), 2u);
}

TEST_F(FramebufferCacheGLES30Test, APendingInvalidateHappensOnceAtTheNextBind)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    RenderBufferGLES30 colour(GL_RGBA8, 8, 8, 1, 0);
    RenderBufferGLES30 depth(GL_DEPTH24_STENCIL8, 8, 8, 1, 0);
    RenderTargetSetGLES30 description = Pair(&colour, &depth);
    description.colourCount = 2; // colour 1 absent: skipped, not GL_NONE
    FramebufferGLES30* framebuffer = GetFramebufferGLES30(m_Cache, description);
    // The request is a bit on the surface, not on the framebuffer; the next bind of a framebuffer
    // holding the surface acts on it and clears it.
    colour.surfaceFlags |= kSurfaceInvalidatePendingGLES30;
    depth.surfaceFlags |= kSurfaceInvalidatePendingGLES30;

    StartGlesRecording();
    ClearGlesCalls();
    BindFramebufferGLES30(*framebuffer);
    ASSERT_EQ(RecordedArgumentsOf("glInvalidateFramebuffer").size(), 1u);
    // 36160 is GL_FRAMEBUFFER. The two surfaces give 3 attachments in one call, since the packed
    // depth-stencil surface counts for depth and for stencil. The absent colour 1 adds none, and
    // the draw buffer list has length 1 although colourCount is 2.
    EXPECT_EQ(RecordedArgumentsOf("glInvalidateFramebuffer")[0].rfind("(36160, 3, ", 0), 0u)
        << "colour 0, depth and stencil: " << RecordedArgumentsOf("glInvalidateFramebuffer")[0];
    EXPECT_EQ(RecordedArgumentsOf("glDrawBuffers")[0].rfind("(1, ", 0), 0u) << "one draw buffer";
    EXPECT_EQ(colour.surfaceFlags & kSurfaceInvalidatePendingGLES30, 0u);
    EXPECT_EQ(depth.surfaceFlags & kSurfaceInvalidatePendingGLES30, 0u);

    ClearGlesCalls();
    BindFramebufferGLES30(*framebuffer);
    EXPECT_TRUE(RecordedArgumentsOf("glInvalidateFramebuffer").empty()) << "the bit was consumed";
    StopGlesRecording();
}

TEST_F(FramebufferCacheGLES30Test, AnUnsupportedFramebufferIsLoggedOnceAndKept)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    RenderBufferGLES30 colour(GL_RGBA8, 8, 8, 1, 0);
    SplitDepthStencilSurface depth;
    ConsoleCapture console;
    FramebufferGLES30* framebuffer = GetFramebufferGLES30(m_Cache, Pair(&colour, &depth));
    // The second lookup returns the framebuffer already made and logs nothing, which keeps the
    // message count at 1. An incomplete framebuffer still has a real name and stays in the cache.
    EXPECT_EQ(GetFramebufferGLES30(m_Cache, Pair(&colour, &depth)), framebuffer);
    EXPECT_EQ(console.Count("Framebuffer is not complete: UNSUPPORTED"), 1) << console.Text();
    EXPECT_NE(framebuffer->name, 0u);
    // Drops the entry while depth is still alive, because the cache refers to surfaces by pointer
    // and depth ends with this test.
    ForgetSurfaceFramebuffersGLES30(m_Cache, &depth);
}

TEST_F(FramebufferCacheGLES30Test, ForgettingASurfaceDeletesOnlyTheFramebuffersHoldingIt)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    RenderBufferGLES30 colour(GL_RGBA8, 8, 8, 1, 0);
    RenderBufferGLES30 other(GL_RGBA8, 8, 8, 1, 0);
    RenderBufferGLES30 depth(GL_DEPTH24_STENCIL8, 8, 8, 1, 0);
    // The names are copied out, because the framebuffers behind them are gone after the forget
    // call. Of the three framebuffers two hold colour, so one is left.
    const uint32_t withDepth = GetFramebufferGLES30(m_Cache, Pair(&colour, &depth))->name;
    const uint32_t colourOnly = GetFramebufferGLES30(m_Cache, Pair(&colour, nullptr))->name;
    GetFramebufferGLES30(m_Cache, Pair(&other, nullptr));
    EXPECT_TRUE(SurfaceSetContains(Pair(&colour, &depth), &depth));
    EXPECT_FALSE(SurfaceSetContains(Pair(&other, nullptr), &depth));

    ForgetSurfaceFramebuffersGLES30(m_Cache, &colour);
    EXPECT_EQ(m_Cache.framebuffers.size(), 1u);
    EXPECT_EQ(Gl().glIsFramebuffer(withDepth), GL_FALSE);
    EXPECT_EQ(Gl().glIsFramebuffer(colourOnly), GL_FALSE);
}

TEST_F(FramebufferCacheGLES30Test, ACachedDescriptionKeepsItsFramebufferOverAnEnteredName)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    RenderBufferGLES30 colour(GL_RGBA8, 8, 8, 1, 0);
    FramebufferGLES30* made = GetFramebufferGLES30(m_Cache, Pair(&colour, nullptr));
    const uint32_t name = made->name;
    // The third argument offers an existing framebuffer name. A description already in the cache
    // ignores it, so 77 does not replace the name made before.
    EXPECT_EQ(GetFramebufferGLES30(m_Cache, Pair(&colour, nullptr), 77), made);
    EXPECT_EQ(made->name, name);

    // A new description adopts the entered name without GL calls.
    RenderBufferGLES30 other(GL_RGBA8, 8, 8, 1, 0);
    StartGlesRecording();
    ClearGlesCalls();
    // 0 is a real name here, the default framebuffer, and not a sign that no name was given: it is
    // adopted and nothing is generated.
    FramebufferGLES30* adopted = GetFramebufferGLES30(m_Cache, Pair(&other, nullptr), 0);
    StopGlesRecording();
    EXPECT_EQ(adopted->name, 0u);
    EXPECT_EQ(CountGlesCalls("glGenFramebuffers"), 0u);
}

TEST_F(FramebufferCacheGLES30Test, AfterAContextLossNothingIsDeletedAndAllIsMadeAgain)
{
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    RenderBufferGLES30 colour(GL_RGBA8, 8, 8, 1, 0);
    GetFramebufferGLES30(m_Cache, Pair(&colour, nullptr));
    // The scratch framebuffer brings a colour and a depth renderbuffer, hence two scratch entries;
    // a later request with the same format and size gets the same colour one.
    FramebufferGLES30* scratch = GetScratchFramebufferGLES30(m_Cache, GL_RGBA8, GL_DEPTH24_STENCIL8, 4, 4);
    EXPECT_EQ(scratch->description.colourCount, 1);
    ASSERT_NE(scratch->GetDepth(), nullptr);
    EXPECT_EQ(GetScratchRenderbufferGLES30(m_Cache, GL_RGBA8, 4, 4), scratch->GetColor(0)) << "scratch reused";
    EXPECT_EQ(m_Cache.scratch.size(), 2u);

    // After a loss the old names mean nothing, and deleting them could hit objects of a new
    // context. Forgetting therefore empties the lists without any delete call.
    StartGlesRecording();
    ClearGlesCalls();
    ForgetAllFramebuffersGLES30(m_Cache);
    EXPECT_EQ(CountGlesCalls("glDeleteFramebuffers"), 0u);
    EXPECT_EQ(CountGlesCalls("glDeleteRenderbuffers"), 0u);
    EXPECT_TRUE(m_Cache.framebuffers.empty());
    EXPECT_TRUE(m_Cache.scratch.empty());

    ClearGlesCalls();
    GetFramebufferGLES30(m_Cache, Pair(&colour, nullptr));
    // Depth format 0 asks for no depth surface, so this round generates one scratch renderbuffer.
    // The two framebuffers are the one for colour and the scratch one; colour itself keeps its
    // renderbuffer.
    GetScratchFramebufferGLES30(m_Cache, GL_RGBA8, 0, 4, 4);
    StopGlesRecording();
    EXPECT_EQ(CountGlesCalls("glGenFramebuffers"), 2u) << "made again on first use";
    EXPECT_EQ(CountGlesCalls("glGenRenderbuffers"), 1u);
}

TEST(RenderSurfaceFormatsGLES30, LookupsFollowTheTables)
{
    // These lookups need no context. A result of 0 means that there is no format for the index, as
    // for 1 here and for shadow depth 3 below.
    EXPECT_EQ(RenderTextureInternalFormatGLES30(0), uint32_t(GL_RGBA8));
    EXPECT_EQ(RenderTextureInternalFormatGLES30(1), 0u);
    EXPECT_EQ(RenderTextureInternalFormatGLES30(9), uint32_t(GL_R11F_G11F_B10F));
    EXPECT_EQ(RenderTextureInternalFormatGLES30(19), uint32_t(GL_R32I));
    EXPECT_EQ(RenderTextureInternalFormatGLES30(20), uint32_t(GL_RGBA8));
    EXPECT_EQ(ShadowDepthInternalFormatGLES30(2), uint32_t(GL_DEPTH_COMPONENT24));
    EXPECT_EQ(ShadowDepthInternalFormatGLES30(3), 0u);
    EXPECT_EQ(DepthInternalFormatGLES30(0), uint32_t(GL_STENCIL_INDEX8));
    EXPECT_EQ(DepthInternalFormatGLES30(2), uint32_t(GL_DEPTH24_STENCIL8));
    struct Case
    {
        GLenum internalFormat, format, type;
    };
    for (const Case c : {Case{GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT}, Case{GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
                         Case{GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
                         Case{GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
                         Case{GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE}, Case{GL_RG32I, GL_RG_INTEGER, GL_INT},
                         Case{GL_RGBA8_SNORM, GL_RGBA, GL_BYTE}, Case{GL_STENCIL_INDEX8, 0, 0}})
    {
        // Both start at 1, so the zeros expected for GL_STENCIL_INDEX8 must have been written by
        // the lookup.
        uint32_t format = 1, type = 1;
        PixelFormatForInternalFormatGLES30(c.internalFormat, format, type);
        EXPECT_EQ(format, c.format) << std::hex << c.internalFormat;
        EXPECT_EQ(type, c.type) << std::hex << c.internalFormat;
    }
}
} // namespace
