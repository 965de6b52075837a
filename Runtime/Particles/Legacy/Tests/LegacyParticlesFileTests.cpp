// The four legacy particle classes in files: written by the data builder,
// read back by the persistent manager and written again unchanged; the
// animator's damping kept in range by the read.
#include "Runtime/Particles/Legacy/Tests/LegacyParticlesTestEngine.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include <optional>
#include <string>
#include <vector>

namespace
{
// Values unlike the defaults everywhere, so a swapped field shows.
const char kDescription[] = R"({ "files": [
  { "name": "level0", "objects": [
    { "id": 1, "class": "GameObject", "fields": { "m_Name": "effect", "m_IsActive": true, "m_Component": [
      [4, { "id": 2 }], [15, { "id": 3 }], [12, { "id": 4 }], [26, { "id": 5 }], [76, { "id": 6 }] ] } },
    { "id": 2, "class": "Transform", "fields": { "m_GameObject": { "id": 1 }, "m_LocalScale": { "x": 1, "y": 1, "z": 1 } } },
    { "id": 3, "class": "EllipsoidParticleEmitter", "fields": { "m_GameObject": { "id": 1 }, "m_Enabled": true,
      "m_Emit": false, "minSize": 0.25, "maxSize": 0.75, "minEnergy": 1.5, "maxEnergy": 2.5, "minEmission": 7,
      "maxEmission": 9, "worldVelocity": { "x": 1, "y": 2, "z": 3 }, "localVelocity": { "x": 4, "y": 5, "z": 6 },
      "rndVelocity": { "x": 7, "y": 8, "z": 9 }, "emitterVelocityScale": 0.125, "tangentVelocity": { "x": -1, "y": -2, "z": -3 },
      "angularVelocity": 45, "rndAngularVelocity": 90, "rndRotation": true, "Simulate in Worldspace?": false,
      "m_OneShot": true, "m_Ellipsoid": { "x": 0.5, "y": 1.5, "z": 2.5 }, "m_MinEmitterRange": 0.375 } },
    { "id": 4, "class": "ParticleAnimator", "fields": { "m_GameObject": { "id": 1 }, "Does Animate Color?": false,
      "colorAnimation[0]": { "rgba": 16909060 }, "colorAnimation[4]": { "rgba": 4278190335 },
      "worldRotationAxis": { "x": 0, "y": 1, "z": 0 }, "localRotationAxis": { "x": 2, "y": 0, "z": 0 },
      "sizeGrow": -0.25, "rndForce": { "x": 1, "y": 0, "z": 1 }, "force": { "x": 0, "y": -9, "z": 0 },
      "damping": 1.5, "stopSimulation": true, "autodestruct": true } },
    { "id": 5, "class": "ParticleRenderer", "fields": { "m_GameObject": { "id": 1 }, "m_Enabled": true,
      "m_CameraVelocityScale": 0.5, "m_StretchParticles": 3, "m_LengthScale": 4, "m_VelocityScale": 0.25,
      "m_MaxParticleSize": 0.5, "UV Animation": { "x Tile": 4, "y Tile": 2, "cycles": 3 } } },
    { "id": 6, "class": "WorldParticleCollider", "fields": { "m_GameObject": { "id": 1 }, "m_BounceFactor": 0.75,
      "m_CollisionEnergyLoss": 0.5, "m_CollidesWith": { "m_Bits": 5 }, "m_SendCollisionMessage": true,
      "m_MinKillVelocity": 1.25 } } ] } ] })";

// The data folder is optional so that its lifetime can sit inside the engine's: it is made once
// the engine runs and destroyed before the engine stops, which a plain member could not do.
class LegacyParticlesFileTest : public LegacyParticlesTest
{
protected:
    void SetUp() override
    {
        LegacyParticlesTest::SetUp();
        m_Data.emplace();
    }
    void TearDown() override
    {
        // Must come before the base TearDown, while the engine that the loaded objects belong to
        // is still up.
        m_Data.reset();
        LegacyParticlesTest::TearDown();
    }
    // Turns a JSON description into data files in the test folder, from which Load then reads. It
    // returns void because the ASSERT macros leave the function with a plain return.
    void Build(const std::string& description)
    {
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(m_Data->Path())) << builder.GetError();
    }
    std::optional<TestDataFolder> m_Data;
};
} // namespace

// Goes round in two halves: JSON to file to objects, checked field by field, then objects to file
// again, checked byte by byte. The first half finds a value read into the wrong field, the second
// a value that is lost or written differently.
TEST_F(LegacyParticlesFileTest, TheFourClassesRoundTripThroughTheDataBuilderAndThePersistentManager)
{
    Build(kDescription);
    auto* emitter = m_Data->Load<EllipsoidParticleEmitter>("level0", 3);
    auto* animator = m_Data->Load<ParticleAnimator>("level0", 4);
    auto* renderer = m_Data->Load<ParticleRenderer>("level0", 5);
    auto* collider = m_Data->Load<WorldParticleCollider>("level0", 6);
    ASSERT_TRUE(emitter && animator && renderer && collider);
    // The Load calls above name only the components, ids 3 to 6. The game object and its transform
    // are therefore handed over for destruction by their own file ids.
    for (int32_t id : {1, 2})
        m_Data->DestroyLater(m_Data->InstanceIDOf("level0", id));

    EXPECT_FALSE(emitter->m_Emit);
    // The fractions in the description, such as 0.25, 0.125 and 0.375, are sums of powers of two.
    // They survive the way from text to float exactly, so EXPECT_EQ needs no tolerance.
    EXPECT_EQ(emitter->m_MinSize, 0.25f);
    EXPECT_EQ(emitter->m_MaxSize, 0.75f);
    EXPECT_EQ(emitter->m_MinEnergy, 1.5f);
    EXPECT_EQ(emitter->m_MaxEnergy, 2.5f);
    EXPECT_EQ(emitter->m_MinEmission, 7.0f);
    EXPECT_EQ(emitter->m_MaxEmission, 9.0f);
    EXPECT_EQ(emitter->m_WorldVelocity, Vector3f(1, 2, 3));
    EXPECT_EQ(emitter->m_LocalVelocity, Vector3f(4, 5, 6));
    EXPECT_EQ(emitter->m_RndVelocity, Vector3f(7, 8, 9));
    EXPECT_EQ(emitter->m_EmitterVelocityScale, 0.125f);
    EXPECT_EQ(emitter->m_TangentVelocity, Vector3f(-1, -2, -3));
    EXPECT_EQ(emitter->m_AngularVelocity, 45.0f);
    EXPECT_EQ(emitter->m_RndAngularVelocity, 90.0f);
    EXPECT_TRUE(emitter->m_RndRotation);
    // Stored under the name "Simulate in Worldspace?", so this also checks that the file name and
    // the member belong together.
    EXPECT_FALSE(emitter->m_UseWorldSpace);
    EXPECT_TRUE(emitter->m_OneShot);
    EXPECT_EQ(emitter->m_Ellipsoid, Vector3f(0.5f, 1.5f, 2.5f));
    EXPECT_EQ(emitter->m_MinEmitterRange, 0.375f);

    EXPECT_FALSE(animator->m_DoesAnimateColor);
    // 16909060 is 0x01020304: the lowest byte, 4, is red and the highest, 1, is alpha.
    EXPECT_EQ(animator->m_ColorAnimation[0].AsUInt32(), 16909060u);
    EXPECT_EQ(animator->m_ColorAnimation[0].r, 4); // red in the lowest byte
    // The description gives only keys 0 and 4, so key 2 shows that a key left out keeps its
    // default, opaque white.
    EXPECT_EQ(animator->m_ColorAnimation[2].AsUInt32(), Color32(255, 255, 255, 255).AsUInt32());
    // 4278190335 is 0xFF0000FF, opaque red. It is above the largest signed 32-bit value, so it
    // would not survive being read as a signed number.
    EXPECT_EQ(animator->m_ColorAnimation[4].AsUInt32(), 4278190335u);
    EXPECT_EQ(animator->m_WorldRotationAxis, Vector3f(0, 1, 0));
    EXPECT_EQ(animator->m_LocalRotationAxis, Vector3f(2, 0, 0));
    EXPECT_EQ(animator->m_SizeGrow, -0.25f);
    EXPECT_EQ(animator->m_RndForce, Vector3f(1, 0, 1));
    EXPECT_EQ(animator->m_Force, Vector3f(0, -9, 0));
    EXPECT_EQ(animator->GetDamping(), 1.0f); // 1.5 stored
    EXPECT_TRUE(animator->m_StopSimulation);
    // The boolean true in the file reads back as state 1; no animator update has run that could
    // have changed it.
    EXPECT_EQ(animator->GetAutodestructState(), 1);

    EXPECT_EQ(renderer->m_CameraVelocityScale, 0.5f);
    EXPECT_EQ(renderer->m_StretchParticles, 3);
    EXPECT_EQ(renderer->m_LengthScale, 4.0f);
    EXPECT_EQ(renderer->m_VelocityScale, 0.25f);
    EXPECT_EQ(renderer->m_MaxParticleSize, 0.5f);
    EXPECT_EQ(renderer->m_XTile, 4);
    EXPECT_EQ(renderer->m_YTile, 2);
    EXPECT_EQ(renderer->m_Cycles, 3.0f);
    // 4 x 2 tiles give 8 frames. The table is not in the description, so the count shows that
    // loading derived it from the tiles.
    EXPECT_EQ(renderer->GetFrameCount(), 8); // built after load

    EXPECT_EQ(collider->m_BounceFactor, 0.75f);
    EXPECT_EQ(collider->m_CollisionEnergyLoss, 0.5f);
    // A mask of 5 has bits 0 and 2 set.
    EXPECT_EQ(collider->m_CollidesWith, 5u);
    EXPECT_TRUE(collider->m_SendCollisionMessage);
    EXPECT_EQ(collider->m_MinKillVelocity, 1.25f);

    // Written again from what was read: the same bytes, except the damping
    // now stored in range.
    std::vector<Object*> objects = {m_Data->Load<Object>("level0", 1), m_Data->Load<Object>("level0", 2), emitter,
                                    animator, renderer, collider};
    DataBuilder again;
    ASSERT_TRUE(again.AddFile("level0"));
    // The objects are added in the order of the description, so index i gets id i + 1, the same
    // ids 1 to 6 as before. Other ids would change the references between the game object and its
    // components, and the bytes with them.
    for (size_t i = 0; i < objects.size(); ++i)
        ASSERT_EQ(again.AddObject("level0", *objects[i], int32_t(i + 1)), int32_t(i + 1));
    std::vector<uint8_t> rewritten;
    ASSERT_TRUE(again.BuildFile("level0", rewritten));
    // Both the old and the new text are 14 characters long, and the key occurs once in the
    // description. Were it spelled differently there, find would return npos and replace would
    // throw, so an edit to the description cannot pass unnoticed.
    std::string expected = kDescription;
    expected.replace(expected.find("\"damping\": 1.5"), 14, "\"damping\": 1.0");
    DataBuilder original;
    std::string error;
    ASSERT_TRUE(LoadJsonDescription(expected, original, error)) << error;
    std::vector<uint8_t> bytes;
    // These bytes come straight from the JSON text without any object having been loaded, so they
    // are an independent reference for the rewritten file.
    ASSERT_TRUE(original.BuildFile("level0", bytes));
    EXPECT_EQ(rewritten, bytes);
}

TEST_F(LegacyParticlesFileTest, DampingIsKeptBetweenZeroAndOneByTheRead)
{
    // Each row holds the stored damping and the value expected after the read: one above the
    // range, one below it and one inside that must stay as it is.
    const float table[][2] = {{1.5f, 1}, {-1, 0}, {0.25f, 0.25f}};
    std::string objects;
    int32_t id = 1;
    // Builds one animator per row with ids from 1 upwards, and a comma before each object but the
    // first. to_string writes six decimals, so 0.25 becomes 0.250000 and reads back exactly.
    for (const auto& row : table)
        objects += (objects.empty() ? "" : ",") + std::string("{ \"id\": ") + std::to_string(id++) +
                   ", \"class\": \"ParticleAnimator\", \"fields\": { \"damping\": " + std::to_string(row[0]) + " } }";
    Build(R"({ "files": [ { "name": "level0", "objects": [ )" + objects + " ] } ] }");
    // Counts from 1 again, so that row and file id match as they did when the objects were
    // written.
    id = 1;
    for (const auto& row : table)
    {
        auto* animator = m_Data->Load<ParticleAnimator>("level0", id++);
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->GetDamping(), row[1]) << row[0];
    }
}
