/*
 * Pins down the capability record: its starting values, how InitGraphicsCaps restores them, and
 * which switches SetGraphicsCapsSwitches changes for each renderer. Two tables of member pointers
 * let the tests walk the boolean switches by name, split by the value they start with. The first
 * two tests work on the global g_GraphicsCaps, which the fixture resets around each test; the
 * others use local records. For GLES 2 some switches depend on extension fields, which have to be
 * filled in before the call.
 */
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Resets the global record both before and after, so a test neither depends on what ran earlier
// nor leaks its changes into what runs next.
class GraphicsCapsTest : public ::testing::Test
{
protected:
    void SetUp() override { InitGraphicsCaps(); }
    void TearDown() override { InitGraphicsCaps(); }
};

// The switches that start false, by name, for counting what a back end sets.
struct NamedSwitch
{
    const char* name;
    // A pointer to member, not to a value, so one table can be read against any record with
    // caps.*field.
    bool GraphicsCaps::*field;
};

// SwitchesSetTrue returns names in this order, so moving a row also changes the list expected for
// Metal. A switch missing here goes unnoticed by the tests that expect an empty list.
const NamedSwitch kStartFalseSwitches[] = {
    {"hasBlendSub", &GraphicsCaps::hasBlendSub},
    {"hasBlendLogicOps", &GraphicsCaps::hasBlendLogicOps},
    {"has3DTextures", &GraphicsCaps::has3DTextures},
    {"hasRenderToCubemap", &GraphicsCaps::hasRenderToCubemap},
    {"hasRenderTo3D", &GraphicsCaps::hasRenderTo3D},
    {"hasMipMappedRenderTextures", &GraphicsCaps::hasMipMappedRenderTextures},
    {"hasMultisampleAutoResolve", &GraphicsCaps::hasMultisampleAutoResolve},
    {"buggyMipmappedCubemaps", &GraphicsCaps::buggyMipmappedCubemaps},
    {"buggyMipmapped3DTextures", &GraphicsCaps::buggyMipmapped3DTextures},
    {"buggyDepthStencilForColorRenderTextures", &GraphicsCaps::buggyDepthStencilForColorRenderTextures},
    {"npotCompressedNeedsPowerOfTwo", &GraphicsCaps::npotCompressedNeedsPowerOfTwo},
    {"hasGrabPass", &GraphicsCaps::hasGrabPass},
    {"hasNativeShadowMaps", &GraphicsCaps::hasNativeShadowMaps},
    {"hasRGBMVertexLightmaps", &GraphicsCaps::hasRGBMVertexLightmaps},
    {"hasScreenSpaceShadows", &GraphicsCaps::hasScreenSpaceShadows},
    {"hasShadowCollectorPass", &GraphicsCaps::hasShadowCollectorPass},
    {"noSoftShadows", &GraphicsCaps::noSoftShadows},
    {"avoidFilteredShadowMaps", &GraphicsCaps::avoidFilteredShadowMaps},
    {"avoidNativeShadowMapsForSpotLights", &GraphicsCaps::avoidNativeShadowMapsForSpotLights},
    {"forceClearEveryViewport", &GraphicsCaps::forceClearEveryViewport},
    {"updateFontTexturesOnCPU", &GraphicsCaps::updateFontTexturesOnCPU},
    {"compressTexturesOnLoad", &GraphicsCaps::compressTexturesOnLoad},
    {"hasPrePassRenderLoop", &GraphicsCaps::hasPrePassRenderLoop},
};

// Kept apart from the table above because a switch that starts true would show up in
// SwitchesSetTrue even if no back end had touched it.
const NamedSwitch kStartTrueSwitches[] = {
    {"hasFixedFunction", &GraphicsCaps::hasFixedFunction},
    {"needsToSwizzleVertexColors", &GraphicsCaps::needsToSwizzleVertexColors},
    {"hasBlendFactors", &GraphicsCaps::hasBlendFactors},
    {"hasSeparateAlphaBlend", &GraphicsCaps::hasSeparateAlphaBlend},
    {"hasStencil", &GraphicsCaps::hasStencil},
};

// Returns names rather than a count, so a failed comparison prints which switches differ.
std::vector<std::string> SwitchesSetTrue(const GraphicsCaps& caps)
{
    std::vector<std::string> names;
    for (const NamedSwitch& s : kStartFalseSwitches)
        if (caps.*s.field)
            names.push_back(s.name);
    return names;
}
} // namespace

TEST_F(GraphicsCapsTest, StartingValuesBeforeAnyDevice)
{
    const GraphicsCaps& caps = g_GraphicsCaps;
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxCubeMapSize, 64);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_EQ(caps.shaderCapabilityLevel, 20);
    EXPECT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.maxLights, 8);
    EXPECT_EQ(caps.maxTextureImageUnits, 8);
    EXPECT_EQ(caps.maxTexUnits, 1);
    EXPECT_EQ(caps.maxColorTargets, 1);
    EXPECT_EQ(caps.maxVertexAttribs, 0);
    EXPECT_TRUE(caps.rendererString.empty());
    // Not part of either switch table, so it needs its own check.
    EXPECT_FALSE(caps.hasRenderToTexture);
    // Formats 0 to 14 start supported and those from 15 up do not.
    for (int i = 0; i < kTextureFormatCapsCount; ++i)
        EXPECT_EQ(caps.supportsTextureFormat[i], i <= 14) << "texture format " << i;
    // Only two render-texture formats, 7 and 9, start supported.
    for (int i = 0; i < kRenderTextureFormatCapsCount; ++i)
        EXPECT_EQ(caps.supportsRenderTextureFormat[i], i == 7 || i == 9) << "render-texture format " << i;
    for (const NamedSwitch& s : kStartTrueSwitches)
        EXPECT_TRUE(caps.*s.field) << s.name;
    EXPECT_TRUE(SwitchesSetTrue(caps).empty());
}

// Changes one field of each kind, a number, an array element, a string and a switch, so a reset
// that skipped one kind would be caught. Format 30 lies above 14 and therefore starts false.
TEST_F(GraphicsCapsTest, InitGraphicsCapsRestoresTheStartingValues)
{
    g_GraphicsCaps.maxTextureSize = 4096;
    g_GraphicsCaps.supportsTextureFormat[30] = true;
    g_GraphicsCaps.vendorString = "Vendor";
    g_GraphicsCaps.hasFixedFunction = false;
    InitGraphicsCaps();
    EXPECT_EQ(g_GraphicsCaps.maxTextureSize, 256);
    EXPECT_FALSE(g_GraphicsCaps.supportsTextureFormat[30]);
    EXPECT_TRUE(g_GraphicsCaps.vendorString.empty());
    EXPECT_TRUE(g_GraphicsCaps.hasFixedFunction);
}

TEST_F(GraphicsCapsTest, SwitchTableGivesEachBackEndItsValues)
{
    GraphicsCaps metal;
    // Returns false for a renderer it has no values for, in which case the checks below would only
    // be reading starting values.
    ASSERT_TRUE(SetGraphicsCapsSwitches(metal, kGfxRendererMetal));
    const std::vector<std::string> metalTrue = SwitchesSetTrue(metal);
    // Compares the whole list, so an extra switch fails the test just as a missing one does.
    EXPECT_EQ(metalTrue,
              (std::vector<std::string>{"hasBlendSub", "has3DTextures", "hasRenderToCubemap",
                                        "hasMipMappedRenderTextures", "hasMultisampleAutoResolve", "hasGrabPass",
                                        "hasNativeShadowMaps"}))
        << "Metal sets seven of the switches that start false";
    EXPECT_EQ(metal.maxVertexAttribs, 0) << "fields outside the table keep their values";

    GraphicsCaps gles30;
    ASSERT_TRUE(SetGraphicsCapsSwitches(gles30, kGfxRendererGLES30));
    EXPECT_TRUE(gles30.has3DTextures);
    EXPECT_TRUE(gles30.hasNativeShadowMaps);
    EXPECT_FALSE(gles30.hasMultisampleAutoResolve);
    EXPECT_FALSE(gles30.noSoftShadows);

    // Every back end clears the swizzle switch and keeps the other four that
    // start true.
    for (const GraphicsCaps* caps : {&metal, &gles30})
    {
        // Starts true, so reading false proves that the call wrote it.
        EXPECT_FALSE(caps->needsToSwizzleVertexColors);
        // These already start true, so the check is that the call did not clear them.
        EXPECT_TRUE(caps->hasFixedFunction && caps->hasBlendFactors && caps->hasSeparateAlphaBlend &&
                    caps->hasStencil);
        EXPECT_FALSE(caps->updateFontTexturesOnCPU || caps->compressTexturesOnLoad || caps->hasRGBMVertexLightmaps ||
                     caps->hasScreenSpaceShadows || caps->hasShadowCollectorPass);
    }
}

// The same renderer gives different switches depending on the record passed in. With both
// extension fields false, native shadow maps and automatic multisample resolve stay off; with both
// set, the two switches turn on.
TEST_F(GraphicsCapsTest, GLES20SwitchesFollowItsExtensions)
{
    GraphicsCaps plain;
    ASSERT_TRUE(SetGraphicsCapsSwitches(plain, kGfxRendererGLES20));
    EXPECT_FALSE(plain.hasNativeShadowMaps);
    EXPECT_FALSE(plain.hasMultisampleAutoResolve);
    EXPECT_FALSE(plain.has3DTextures);
    EXPECT_TRUE(plain.noSoftShadows);
    EXPECT_TRUE(plain.npotCompressedNeedsPowerOfTwo);
    EXPECT_FALSE(plain.needsToSwizzleVertexColors);

    GraphicsCaps extended;
    // These two are inputs to the call. hasShadowSamplers leads to hasNativeShadowMaps, and
    // hasMultisampledRenderToTexture to hasMultisampleAutoResolve, so setting them afterwards
    // would have no effect on the switches.
    extended.hasShadowSamplers = true;
    extended.hasMultisampledRenderToTexture = true;
    ASSERT_TRUE(SetGraphicsCapsSwitches(extended, kGfxRendererGLES20));
    EXPECT_TRUE(extended.hasNativeShadowMaps);
    EXPECT_TRUE(extended.hasMultisampleAutoResolve);
}

// A refused renderer must leave the record as it was. The swizzle switch is the telling one, since
// the back ends checked above all clear it.
TEST_F(GraphicsCapsTest, UnknownRendererLeavesTheSwitchesAlone)
{
    GraphicsCaps caps;
    EXPECT_FALSE(SetGraphicsCapsSwitches(caps, kGfxRendererNull));
    EXPECT_FALSE(SetGraphicsCapsSwitches(caps, 7));
    EXPECT_TRUE(caps.needsToSwizzleVertexColors);
    EXPECT_TRUE(SwitchesSetTrue(caps).empty());
}
