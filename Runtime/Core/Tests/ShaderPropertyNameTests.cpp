/*
 * Checks how shader property names turn into integer ids and back. A FastPropertyName is either
 * matched to a built-in, whose id has high bits set, or given a number from a shared registry that
 * counts from 0. That registry outlives the name objects, so the expected numbers depend on the
 * order in which a test constructs its names and on the fixture clearing the registry first. Other
 * tests look names up through the built-in lists and by hash.
 */
#include "Runtime/Core/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Releases the registry on both sides of a test, so numbering starts at 0 whatever ran before and
// nothing registered here reaches tests outside this fixture.
class ShaderPropertyNames : public ::testing::Test
{
protected:
    void SetUp() override { ReleasePropertyNames(); }
    void TearDown() override { ReleasePropertyNames(); }
};
} // namespace

TEST_F(ShaderPropertyNames, RegisteredNamesCountFromZeroOnce)
{
    FastPropertyName mainTex("_MainTex");
    FastPropertyName color("_Color");
    EXPECT_EQ(mainTex.index, 0);
    EXPECT_EQ(color.index, 1);
    EXPECT_EQ(FastPropertyName("_MainTex").index, 0); // no new id
    EXPECT_EQ(FastPropertyName("_Cutoff").index, 2);
    EXPECT_STREQ(color.GetName(), "_Color");
    EXPECT_FALSE(mainTex.IsBuiltin());

    ReleasePropertyNames();
    // color was built before the release and still holds 1, while the same name now gets 0: ids
    // must not be kept across a release.
    EXPECT_EQ(FastPropertyName("_Color").index, 0); // a fresh registry starts over
}

TEST_F(ShaderPropertyNames, BuiltinNamesEncodeKindAndIndex)
{
    struct Case
    {
        const char* name;
        uint32_t id;
        const char* canonical;
    };
    // The top two bits give the kind and the rest the index within that kind: 0x40000000 | 63 is
    // entry 63. Some names are aliases: glstate_light2_position has entry 10, and GetName answers
    // with the canonical kelto_LightPosition2.
    const Case cases[] = {
        {"kelto_LightColor0", 0x40000000u, "kelto_LightColor0"},
        {"_Time", 0x40000000u | 63, "_Time"},
        {"_glesFogParams", 0x40000000u | 117, "_glesFogParams"},
        {"kelto_RandomRotation16_TexelSize", 0x40000000u | 100, "kelto_RandomRotation16_TexelSize"},
        {"glstate_light2_position", 0x40000000u | 10, "kelto_LightPosition2"},
        {"kelto_MatrixV", 0x80000000u, "kelto_MatrixV"},
        {"_LightMatrix0", 0x80000000u | 14, "_LightMatrix0"},
        {"kelto_World2Shadow", 0x80000000u | 5, "_World2Shadow"},
        {"kelto_World2Shadow3", 0x80000000u | 8, "_World2Shadow3"},
        {"white", 0xC0000000u, "white"},
        {"kelto_RandomRotation16", 0xC0000000u | 13, "kelto_RandomRotation16"},
    };
    for (const Case& c : cases)
    {
        const FastPropertyName name(c.name);
        // Compared as unsigned because ids from 0x80000000 up are negative in a signed 32-bit
        // index.
        EXPECT_EQ(uint32_t(name.index), c.id) << c.name;
        EXPECT_TRUE(name.IsBuiltin()) << c.name;
        EXPECT_STREQ(name.GetName(), c.canonical) << c.name;
    }
    const FastPropertyName matrix("glstate_matrix_projection");
    EXPECT_TRUE(matrix.IsBuiltinMatrix());
    EXPECT_FALSE(matrix.IsBuiltinVector());
    EXPECT_EQ(matrix.GetBuiltinIndex(), 1);

    // Built-ins do not use up registration numbers; instance matrices and
    // case variants are ordinary names.
    EXPECT_EQ(FastPropertyName("glstate_matrix_mvp").index, 0);
    EXPECT_EQ(FastPropertyName("_time").index, 1);
}

TEST_F(ShaderPropertyNames, BuiltinListsAreComplete)
{
    int index = -1;
    // Each name must lead back to its own position, which also rules out duplicates: of two equal
    // names, one would report the other's index.
    for (int i = 0; i < kBuiltinVectorParamCount; ++i)
    {
        ASSERT_NE(GetBuiltinVectorParamName(i), nullptr) << i;
        ASSERT_TRUE(IsBuiltinVectorParam(GetBuiltinVectorParamName(i), index));
        EXPECT_EQ(index, i);
    }
    for (int i = 0; i < kBuiltinMatrixParamCount; ++i)
    {
        ASSERT_TRUE(IsBuiltinMatrixParam(GetBuiltinMatrixParamName(i), index));
        EXPECT_EQ(index, i);
    }
    for (int i = 0; i < kBuiltinTexEnvParamCount; ++i)
    {
        ASSERT_TRUE(IsBuiltinTexEnvParam(GetBuiltinTexEnvParamName(i), index));
        EXPECT_EQ(index, i);
    }
    for (int i = 0; i < kBuiltinInstanceMatrixParamCount; ++i)
    {
        ASSERT_TRUE(IsBuiltinInstanceMatrixParam(GetBuiltinInstanceMatrixParamName(i), index));
        EXPECT_EQ(index, i);
    }
    ASSERT_TRUE(IsBuiltinInstanceVectorParam("kelto_Scale", index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(IsBuiltinInstanceMatrixParam("_glesNormalMatrix", index));
    EXPECT_EQ(index, 14);
    // An index equal to the count is one past the end and yields null; the instance vector list
    // ends after entry 0.
    EXPECT_EQ(GetBuiltinVectorParamName(kBuiltinVectorParamCount), nullptr);
    EXPECT_EQ(GetBuiltinInstanceVectorParamName(1), nullptr);

    // Each list answers only for its own names; a miss leaves index alone.
    index = -7;
    EXPECT_FALSE(IsBuiltinMatrixParam("_Time", index));
    EXPECT_FALSE(IsBuiltinInstanceMatrixParam("kelto_MatrixV", index));
    EXPECT_FALSE(IsBuiltinVectorParam("kelto_Scale", index));
    EXPECT_FALSE(IsBuiltinTexEnvParam("glstate_matrix_mvp", index));
    EXPECT_EQ(index, -7);
}

TEST_F(ShaderPropertyNames, UninitialisedNames)
{
    EXPECT_STREQ(FastPropertyName().GetName(), "<noninit>");
    FastPropertyName name;
    name.index = 12345; // never given out
    EXPECT_STREQ(name.GetName(), "<noninit>");
    FastPropertyName fromNull(nullptr);
    EXPECT_EQ(fromNull.index, -1);
}

TEST_F(ShaderPropertyNames, HashesAreLow28BitsOfCrc32)
{
    // 0xCBF43926 is the standard CRC-32 check value for these nine digits; the mask drops its top
    // four bits, leaving 0x0BF43926.
    EXPECT_EQ(GetPropertyNameHash("123456789"), 0xCBF43926u & 0x0FFFFFFFu);
    EXPECT_EQ(GetPropertyNameHash(""), 0u);

    EXPECT_EQ(FindPropertyByHash(GetPropertyNameHash("_MainTex")), -1); // nothing registered
    const FastPropertyName mainTex("_MainTex");
    const FastPropertyName time("_Time");
    EXPECT_EQ(FindPropertyByHash(GetPropertyNameHash("_MainTex")), mainTex.index);
    EXPECT_EQ(FindPropertyByHash(GetPropertyNameHash("_Time")), time.index);
    EXPECT_EQ(FindPropertyByHash(GetPropertyNameHash("_NeverSeen")), -1);
}
