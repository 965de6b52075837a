// The scene's render settings: fog values reaching the shaders, the
// consistency clamps, ambient in both colour spaces, the default spot cookie,
// the serialized form, and the always-included shader list.
#include "Runtime/Rendering/RenderLoops/Tests/FrameRenderTestFixture.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/GraphicsSettings.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"

#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include "Runtime/Textures/Texture2D.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Object.h"

namespace
{
// Makes an engine object the way these tests need it: allocated and registered, given a runtime
// instance ID, then reset to its defaults. The settings tests start from such an object, change it
// through its setters, and look for the effect in the test device's shader values or call log, in
// the getters, or in the serialized bytes. The skybox test instead counts the immediate-mode calls
// the device recorded. Call logs accumulate, so a test that counts calls or expects none clears
// the log first.
template<class T>
T* ProduceObject()
{
    T* object = KELTO_NEW(T, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(object);
    object->ResetToDefaults();
    return object;
}

using RenderSettingsTest = FrameRenderTest;

TEST_F(RenderSettingsTest, FogOffGivesFarValuesAndNoFactor)
{
    RenderSettings* settings = ProduceObject<RenderSettings>();
    // Density and start get non-zero values before fog goes off, so the checks below show that the
    // off state replaces them in the shader values.
    settings->SetFogDensity(0.5f);
    settings->SetLinearFogStart(3);
    settings->SetFog(false);
    // The pointer goes straight to the device's values, so the same v shows the new ones after fog
    // is switched on again.
    const Vector4f* v = Device().GetBuiltinParamValues().vectors;
    EXPECT_EQ(v[kShaderVecFogStart], Vector4f(10000, 10000, 10000, 10000));
    EXPECT_EQ(v[kShaderVecFogEnd], Vector4f(20000, 20000, 20000, 20000));
    EXPECT_EQ(v[kShaderVecFogDensity], Vector4f(0, 0, 0, 0));
    EXPECT_EQ(GetCurrentSceneFogMode(), 0);
    EXPECT_EQ(settings->CalcFogFactor(50), 0.0f);

    settings->SetFog(true);
    // The test has not chosen a mode yet: 3 is what the settings already held, and switching fog
    // on brings it back along with the start and density set above.
    EXPECT_EQ(GetCurrentSceneFogMode(), 3);
    EXPECT_EQ(v[kShaderVecFogStart], Vector4f(3, 3, 3, 3));
    EXPECT_EQ(v[kShaderVecFogDensity], Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    // The squared-exponential law whatever the mode.
    settings->SetFogMode(1);
    // The factor is 1 - exp(-(density * distance)^2): 0.5 * 2 = 1, squared 1, so about 0.632.
    EXPECT_FLOAT_EQ(settings->CalcFogFactor(2), 1.0f - std::exp(-1.0f));
}

TEST_F(RenderSettingsTest, ConsistencyClampsDensityAndHaloStrength)
{
    const struct
    {
        // One table serves both values because both are held to the range 0 to 1: 2.5 becomes 1,
        // -1 becomes 0, and 0.25 passes unchanged.
        float given, expected;
    } kCases[] = {{2.5f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    RenderSettings* settings = ProduceObject<RenderSettings>();
    for (const auto& c : kCases)
    {
        settings->SetFogDensity(c.given);
        settings->SetHaloStrength(c.given);
        settings->CheckConsistency();
        EXPECT_EQ(settings->GetFogDensity(), c.expected) << c.given;
        EXPECT_EQ(settings->GetHaloStrength(), c.expected) << c.given;
    }
}

TEST_F(RenderSettingsTest, AmbientReachesTheDeviceHalvedInEitherColourSpace)
{
    RenderSettings* settings = ProduceObject<RenderSettings>();
    // The numbers below rest on this default, so the test stops here if it changes: 0.2 halves to
    // 0.1 and alpha 1 to 0.5.
    ASSERT_EQ(settings->GetAmbientLight(), ColorRGBA(0.2f, 0.2f, 0.2f, 1.0f));
    settings->SetupAmbient();
    EXPECT_EQ(Device().GetCalls().back(), "SetAmbient((0.1, 0.1, 0.1, 0.5))");

    s_ColorSpace = 1;
    Device().ClearCalls();
    settings->SetupAmbient();
    // The sRGB curve turns 0.2 into about 0.0331, which is halved afterwards to 0.0166. Halving
    // first would give about 0.0100 instead. Alpha is halved but not converted.
    const float linear = std::pow((0.2f + 0.055f) / 1.055f, 2.4f) * 0.5f;
    // Pins the expected value to a worked number, so a slip in the formula above cannot go
    // unnoticed.
    EXPECT_NEAR(linear, 0.0166f, 0.0001f);
    char expected[128];
    std::snprintf(expected, sizeof(expected), "SetAmbient((%g, %g, %g, 0.5))", linear, linear, linear);
    EXPECT_EQ(Device().GetCalls().back(), expected);
}

TEST_F(RenderSettingsTest, SpotCookieFallsBackToTheBuiltinSoftTexture)
{
    RenderSettings* settings = ProduceObject<RenderSettings>();
    EXPECT_EQ(settings->GetDefaultSpotCookie(), nullptr); // no cookie, no built-in
    // The failed lookup above would otherwise be remembered, and the texture registered below
    // would not be found.
    RenderSettings::CleanupClass(); // the lookup is made once per process run

    Texture2D* soft = ProduceObject<Texture2D>();
    s_Builtins["Soft.psd"] = soft;
    // A reference that is set but resolves to nothing is treated like no cookie at all; only one
    // that resolves, as own does below, wins over the built-in.
    settings->GetSpotCookieReference().SetInstanceID(987654); // does not resolve
    EXPECT_EQ(settings->GetDefaultSpotCookie(), soft);
    Texture2D* own = ProduceObject<Texture2D>();
    settings->GetSpotCookieReference() = own;
    EXPECT_EQ(settings->GetDefaultSpotCookie(), own);
}

TEST_F(RenderSettingsTest, TransferRoundTripsEveryField)
{
    RenderSettings* settings = ProduceObject<RenderSettings>();
    // The numeric settings differ from one another, so two fields mixed up on reading would show.
    settings->SetAmbientLight(ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));
    settings->SetFog(true);
    settings->SetFogMode(2);
    settings->SetFogColor(ColorRGBA(0.5f, 0.25f, 0.125f, 1));
    settings->SetFogDensity(0.75f);
    settings->SetLinearFogStart(7);
    settings->SetLinearFogEnd(70);
    settings->SetHaloStrength(0.3f);
    settings->SetFlareStrength(0.6f);
    settings->SetFlareFadeSpeed(9);
    // The IDs need not belong to any object: the test compares the stored ID, not what it resolves
    // to.
    settings->GetSpotCookieReference().SetInstanceID(21);
    settings->GetHaloTextureReference().SetInstanceID(23);
    const auto write = [](Object& object) {
        return WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { object.VirtualTransfer(transfer); });
    };
    const std::vector<uint8_t> first = write(*settings);
    RenderSettings* copy = ProduceObject<RenderSettings>();
    ReadTransferBytes(first.data(), first.size(), 0,
                      [&](StreamReadTransfer& transfer) { copy->VirtualTransfer(transfer); });
    EXPECT_EQ(copy->GetAmbientLight(), ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(copy->GetFog());
    EXPECT_EQ(copy->GetFogMode(), 2);
    EXPECT_EQ(copy->GetLinearFogEnd(), 70);
    EXPECT_EQ(copy->GetFlareFadeSpeed(), 9);
    EXPECT_EQ(copy->GetSpotCookieReference().GetInstanceID(), 21);
    // Writing the copy again covers the fields without a getter check above, such as fog colour,
    // density and halo strength. The getter checks are still needed, because a field skipped in
    // both directions would leave the bytes equal.
    EXPECT_EQ(write(*copy), first);
}

TEST_F(RenderSettingsTest, GraphicsSettingsKeepsItsShaderListAndOwnsTheRenderManager)
{
    ASSERT_NE(GetRenderManagerPtr(), nullptr); // made by the class hook
    GraphicsSettings* settings = ProduceObject<GraphicsSettings>();
    // The null entry in the middle must keep its place: if it were dropped on the way, the size
    // would be 2 and ID 9 would no longer sit at index 2.
    settings->GetAlwaysIncludedShaders() = {PPtr<Shader>(5), PPtr<Shader>(0), PPtr<Shader>(9)};
    const auto write = [](Object& object) {
        return WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { object.VirtualTransfer(transfer); });
    };
    const std::vector<uint8_t> first = write(*settings);
    GraphicsSettings* copy = ProduceObject<GraphicsSettings>();
    ReadTransferBytes(first.data(), first.size(), 0,
                      [&](StreamReadTransfer& transfer) { copy->VirtualTransfer(transfer); });
    ASSERT_EQ(copy->GetAlwaysIncludedShaders().size(), 3u);
    EXPECT_EQ(copy->GetAlwaysIncludedShaders()[2].GetInstanceID(), 9);
    EXPECT_EQ(write(*copy), first);
}
} // namespace

namespace
{
using SkyboxTest = FrameRenderTest;

TEST_F(SkyboxTest, SixPassesDrawOneFacePerPassOthersTheWholeCubePerPassNoneNothing)
{
    Kelto::GameObject* go = Kelto::CreateGameObjectWithName("camera");
    std::string error;
    Camera* camera = static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
    ASSERT_NE(camera, nullptr) << error;
    const struct
    {
        // A face has four vertices and the cube six faces. Six passes draw one face each, 6 * 4 =
        // 24; any other count draws all 24 vertices per pass, so two passes give 48.
        int passes, begins, vertices;
    } kCases[] = {{6, 6, 24}, {1, 1, 24}, {2, 2, 48}, {0, 0, 0}};
    for (const auto& c : kCases)
    {
        Kelto::Material* material = NewMaterial(NewShader(ShaderTextWithPasses("Sky", c.passes)));
        const Matrix4x4f projection = Device().GetProjectionMatrix();
        // Cleared after the material and shader are made, so that only the skybox's own calls are
        // counted.
        Device().ClearCalls();
        RenderSkybox(material, *camera);
        EXPECT_EQ(Device().CountCalls("ImmediateBegin"), c.begins) << c.passes;
        EXPECT_EQ(Device().CountCalls("ImmediateVertex"), c.vertices) << c.passes;
        EXPECT_EQ(Device().GetProjectionMatrix(), projection) << c.passes; // restored
    }
    Device().ClearCalls();
    // Stricter than the case with no passes: with a null material the device must receive no call
    // of any kind, not just no begin or vertex.
    RenderSkybox(nullptr, *camera);
    EXPECT_TRUE(Device().GetCalls().empty());
}
} // namespace
