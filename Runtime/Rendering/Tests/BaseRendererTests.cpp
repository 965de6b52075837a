// The render node base: lightmap indices, the custom property hash and the
// per-draw LOD fade and inverse scale.
#include "Runtime/Rendering/Tests/RenderingTestFixture.h"

#include "Runtime/Shaders/CustomPropertyBlock.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

namespace
{
// Stored and read values differ at 255: it means no index and reads back as -1.
TEST_F(RenderingTest, LightmapIndexTable)
{
    struct Case
    {
        int set;
        int stored;
        int read;
        bool lightmapped;
        bool hasIndex;
        bool error;
    };
    // 254 has an index yet is not lightmapped, so 253 is the last value that selects a lightmap.
    // 300 is stored as 255 with an error; cutting it to a byte would give 44.
    const Case cases[] = {
        {-1, 255, -1, false, false, false}, {0, 0, 0, true, true, false},       {253, 253, 253, true, true, false},
        {254, 254, 254, false, true, false}, {255, 255, -1, false, false, false}, {300, 255, -1, false, false, true},
    };
    TestRenderer& renderer = MakeRenderer("r");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        // Starts from 7 so that a call that stores nothing shows up, and before the capture so
        // that its output is not counted.
        renderer.SetLightmapIndex(7);
        ConsoleCapture console;
        renderer.SetLightmapIndex(c.set);
        EXPECT_EQ(renderer.m_LightmapIndex, c.stored);
        EXPECT_EQ(renderer.GetLightmapIndex(), c.read);
        EXPECT_EQ(renderer.IsLightmapped(), c.lightmapped);
        EXPECT_EQ(renderer.HasLightmapIndex(), c.hasIndex);
        EXPECT_EQ(console.Count("Lightmap index must be less than 256"), c.error ? 1 : 0);
    }
}

TEST_F(RenderingTest, PropertyHashFollowsTheFloatValuesOnly)
{
    TestRenderer& a = MakeRenderer("a");
    TestRenderer& b = MakeRenderer("b");
    a.UpdatePropertyBlockHash();
    EXPECT_EQ(a.m_CustomPropertiesHash, 0u);

    const float color[4] = {0.25f, 0.5f, 1, 2};
    a.GetCustomPropertiesForWrite().AddPropertyVector(3, color);
    a.UpdatePropertyBlockHash();
    // Other names, same bytes: one batch.
    b.GetCustomPropertiesForWrite().AddPropertyVector(9, color);
    b.UpdatePropertyBlockHash();
    EXPECT_NE(a.m_CustomPropertiesHash, 0u);
    EXPECT_EQ(a.m_CustomPropertiesHash, b.m_CustomPropertiesHash);

    // With 2 replaced by 2.5 the bytes differ, and the hash follows once it is recomputed.
    b.GetCustomPropertiesForWrite().ReplacePropertyComponent(9, 4, 3, 2.5f);
    b.UpdatePropertyBlockHash();
    EXPECT_NE(a.m_CustomPropertiesHash, b.m_CustomPropertiesHash);

    // Clearing drops the block and resets the hash by itself, with no UpdatePropertyBlockHash
    // call.
    a.ClearCustomProperties();
    EXPECT_EQ(a.m_CustomProperties, nullptr);
    EXPECT_EQ(a.m_CustomPropertiesHash, 0u);
}

// A fade of exactly 0.999f is the resting value that turns the keyword off; 1.0 and 0.9989 on
// either side of it, and 0, turn it on.
TEST_F(RenderingTest, LODFadeSwitchesTheKeywordOffOnlyAtRest)
{
    const int keyword = GetLODFadeKeyword();
    ASSERT_GE(keyword, 0);
    struct Case
    {
        float fade;
        bool on;
    };
    const Case cases[] = {{0.999f, false}, {0.0f, true}, {1.0f, true}, {0.5f, true}, {0.9989f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fade);
        // The keyword starts in the state opposite to the expected one, so the call itself has to
        // switch it.
        gShaderKeywords = c.on ? 0 : ShaderKeywordMask(keyword);
        SetupLODFadeAndInverseScale(Device(), c.fade, 0.25f);
        EXPECT_EQ(IsShaderKeywordEnabled(gShaderKeywords, keyword), c.on);
        const Vector4f scale = Device().GetBuiltinParamValues().instanceVectors[kShaderInstanceVecScale];
        EXPECT_EQ(scale, Vector4f(0, 0, c.fade, 0.25f));
    }
    // The mask is global and would carry over into later tests.
    gShaderKeywords = 0;
}
} // namespace
