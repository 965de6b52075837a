#include "GlesTestFixture.h"

#include <cstring>

namespace
{
class GlesFunctionsTest : public GlesTest
{
};

TEST_F(GlesFunctionsTest, EntryPointsFollowContextVersionAndExtensions)
{
    std::unique_ptr<GlesContext> es2 = MakeCurrentContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(es2);
    EXPECT_NE(Gl().glClear, nullptr);
    EXPECT_EQ(Gl().glBlitFramebuffer, nullptr) << "ES 3.0 functions are absent on an ES 2.0 context";
    EXPECT_EQ(Gl().glRenderbufferStorageMultisampleAPPLE, nullptr) << "Mesa reports no APPLE multisample";
    EXPECT_FALSE(GlesHasExtension("GL_APPLE_framebuffer_multisample"));
    EXPECT_EQ(Gl().glDiscardFramebufferEXT != nullptr, GlesHasExtension("GL_EXT_discard_framebuffer"));
    EXPECT_FALSE(GlesHasExtension("GL_EXT")) << "whole words only";

    std::unique_ptr<GlesContext> es3 = MakeCurrentContext(3);
    ASSERT_TRUE(es3);
    EXPECT_NE(Gl().glBlitFramebuffer, nullptr);
    EXPECT_NE(Gl().glInvalidateFramebuffer, nullptr);
    const char* version = reinterpret_cast<const char*>(Gl().glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::strncmp(version, "OpenGL ES 3", 11), 0) << version;
}

TEST_F(GlesFunctionsTest, RecordingLogsArgumentsCountsAndErrors)
{
    std::unique_ptr<GlesContext> context = MakeCurrentContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    StartGlesRecording(true);
    EXPECT_EQ(Gl().glBlitFramebuffer, nullptr) << "missing stays missing while recording";
    Gl().glClearColor(0.5f, 0.25f, 1.0f, 0.0f);
    Gl().glClear(GL_COLOR_BUFFER_BIT);
    Gl().glClear(GL_COLOR_BUFFER_BIT);
    Gl().glBindTexture(GL_TEXTURE_2D, 0xFFFFFFFFu - 1); // not a name: still fine in ES 2 (creates it)
    Gl().glEnable(0x1234);                              // an invalid enum: GL_INVALID_ENUM
    StopGlesRecording();
    Gl().glClear(GL_COLOR_BUFFER_BIT); // not recorded

    const std::vector<GlesCall> calls = GetGlesCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_STREQ(calls[0].name, "glClearColor");
    EXPECT_EQ(calls[0].arguments, "(0.5, 0.25, 1, 0)");
    EXPECT_EQ(calls[1].arguments, "(16384)");
    EXPECT_EQ(calls[3].arguments, "(3553, 4294967294)");
    EXPECT_EQ(calls[4].error, unsigned(GL_INVALID_ENUM));
    EXPECT_EQ(calls[0].error, 0u);
    EXPECT_EQ(calls[1].error, unsigned(GL_INVALID_FRAMEBUFFER_OPERATION)) << "no default framebuffer, as on the device";
    EXPECT_EQ(CountGlesCalls("glClear"), 2u);
    EXPECT_EQ(CountGlesCalls("glFlush"), 0u);
}

// No context at all: the no-op table answers zeros, and recording still
// sees every call.
TEST(GlesNoOpTest, NoOpModeAnswersZeroAndRecords)
{
    SetGlesMode(GlesMode::NoOp);
    StartGlesRecording();
    EXPECT_EQ(Gl().glGetError(), 0u);
    EXPECT_EQ(Gl().glGetString(GL_VERSION), nullptr);
    EXPECT_EQ(Gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), 0u);
    GLuint name = 7;
    Gl().glGenTextures(1, &name);
    EXPECT_EQ(name, 7u) << "no-op writes nothing";
    EXPECT_FALSE(GlesHasExtension("GL_EXT_discard_framebuffer"));
    EXPECT_EQ(CountGlesCalls("glGetError"), 1u);
    EXPECT_EQ(GetGlesCalls().size(), 4u);
    StopGlesRecording();
    ClearGlesCalls();
    SetGlesMode(GlesMode::Real);
}
} // namespace
