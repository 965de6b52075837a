/*
 * Exercises what a Texture2D inherits from its base: anisotropy limits, sampler setters, the
 * environment list and the passes that reload loaded textures. A test typically changes a setting,
 * then counts named calls on the recording device or inspects the uploads it captured.
 * Environments are watched in two ways: as a plain struct posing as one behind replaced service
 * hooks, and as real shader environments connected through the installed services. Anisotropy
 * mode, limits and skipped levels are global, so the tests rely on the fixture resetting them
 * before each run.
 */
#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Textures/TextureServices.h"
#include "Runtime/Textures/TextureShaderServices.h"

#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/TexEnv.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <memory>

namespace
{
// What a texture environment keeps of the texture that shows it.
struct FakeTexEnv
{
    Texture* texture = nullptr;
    int index = -1;
    float mipBias = 0.0f;
    float uvScaleX = 0.0f;
    int changes = 0;
};

// The texture code stores, compares and forwards these pointers without looking inside, so a fake
// can stand behind one as long as the hooks below are what receives it.
FakeTexEnv* Fake(Shadewright::TexEnv* texEnv) { return reinterpret_cast<FakeTexEnv*>(texEnv); }
Shadewright::TexEnv* AsTexEnv(FakeTexEnv& fake) { return reinterpret_cast<Shadewright::TexEnv*>(&fake); }

// The changes counter moves for mip bias and UV scale only; attaching or detaching leaves it
// alone.
TextureServices FakeTexEnvServices()
{
    TextureServices services;
    services.setTexEnvBackReference = [](Shadewright::TexEnv* texEnv, Texture* texture, int index) {
        Fake(texEnv)->texture = texture;
        Fake(texEnv)->index = index;
    };
    services.setTexEnvMipBias = [](Shadewright::TexEnv* texEnv, float bias) {
        Fake(texEnv)->mipBias = bias;
        ++Fake(texEnv)->changes;
    };
    services.setTexEnvUVScale = [](Shadewright::TexEnv* texEnv, float x, float) {
        Fake(texEnv)->uvScaleX = x;
        ++Fake(texEnv)->changes;
    };
    return services;
}
} // namespace

TEST_F(TexturesTest, AnisotropyFollowsTheTextureAndTheGlobalMode)
{
    Texture2D* texture = NewTexture();
    // Zero anisotropy or point filtering gives 1 before the limits count, even in forced mode.
    // Otherwise the limits clamp: in mode 2 a level of 2 rises to 9, in mode 1 a level of 20 drops
    // to 16. Mode 3 behaves as mode 1.
    const struct
    {
        int globalMode, aniso, filter, expected;
    } cases[] = {
        {1, 0, 1, 1},  {1, 5, 0, 1},  {1, 20, 1, 16}, {1, 4, 2, 4}, {2, 2, 1, 9},
        {2, 0, 1, 1},  {0, 8, 1, 1},  {3, 20, 1, 16}, {3, 3, 1, 3},
    };
    for (const auto& c : cases)
    {
        Texture::SetAnisotropicTexturesMode(c.globalMode);
        texture->SetAnisoLevel(c.aniso);
        // Written through the reference, so nothing is sent to the device; the effective level is
        // worked out anew when asked for.
        texture->GetSettings().m_FilterMode = c.filter;
        EXPECT_EQ(texture->GetEffectiveAnisoLevel(), c.expected)
            << "mode " << c.globalMode << " aniso " << c.aniso << " filter " << c.filter;
    }
    // A mode change applies every texture's sampler settings.
    Texture::SetAnisotropicTexturesMode(1);
    // The loop ended in mode 3, so the switch to 1 is made before clearing. What is counted is
    // then the step from 1 to 2 with one texture alive, and repeating 2 adds nothing.
    m_Device->ClearCalls();
    Texture::SetAnisotropicTexturesMode(2);
    EXPECT_EQ(m_Device->CountCalls("SetTextureParams"), 1);
    Texture::SetAnisotropicTexturesMode(2);
    EXPECT_EQ(m_Device->CountCalls("SetTextureParams"), 1);
}

TEST_F(TexturesTest, AnisotropyLimitsOutOfRangeAreLoggedAndKept)
{
    ConsoleCapture console;
    // Both values are out of range, 0 below 1 and 32 above 16, so each logs its own message and is
    // still stored unclamped.
    Texture::SetAnisoLimits(0, 32);
    EXPECT_EQ(console.Count("gUserMinAniso < 1"), 1);
    EXPECT_EQ(console.Count("gUserMaxAniso > 16"), 1);
    int minAniso = -1, maxAniso = -1;
    Texture::GetAnisoLimits(minAniso, maxAniso);
    EXPECT_EQ(minAniso, 0);
    EXPECT_EQ(maxAniso, 32);
}

TEST_F(TexturesTest, SamplerSettersCallTheDeviceOnlyForAChange)
{
    Texture2D* texture = NewTexture();
    m_Device->ClearCalls();
    // These four values are what a new texture already holds, so each setter returns before
    // applying anything.
    texture->SetFilterMode(1);
    texture->SetWrapMode(0);
    texture->SetMipBias(0.0f);
    texture->SetColorSpace(0);
    EXPECT_EQ(m_Device->CountCalls("SetTextureParams"), 0);
    texture->SetFilterMode(2);
    texture->SetWrapMode(1);
    EXPECT_EQ(m_Device->CountCalls("SetTextureParams"), 2);
    texture->SetColorSpaceNoApply(1);
    EXPECT_EQ(m_Device->CountCalls("SetTextureParams"), 2);
    EXPECT_EQ(texture->GetColorSpace(), 1);

    // Bypasses the setters to plant values they would also store unchecked; CheckConsistency then
    // clamps 7 to 2 and -3 to 0.
    texture->GetSettings().m_FilterMode = 7;
    texture->GetSettings().m_WrapMode = -3;
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetFilterMode(), 2);
    EXPECT_EQ(texture->GetWrapMode(), 0);
}

TEST_F(TexturesTest, RemovingAnEnvironmentIsConstantTime)
{
    // The hooks must be in place before AddTexEnv, which writes the back reference through
    // whatever table is current.
    ScopedTextureServices services(FakeTexEnvServices());
    Texture2D* texture = NewTexture();
    FakeTexEnv first, second, third;
    for (FakeTexEnv* env : {&first, &second, &third})
        texture->AddTexEnv(AsTexEnv(*env));
    EXPECT_EQ(third.index, 2);
    EXPECT_EQ(third.texture, texture);

    // The list goes from first, second, third to third, second: the last entry fills slot 0 and
    // second does not move.
    texture->RemoveTexEnv(AsTexEnv(first), first.index);
    ASSERT_EQ(texture->GetTexEnvCount(), 2);
    EXPECT_EQ(texture->GetTexEnv(0), AsTexEnv(third));
    EXPECT_EQ(third.index, 0);
    // Detaching writes a null texture and index 0, so the 0 checked next is the detached value and
    // not a slot in the list.
    EXPECT_EQ(first.texture, nullptr);
    EXPECT_EQ(first.index, 0);
    // A stale index is ignored.
    texture->RemoveTexEnv(AsTexEnv(first), 1);
    EXPECT_EQ(texture->GetTexEnvCount(), 2);

    texture->SetMipBias(-0.5f);
    EXPECT_EQ(second.mipBias, -0.5f);
    EXPECT_EQ(third.mipBias, -0.5f);
    // SetUVScale only stores the numbers, unlike SetMipBias, which pushes to the environments
    // itself; hence the explicit apply call.
    texture->SetUVScale(0.25f, 1.0f);
    texture->ApplyUVScaleToTexEnvs();
    EXPECT_EQ(second.uvScaleX, 0.25f);

    // Destroyed while the fakes are still in scope, because the texture holds raw pointers to them
    // and writes through them when it detaches.
    DestroySingleObject(texture);
    EXPECT_EQ(second.texture, nullptr);
    EXPECT_EQ(third.texture, nullptr);
}

TEST_F(TexturesTest, ShaderEnvironmentsFollowTheTextureTheyShow)
{
    // Both scopes open before the install call so that what it puts in place lasts for this test
    // only.
    ScopedTextureServices textureServices(GetTextureServices());
    ScopedShaderRuntimeServices shaderServices(GetShaderRuntimeServices());
    InstallTextureShaderServices();
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(8, 2, kTexFormatRGBA32, 0, 1, nullptr));
    // Set before any environment exists, so the 1.5 found in third further down must have been
    // picked up during Assign.
    texture->SetMipBias(1.5f);

    const ShaderTextureInfo info = DescribeTexture(texture);
    EXPECT_EQ(info.textureID, texture->GetTextureID());
    EXPECT_EQ(info.dimension, 2);
    EXPECT_EQ(info.dataWidth, 8);
    EXPECT_EQ(info.texelHeight, 0.5f);

    // On the heap so that it can be destroyed in mid-test while its neighbours in slots 0 and 2
    // stay alive.
    auto second = std::make_unique<Shadewright::TexEnv>();
    Shadewright::TexEnv first, third;
    for (Shadewright::TexEnv* env : {&first, second.get(), &third})
        env->Assign(texture->GetTextureID(), 2, texture, nullptr);
    ASSERT_EQ(texture->GetTexEnvCount(), 3);
    EXPECT_EQ(third.GetUserIndex(), 2);
    EXPECT_EQ(third.GetMipBias(), 1.5f);

    // An environment that goes away leaves the list; the last one takes its place.
    second.reset();
    ASSERT_EQ(texture->GetTexEnvCount(), 2);
    EXPECT_EQ(texture->GetTexEnv(1), &third);
    EXPECT_EQ(third.GetUserIndex(), 1);

    texture->SetMipBias(-1.0f);
    EXPECT_EQ(first.GetMipBias(), -1.0f);
    EXPECT_EQ(third.GetMipBias(), -1.0f);

    DestroySingleObject(texture);
    EXPECT_EQ(first.GetTexture(), nullptr);
    EXPECT_EQ(third.GetTexture(), nullptr);
}

TEST_F(TexturesTest, SkippedMipLevelsReloadEveryTexture)
{
    Texture2D* texture = NewTexture();
    // A 4 x 4 image has levels of 4, 2 and 1 texels, so skipping two still leaves one level to
    // upload.
    ASSERT_TRUE(texture->InitStorage(4, 4, kTexFormatRGBA32, Texture2D::kStorageMipMap, 1, nullptr));
    texture->UploadToDevice(false);
    m_Device->ClearCalls();
    // Without reload the number is merely stored, and the device sees no call at all.
    Texture::SetSkippedMipLevels(1, false);
    EXPECT_EQ(Texture::GetSkippedMipLevels(), 1);
    EXPECT_TRUE(m_Device->GetCalls().empty());

    Texture::SetSkippedMipLevels(2, true);
    EXPECT_EQ(m_Device->CountCalls("DeleteTexture"), 1);
    // ClearCalls does not empty the uploads list: entry 0 is the first upload and entry 1 the
    // reload, whose base level is the new skip count.
    ASSERT_EQ(m_Device->uploads.size(), 2u);
    EXPECT_EQ(m_Device->uploads[1].baseLevel, 2);
    EXPECT_EQ(m_Device->uploads[1].flags & 1u, 1u);
    m_Device->ClearCalls();
    Texture::SetSkippedMipLevels(2, true);
    EXPECT_TRUE(m_Device->GetCalls().empty());
}

TEST_F(TexturesTest, TheDeviceReloadsTexturesAfterALostContext)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(4, 4, kTexFormatRGBA32, 0, 1, nullptr));
    texture->UploadToDevice(false);
    ScopedTextureServices services(FakeTexEnvServices());
    FakeTexEnv env;
    texture->AddTexEnv(AsTexEnv(env));
    // The reload passes through release and restore: the second upload comes from the restore, and
    // the release is what empties the environment list.
    m_Device->ReloadResourcesAfterContextLoss(kGfxReloadTextures);
    EXPECT_EQ(m_Device->uploads.size(), 2u);
    EXPECT_EQ(texture->GetTexEnvCount(), 0);
    EXPECT_EQ(env.texture, nullptr);
}
