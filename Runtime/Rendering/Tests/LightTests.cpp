// The light component: defaults, derived values, clamping, falloff and the
// light manager's list.
#include "Runtime/Rendering/Tests/RenderingTestFixture.h"

#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureClasses.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>

namespace
{
// Builds lights on fresh game objects, changes them through their setters and checks what they
// report: stored values, clamped values, and the texture, keyword and spot factors derived from
// them. MakeLight feeds the light tests, and the cookie fixture further down extends the same base
// with texture classes. Several tests reuse one light across the rows of a table, so state left by
// one row can reach the next and row order can matter. The manager test follows lights in and out
// of the shared light manager as they are enabled, disabled and deactivated.
class LightTest : public RenderingTest
{
protected:
    // Layer and position are set before the component is added, so the light wakes up on an object
    // already in place. The type comes last because it is set on the component itself. The game
    // object holds the light, so callers only borrow the reference.
    Light& MakeLight(int32_t type, const Vector3f& position = Vector3f(0, 0, 0), int layer = 0)
    {
        Kelto::GameObject* go = Kelto::CreateGameObjectWithName("light");
        go->SetLayer(layer);
        go->GetTransform()->SetPosition(position);
        std::string error;
        Light* light = static_cast<Light*>(Kelto::AddComponent(*go, Light::kClassID, &error));
        EXPECT_NE(light, nullptr) << error;
        light->SetType(type);
        return *light;
    }
};

TEST_F(LightTest, ResetGivesTheDefaultsAndSpotValues)
{
    Light& light = MakeLight(kLightPoint);
    EXPECT_EQ(light.GetType(), kLightPoint);
    EXPECT_EQ(light.GetColor(), ColorRGBA(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(light.GetIntensity(), 1);
    EXPECT_FLOAT_EQ(light.GetRange(), 10);
    EXPECT_FLOAT_EQ(light.GetSpotAngle(), 30);
    EXPECT_FLOAT_EQ(light.GetCookieSize(), 10);
    EXPECT_EQ(light.GetShadowSettings().m_Resolution, -1);
    EXPECT_FLOAT_EQ(light.GetShadowSettings().m_Bias, 0.05f);
    EXPECT_FLOAT_EQ(light.GetShadowSettings().m_Softness, 4);
    EXPECT_EQ(light.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(light.GetLightmapping(), kLightmappingAuto);
    // Both factors use half the spot angle: 30 degrees gives 15, so cot(15) = 3.7320508 and
    // 1/cos(15) = 1.0352762.
    EXPECT_NEAR(light.GetCotanHalfSpotAngle(), 3.7320508f, 1e-6f);
    EXPECT_NEAR(light.GetInvCosHalfSpotAngle(), 1.0352762f, 1e-6f);
    EXPECT_EQ(light.GetFlareHandle(), -1);
    EXPECT_EQ(light.GetHaloHandle(), 0);
}

TEST_F(LightTest, PrecomputeChoosesTextureKindAndKeyword)
{
    RenderingServices services;
    // Two different made-up ids, so the texture a light reports tells which service supplied it.
    services.getLightFalloffTexture = [] { return int32_t(77); };
    services.getDefaultSpotCookie = [] { return int32_t(88); };
    ScopedRenderingServices scoped(services);
    struct Case
    {
        int32_t type;
        int32_t texture, kind, keyword;
    };
    // The rows run in order on one light. The area row has to stay right behind the spot row,
    // because an area light keeps whatever texture, kind and keyword were there before; behind the
    // directional row it would keep 0 and no texture kind.
    const Case cases[] = {
        {kLightPoint, 77, kLightTexturePointFalloff, kLightKeywordPoint},
        {kLightDirectional, 0, kLightTextureNone, kLightKeywordDirectional},
        {kLightSpot, 88, kLightTextureSpot, kLightKeywordSpot},
        {kLightArea, 88, kLightTextureSpot, kLightKeywordSpot}, // unchanged from the spot before
    };
    Light& light = MakeLight(kLightPoint);
    for (const Case& c : cases)
    {
        light.SetType(c.type);
        EXPECT_EQ(light.GetAttenuationTexture(), c.texture) << c.type;
        EXPECT_EQ(light.GetLightTextureKind(), c.kind) << c.type;
        EXPECT_EQ(light.GetLightKeyword(), c.keyword) << c.type;
    }
}

TEST_F(LightTest, IntensityClampsAndShaderColourFollowsTheColourSpace)
{
    Light& light = MakeLight(kLightPoint);
    // Each pair is the value set and the value read back. Intensity is held between 0 and 8, so 9
    // becomes 8, -1 becomes 0, and 2.5 passes unchanged.
    const float cases[][2] = {{9, 8}, {-1, 0}, {2.5f, 2.5f}};
    for (const auto& c : cases)
    {
        light.SetIntensity(c[0]);
        EXPECT_FLOAT_EQ(light.GetIntensity(), c[1]);
    }
    light.SetIntensity(2);
    light.SetColor(ColorRGBA(0.5f, 1, 0, 0.5f));
    // Intensity multiplies the stored colour: 0.5 x 2 = 1. Here alpha is scaled the same way as
    // red.
    EXPECT_FLOAT_EQ(light.GetShaderColor().r, 1.0f);
    EXPECT_FLOAT_EQ(light.GetShaderColor().a, 1.0f);

    ShaderRuntimeServices shaders;
    // With colour space 1 the colour goes through the sRGB curve: 0.5 becomes about 0.214, while 1
    // stays 1. Alpha skips the curve, and with intensity 1 it reads as the stored 0.5.
    shaders.getActiveColorSpace = [] { return 1; };
    ScopedShaderRuntimeServices linear(shaders);
    light.SetIntensity(1);
    EXPECT_NEAR(light.GetShaderColor().r, 0.214f, 1e-3f);
    EXPECT_FLOAT_EQ(light.GetShaderColor().g, 1.0f);
    EXPECT_FLOAT_EQ(light.GetShaderColor().a, 0.5f) << "alpha stays as stored";
}

TEST_F(LightTest, ConsistencyCheckClampsValues)
{
    Light& light = MakeLight(kLightSpot);
    light.SetRange(-3);
    light.SetSpotAngle(200);
    light.SetCookieSize(-1);
    // This reference is read again after the check, so the clamped shadow values must be written
    // back into the same settings object.
    ShadowSettings& shadows = light.GetShadowSettingsForWrite();
    shadows.m_Bias = 11;
    shadows.m_Softness = 0.5f;
    shadows.m_SoftnessFade = 9;
    light.CheckConsistency();
    EXPECT_FLOAT_EQ(light.GetRange(), 0);
    EXPECT_FLOAT_EQ(light.GetSpotAngle(), 179);
    EXPECT_FLOAT_EQ(light.GetCookieSize(), 0);
    EXPECT_FLOAT_EQ(shadows.m_Bias, 10);
    EXPECT_FLOAT_EQ(shadows.m_Softness, 1);
    EXPECT_FLOAT_EQ(shadows.m_SoftnessFade, 5);
    // The first pass hit the upper limit of 179; this one hits the lower limit, where 0.2 is
    // raised to 1.
    light.SetSpotAngle(0.2f);
    light.CheckConsistency();
    EXPECT_FLOAT_EQ(light.GetSpotAngle(), 1);
}

TEST_F(LightTest, ValidityAndEffectiveLightmapping)
{
    struct Case
    {
        int32_t type;
        float range, angle;
        bool valid;
    };
    // The smallest usable range depends on the type: a spot light fails at 0.0005, while a point
    // light still passes at 1e-7 and fails only at 1e-9. A spot light also needs a usable angle. A
    // directional light ignores both, so zeros are valid.
    const Case cases[] = {
        {kLightSpot, 0.0005f, 30, false}, {kLightSpot, 1, 0.0005f, false}, {kLightSpot, 1, 30, true},
        {kLightPoint, 1e-9f, 30, false},  {kLightPoint, 1e-7f, 30, true},  {kLightDirectional, 0, 0, true},
    };
    Light& light = MakeLight(kLightSpot);
    for (const Case& c : cases)
    {
        light.SetType(c.type);
        light.SetRange(c.range);
        light.SetSpotAngle(c.angle);
        EXPECT_EQ(light.IsValidToRender(), c.valid) << c.type << " " << c.range << " " << c.angle;
    }
    light.SetType(kLightPoint);
    // Baked-only takes effect on a point light only once the light is marked as actually
    // lightmapped; until then it reports 0.
    light.SetLightmapping(kLightmappingBakedOnly);
    EXPECT_EQ(light.GetLightmappingForRender(), 0) << "not actually lightmapped";
    light.SetActuallyLightmapped(true);
    EXPECT_EQ(light.GetLightmappingForRender(), 2);
    // The baked-only mode is still set from above. An area light reports it even with the
    // lightmapped flag cleared.
    light.SetType(kLightArea);
    light.SetActuallyLightmapped(false);
    EXPECT_EQ(light.GetLightmappingForRender(), 2);
}

TEST_F(LightTest, NormalizedFalloffFadesToZero)
{
    // The input behaves like squared distance over squared range, and the curve is 1 / (1 + 25t):
    // 0.16 gives 1/5 and 0.5 gives 1/13.5. At t = 1 the plain curve would still be 1/26, but the
    // result must be 0, so lights end without a visible edge.
    const float cases[][2] = {{0, 1}, {0.16f, 0.2f}, {0.5f, 1.0f / 13.5f}, {1.0f, 0}, {1.5f, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(LightAttenuateNormalized(c[0]), c[1], 1e-6f) << c[0];
    // At 0.64 the plain curve gives 1/17, about 0.0588, which bounds the whole fade from above.
    // Adding 0.01 in floats may step past exactly 1, which the table already covers.
    for (float t = 0.64f; t <= 1.0f; t += 0.01f)
    {
        EXPECT_LE(LightAttenuateNormalized(t), 0.0589f);
        EXPECT_GE(LightAttenuateNormalized(t), 0.0f);
    }
    EXPECT_FLOAT_EQ(QuadraticAttenuation(5), 1);
}

TEST_F(LightTest, ManagerKeepsEnabledLightsInAdditionOrder)
{
    LightManager& manager = GetLightManager();
    Light& a = MakeLight(kLightPoint, Vector3f(1, 2, 3));
    Light& b = MakeLight(kLightSpot);
    Light& c = MakeLight(kLightPoint, Vector3f(0, 0, 0), 4);
    // Only bit 4 is cleared, so this light skips layer 4 and still lights the others.
    c.SetCullingMask(~(1u << 4));
    Light& d = MakeLight(kLightPoint, Vector3f(0, 0, 0), 4);
    EXPECT_EQ(a.GetWorldPosition(), Vector3f(1, 2, 3));

    // The light's culling mask decides, not the layer its own object is on: d sits on layer 4 and
    // is returned, c sits there too and is left out.
    auto lights = manager.GetLights(kLightPoint, 4);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0], &a);
    EXPECT_EQ(lights[1], &d);

    a.SetEnabled(false);
    EXPECT_FALSE(a.GetListNode().IsLinked());
    a.SetEnabled(true);
    // Layer 0 passes c's mask, so the order is now c, d, a.
    lights = manager.GetLights(kLightPoint, 0);
    ASSERT_EQ(lights.size(), 3u);
    EXPECT_EQ(lights[2], &a) << "re-enabled lights go to the end";
    // Deactivating the object removes the light just as disabling the component does, leaving c
    // and d.
    a.GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(manager.GetLights(kLightPoint, 0).size(), 2u);
    EXPECT_EQ(manager.GetLights(kLightSpot, 0).front(), &b);

    b.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(b.GetWorldPosition(), Vector3f(5, 0, 0)) << "follows the transform";
}

class LightCookieTest : public LightTest
{
protected:
    void SetUp() override
    {
        // The hook is set before the base SetUp so that it is in place when that runs. It is
        // static, so TearDown clears it to keep the texture classes out of tests that use other
        // fixtures.
        s_RegisterMoreTestClasses = &RegisterTextureClasses;
        LightTest::SetUp();
    }
    void TearDown() override
    {
        LightTest::TearDown();
        s_RegisterMoreTestClasses = nullptr;
    }
    Texture2D& MakeTexture(int width, int height)
    {
        Object* object = Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kRegisterNow);
        object->ResetToDefaults();
        Texture2D& texture = *static_cast<Texture2D*>(object);
        EXPECT_TRUE(texture.Resize(width, height, 4, false));
        return texture;
    }
};

TEST_F(LightCookieTest, CookiesOfTheWrongKindAreDropped)
{
    Texture2D& square = MakeTexture(16, 16);
    Texture2D& wide = MakeTexture(16, 8);
    struct Case
    {
        int32_t type;
        Texture2D* cookie;
        bool kept;
        int errors;
        int32_t keyword;
    };
    // A point light drops even a square cookie, and silently. A directional light accepts any of
    // these shapes and changes keyword; a spot light accepts only square ones and keeps its
    // keyword either way.
    const Case cases[] = {
        {kLightPoint, &square, false, 0, kLightKeywordPoint},
        {kLightDirectional, &wide, true, 0, kLightKeywordDirectionalCookie},
        {kLightSpot, &wide, false, 1, kLightKeywordSpot},
        {kLightSpot, &square, true, 0, kLightKeywordSpot},
    };
    for (const Case& c : cases)
    {
        // A new light for each row keeps a cookie from one case out of the next.
        Light& light = MakeLight(c.type);
        light.SetCookie(PPtr<Texture>(c.cookie));
        // Capturing starts after SetCookie, so only messages from the check and the awake are
        // counted.
        ConsoleCapture console;
        light.CheckConsistency();
        light.AwakeAfterLoad(kAwakeLoadedOnDemand);
        EXPECT_EQ(light.HasCookie(), c.kept) << c.type;
        EXPECT_EQ(console.Count("Spotlight cookies must be square (width and height must be equal)"), c.errors);
        EXPECT_EQ(light.GetLightKeyword(), c.keyword) << c.type;
        if (c.kept)
        {
            // A kept cookie replaces the attenuation texture and is reported by its instance ID.
            EXPECT_EQ(light.GetAttenuationTexture(), c.cookie->GetInstanceID());
        }
    }
}
} // namespace
