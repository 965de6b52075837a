/*
 * Tests the table of GL entry points: which functions it offers, what recording writes down, and
 * how the no-op mode and replaced identity strings answer. Tests on the fixture need a real
 * context, while those of GlesNoOpTest run without one. Mode, script, profile and log are shared
 * by the whole process, so a test that changes them can affect those after it. The logged
 * arguments are compared as exact text, so a change to the formatting in the recorder shows up
 * here.
 */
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
    // A null entry is how the table says that a function is absent, so callers can test the
    // pointer before using it.
    EXPECT_EQ(Gl().glBlitFramebuffer, nullptr) << "ES 3.0 functions are absent on an ES 2.0 context";
    EXPECT_EQ(Gl().glRenderbufferStorageMultisampleAPPLE, nullptr) << "Mesa reports no APPLE multisample";
    EXPECT_FALSE(GlesHasExtension("GL_APPLE_framebuffer_multisample"));
    // Whether the driver has this extension is not known here, so the test requires the two
    // answers to agree instead of fixing either.
    EXPECT_EQ(Gl().glDiscardFramebufferEXT != nullptr, GlesHasExtension("GL_EXT_discard_framebuffer"));
    // A mere prefix of many extension names, which a plain substring search would find.
    EXPECT_FALSE(GlesHasExtension("GL_EXT")) << "whole words only";

    std::unique_ptr<GlesContext> es3 = MakeCurrentContext(3);
    ASSERT_TRUE(es3);
    // The same lookup was null a moment ago: the table now follows the newer current context.
    EXPECT_NE(Gl().glBlitFramebuffer, nullptr);
    EXPECT_NE(Gl().glInvalidateFramebuffer, nullptr);
    const char* version = reinterpret_cast<const char*>(Gl().glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // Eleven characters end right after the major version, so 3.0, 3.1 and 3.2 all pass.
    EXPECT_EQ(std::strncmp(version, "OpenGL ES 3", 11), 0) << version;
}

TEST_F(GlesFunctionsTest, RecordingLogsArgumentsCountsAndErrors)
{
    std::unique_ptr<GlesContext> context = MakeCurrentContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    // The true asks for an error check after each call, which the error values below depend on.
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
    // One glClearColor, two glClear, one glBindTexture and one glEnable. The error checks are not
    // logged, and neither is the glClear after the stop.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_STREQ(calls[0].name, "glClearColor");
    EXPECT_EQ(calls[0].arguments, "(0.5, 0.25, 1, 0)");
    // GL_COLOR_BUFFER_BIT is 0x4000, written in decimal.
    EXPECT_EQ(calls[1].arguments, "(16384)");
    // 3553 is GL_TEXTURE_2D. The texture name is unsigned, so it must come out as 4294967294 and
    // not as -2.
    EXPECT_EQ(calls[3].arguments, "(3553, 4294967294)");
    EXPECT_EQ(calls[4].error, unsigned(GL_INVALID_ENUM));
    EXPECT_EQ(calls[0].error, 0u);
    EXPECT_EQ(calls[1].error, unsigned(GL_INVALID_FRAMEBUFFER_OPERATION)) << "no default framebuffer, as on the device";
    EXPECT_EQ(CountGlesCalls("glClear"), 2u);
    EXPECT_EQ(CountGlesCalls("glFlush"), 0u);
}

TEST_F(GlesFunctionsTest, EntryPointsByNameFollowTheTableInForce)
{
    std::unique_ptr<GlesContext> context = MakeCurrentContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    EXPECT_EQ(GetGlesEntryPoint("glBlitFramebuffer"), nullptr) << "ES 3.0 on an ES 2.0 context";
    EXPECT_EQ(GetGlesEntryPoint("glNotAFunction"), nullptr);
    EXPECT_EQ(GetGlesEntryPoint(nullptr), nullptr);
    // Compares presence with the extension list, so the test holds on drivers with and without the
    // extension.
    EXPECT_EQ(GetGlesEntryPoint("glGetProgramBinaryOES") != nullptr, GlesHasExtension("GL_OES_get_program_binary"));
    EXPECT_EQ(GetGlesEntryPoint("glPushGroupMarkerEXT") != nullptr, GlesHasExtension("GL_EXT_debug_marker"));

    using ClearFunction = void(GL_APIENTRY*)(GLbitfield);
    auto clear = reinterpret_cast<ClearFunction>(GetGlesEntryPoint("glClear"));
    ASSERT_NE(clear, nullptr);
    // Asking twice must give the same pointer, so a caller may keep it.
    EXPECT_EQ(reinterpret_cast<void*>(clear), GetGlesEntryPoint("glClear")) << "one stable address";
    // Found before recording started, still recorded: it calls through the
    // table in force.
    StartGlesRecording();
    clear(GL_COLOR_BUFFER_BIT);
    // Switches the mode while recording is on; the next call through the old pointer must still be
    // logged.
    SetGlesMode(GlesMode::NoOp);
    clear(GL_DEPTH_BUFFER_BIT);
    StopGlesRecording();
    const std::vector<GlesCall> calls = GetGlesCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments, "(16384)");
    // GL_DEPTH_BUFFER_BIT is 0x100, so this is the call made after the switch.
    EXPECT_EQ(calls[1].arguments, "(256)");
}

TEST_F(GlesFunctionsTest, RecordingSpellsOutUniformArraysAndNames)
{
    std::unique_ptr<GlesContext> context = MakeCurrentContext(3);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    // No program is in use, so the locations and the program name below are made up; in no-op mode
    // nothing checks them.
    SetGlesMode(GlesMode::NoOp);
    StartGlesRecording();
    const GLfloat vector[6] = {1.5f, -2, 0.25f, 4, 5, 6};
    const GLint integers[2] = {2, -2};
    GLfloat matrix[16] = {};
    // Every fifth element of a 4x4 matrix is on the diagonal, which makes this the identity.
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1;
    // A count of 2 with three components each: all six values must appear, not two or three.
    Gl().glUniform3fv(7, 2, vector);
    Gl().glUniform2iv(8, 1, integers);
    Gl().glUniformMatrix4fv(9, 1, GL_FALSE, matrix);
    Gl().glBindAttribLocation(1, 0, "_glesVertex");
    // A null array must give empty brackets and not be read.
    Gl().glUniform1fv(3, 1, nullptr);
    StopGlesRecording();
    const std::vector<GlesCall> calls = GetGlesCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].arguments, "(7, 2, [1.5, -2, 0.25, 4, 5, 6])");
    EXPECT_EQ(calls[1].arguments, "(8, 1, [2, -2])");
    // The 0 is the transpose flag: GL_FALSE is an unsigned byte and is written as a number.
    EXPECT_EQ(calls[2].arguments, "(9, 1, 0, [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])");
    EXPECT_EQ(calls[3].arguments, "(1, 0, \"_glesVertex\")");
    EXPECT_EQ(calls[4].arguments, "(3, 1, [])");
}

TEST_F(GlesFunctionsTest, GpuProfileReplacesTheIdentityStrings)
{
    std::unique_ptr<GlesContext> context = MakeCurrentContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    // Copied into a string before the profile is set, to compare with afterwards.
    const std::string mesaVendor = reinterpret_cast<const char*>(Gl().glGetString(GL_VENDOR));
    // The second string is the vendor, left empty on purpose, so one field keeps the driver's
    // answer while the other two are replaced.
    SetGlesGpuProfile(GlesGpuProfile{"PowerVR SGX 543", "", "OpenGL ES 2.0 IMGSGX543-97"});
    EXPECT_STREQ(reinterpret_cast<const char*>(Gl().glGetString(GL_RENDERER)), "PowerVR SGX 543");
    EXPECT_EQ(reinterpret_cast<const char*>(Gl().glGetString(GL_VENDOR)), mesaVendor) << "empty keeps the driver's";
    EXPECT_STREQ(reinterpret_cast<const char*>(Gl().glGetString(GL_VERSION)), "OpenGL ES 2.0 IMGSGX543-97");
    EXPECT_NE(Gl().glGetString(GL_EXTENSIONS), nullptr);
    // Through look-ups by name and recording too.
    StartGlesRecording();
    using GetStringFunction = const GLubyte*(GL_APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetStringFunction>(GetGlesEntryPoint("glGetString"));
    EXPECT_STREQ(reinterpret_cast<const char*>(getString(GL_RENDERER)), "PowerVR SGX 543");
    // Looking the function up is not a GL call, so the one entry is the call through getString.
    EXPECT_EQ(CountGlesCalls("glGetString"), 1u);
    StopGlesRecording();
    // An empty profile brings the driver's own strings back, which later tests need.
    SetGlesGpuProfile(GlesGpuProfile());
    EXPECT_STRNE(reinterpret_cast<const char*>(Gl().glGetString(GL_RENDERER)), "PowerVR SGX 543");
}

// No context at all: the no-op table answers zeros, and recording still
// sees every call.
TEST(GlesNoOpTest, NoOpModeAnswersZeroAndRecords)
{
    SetGlesMode(GlesMode::NoOp);
    StartGlesRecording();
    // This is a call by the program itself, so it is logged, unlike the recorder's own error
    // checks.
    EXPECT_EQ(Gl().glGetError(), 0u);
    EXPECT_EQ(Gl().glGetString(GL_VERSION), nullptr);
    EXPECT_EQ(Gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), 0u);
    // Any value but 0 will do: it shows that glGenTextures left the variable alone and did not
    // write a zero.
    GLuint name = 7;
    Gl().glGenTextures(1, &name);
    EXPECT_EQ(name, 7u) << "no-op writes nothing";
    EXPECT_FALSE(GlesHasExtension("GL_EXT_discard_framebuffer"));
    EXPECT_EQ(CountGlesCalls("glGetError"), 1u);
    // glGetError, glGetString, glCheckFramebufferStatus and glGenTextures; the extension query in
    // between adds no entry.
    EXPECT_EQ(GetGlesCalls().size(), 4u);
    StopGlesRecording();
    ClearGlesCalls();
    // The mode outlives the test, so the real one is put back for the tests that follow.
    SetGlesMode(GlesMode::Real);
}
} // namespace

namespace
{
// A scripted driver: what it answers and which functions it has.
TEST(GlesNoOpTest, ScriptAnswersStringsIntegersAndPresence)
{
    GlesNoOpScript script;
    script.api = 2;
    script.strings[GL_RENDERER] = "Adreno (TM) 320";
    script.strings[GL_EXTENSIONS] = "GL_OES_get_program_binary GL_EXT_occlusion_query_boolean";
    script.integers[GL_MAX_VERTEX_ATTRIBS] = {8};
    script.integers[GL_MAX_VIEWPORT_DIMS] = {4096, 2048};
    // Its extension is in the list above, so this shows that a function named as missing is absent
    // all the same.
    script.missing = {"glGetProgramBinaryOES"};
    SetGlesNoOpScript(script);
    SetGlesMode(GlesMode::NoOp);

    EXPECT_STREQ(reinterpret_cast<const char*>(Gl().glGetString(GL_RENDERER)), "Adreno (TM) 320");
    EXPECT_EQ(Gl().glGetString(GL_VENDOR), nullptr);
    // Starting values that no scripted answer uses, so a written result can be told from an
    // untouched variable.
    GLint attributes = -1, dims[2] = {-1, -1}, untouched = -7;
    Gl().glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    Gl().glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    // The script has no entry for this one, and the variable must keep its -7.
    Gl().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &untouched);
    EXPECT_EQ(attributes, 8);
    EXPECT_EQ(dims[0], 4096);
    EXPECT_EQ(dims[1], 2048);
    EXPECT_EQ(untouched, -7);

    EXPECT_EQ(Gl().glBlitFramebuffer, nullptr) << "api 2";
    // From the same extension as the missing function: leaving out one function does not take the
    // others with it.
    EXPECT_NE(Gl().glProgramBinaryOES, nullptr);
    EXPECT_EQ(Gl().glGetProgramBinaryOES, nullptr) << "scripted missing";
    EXPECT_NE(Gl().glGenQueriesEXT, nullptr) << "one of its two extensions is listed";
    EXPECT_EQ(Gl().glQueryCounterEXT, nullptr) << "its extension is not listed";
    EXPECT_TRUE(GlesHasExtension("GL_OES_get_program_binary"));
    EXPECT_FALSE(GlesHasExtension("GL_EXT_debug_marker"));
    EXPECT_EQ(GetGlesEntryPoint("glGetProgramBinaryOES"), nullptr);
    EXPECT_NE(GetGlesEntryPoint("glProgramBinaryOES"), nullptr);

    // The mode is still no-op, so the checks below see the table change as soon as the script is
    // dropped.
    ResetGlesNoOpScript();
    EXPECT_NE(Gl().glBlitFramebuffer, nullptr) << "without a script every function is present";
    EXPECT_NE(Gl().glGetProgramBinaryOES, nullptr);
    EXPECT_EQ(Gl().glGetString(GL_RENDERER), nullptr);
    SetGlesMode(GlesMode::Real);
}
} // namespace
