/*
 * Runs TexEnv against fake textures and a test device, and decodes packed combiner words. An
 * environment takes its defaults from InitFromProperty and its texture from Assign, then
 * PrepareData turns both, with scale, offset and an optional property sheet, into the record for a
 * draw. Environments and textures share the texture's user list, which assignment, copying and
 * destruction must keep in step, so several tests count its entries after each change.
 */
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/GraphicsDevice/TextureCombinerWord.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Shadewright;

namespace
{
class TexEnvTest : public ShaderRuntimeTest
{
};

} // namespace

TEST_F(TexEnvTest, ScaleAndOffsetNearTheirNeutralValuesKeepTheIdentity)
{
    TexEnv env;
    // This float lies a few steps above 1, so the exact comparison below passes only if the setter
    // snaps it to 1.
    env.SetScale(1.0000005f, 1);
    EXPECT_EQ(env.GetTilingX(), 1);
    EXPECT_TRUE(env.IsIdentity());
    env.SetOffset(0.0000005f, 0);
    EXPECT_EQ(env.GetOffsetX(), 0);
    EXPECT_TRUE(env.IsIdentity());

    env.SetScale(2, 1);
    EXPECT_EQ(env.GetTilingX(), 2);
    EXPECT_FALSE(env.IsIdentity());
    EXPECT_EQ(env.GetMatrix()[0], 2);
    env.SetOffset(0.25f, 0.5f);
    EXPECT_EQ(env.GetMatrix()[12], 0.25f);
    EXPECT_EQ(env.GetMatrix()[13], 0.5f);

    // Component 1 is the y scale, in the order GetScaleOffset returns: both scales, then both
    // offsets. The other three keep their values. In the matrix the scales sit at 0 and 5, the
    // offsets at 12 and 13.
    env.SetScaleOffsetComponent(1, 3);
    EXPECT_EQ(Floats(env.GetMatrix(), 16),
              Floats(std::vector<float>{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0, 1}.data(), 16));
    float st[4];
    env.GetScaleOffset(st);
    EXPECT_EQ(Floats(st, 4), Floats(std::vector<float>{2, 3, 0.25f, 0.5f}.data(), 4));
}

TEST_F(TexEnvTest, AnUnassignedEnvironmentBindsItsDefaultTexture)
{
    FakeTexture& black = MakeTexture(31);
    Device().GetBuiltinParamValues().texEnvs[kShaderTexEnvBlack]->AssignFromTexture(AsTexture(black), nullptr, -1);
    FakeTexture& grey = MakeTexture(32);
    GetGlobalPropertySheet()->SetTexture(PropertyID("_SceneGrey"), AsTexture(grey));

    // A default name can mean a builtin environment, as black does, or a texture property of the
    // global sheet. An empty name, or one set nowhere, leaves ID 0.
    const struct
    {
        const char* defaultName;
        uint32_t bound;
    } cases[] = {{"black", 31}, {"_SceneGrey", 32}, {"", 0}, {"_NotSetAnywhere", 0}};
    for (const auto& c : cases)
    {
        TexEnv env;
        env.InitFromProperty(c.defaultName, "", 0, kTexDim2D);
        env.Assign(TextureID(), kTexDim2D, nullptr, nullptr);
        EXPECT_EQ(env.GetTextureID(), TextureID(c.bound)) << c.defaultName;
        EXPECT_FALSE(env.HasAssignedTexture());
    }
}

TEST_F(TexEnvTest, PrepareDataFillsTheDrawRecord)
{
    // Unassigned: the per-dimension default texture, bound for good.
    TexEnv cube;
    cube.InitFromProperty("", "", 0, kTexDimCube);
    TextureBindingRecord record;
    cube.PrepareData(PropertyID("_Cube"), -1, nullptr, record);
    EXPECT_EQ(record.texture, TextureID(900 + kTexDimCube));
    EXPECT_EQ(record.GetDimension(), kTexDimCube);
    EXPECT_EQ(cube.GetTextureID(), TextureID(900 + kTexDimCube));

    TexEnv any;
    any.PrepareData(PropertyID("_Any"), -1, nullptr, record);
    // The default texture is chosen while the dimension is still kTexDimAny; the 2D dimension
    // shows only in the results.
    EXPECT_EQ(record.texture, TextureID(900 + kTexDimAny));
    EXPECT_EQ(record.GetDimension(), kTexDim2D) << "dimension 5 becomes 2";
    EXPECT_EQ(any.GetDimension(), kTexDim2D);
    EXPECT_TRUE(record.IsIdentityMatrix());

    // A texture with a mip bias and a UV scale, texture generation and a matrix property.
    FakeTexture& texture = MakeTexture(12);
    texture.info.mipBias = -0.5f;
    texture.info.uvScaleX = 0.5f;
    texture.info.uvScaleY = 0.25f;
    TexEnv env;
    env.InitFromProperty("", "", 0, kTexDim2D);
    env.Assign(TextureID(12), kTexDim2D, AsTexture(texture), nullptr);
    env.SetTexGen(3);
    // Scale and offset are untouched, so the 0.5 and 0.25 on the diagonal come from the texture's
    // UV scale alone.
    env.PrepareData(PropertyID("_Tex"), -1, nullptr, record);
    EXPECT_EQ(record.texture, TextureID(12));
    EXPECT_EQ(record.nameID, PropertyID("_Tex"));
    EXPECT_EQ(record.mipBias, -0.5f);
    EXPECT_EQ(record.GetTexGenMode(), 3);
    EXPECT_FALSE(record.IsIdentityMatrix()) << "a UV scale makes the matrix no identity";
    EXPECT_EQ(Floats(record.matrix, 16),
              Floats(std::vector<float>{0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}.data(), 16));

    SheetPtr sheet(new PropertySheet());
    float matrix[16];
    // Sixteen different values would show up a transposed or partly copied matrix.
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    sheet->SetFloatArray(PropertyID("_TexMatrix"), 16, matrix);
    TexEnv projected;
    projected.InitFromProperty("", "_TexMatrix", 0, kTexDim2D);
    projected.PrepareData(PropertyID("_Tex"), -1, sheet.get(), record);
    EXPECT_EQ(Floats(record.matrix, 16), Floats(matrix, 16));
    EXPECT_FALSE(record.IsIdentityMatrix());
}

TEST_F(TexEnvTest, TexturesReachTheirUsersAndAssignWithoutATextureLeaves)
{
    FakeTexture& first = MakeTexture(1);
    FakeTexture& second = MakeTexture(2);
    TexEnv a;
    TexEnv b;
    a.Assign(TextureID(1), kTexDim2D, AsTexture(first), nullptr);
    b.Assign(TextureID(1), kTexDim2D, AsTexture(first), nullptr);
    ASSERT_EQ(first.users.size(), 2u);
    EXPECT_EQ(b.GetUserIndex(), 1);

    // The list holds a, then b. Removing a moves b from place 1 to 0, and b's stored index has to
    // follow, or it would point past the end of the list.
    a.Assign(TextureID(2), kTexDim2D, AsTexture(second), nullptr);
    EXPECT_EQ(first.users.size(), 1u);
    EXPECT_EQ(b.GetUserIndex(), 0) << "the last user moved into the freed place";
    EXPECT_EQ(second.users.size(), 1u);

    // Without a texture object the earlier registration ends.
    a.Assign(TextureID(77), kTexDim2D, nullptr, nullptr);
    EXPECT_TRUE(second.users.empty());
    EXPECT_EQ(a.GetTexture(), nullptr);
    EXPECT_EQ(a.GetTextureID(), TextureID(77));

    b.OnMipBiasChanged(1.5f);
    EXPECT_EQ(b.GetMipBias(), 1.5f);
    {
        // The copy registers as a user in its own right and leaves when the block ends, so the
        // count goes from 1 to 2 and back.
        TexEnv copy(b);
        EXPECT_EQ(first.users.size(), 2u);
        EXPECT_EQ(copy.GetTexture(), AsTexture(first));
    }
    EXPECT_EQ(first.users.size(), 1u);

    // Setting a bare ID ends the registration and also drops the mip bias of 1.5 set above.
    b.SetTextureIDWithUVScale(TextureID(99), 2, 4);
    EXPECT_TRUE(first.users.empty());
    EXPECT_EQ(b.GetTextureID(), TextureID(99));
    EXPECT_EQ(b.GetAssignedTextureID(), TextureID(1)) << "the assigned ID is not changed";
    EXPECT_EQ(b.GetMipBias(), 0);
}

TEST_F(TexEnvTest, BuiltinEnvironmentsPublishTheirTexelSize)
{
    FakeTexture& lightmap = MakeTexture(60, 2, 256, 128);
    TexEnv* env = Device().GetBuiltinParamValues().texEnvs[kShaderTexEnvKeltoLightmap];
    Vector4f texel(0, 0, 0, 0);
    env->AssignFromTexture(AsTexture(lightmap), &texel, kShaderVecWhiteTexelSize + 9);
    // The texel size is 1/width, 1/height, width, height, and goes both to the caller's vector and
    // to the indexed builtin one. Powers of two have exact reciprocals, so exact comparison works.
    const float expected[4] = {1.0f / 256, 1.0f / 128, 256, 128};
    EXPECT_EQ(Floats(texel.GetPtr(), 4), Floats(expected, 4));
    EXPECT_EQ(Floats(Device().GetBuiltinParamValues().vectors[kShaderVecWhiteTexelSize + 9].GetPtr(), 4),
              Floats(expected, 4));
    env->AssignFromTexture(nullptr, nullptr, -1);
    EXPECT_FALSE(env->HasAssignedTexture());
    EXPECT_TRUE(lightmap.users.empty());
}

TEST(TextureCombinerWord, DecodesEitherForm)
{
    // Bit 15 clear: the operation is bits 8-15, no third source.
    DecodedCombiner plain = DecodeCombinerWord((2u << 24) | (5u << 16) | (3u << 8) | (2u << 2) | 3u, false);
    EXPECT_EQ(plain.operation, 3);
    EXPECT_EQ(plain.sources[0], 1);
    EXPECT_EQ(plain.modifiers[0], 1);
    EXPECT_EQ(plain.sources[1], 3);
    EXPECT_EQ(plain.modifiers[1], 2);
    EXPECT_EQ(plain.sources[2], 0);
    EXPECT_EQ(plain.modifiers[2], 0);
    EXPECT_EQ(plain.scale, 2);

    // Bit 15 set: a third source whose modifier always has its alpha bit.
    const struct
    {
        // Selector 2 gives operation 5, as selector 0 does, unless the flag is set, which turns it
        // into 10.
        uint32_t selector;
        bool flag;
        int operation;
    } operations[] = {{0, false, 5}, {1, false, 8}, {2, false, 5}, {2, true, 10}, {3, false, 9}};
    for (const auto& o : operations)
    {
        // The selector fills bits 13 and 14, so even 3 stays below bit 15. Both fields of the
        // third source hold 2: the source reads 2, but the modifier reads 5, which is (2 << 1) |
        // 1.
        const uint32_t word = (1u << 24) | 0x8000u | (o.selector << 13) | (2u << 11) | (2u << 8);
        DecodedCombiner lerp = DecodeCombinerWord(word, o.flag);
        EXPECT_EQ(lerp.operation, o.operation) << o.selector;
        EXPECT_EQ(lerp.sources[2], 2);
        EXPECT_EQ(lerp.modifiers[2], 5);
    }
}
