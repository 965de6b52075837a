// Cameras, lights, lightmap settings and light probe sets: built by the data
// builder from JSON, read back by the persistent manager, written again
// unchanged; their type trees.
#include "Runtime/Rendering/Tests/RenderingTestFixture.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/LightmapSettings.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/Tests/TestDataFolder.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <optional>

namespace
{
// Asymmetric values throughout: a non-square viewport, odd masks, a light
// with every field off its default, two cells of different kinds.
const char kDescription[] = R"({ "files": [ { "name": "level0", "objects": [
    { "id": 1, "class": "Camera", "fields": {
        "m_Enabled": false, "m_ClearFlags": 3, "m_BackGroundColor": { "r": 0.1, "g": 0.2, "b": 0.3, "a": 0.4 },
        "m_NormalizedViewPortRect": { "x": 0.125, "y": 0.25, "width": 0.5, "height": 0.625 },
        "near clip plane": 0.5, "far clip plane": 321, "field of view": 47, "orthographic": true,
        "orthographic size": 7.5, "m_Depth": -2, "m_CullingMask": { "m_Bits": 4294901775 },
        "m_RenderingPath": 2, "m_TargetDisplay": 1, "m_HDR": true, "m_OcclusionCulling": false,
        "m_StereoConvergence": 12.5, "m_StereoSeparation": 0.03 } },
    { "id": 2, "class": "Light", "fields": {
        "m_Type": 0, "m_Color": { "r": 0.9, "g": 0.8, "b": 0.7, "a": 0.6 }, "m_Intensity": 2.5, "m_Range": 17,
        "m_SpotAngle": 45, "m_CookieSize": 3, "m_Shadows": { "m_Type": 2, "m_Resolution": 3, "m_Strength": 0.75,
        "m_Bias": 0.125, "m_Softness": 2, "m_SoftnessFade": 0.5 }, "m_DrawHalo": true,
        "m_ActuallyLightmapped": true, "m_RenderMode": 1, "m_CullingMask": { "m_Bits": 123 },
        "m_Lightmapping": 2 } },
    { "id": 3, "class": "LightmapSettings", "fields": {
        "m_LightProbes": { "id": 4 }, "m_Lightmaps": [ { "m_Lightmap": null, "m_IndirectLightmap": null },
        { "m_Lightmap": null, "m_IndirectLightmap": null }, { "m_Lightmap": null, "m_IndirectLightmap": null } ],
        "m_LightmapsMode": 2, "m_BakedColorSpace": 1, "m_UseDualLightmapsInForward": true } },
    { "id": 4, "class": "LightProbes", "fields": { "m_Name": "probes",
        "m_Positions": [ { "x": 0, "y": 0, "z": 0 }, { "x": 1, "y": 0, "z": 0 }, { "x": 0, "y": 1, "z": 0 },
                         { "x": 0, "y": 0, "z": 1 } ],
        "m_Coefficients": [ COEFFICIENTS ],
        "m_HullNormals": [ { "x": -1, "y": -1, "z": -1 }, { "x": 1, "y": 0, "z": 0 }, { "x": 0, "y": 1, "z": 0 },
                           { "x": 0, "y": 0, "z": 1 } ],
        "m_CellIndices": [ 0, 1, 2, 3, 1, -1, -1, -1,   0, 2, 1, -2, -1, -1, -1, 0 ],
        "m_CellMatrices": [ 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,   2, 0, 0, 0, 3, 0, 0, 0, 4, 0.5, 0.25, 0.125 ] } }
] } ] })";

// Fills the COEFFICIENTS placeholder in the JSON with generated numbers, so the description stays
// readable and follows kLightProbeCoefficientCount for its four probes.
std::string Description()
{
    std::string coefficients;
    // Coefficient i is i / 2, which a float holds exactly, so a value read back shows its own
    // index: entry 27 is 13.5. The separator is left out before entry 0.
    for (int i = 0; i < 4 * kLightProbeCoefficientCount; ++i)
        coefficients += (i ? ", " : "") + std::to_string(i * 0.5);
    std::string text = kDescription;
    // The placeholder is 12 characters long. The search is case-sensitive, so the key
    // "m_Coefficients" just before it does not match.
    text.replace(text.find("COEFFICIENTS"), 12, coefficients);
    return text;
}

// Adds a data folder to the rendering fixture. It sits in an optional so that its lifetime can be
// nested inside the engine's: created after the engine starts and gone before the engine stops.
class RenderingTransferTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        m_Data.emplace();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the folder, through which the tests load their objects, goes
        // while the engine still runs.
        m_Data.reset();
        RenderingTest::TearDown();
    }
    // Turns a JSON description into level0, returning its bytes for comparison and also writing it
    // to the data folder, where Load finds it. The checks are EXPECT because the ASSERT macros
    // only work in functions that return void; after a failure the test therefore carries on.
    std::vector<uint8_t> Build(const std::string& description)
    {
        DataBuilder builder;
        std::string error;
        EXPECT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(builder.BuildFile("level0", bytes)) << builder.GetError();
        EXPECT_TRUE(builder.WriteFiles(m_Data->Path())) << builder.GetError();
        return bytes;
    }

    std::optional<TestDataFolder> m_Data;
};

TEST_F(RenderingTransferTest, RoundTripThroughTheDataBuilderAndThePersistentManager)
{
    // Kept as the reference for the byte comparison at the end of the test.
    const std::vector<uint8_t> written = Build(Description());

    Camera* camera = m_Data->Load<Camera>("level0", 1);
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_EQ(camera->GetClearFlags(), 3u);
    EXPECT_EQ(camera->GetBackgroundColor(), ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0.125f, 0.25f, 0.5f, 0.625f));
    EXPECT_EQ(camera->GetNear(), 0.5f);
    EXPECT_EQ(camera->GetFar(), 321.0f);
    EXPECT_EQ(camera->GetFov(), 47.0f);
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_EQ(camera->GetOrthographicSize(), 7.5f);
    EXPECT_EQ(camera->GetDepth(), -2.0f);
    // This is 0xFFFF000F. With the top bit set it exceeds a signed 32-bit integer, so it would
    // show a mask that passed through a signed or clamped value.
    EXPECT_EQ(camera->GetCullingMask(), 4294901775u);
    EXPECT_EQ(camera->GetRenderingPath(), 2);
    EXPECT_EQ(camera->GetTargetDisplay(), 1u);
    EXPECT_TRUE(camera->GetHDR());
    EXPECT_FALSE(camera->GetUseOcclusionCulling());
    EXPECT_EQ(camera->GetStereoConvergence(), 12.5f);
    // An exact comparison: 0.03 has no exact float form, so the JSON text must round to the same
    // float as the literal.
    EXPECT_EQ(camera->GetStereoSeparation(), 0.03f);

    Light* light = m_Data->Load<Light>("level0", 2);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetType(), kLightSpot);
    EXPECT_EQ(light->GetColor(), ColorRGBA(0.9f, 0.8f, 0.7f, 0.6f));
    EXPECT_EQ(light->GetIntensity(), 2.5f);
    EXPECT_EQ(light->GetRange(), 17.0f);
    EXPECT_EQ(light->GetSpotAngle(), 45.0f);
    EXPECT_EQ(light->GetCookieSize(), 3.0f);
    const ShadowSettings& shadows = light->GetShadowSettings();
    EXPECT_EQ(shadows.m_Type, 2);
    EXPECT_EQ(shadows.m_Resolution, 3);
    EXPECT_EQ(shadows.m_Strength, 0.75f);
    EXPECT_EQ(shadows.m_Bias, 0.125f);
    EXPECT_EQ(shadows.m_Softness, 2.0f);
    EXPECT_EQ(shadows.m_SoftnessFade, 0.5f);
    EXPECT_TRUE(light->GetDrawHalo());
    EXPECT_TRUE(light->GetActuallyLightmapped());
    EXPECT_EQ(light->GetRenderMode(), 1);
    EXPECT_EQ(light->GetCullingMask(), 123u);
    EXPECT_EQ(light->GetLightmapping(), 2);
    // No field of the description holds this value; it is derived from the spot angle. Half of 45
    // degrees is 22.5, whose tangent is about 0.4142, giving about 2.4142. The tolerance absorbs
    // rounding in the two calculations.
    EXPECT_NEAR(light->GetCotanHalfSpotAngle(), 1.0f / std::tan(22.5f * 3.1415927f / 180), 1e-5f)
        << "precomputed at load";

    LightmapSettings* lightmaps = m_Data->Load<LightmapSettings>("level0", 3);
    ASSERT_NE(lightmaps, nullptr);
    EXPECT_EQ(lightmaps->GetLightmaps().size(), 3u);
    // Entries count even when both of their textures are null, as all three are here.
    EXPECT_EQ(lightmaps->GetLightmapTextureCount(), 3);
    EXPECT_EQ(lightmaps->GetLightmapsMode(), 2);
    EXPECT_EQ(lightmaps->GetBakedColorSpace(), 1);
    EXPECT_TRUE(lightmaps->GetUseDualLightmapsInForward());
    // The getter above returns the stored flag; this one also takes the lightmaps mode into
    // account, so it is false although the flag is true.
    EXPECT_FALSE(lightmaps->UseDualLightmapsInForward()) << "mode 2 is not dual";

    // Reached through the settings' reference to object 4 instead of being loaded by id, so the
    // link between the two objects is tested as well.
    LightProbes* probes = lightmaps->GetLightProbesPtr();
    ASSERT_NE(probes, nullptr);
    EXPECT_STREQ(probes->GetName(), "probes");
    ASSERT_EQ(probes->GetProbeCount(), 4);
    // Each cell takes eight entries of m_CellIndices, four indices and then four neighbours, and
    // twelve of m_CellMatrices, nine for the matrix and three for the vector. The 16 and 24
    // numbers in the description therefore make two cells. The ASSERT protects the access to cell
    // 1 below.
    ASSERT_EQ(probes->GetTetrahedraCount(), 2);
    EXPECT_EQ(probes->GetCoefficients()[27], 13.5f);
    const LightProbeTetrahedron& outer = probes->GetTetrahedra()[1];
    // The second cell was described as 0, 2, 1, -2 followed by -1, -1, -1, 0, so the last index is
    // -2 and the last neighbour is 0.
    EXPECT_EQ(outer.indices[3], -2);
    EXPECT_EQ(outer.neighbours[3], 0);
    EXPECT_EQ(outer.matrix[4], 3.0f);
    EXPECT_EQ(outer.vector, Vector3f(0.5f, 0.25f, 0.125f));
    EXPECT_EQ(probes->GetHullNormals()[0], Vector3f(-1, -1, -1));

    // The loaded objects go into a fresh builder under the same file name, ids and order, since a
    // difference in these could change the bytes. AddObject returns the id it used, which must be
    // the one asked for.
    DataBuilder again;
    ASSERT_TRUE(again.AddFile("level0"));
    ASSERT_EQ(again.AddObject("level0", *camera, 1), 1);
    ASSERT_EQ(again.AddObject("level0", *light, 2), 2);
    ASSERT_EQ(again.AddObject("level0", *lightmaps, 3), 3);
    ASSERT_EQ(again.AddObject("level0", *probes, 4), 4);
    std::vector<uint8_t> rewritten;
    ASSERT_TRUE(again.BuildFile("level0", rewritten));
    // Comparing whole files also covers stored values that none of the getters above looked at.
    EXPECT_EQ(rewritten, written);
}

// One bad index must cost the whole probe set but not the object: it still loads, only without
// contents.
TEST_F(RenderingTransferTest, DamagedProbeSetLoadsEmptyWithAnError)
{
    std::string text = Description();
    // A cell naming probe 9 of four.
    text.replace(text.find("[ 0, 1, 2, 3, 1"), 15, "[ 0, 1, 2, 9, 1");
    // The builder reads the description through the same routine: it
    // reports the damage and writes the empty set.
    ConsoleCapture console;
    // The checks inside Build still have to pass, because damaged probes do not make the build
    // fail.
    Build(text);
    LightProbes* probes = m_Data->Load<LightProbes>("level0", 4);
    ASSERT_NE(probes, nullptr);
    EXPECT_EQ(probes->GetTetrahedraCount(), 0);
    // The four positions were valid, yet they are dropped together with the cells, so no
    // half-filled set remains.
    EXPECT_EQ(probes->GetProbeCount(), 0);
    // The capture spans both the build and the load. The build reports once; the load finds an
    // already empty set and adds nothing. A count of 2 would mean the damaged cells had reached
    // the file.
    EXPECT_EQ(console.Count("The light probe data is damaged"), 1);
}

// Compares the generated type trees with fixed lists, so a renamed, added, removed or reordered
// field fails here. The lists also hold fields the JSON above leaves out, such as m_TargetTexture
// and m_Cookie.
TEST_F(RenderingTransferTest, TypeTreesNameTheStoredFields)
{
    // The version and the top-level field names, in stored order, expected for one class.
    struct Case
    {
        int32_t classID;
        int version;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {Camera::kClassID,
         2,
         {"m_GameObject", "m_Enabled", "m_ClearFlags", "m_BackGroundColor", "m_NormalizedViewPortRect",
          "near clip plane", "far clip plane", "field of view", "orthographic", "orthographic size", "m_Depth",
          "m_CullingMask", "m_RenderingPath", "m_TargetTexture", "m_TargetDisplay", "m_HDR", "m_OcclusionCulling",
          "m_StereoConvergence", "m_StereoSeparation"}},
        {Light::kClassID,
         3,
         {"m_GameObject", "m_Enabled", "m_Type", "m_Color", "m_Intensity", "m_Range", "m_SpotAngle", "m_CookieSize",
          "m_Shadows", "m_Cookie", "m_DrawHalo", "m_ActuallyLightmapped", "m_Flare", "m_RenderMode", "m_CullingMask",
          "m_Lightmapping"}},
        {LightmapSettings::kClassID,
         1,
         {"m_LightProbes", "m_Lightmaps", "m_LightmapsMode", "m_BakedColorSpace", "m_UseDualLightmapsInForward"}},
    };
    for (const Case& c : cases)
    {
        Object* object = Object::Produce(c.classID, 0, kMemBaseObject, kRegisterNow);
        object->ResetToDefaults();
        TypeTree tree;
        GenerateTypeTree(*object, tree, 0);
        EXPECT_EQ(tree.m_Version, c.version);
        std::vector<std::string> names;
        // Only direct children are collected; the fields nested in m_Shadows, for example, are not
        // compared.
        for (const TypeTree& child : tree.m_Children)
            names.push_back(child.m_Name.c_str());
        EXPECT_EQ(names, c.fields) << tree.m_Type.c_str();
        DestroySingleObject(object);
    }
    Object* camera = Object::Produce(Camera::kClassID, 0, kMemBaseObject, kRegisterNow);
    TypeTree tree;
    GenerateTypeTree(*camera, tree, 0);
    // Both point into tree.m_Children, so the tree must stay unchanged while they are used. A
    // field that is not found leaves its pointer null, which the ASSERT below catches before
    // either is read.
    const TypeTree* mask = nullptr;
    const TypeTree* target = nullptr;
    for (const TypeTree& child : tree.m_Children)
    {
        if (child.m_Name == "m_CullingMask")
            mask = &child;
        if (child.m_Name == "m_TargetTexture")
            target = &child;
    }
    ASSERT_TRUE(mask && target);
    EXPECT_EQ(mask->m_Type, "BitField");
    // The mask type carries a version of its own, separate from the camera's.
    EXPECT_EQ(mask->m_Version, 2);
    EXPECT_EQ(mask->m_Children.front().m_MetaFlag, 0x400001u);
    EXPECT_EQ(target->m_Type, "PPtr<RenderTexture>");
    DestroySingleObject(camera);
}
} // namespace
