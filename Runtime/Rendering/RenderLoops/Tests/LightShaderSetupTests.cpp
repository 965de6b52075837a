// Light shader setup of the vertex-lit path: fixed-function light records,
// the slots switched off past the given lights, and the lightmap keywords.
#include "Runtime/Rendering/RenderLoops/Tests/FrameRenderTestFixture.h"

#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightShaderSetup.h"

#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/Quaternionf.h"

namespace
{
// Checks three steps of light setup on real Light components: the record built for one light, the
// filling of device slots from an array, and the choice of lightmap keywords and parameters from a
// table. Results are read back from the record, from the device's recorded calls and built-in
// parameter values, and from the global mask gShaderKeywords. That mask outlives a setup call, so
// a test that reads keywords resets it first.
class LightShaderSetupTest : public FrameRenderTest
{
protected:
    Light& MakeLight(int type, const Vector3f& position, const Quaternionf& rotation)
    {
        Kelto::GameObject* go = Kelto::CreateGameObjectWithName("light");
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->SetRotation(rotation);
        std::string error;
        Light* light = static_cast<Light*>(Kelto::AddComponent(*go, Light::kClassID, &error));
        EXPECT_NE(light, nullptr) << error;
        light->SetType(type);
        // The range enters the attenuation: a point light gets 25 / (5 * 5) = 1 in its record.
        light->SetRange(5);
        return *light;
    }

    static bool KeywordOn(const char* name)
    {
        return IsShaderKeywordEnabled(gShaderKeywords, ShaderKeywordRegistry::GetOrCreate(name));
    }
};

TEST_F(LightShaderSetupTest, RecordsByLightType)
{
    // 90 degrees about y: +z turns to +x.
    const Quaternionf turn(0, 0.70710678f, 0, 0.70710678f);
    Light& directional = MakeLight(kLightDirectional, Vector3f(1, 2, 3), turn);
    Light& point = MakeLight(kLightPoint, Vector3f(1, 2, 3), turn);
    Light& spot = MakeLight(kLightSpot, Vector3f(1, 2, 3), turn);
    spot.SetSpotAngle(40);

    VertexLightRecord record;
    BuildVertexLightRecord(directional, record);
    EXPECT_NEAR(record.position[0], 1, 1e-5f);
    // The z value tells direction from place: the turned axis has z = 0 while the light stands at
    // z = 3. An x of 1 would fit both.
    EXPECT_NEAR(record.position[2], 0, 1e-5f);
    EXPECT_EQ(record.spotDirection[0], 1);
    EXPECT_EQ(record.spotAngle, -1);
    EXPECT_EQ(record.quadAtten, 0);

    // The same record is filled again, so values of the light before must be overwritten:
    // quadAtten goes from 0 to 1 here.
    BuildVertexLightRecord(point, record);
    EXPECT_EQ(record.position[1], 2);
    EXPECT_FLOAT_EQ(record.quadAtten, 1.0f); // 25 / range²
    EXPECT_EQ(record.spotAngle, -1);

    BuildVertexLightRecord(spot, record);
    EXPECT_NEAR(record.spotDirection[0], 1, 1e-5f);
    EXPECT_EQ(record.spotAngle, 40);
}

TEST_F(LightShaderSetupTest, VertexLightsFillSlotsAndSwitchOffTheRest)
{
    Light& a = MakeLight(kLightPoint, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    Light& b = MakeLight(kLightPoint, Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1));
    Light& c = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    a.SetColor(ColorRGBA(1, 0.5f, 0.25f, 1));
    // The number beside each light scales its colour: (1, 0.5, 0.25) at 0.5 gives (0.5, 0.25,
    // 0.125).
    const VertexLightEntry lights[3] = {{&a, 0.5f}, {&b, 1}, {&c, 1}};
    Device().ClearCalls();
    SetupVertexLights(3, lights);
    EXPECT_EQ(Device().CountCalls("SetLight"), 3);
    // Three lights take slots 0 to 2, so 3 is the first slot to switch off.
    EXPECT_EQ(Device().GetCalls().back(), "DisableLights(3)");
    const Vector4f* v = Device().GetBuiltinParamValues().vectors;
    EXPECT_EQ(v[kShaderVecLightColor0], Vector4f(0.5f, 0.25f, 0.125f, 1)); // faded, alpha kept
    EXPECT_EQ(v[kShaderVecLightColor0 + 3], Vector4f(0, 0, 0, 0));
}

TEST_F(LightShaderSetupTest, LightmapKeywordsByIndexAndMode)
{
    const TextureID ids[6] = {TextureID(11), TextureID(12), TextureID(), TextureID(), TextureID(), TextureID()}; // entry 1 lacks its first lightmap
    const struct
    {
        int index, mode;
        bool result, lightmapOn, directionalOn;
    } kCases[] = {
        {0, 1, true, true, false}, {0, 2, true, true, true}, {1, 2, false, false, false},
        {255, 2, false, false, false}, {2, 1, false, false, false},
    };
    for (const auto& c : kCases)
    {
        // From an empty mask, a keyword found on below was set by this call and not left over from
        // the case before.
        gShaderKeywords = 0;
        const LightmapTable table{ids, 2, c.mode};
        EXPECT_EQ(SetupLightmaps(table, c.index, Vector4f(0.5f, 0.25f, 0.1f, 0.2f), true), c.result) << c.index;
        EXPECT_EQ(KeywordOn("LIGHTMAP_ON"), c.lightmapOn) << c.index;
        EXPECT_EQ(KeywordOn("LIGHTMAP_OFF"), !c.lightmapOn) << c.index;
        EXPECT_EQ(KeywordOn("DIRLIGHTMAP_ON"), c.directionalOn) << c.index;
        EXPECT_EQ(KeywordOn("DIRLIGHTMAP_OFF"), !c.directionalOn) << c.index;
    }
    // The cases all pass the same vector, so these values do not depend on which of them wrote
    // last.
    const BuiltinShaderParamValues& values = Device().GetBuiltinParamValues();
    EXPECT_EQ(values.vectors[kShaderVecLightmapST], Vector4f(0.5f, 0.25f, 0.1f, 0.2f));
    // The scale (0.5, 0.25) lies on the diagonal and the offset (0.1, 0.2) in column 3.
    EXPECT_EQ(values.matrices[kShaderMatLightmapMatrix].Get(0, 3), 0.1f);
    EXPECT_EQ(values.matrices[kShaderMatLightmapMatrix].Get(1, 1), 0.25f);
}
} // namespace
