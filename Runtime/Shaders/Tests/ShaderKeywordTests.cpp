/*
 * Pins down how keyword names become bit numbers and how those numbers combine into 64-bit sets.
 * Names go through one process-wide registry that hands out IDs in order of first lookup, after a
 * fixed block of built-in names. The fixture empties that registry and the global set around each
 * test, so the expected IDs can be written as plain numbers. The later tests cover what depends on
 * the registry or the global set: cached IDs that must notice a clean-up, and scopes that must put
 * the global set back, even when a pass throws.
 */
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Shaders/ApplyPass.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
// Both the registry and gShaderKeywords outlive a test, so they are cleared on both sides: before,
// against leftovers of other tests, and after, so none are passed on.
class ShaderKeywordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShaderKeywordRegistry::Cleanup();
        gShaderKeywords = 0;
    }
    void TearDown() override
    {
        ShaderKeywordRegistry::Cleanup();
        gShaderKeywords = 0;
    }
};

// A device whose fixed-function lighting call fails, as a pass can throw
// half-way through.
class ThrowingDevice : public RecordingNullGfxDevice
{
public:
    void SetFFLighting(bool, bool, ColorMaterialMode) override { throw std::runtime_error("device lost"); }
};
} // namespace

TEST_F(ShaderKeywordTest, BuiltinKeywordsHoldTheirIDs)
{
    // The index in this table is the expected bit number, for example 6 for "SHADOWS_DEPTH", so
    // the order of the entries matters.
    const char* const table[] = {
        "SPOT",          "DIRECTIONAL",    "DIRECTIONAL_COOKIE", "POINT",          "POINT_COOKIE",
        "SHADOWS_OFF",   "SHADOWS_DEPTH",  "SHADOWS_SCREEN",     "SHADOWS_CUBE",   "SHADOWS_SOFT",
        "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF", "LIGHTMAP_ON",  "DIRLIGHTMAP_OFF",
        "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON",  "HDR_LIGHT_PREPASS_ON",
    };
    // The first name ever looked up, even a custom one, registers the built-ins first.
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("MY_KEYWORD"), 19);
    for (int id = 0; id < 19; ++id)
    {
        EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate(table[id]), id) << table[id];
        EXPECT_STREQ(ShaderKeywordRegistry::GetName(id), table[id]);
    }
    // This time a built-in is the first lookup. The count of 19 also shows that "MY_KEYWORD" is
    // gone.
    ShaderKeywordRegistry::Cleanup();
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("SHADOWS_DEPTH"), 6) << "whatever was looked up before";
    EXPECT_EQ(ShaderKeywordRegistry::GetCount(), 19);
}

TEST_F(ShaderKeywordTest, NamesAreExactAndTakeIDsInOrder)
{
    const struct
    {
        const char* name;
        int id;
    } cases[] = {
        {"spot", 19}, // case matters: not "SPOT"
        {"", 20},     // an ordinary name
        {"SPOT", 0},
        {"spot", 19},
        {"FOG_ON", 21},
    };
    // The cases share one registry and must run in order: the second "spot" reuses 19, so "FOG_ON"
    // gets 21 and not 22.
    for (const auto& c : cases)
        EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate(c.name), c.id) << "'" << c.name << "'";
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate(nullptr), 20) << "null reads as the empty name";
}

TEST_F(ShaderKeywordTest, AFullRegistryRefusesNewNamesWithoutTouchingAnyBit)
{
    // The first lookup returns 19, so i starts there and each name carries its own ID. The last
    // one registered is "K63" with ID 63, which brings the count to 64.
    for (int i = ShaderKeywordRegistry::GetOrCreate("K19"); ShaderKeywordRegistry::GetCount() < 64; ++i)
        ShaderKeywordRegistry::GetOrCreate(("K" + std::to_string(i + 1)).c_str());
    ASSERT_EQ(ShaderKeywordRegistry::GetCount(), 64);

    ConsoleCapture console;
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("ONE_TOO_MANY"), 64);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("ONE_TOO_MANY"), 64);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("ANOTHER"), 64);
    EXPECT_EQ(ShaderKeywordRegistry::GetCount(), 64);
    EXPECT_EQ(console.Count("keyword 'ONE_TOO_MANY' is ignored"), 1) << "logged once per name";
    EXPECT_EQ(console.Count("keyword 'ANOTHER' is ignored"), 1);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("K19"), 19) << "a known name still answers";

    // The refused ID sets no bit: never bit 0 ("SPOT").
    EXPECT_EQ(BuildShaderKeywordSet({"ONE_TOO_MANY"}), 0u);
    ShaderKeywordSet set = 0;
    // Shifting a 64-bit value by 64 is undefined in C++ and may wrap round to bit 0, so ID 64 has
    // to be caught before any shift.
    EnableShaderKeyword(set, 64);
    EXPECT_EQ(set, 0u);
    EXPECT_FALSE(IsShaderKeywordEnabled(~ShaderKeywordSet(0), 64));
    EXPECT_EQ(BuildShaderKeywordSet({"SPOT", "ONE_TOO_MANY", "K63"}), (1ull << 0) | (1ull << 63));
}

TEST_F(ShaderKeywordTest, SetsFromNameLists)
{
    EXPECT_EQ(BuildShaderKeywordSet({}), 0u);
    EXPECT_EQ(BuildShaderKeywordSet({"POINT", "POINT", "LIGHTMAP_ON"}), (1ull << 3) | (1ull << 13));
    // New names register in list order.
    EXPECT_EQ(BuildShaderKeywordSet({"B_KEY", "A_KEY"}), (1ull << 19) | (1ull << 20));
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("A_KEY"), 20);
}

TEST_F(ShaderKeywordTest, CachedIDsFollowTheRegistryAcrossCleanup)
{
    // Constructing the object registers nothing: "EARLY_KEYWORD" still gets 19, and the cached
    // name gets 20 when its ID is first asked for.
    CachedShaderKeyword cached("LATE_KEYWORD");
    ShaderKeywordRegistry::GetOrCreate("EARLY_KEYWORD");
    EXPECT_EQ(cached.GetID(), 20);
    EXPECT_EQ(cached.GetMask(), 1ull << 20);

    // After a clean-up the name comes first: the cached ID must not stay 20.
    ShaderKeywordRegistry::Cleanup();
    EXPECT_EQ(cached.GetID(), 19);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("EARLY_KEYWORD"), 20);
    EXPECT_EQ(cached.GetID(), 19);
}

TEST_F(ShaderKeywordTest, ScopeAddsAMaterialsSetAndRestoresTheGlobalOne)
{
    // Two different bits tell adding from replacing: inside the scope the set is 2 + 8192.
    gShaderKeywords = 1ull << 1;
    {
        ShaderKeywordsScope scope(1ull << 13);
        EXPECT_EQ(gShaderKeywords, (1ull << 1) | (1ull << 13));
    }
    EXPECT_EQ(gShaderKeywords, 1ull << 1);
}

TEST_F(ShaderKeywordTest, TheGlobalSetIsRestoredWhenAPassThrows)
{
    // The inner block releases the pass while this device is still current, and the device is
    // unset before it goes out of scope.
    ThrowingDevice device;
    SetGfxDevice(&device);
    {
        PassPtr pass(MakePass("P"));
        gShaderKeywords = 1ull << 5;
        EXPECT_THROW(
            {
                ShaderKeywordsScope scope(1ull << 9);
                Shadewright::ApplyPass(*pass, 0, nullptr, 1ull << 9);
            },
            std::runtime_error);
        EXPECT_EQ(gShaderKeywords, 1ull << 5);
    }
    SetGfxDevice(nullptr);
}
