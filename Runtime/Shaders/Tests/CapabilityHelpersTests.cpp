/*
 * Checks the lookup of names in an extension string and the decision whether the pre-pass render
 * loop is supported. The driver and the platform are replaced by callbacks that read file-level
 * variables, so a test changes an answer by assigning a variable, without installing the callback
 * again. The driver callback also counts its calls, which shows when the extension string is
 * fetched and when a kept one is used.
 */
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/CapabilityHelpers.h"

#include <gtest/gtest.h>

namespace
{
const char* s_DriverExtensions = nullptr;
int s_DriverQueries = 0;
int s_PhysicalMemoryMB = 0;

const char* DriverExtensions()
{
    ++s_DriverQueries;
    return s_DriverExtensions;
}

// A record that passes every condition but the memory one.
GraphicsCaps PrePassCapableCaps()
{
    GraphicsCaps caps;
    caps.shaderCapabilityLevel = 30;
    caps.hasRenderToTexture = true;
    caps.supportsRenderTextureFormat[1] = true;
    caps.hasPackedDepthStencil = true;
    caps.hasTwoSidedStencil = true;
    return caps;
}
} // namespace

TEST(CapabilityHelpers, FindWholeWord)
{
    const char* list = "GL_OES_depth_texture GL_OES_depth24";
    EXPECT_TRUE(FindWholeWord(list, "GL_OES_depth24"));
    EXPECT_TRUE(FindWholeWord(list, "GL_OES_depth_texture"));
    // The name is a prefix of both words in the list, but there it is followed by '_' or '2', not
    // by a blank or the end.
    EXPECT_FALSE(FindWholeWord(list, "GL_OES_depth"));
    EXPECT_FALSE(FindWholeWord(list, "OES_depth24")) << "must start a word";
    EXPECT_FALSE(FindWholeWord(list, "GL_OES_depth_texture GL_OES_depth24")) << "a word holds no blank";
    EXPECT_FALSE(FindWholeWord(list, ""));
    EXPECT_FALSE(FindWholeWord(list, nullptr));
    EXPECT_FALSE(FindWholeWord(nullptr, "GL_OES_depth24"));
    // A later occurrence is found after a partial one.
    EXPECT_TRUE(FindWholeWord("GL_EXT_aX GL_EXT_a", "GL_EXT_a"));
}

TEST(CapabilityHelpers, HasGLExtensionAsksOnceAndRetriesWhileTheDriverGivesNone)
{
    s_DriverQueries = 0;
    s_DriverExtensions = nullptr;
    SetGLExtensionStringQuery(&DriverExtensions);
    EXPECT_FALSE(HasGLExtension("GL_OES_depth24"));
    EXPECT_FALSE(HasGLExtension("GL_OES_depth24"));
    // A null answer is not kept, so each lookup asks again until the driver has a string.
    EXPECT_EQ(s_DriverQueries, 2) << "no string yet: asked again";

    s_DriverExtensions = "GL_OES_depth24 GL_EXT_discard_framebuffer";
    EXPECT_TRUE(HasGLExtension("GL_EXT_discard_framebuffer"));
    EXPECT_FALSE(HasGLExtension("GL_EXT_discard"));
    s_DriverExtensions = nullptr; // kept: the driver is not asked again
    EXPECT_TRUE(HasGLExtension("GL_OES_depth24"));
    // The third query brought the string; the lookups after it used the kept one.
    EXPECT_EQ(s_DriverQueries, 3);

    // Removing the query also drops the kept string, since a name found just before is now
    // missing.
    SetGLExtensionStringQuery(nullptr);
    EXPECT_FALSE(HasGLExtension("GL_OES_depth24"));
    EXPECT_EQ(CheckGPUSupported(), "");
}

TEST(CapabilityHelpers, PrePassSupportNeedsTheFeaturesAnd450MiB)
{
    GfxDeviceServices services;
    // The lambda reads the variable at each call, so the loop below can change the memory size
    // while the services stay installed.
    services.getPhysicalMemoryMB = [] { return s_PhysicalMemoryMB; };
    ScopedGfxDeviceServices installed(services);

    // The limit is inclusive: 449 fails and 450 passes. A size of 0 means undetermined and does
    // not rule the feature out.
    const struct
    {
        int memoryMB;
        bool supported;
    } memoryCases[] = {{449, false}, {450, true}, {0, true}, {2048, true}};
    for (const auto& c : memoryCases)
    {
        s_PhysicalMemoryMB = c.memoryMB;
        GraphicsCaps caps = PrePassCapableCaps();
        UpdatePrePassSupport(caps);
        EXPECT_EQ(caps.hasPrePassRenderLoop, c.supported) << c.memoryMB << " MiB";
    }

    // With enough memory each missing feature clears it.
    s_PhysicalMemoryMB = 450;
    // Each entry breaks a single condition of an otherwise capable record; 29 is just below the
    // level of 30 that passes.
    void (*const removals[])(GraphicsCaps&) = {
        [](GraphicsCaps& c) { c.shaderCapabilityLevel = 29; },
        [](GraphicsCaps& c) { c.hasRenderToTexture = false; },
        [](GraphicsCaps& c) { c.supportsRenderTextureFormat[1] = false; },
        [](GraphicsCaps& c) { c.hasPackedDepthStencil = false; },
        [](GraphicsCaps& c) { c.hasTwoSidedStencil = false; },
    };
    for (auto remove : removals)
    {
        GraphicsCaps caps = PrePassCapableCaps();
        // Starts as true, so a false result proves that the update clears the flag and does not
        // merely leave it unset.
        caps.hasPrePassRenderLoop = true;
        remove(caps);
        UpdatePrePassSupport(caps);
        EXPECT_FALSE(caps.hasPrePassRenderLoop);
    }

    // Without the platform's answer the memory counts as undetermined.
    ScopedGfxDeviceServices none{GfxDeviceServices()};
    GraphicsCaps caps = PrePassCapableCaps();
    UpdatePrePassSupport(caps);
    EXPECT_TRUE(caps.hasPrePassRenderLoop);
}
