// Capability detection, the optional entry points and the texture unit
// record: the Part's tables, a scripted driver, and Mesa itself.
#include "GlesSupportTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GLES/TextureUnitStateGLES.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/CapabilityHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Checks how a driver's strings, limits and entry points become the engine's capability record and
// function tables. Pure helpers are tested with value tables. Detection runs against a no-op
// driver whose answers come from a script, and then against a real Mesa context. The capability
// record, the entry point table pointer and the GLES mode are globals, so the scripted fixture
// resets them around each test. Within a test the script and the mode have to be set before entry
// points are loaded, and those before detection, because detection also looks at which functions
// were found.
TEST(GraphicsCapsGLESTest, DriverVersionFollowsTheThirdToken)
{
    // The text is split at its first three spaces. The first token must start with "OpenGL", the
    // second with "ES" and the third with a digit; everything after the third space is the answer,
    // further spaces included. "OpenGLES 2.0 x y" fails because its second token is "2.0".
    const struct
    {
        const char* version;
        const char* driver;
    } cases[] = {
        {"OpenGL ES 2.0 IMGSGX543-97", "IMGSGX543-97"},
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6"},
        {"OpenGL ES 3.0 Apple A8 GPU - 53.13", "Apple A8 GPU - 53.13"},
        {"OpenGL ES-CM 1.1 x", "x"},       // only the start of each token counts
        {"OpenGL GLES 2.0 x", "n/a"},      // the second token does not start with ES
        {"OpenGL ES 2.0", "n/a"},          // no third space
        {"OpenGL ES V1 driver", "n/a"},    // the version does not start with a digit
        {"WebGL ES 2.0 x", "n/a"},
        {"OpenGLES 2.0 x y", "n/a"},       // "ES" is not the second token
        {"OpenGL ES 2.0 ", ""},            // nothing after the third space
        {"", "n/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDriverVersionGLES(c.version), c.driver) << c.version;
    // A null version string, which a failing glGetString returns, gives the same answer as an
    // unparsable one.
    EXPECT_EQ(ParseDriverVersionGLES(nullptr), "n/a");
}

TEST(GraphicsCapsGLESTest, VideoMemoryIsAQuarterOfThePowerOfTwoAbove)
{
    const struct
    {
        int physical;
        // The size is rounded up to a power of two and then divided by four: 1000 becomes 1024 and
        // gives 256, while 1025 becomes 2048 and gives 512. An exact power stays as it is. 2 gives
        // 0 and not 0.5, and zero or negative sizes also give 0.
        float video;
    } cases[] = {{1024, 256.0f}, {1000, 256.0f}, {1025, 512.0f}, {512, 128.0f}, {3000, 1024.0f}, {2, 0.0f},
                 {0, 0.0f}, {-5, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(EstimateVideoMemoryMB(c.physical), c.video) << c.physical;
}

TEST(TextureUnitStateGLESTest, StartsUnknownAndTexGenSaysWhatItNeeds)
{
    TextureUnitStateGLES unit;
    InitTextureUnitStateGLES(unit);
    EXPECT_EQ(unit.textureMatrix[0], 1.0f);
    EXPECT_EQ(unit.textureMatrix[1], 0.0f);
    EXPECT_EQ(unit.textureMatrix[15], 1.0f);
    // The starting values lie outside normal settings. A texture name of -1, for example, differs
    // from 0, which GL uses for "no texture bound", so the record does not claim to know the
    // binding.
    EXPECT_EQ(unit.environmentColor[3], -1.0f);
    EXPECT_EQ(unit.lodBias, 1000000.0f);
    for (const int32_t name : unit.boundTextures)
        EXPECT_EQ(name, -1);
    EXPECT_EQ(unit.colorCombiner, -1);
    EXPECT_EQ(unit.alphaCombiner, -1);
    EXPECT_EQ(unit.dimension, 0);
    EXPECT_EQ(unit.texGenMode, -1);
    EXPECT_TRUE(unit.matrixIsIdentity);
    EXPECT_FALSE(unit.projectedTexCoords || unit.texGenNeedsPosition || unit.texGenNeedsNormal);

    // Indexed by the mode: 2 and 3 need the position, 1, 4 and 5 the normal, and 0 neither. One
    // unit goes through all modes in turn, so flags must be cleared as well as set: the step from
    // 1 to 2 drops the normal, and the step from 3 to 4 drops the position.
    const bool needsPosition[] = {false, false, true, true, false, false};
    const bool needsNormal[] = {false, true, false, false, true, true};
    for (int mode = 0; mode <= 5; ++mode)
    {
        SetTexGenGLES(unit, mode);
        EXPECT_EQ(unit.texGenMode, mode);
        EXPECT_EQ(unit.texGenNeedsPosition, needsPosition[mode]) << mode;
        EXPECT_EQ(unit.texGenNeedsNormal, needsNormal[mode]) << mode;
    }
}

// A scripted driver in the no-op mode.
class ScriptedCapsTest : public ::testing::Test
{
protected:
    void SetUp() override { InitGraphicsCaps(); }
    void TearDown() override
    {
        // What Detect changed is global and would reach the next test: the mode, the script, the
        // table pointer, the extension query and the capability record are each put back.
        SetGlesMode(GlesMode::Real);
        ResetGlesNoOpScript();
        g_GlesEntryPoints = nullptr;
        SetGLExtensionStringQuery(nullptr);
        InitGraphicsCaps();
    }

    // A complete PowerVR-like 2.0 driver, returned by value so that a test can erase strings or
    // add missing functions before it passes the script to Detect.
    static GlesNoOpScript Script(const char* renderer, const char* extensions)
    {
        GlesNoOpScript script;
        script.api = 2;
        script.strings[GL_RENDERER] = renderer;
        script.strings[GL_VENDOR] = "Imagination Technologies";
        script.strings[GL_VERSION] = "OpenGL ES 2.0 IMGSGX543-97";
        script.strings[GL_EXTENSIONS] = extensions;
        script.integers[GL_MAX_VERTEX_ATTRIBS] = {16};
        script.integers[GL_MAX_VARYING_VECTORS] = {8};
        script.integers[GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS] = {4};
        // The two sample limits differ on purpose, 4 here and 2 below, so that the detected value
        // tells which of the two enums was queried.
        script.integers[GL_MAX_SAMPLES] = {4};
        script.integers[0x9135] = {2}; // GL_MAX_SAMPLES_IMG
        return script;
    }

    // Runs detection on the 2.0 device's table; returns the console text.
    static std::string Detect(const GlesNoOpScript& script, int physicalMemoryMB = 1024)
    {
        // The capability record is not reset in here. A test can therefore preset fields such as
        // hasMultisampling, and a test that calls Detect repeatedly has to call InitGraphicsCaps
        // itself.
        SetGlesNoOpScript(script);
        SetGlesMode(GlesMode::NoOp);
        LoadEntryPointsGLES20();
        GfxDeviceServices services;
        // A static local can be read by a lambda without a capture, so the memory size reaches the
        // service callback that way. It is assigned on every call, not just initialised, because
        // later calls may pass another size.
        static int s_Memory;
        s_Memory = physicalMemoryMB;
        services.getPhysicalMemoryMB = [] { return s_Memory; };
        ScopedGfxDeviceServices scoped(services);
        ConsoleCapture console;
        DetectGraphicsCapsGLES(g_GraphicsCaps);
        // The text is copied out while the capture and the scoped services are still in place;
        // both end with the function.
        return console.Text();
    }
};

TEST_F(ScriptedCapsTest, IdentityLimitsVendorAndConsole)
{
    const std::string console = Detect(Script("PowerVR SGX 543", "GL_EXT_debug_marker GL_OES_get_program_binary"));
    const GraphicsCaps& caps = g_GraphicsCaps;
    EXPECT_EQ(caps.rendererString, "PowerVR SGX 543");
    EXPECT_EQ(caps.vendorString, "Imagination Technologies");
    EXPECT_EQ(caps.versionString, "OpenGL ES 2.0 IMGSGX543-97");
    EXPECT_EQ(caps.fixedVersionString, caps.versionString);
    EXPECT_EQ(caps.driverVersionString, "IMGSGX543-97");
    // Detect's default of 1024 MB is already a power of two, so a quarter of it is 256.
    EXPECT_EQ(caps.videoMemoryMB, 256.0f);
    EXPECT_EQ(caps.maxVertexAttribs, 16);
    EXPECT_EQ(caps.maxVaryingVectors, 8);
    EXPECT_EQ(caps.maxVertexTextureUnits, 4);
    EXPECT_EQ(caps.maxSamplesQuery, unsigned(GL_MAX_SAMPLES));
    // The script would answer 4 for this limit, so 0 can only mean that the value was left alone.
    EXPECT_EQ(caps.maxSamples, 0) << "not queried without multisampling";
    EXPECT_TRUE(caps.isPowerVR);
    EXPECT_FALSE(caps.isMali || caps.isAdreno || caps.isTegra || caps.isIntel || caps.isVivante);
    // Expected together with the PowerVR renderer string of this script.
    EXPECT_TRUE(caps.clearDiscardedSurfaces);
    EXPECT_TRUE(caps.hasDebugMarkers);
    EXPECT_FALSE(caps.hasAlphaTestQCOM);
    EXPECT_FALSE(caps.hasDebugOutput);
    EXPECT_NE(console.find("Renderer: PowerVR SGX 543\n"), std::string::npos) << console;
    EXPECT_NE(console.find("Vendor:   Imagination Technologies\n"), std::string::npos);
    EXPECT_NE(console.find("Version:  OpenGL ES 2.0 IMGSGX543-97\n"), std::string::npos);
    EXPECT_NE(console.find("GL_EXT_debug_marker GL_OES_get_program_binary"), std::string::npos);
}

TEST_F(ScriptedCapsTest, VendorFlagsFollowTheRenderer)
{
    const struct
    {
        const char* renderer;
        bool GraphicsCaps::*flag;
    } cases[] = {{"Mali-T760", &GraphicsCaps::isMali},       {"Adreno (TM) 330", &GraphicsCaps::isAdreno},
                 {"NVIDIA Tegra 3", &GraphicsCaps::isTegra},  {"Intel(R) HD Graphics", &GraphicsCaps::isIntel},
                 {"Vivante GC1000", &GraphicsCaps::isVivante}, {"PowerVR Rogue G6430", &GraphicsCaps::isPowerVR}};
    for (const auto& c : cases)
    {
        // Detection starts from a fresh record for each renderer, so that a flag set for the
        // previous one cannot count towards the sum below.
        InitGraphicsCaps();
        Detect(Script(c.renderer, ""));
        EXPECT_TRUE(g_GraphicsCaps.*c.flag) << c.renderer;
        // Adding the six bools counts the flags set. Exactly one rules out a renderer name that
        // matches two vendors.
        const int set = g_GraphicsCaps.isPowerVR + g_GraphicsCaps.isMali + g_GraphicsCaps.isAdreno +
                        g_GraphicsCaps.isTegra + g_GraphicsCaps.isIntel + g_GraphicsCaps.isVivante;
        EXPECT_EQ(set, 1) << c.renderer;
    }
    InitGraphicsCaps();
    Detect(Script("powervr lower case", ""));
    EXPECT_FALSE(g_GraphicsCaps.isPowerVR) << "case-sensitive";
}

TEST_F(ScriptedCapsTest, MissingStringsAndFeaturesWithoutEntryPoints)
{
    GlesNoOpScript script = Script("Adreno (TM) 320", "GL_EXT_debug_marker GL_QCOM_alpha_test GL_KHR_debug");
    script.strings.erase(GL_VERSION);
    script.strings.erase(GL_VENDOR);
    // Both callback names have to be missing, because the loader falls back to the plain name when
    // the KHR one is absent. The extensions stay listed, which shows that an extension string
    // alone does not turn on markers or debug output.
    script.missing = {"glPopGroupMarkerEXT", "glDebugMessageCallbackKHR", "glDebugMessageCallback"};
    // Set before Detect, which keeps them: multisampling makes the sample limit be queried, and
    // the enum stored here is the one used for it.
    g_GraphicsCaps.hasMultisampling = true;
    g_GraphicsCaps.maxSamplesQuery = 0x9135;
    Detect(script, 0);
    const GraphicsCaps& caps = g_GraphicsCaps;
    EXPECT_EQ(caps.versionString, "<unknown>");
    EXPECT_EQ(caps.vendorString, "<unknown>");
    EXPECT_EQ(caps.driverVersionString, "n/a");
    // With 0 MB reported, the field keeps the value of a default-constructed record instead of
    // becoming 0.
    EXPECT_EQ(caps.videoMemoryMB, GraphicsCaps().videoMemoryMB) << "unknown memory keeps the estimate";
    EXPECT_EQ(caps.maxSamples, 2) << "the device's query";
    EXPECT_FALSE(caps.hasDebugMarkers) << "the pop entry point is missing";
    EXPECT_TRUE(caps.hasAlphaTestQCOM);
    EXPECT_FALSE(caps.hasDebugOutput) << "no callback entry point";
}

TEST_F(ScriptedCapsTest, MissingExtensionStringIsPrinted)
{
    GlesNoOpScript script = Script("Mali-400", "");
    // The key is erased, not left as an empty string, so that the driver has no extension string
    // at all; this is the case that must be reported on the console.
    script.strings.erase(GL_EXTENSIONS);
    const std::string console = Detect(script);
    EXPECT_NE(console.find("glGetString(GL_EXTENSIONS) - failure"), std::string::npos) << console;
}

TEST_F(ScriptedCapsTest, EntryPointTablesOfBothDevices)
{
    // A 2.0 driver with only the EXT query names and the OES buffer mapping.
    GlesNoOpScript script = Script("Mali-400", "GL_EXT_occlusion_query_boolean GL_OES_mapbuffer "
                                               "GL_OES_get_program_binary GL_KHR_debug GL_EXT_disjoint_timer_query");
    // Without the KHR names the loader has to take the plain debug functions, which are compared
    // further down.
    script.missing = {"glDebugMessageControlKHR", "glDebugMessageCallbackKHR"};
    SetGlesNoOpScript(script);
    SetGlesMode(GlesMode::NoOp);
    LoadEntryPointsGLES20();
    const GlesEntryPoints& es2 = GetGlesEntryPointsGLES20();
    EXPECT_EQ(g_GlesEntryPoints, &es2);
    // Looking the same name up again gives the address to compare with, so the test shows which
    // spelling was chosen without calling the function.
    EXPECT_EQ(reinterpret_cast<void*>(es2.genQueries), LoadGLEntryPoint("glGenQueriesEXT"));
    EXPECT_EQ(reinterpret_cast<void*>(es2.unmapBuffer), LoadGLEntryPoint("glUnmapBufferOES"));
    EXPECT_EQ(reinterpret_cast<void*>(es2.mapBuffer), LoadGLEntryPoint("glMapBufferOES"));
    // The script lists only the OES mapping extension, so the 2.0 table offers whole-buffer
    // mapping and no range mapping.
    EXPECT_EQ(es2.mapBufferRange, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(es2.getProgramBinary), LoadGLEntryPoint("glGetProgramBinaryOES"));
    // Uniform blocks, indexed buffer binding and multisampled renderbuffers are functions of ES
    // 3.0; code that uses this table must expect null for them.
    EXPECT_EQ(es2.getActiveUniformBlockiv, nullptr);
    EXPECT_EQ(es2.bindBufferBase, nullptr);
    EXPECT_EQ(es2.renderbufferStorageMultisample, nullptr);
    // Neither KHR name: the plain names.
    EXPECT_EQ(reinterpret_cast<void*>(es2.debugMessageControl), LoadGLEntryPoint("glDebugMessageControl"));
    EXPECT_NE(es2.debugMessageCallback, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(es2.queryCounter), LoadGLEntryPoint("glQueryCounterEXT"));
    // The comparison above would also hold if both sides were null, so the pointer is checked
    // separately.
    EXPECT_NE(es2.queryCounter, nullptr);

    script.api = 3;
    // With nothing missing, the KHR debug names must win over the plain ones. The extension string
    // is unchanged and still offers the EXT and OES names, yet the 3.0 table has to take the core
    // functions.
    script.missing.clear();
    SetGlesNoOpScript(script);
    LoadES3EntryPoints();
    const GlesEntryPoints& es3 = GetGlesEntryPointsGLES30();
    // Loading the 3.0 table moves the global pointer to it. The two devices have separate tables,
    // so es2 still refers to the other one.
    EXPECT_EQ(g_GlesEntryPoints, &es3);
    EXPECT_EQ(reinterpret_cast<void*>(es3.genQueries), LoadGLEntryPoint("glGenQueries"));
    EXPECT_EQ(reinterpret_cast<void*>(es3.getProgramBinary), LoadGLEntryPoint("glGetProgramBinary"));
    EXPECT_NE(es3.bindBufferBase, nullptr);
    EXPECT_NE(es3.renderbufferStorageMultisample, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(es3.debugMessageControl), LoadGLEntryPoint("glDebugMessageControlKHR"));
    // Null although GL_OES_mapbuffer is still listed: ES 3.0 has range mapping and framebuffer
    // invalidation in its core, and this table leaves out the older calls.
    EXPECT_EQ(es3.mapBuffer, nullptr);
    EXPECT_EQ(es3.discardFramebuffer, nullptr);

    // The plain name is returned when it exists, and null when the function cannot be found.
    EXPECT_EQ(LoadGLEntryPointSuffixed("glMapBufferRange"), LoadGLEntryPoint("glMapBufferRange"));
    EXPECT_EQ(LoadGLEntryPointSuffixed("glNoSuchFunction"), nullptr);
}

class MesaCapsTest : public GlesSupportTest
{
};

TEST_F(MesaCapsTest, LlvmpipeIsNoVendorOfTheWorkarounds)
{
    // Each round makes its own context, which is destroyed at the end of the round. Making it also
    // fills g_GraphicsCaps, which is read straight after.
    for (int api : {2, 3})
    {
        std::unique_ptr<GlesContext> context = MakeSupportContext(api);
        KELTO_REQUIRE_GLES_CONTEXT(context);
        const GraphicsCaps& caps = g_GraphicsCaps;
        EXPECT_NE(caps.rendererString.find("llvmpipe"), std::string::npos) << caps.rendererString;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(caps.driverVersionString.rfind("Mesa ", 0), 0u) << caps.versionString;
        EXPECT_FALSE(caps.isPowerVR) << "read from the renderer, not forced";
        EXPECT_GE(caps.maxVertexAttribs, 16);
        EXPECT_GE(caps.maxVaryingVectors, 8);
        EXPECT_EQ(caps.hasDebugOutput, HasGLExtension("GL_KHR_debug"));
        EXPECT_EQ(caps.hasDebugMarkers, HasGLExtension("GL_EXT_debug_marker"));
        EXPECT_EQ(caps.maxSamples > 0, api == 3) << "queried only with multisampling";
    }

    // A GPU profile makes Mesa answer as a PowerVR for the workarounds.
    SetGlesGpuProfile(GlesGpuProfile{"PowerVR SGX 554", "Imagination Technologies", ""});
    // Made after the profile is set, because the renderer and vendor strings are read while the
    // context is created; a profile set later would not change the flags.
    std::unique_ptr<GlesContext> context = MakeSupportContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    EXPECT_TRUE(g_GraphicsCaps.isPowerVR);
    EXPECT_EQ(g_GraphicsCaps.vendorString, "Imagination Technologies");
}
} // namespace
