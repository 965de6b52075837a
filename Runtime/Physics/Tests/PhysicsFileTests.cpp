// The physics classes in files: written by the data builder, read back by
// the persistent manager and written again unchanged; the settings the kit
// holds; the former field names.
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Physics/SphereCollider.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Shape.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Asymmetric values everywhere, so a swapped field shows.
const char kDescription[] = R"({ "files": [
  { "name": "sharedassets0.assets", "objects": [
    { "id": 1, "class": "PhysicMaterial", "fields": { "m_Name": "rubber", "dynamicFriction": 0.25, "staticFriction": 0.75,
      "bounciness": 0.5, "frictionCombine": 2, "bounceCombine": 3, "frictionDirection2": { "x": 0, "y": 3, "z": 0 },
      "dynamicFriction2": 0.125, "staticFriction2": 0.375 } } ] },
  { "name": "mainData", "objects": [
    { "id": 1, "class": "PhysicsManager", "fields": { "m_Gravity": { "x": 0.5, "y": -7, "z": 0.25 },
      "m_DefaultMaterial": { "file": "sharedassets0.assets", "id": 1 }, "m_BounceThreshold": 1.5,
      "m_SleepVelocity": 0.25, "m_SleepAngularVelocity": 0.5, "m_MaxAngularVelocity": 9,
      "m_MinPenetrationForPenalty": 0.0625, "m_SolverIterationCount": 13, "m_RaycastsHitTriggers": false,
      "m_LayerCollisionMatrix": [ 4294967295, 4294967279, 3, 4294967295, 4294967295, 4294967295, 4294967295,
        4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295,
        4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295,
        4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295 ] } } ] },
  { "name": "level0", "objects": [
    { "id": 1, "class": "GameObject", "fields": { "m_Name": "body", "m_IsActive": true, "m_Component": [
      [4, { "id": 2 }], [54, { "id": 3 }], [65, { "id": 4 }], [135, { "id": 5 }], [136, { "id": 6 }], [140, { "id": 7 }] ] } },
    { "id": 2, "class": "Transform", "fields": { "m_GameObject": { "id": 1 }, "m_LocalPosition": { "x": 1, "y": 4, "z": -2 },
      "m_LocalScale": { "x": 1, "y": 1, "z": 1 } } },
    { "id": 3, "class": "Rigidbody", "fields": { "m_GameObject": { "id": 1 }, "m_Mass": 3.5, "m_Drag": 0.125,
      "m_AngularDrag": 0.75, "m_UseGravity": false, "m_IsKinematic": false, "m_Interpolate": 2, "m_Constraints": 18,
      "m_CollisionDetection": 1 } },
    { "id": 4, "class": "BoxCollider", "fields": { "m_GameObject": { "id": 1 },
      "m_Material": { "file": "sharedassets0.assets", "id": 1 }, "m_IsTrigger": false, "m_Enabled": true,
      "m_Size": { "x": 1, "y": 2, "z": 3 }, "m_Center": { "x": 0.5, "y": 0, "z": -0.25 } } },
    { "id": 5, "class": "SphereCollider", "fields": { "m_GameObject": { "id": 1 }, "m_IsTrigger": true, "m_Enabled": true,
      "m_Radius": 0.75, "m_Center": { "x": 0, "y": 1, "z": 0 } } },
    { "id": 6, "class": "CapsuleCollider", "fields": { "m_GameObject": { "id": 1 }, "m_IsTrigger": false, "m_Enabled": false,
      "m_Radius": 0.25, "m_Height": 3, "m_Direction": 2, "m_Center": { "x": 0, "y": 0, "z": 1 } } },
    { "id": 7, "class": "RaycastCollider", "fields": { "m_GameObject": { "id": 1 }, "m_IsTrigger": false, "m_Enabled": true,
      "m_Center": { "x": 0, "y": -1, "z": 0 }, "m_Length": 2.5 } } ] } ] })";

// The physics fixture plus a folder of built data files. Build writes a JSON description into the
// folder and Load reads single objects back from it, while BuiltBytes builds one file of a
// description in memory, as the reference a rewritten file is compared with.
class PhysicsFileTest : public PhysicsTest
{
protected:
    // The physics comes up before the folder, because loading an object from it already needs the
    // SDK and the scenes.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_Data.emplace();
    }
    // The reverse of SetUp: the folder goes first, while the physics it was used with is still up.
    void TearDown() override
    {
        m_Data.reset();
        PhysicsTest::TearDown();
    }

    // A failed ASSERT here returns from Build only, not from the test that called it. The tests
    // therefore still check the pointers they load before using them.
    void Build(const std::string& description)
    {
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(m_Data->Path())) << builder.GetError();
    }
    // Parses the description with a builder of its own, so nothing from an earlier build can leak
    // into the bytes. It uses EXPECT because ASSERT needs a function returning void; after a
    // failure the bytes are still returned and the caller's comparison runs as well.
    std::vector<uint8_t> BuiltBytes(const std::string& description, const std::string& file)
    {
        DataBuilder builder;
        std::string error;
        EXPECT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(builder.BuildFile(file, bytes));
        return bytes;
    }
    // The id is the "id" the description gives the object within its file, not an instance ID.
    template<class T>
    T* Load(const std::string& file, int32_t localID)
    {
        return m_Data->Load<T>(file, localID);
    }

    // Optional, so that SetUp and TearDown decide when the folder is made and removed, rather than
    // the fixture's own construction and destruction.
    std::optional<TestDataFolder> m_Data;
};

// Asks the SDK and not the manager, so a check made with it shows what really reached the kit.
float Parameter(PhysicsKit::Parameter parameter) { return GetPhysicsSDK()->getParameter(parameter); }
} // namespace

// Goes round in three stages: build the files and load every object, check the loaded values in
// the objects and in the kit, then write the loaded objects out again and compare bytes.
TEST_F(PhysicsFileTest, EveryPhysicsClassRoundTripsThroughTheDataBuilderAndThePersistentManager)
{
    Build(kDescription);
    auto* material = Load<PhysicMaterial>("sharedassets0.assets", 1);
    auto* manager = Load<PhysicsManager>("mainData", 1);
    auto* gameObject = Load<Kelto::GameObject>("level0", 1);
    // Checked apart from the others because the next check already calls through the pointer.
    ASSERT_NE(gameObject, nullptr);
    // Objects of a file read on demand are persistent, so not active: the
    // body waits in the inactive scene and the colliders have no shapes.
    EXPECT_FALSE(gameObject->IsActiveInHierarchy());
    // The ids follow the m_Component list of the game object: 2 is the Transform, 3 the Rigidbody,
    // and 4 to 7 the colliders.
    auto* body = Load<Rigidbody>("level0", 3);
    auto* box = Load<BoxCollider>("level0", 4);
    auto* sphere = Load<SphereCollider>("level0", 5);
    auto* capsule = Load<CapsuleCollider>("level0", 6);
    auto* ray = Load<RaycastCollider>("level0", 7);
    ASSERT_TRUE(material && manager && body && box && sphere && capsule && ray);
    // Ids 1 and 2 are the game object and its Transform. Both are still used further down, so they
    // can only be marked here for destruction later.
    for (int32_t id : {1, 2})
        m_Data->DestroyLater(m_Data->InstanceIDOf("level0", id));

    // The fractions in the description are sums of powers of two, such as 0.375 = 0.25 + 0.125. A
    // float holds them exactly, so plain equality is enough after the trip through text and file.
    EXPECT_EQ(material->dynamicFriction, 0.25f);
    EXPECT_EQ(material->staticFriction, 0.75f);
    EXPECT_EQ(material->bounciness, 0.5f);
    EXPECT_EQ(material->frictionCombine, 2);
    EXPECT_EQ(material->bounceCombine, 3);
    EXPECT_EQ(material->frictionDirection2, Vector3f(0, 3, 0));
    EXPECT_EQ(material->dynamicFriction2, 0.125f);
    EXPECT_EQ(material->staticFriction2, 0.375f);

    EXPECT_EQ(manager->GetGravity(), Vector3f(0.5f, -7, 0.25f));
    // The reference crosses from mainData into sharedassets0.assets and must lead to the very
    // object loaded above, not to a second copy of it.
    EXPECT_EQ(manager->GetDefaultMaterial().GetInstanceID(), material->GetInstanceID());
    EXPECT_EQ(manager->GetSolverIterationCount(), 13);
    EXPECT_FALSE(manager->GetRaycastsHitTriggers());
    // 4294967279 is 0xFFFFFFEF, every bit but bit 4, and the 3 in the next row is just bits 0 and
    // 1. Two unlike rows show a shift or swap in the array, which a matrix of equal rows would
    // hide.
    EXPECT_EQ(manager->GetLayerCollisionMatrix()[1], 4294967279u);
    EXPECT_EQ(manager->GetLayerCollisionMatrix()[2], 3u);
    // The kit-held settings reached the kit in its own terms.
    EXPECT_EQ(Parameter(PhysicsKit::kBounceThreshold), -1.5f);
    // The kit keeps the sleep velocities squared, so 0.25 arrives as 0.0625 and 0.5 as 0.25. The
    // bounce threshold above only changes its sign, from 1.5 to -1.5.
    EXPECT_EQ(Parameter(PhysicsKit::kSleepLinearVelocitySquared), 0.0625f);
    EXPECT_EQ(Parameter(PhysicsKit::kSleepAngularVelocitySquared), 0.25f);
    // The maximum angular velocity is neither squared nor negated: 9 stays 9.
    EXPECT_EQ(Parameter(PhysicsKit::kMaxAngularVelocity), 9.0f);
    // m_MinPenetrationForPenalty is what the kit calls the skin width, and it arrives unchanged.
    EXPECT_EQ(Parameter(PhysicsKit::kSkinWidth), 0.0625f);

    EXPECT_EQ(body->GetMass(), 3.5f);
    EXPECT_EQ(body->GetDrag(), 0.125f);
    EXPECT_EQ(body->GetAngularDrag(), 0.75f);
    EXPECT_FALSE(body->GetUseGravity());
    // The stored m_Interpolate of 2 is the extrapolating mode.
    EXPECT_EQ(body->GetInterpolation(), Rigidbody::kExtrapolate);
    EXPECT_EQ(body->GetConstraints(), 18);
    EXPECT_EQ(body->GetCollisionDetectionMode(), 1);
    // Unlike a collider's shape, the actor exists even while the game object is inactive; it is
    // merely kept out of the active scene, as the next check shows.
    ASSERT_NE(body->GetActor(), nullptr);
    EXPECT_FALSE(body->IsInActiveScene());
    EXPECT_EQ(box->GetSize(), Vector3f(1, 2, 3));
    EXPECT_EQ(box->GetCenter(), Vector3f(0.5f, 0, -0.25f));
    EXPECT_EQ(box->GetMaterial().GetInstanceID(), material->GetInstanceID());
    // The file has this box enabled, so the missing shape comes from the inactive game object
    // alone. The capsule below is disabled as well.
    EXPECT_EQ(box->GetShape(), nullptr);
    EXPECT_TRUE(sphere->GetIsTrigger());
    EXPECT_EQ(sphere->GetRadius(), 0.75f);
    EXPECT_FALSE(capsule->GetEnabled());
    EXPECT_EQ(capsule->GetShape(), nullptr);
    EXPECT_EQ(capsule->GetDirection(), 2);
    EXPECT_EQ(capsule->GetHeight(), 3.0f);
    EXPECT_EQ(ray->GetLength(), 2.5f);
    EXPECT_EQ(ray->GetCenter(), Vector3f(0, -1, 0));

    // Written again from what was read: the same bytes, file by file.
    const std::vector<std::pair<std::string, std::vector<Object*>>> files = {
        {"sharedassets0.assets", {material}},
        {"mainData", {manager}},
        {"level0", {gameObject, Load<Object>("level0", 2), body, box, sphere, capsule, ray}}};
    // A new builder for every file, so that each one is written on its own and a mismatch is
    // reported under its name.
    for (const auto& [file, objects] : files)
    {
        DataBuilder again;
        // All three files are declared in the order of the description, though only one is built.
        // mainData and level0 refer to the material in sharedassets0.assets, so that file has to
        // be known to the builder too.
        for (const char* name : {"sharedassets0.assets", "mainData", "level0"})
            ASSERT_TRUE(again.AddFile(name));
        // Position 0 becomes id 1, position 1 id 2 and so on, the same ids as in the description.
        // AddObject returns the id it used, and any other id would change the references in the
        // bytes.
        for (size_t i = 0; i < objects.size(); ++i)
            ASSERT_EQ(again.AddObject(file, *objects[i], int32_t(i + 1)), int32_t(i + 1));
        // The manager and the box point at the material, so it gets its old id in its own file for
        // those references to be written. When that file is the one being built, the loop above
        // has already added it.
        if (file != "sharedassets0.assets")
            again.AddObject("sharedassets0.assets", *material, 1);
        std::vector<uint8_t> rewritten;
        // The expected bytes come from the JSON and the actual ones from loaded objects. A field
        // lost or altered in reading shows here even if no check above looks at it.
        ASSERT_TRUE(again.BuildFile(file, rewritten));
        EXPECT_EQ(rewritten, BuiltBytes(kDescription, file)) << file;
    }
}

// The description spells two fields the old way, "bouncyness" and "m_BounceTreshold", and their
// values must still land in the members now spelt correctly.
TEST_F(PhysicsFileTest, TheFormerFieldNamesStillLoad)
{
    Build(R"({ "files": [
      { "name": "sharedassets0.assets", "objects": [
        { "id": 1, "class": "PhysicMaterial", "fields": { "m_Name": "old", "bouncyness": 0.625 } } ] },
      { "name": "mainData", "objects": [
        { "id": 1, "class": "PhysicsManager", "fields": { "m_BounceTreshold": 3.5 } } ] } ] })");
    auto* material = Load<PhysicMaterial>("sharedassets0.assets", 1);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->bounciness, 0.625f);
    // Loading the manager is the step under test: it hands the stored 3.5 to the kit, which holds
    // it as -3.5. Without this load the check below would see whatever the kit had before.
    ASSERT_NE(Load<PhysicsManager>("mainData", 1), nullptr);
    EXPECT_EQ(Parameter(PhysicsKit::kBounceThreshold), -3.5f);
}

// Each row is a stored count and the count expected after reading. The range is 1 to 100: 0 and -4
// rise to 1, 250 drops to 100, and 7 and the limit 100 itself stay as they are.
TEST_F(PhysicsFileTest, TheSolverIterationCountIsClampedOnRead)
{
    const int32_t table[][2] = {{0, 1}, {250, 100}, {-4, 1}, {7, 7}, {100, 100}};
    int32_t localID = 1;
    std::string objects;
    // Adds one manager per row with the ids 1 to 5, putting a comma before each but the first, as
    // JSON allows none at the end of a list.
    for (const auto& row : table)
        objects += (objects.empty() ? "" : ",") + std::string("{ \"id\": ") + std::to_string(localID++) +
                   ", \"class\": \"PhysicsManager\", \"fields\": { \"m_SolverIterationCount\": " +
                   std::to_string(row[0]) + " } }";
    Build(R"({ "files": [ { "name": "mainData", "objects": [ )" + objects + " ] } ] }");
    // Starts over at 1, so the reading loop meets the objects in the order of the table and the
    // row always matches the object.
    localID = 1;
    for (const auto& row : table)
    {
        auto* manager = Load<PhysicsManager>("mainData", localID++);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetSolverIterationCount(), row[1]) << "stored " << row[0];
    }
}

// The opposite direction to the first test: the values are set in the kit directly, past the
// manager, so the right ones can get into the file only if writing asks the kit for them.
TEST_F(PhysicsFileTest, TheKitHeldSettingsAreWrittenFromTheKit)
{
    PhysicsKit::Sdk& sdk = *GetPhysicsSDK();
    sdk.setParameter(PhysicsKit::kBounceThreshold, -2.5f);
    // The squares of 0.6 and 0.1. The file stores plain velocities, so writing has to take the
    // root and reading has to square it again.
    sdk.setParameter(PhysicsKit::kSleepLinearVelocitySquared, 0.36f);
    sdk.setParameter(PhysicsKit::kSleepAngularVelocitySquared, 0.01f);
    sdk.setParameter(PhysicsKit::kMaxAngularVelocity, 11.0f);
    sdk.setParameter(PhysicsKit::kSkinWidth, 0.03125f);
    DataBuilder builder;
    ASSERT_TRUE(builder.AddFile(kMainDataFileName));
    // Writes the live manager of the running physics, not one loaded from a file, under the id
    // that is read back below.
    ASSERT_EQ(builder.AddObject(kMainDataFileName, Manager(), 1), 1);
    ASSERT_TRUE(builder.WriteFiles(m_Data->Path())) << builder.GetError();
    // Reading the file back applies the same values again.
    sdk.setParameter(PhysicsKit::kBounceThreshold, -9.0f);
    // The threshold and this limit are moved away from the written values, so finding -2.5 and 11
    // afterwards proves that the load put them back.
    sdk.setParameter(PhysicsKit::kMaxAngularVelocity, 1.0f);
    ASSERT_NE(Load<PhysicsManager>(kMainDataFileName, 1), nullptr);
    EXPECT_EQ(Parameter(PhysicsKit::kBounceThreshold), -2.5f);
    // A root followed by a square need not give back the same last bit, so the two sleep
    // velocities get a tolerance. The other settings are at most negated on the way and are
    // compared exactly.
    EXPECT_NEAR(Parameter(PhysicsKit::kSleepLinearVelocitySquared), 0.36f, 1e-6f);
    EXPECT_NEAR(Parameter(PhysicsKit::kSleepAngularVelocitySquared), 0.01f, 1e-7f);
    EXPECT_EQ(Parameter(PhysicsKit::kMaxAngularVelocity), 11.0f);
    EXPECT_EQ(Parameter(PhysicsKit::kSkinWidth), 0.03125f);
}

// Every component of the four vectors is given its own value where possible, so a force read into
// a torque, or a relative vector into an absolute one, shows.
TEST_F(PhysicsFileTest, MeshCollidersAndConstantForcesRoundTrip)
{
    // A pair in m_Component is a class number and the id of the component: [64, { "id": 4 }] is
    // the MeshCollider and [75, { "id": 5 }] the ConstantForce.
    const char description[] = R"({ "files": [
      { "name": "level0", "objects": [
        { "id": 1, "class": "GameObject", "fields": { "m_Name": "pushed", "m_IsActive": true, "m_Component": [
          [4, { "id": 2 }], [54, { "id": 3 }], [64, { "id": 4 }], [75, { "id": 5 }] ] } },
        { "id": 2, "class": "Transform", "fields": { "m_GameObject": { "id": 1 },
          "m_LocalScale": { "x": 1, "y": 1, "z": 1 } } },
        { "id": 3, "class": "Rigidbody", "fields": { "m_GameObject": { "id": 1 }, "m_Mass": 1 } },
        { "id": 4, "class": "MeshCollider", "fields": { "m_GameObject": { "id": 1 }, "m_IsTrigger": false,
          "m_Enabled": true, "m_SmoothSphereCollisions": true, "m_Convex": false } },
        { "id": 5, "class": "ConstantForce", "fields": { "m_GameObject": { "id": 1 }, "m_Enabled": false,
          "m_Force": { "x": 1, "y": 2, "z": 3 }, "m_RelativeForce": { "x": -4, "y": 5, "z": 0.5 },
          "m_Torque": { "x": 0.25, "y": 0, "z": -6 }, "m_RelativeTorque": { "x": 7, "y": -0.125, "z": 8 } } } ] } ] })";
    Build(description);
    auto* gameObject = Load<Kelto::GameObject>("level0", 1);
    auto* mesh = Load<MeshCollider>("level0", 4);
    auto* force = Load<ConstantForce>("level0", 5);
    ASSERT_TRUE(gameObject && mesh && force);
    for (int32_t id : {1, 2})
        m_Data->DestroyLater(m_Data->InstanceIDOf("level0", id));
    EXPECT_TRUE(mesh->GetSmoothSphereCollisions());
    EXPECT_FALSE(mesh->GetConvex());
    // The description names no mesh, so the reference must read as null. The collider has to load
    // and be written again without one.
    EXPECT_TRUE(mesh->GetSharedMesh().IsNull());
    EXPECT_FALSE(force->GetEnabled());
    EXPECT_EQ(force->GetForce(), Vector3f(1, 2, 3));
    EXPECT_EQ(force->GetRelativeForce(), Vector3f(-4, 5, 0.5f));
    EXPECT_EQ(force->GetTorque(), Vector3f(0.25f, 0, -6));
    EXPECT_EQ(force->GetRelativeTorque(), Vector3f(7, -0.125f, 8));

    DataBuilder again;
    // One file is enough here, since no object in the description refers outside level0.
    ASSERT_TRUE(again.AddFile("level0"));
    // The Transform and the Rigidbody are loaded only to be written again. Without them the ids of
    // the mesh collider and the force would move up and the component list would point at nothing.
    const std::vector<Object*> objects = {gameObject, Load<Object>("level0", 2), Load<Object>("level0", 3), mesh,
                                          force};
    for (size_t i = 0; i < objects.size(); ++i)
        ASSERT_EQ(again.AddObject("level0", *objects[i], int32_t(i + 1)), int32_t(i + 1));
    std::vector<uint8_t> rewritten;
    ASSERT_TRUE(again.BuildFile("level0", rewritten));
    EXPECT_EQ(rewritten, BuiltBytes(description, "level0"));
}

// Two game objects in one file: ids 1 to 5 carry the interactive cloth, its renderer and a box to
// attach to, ids 6 to 8 the skinned cloth.
TEST_F(PhysicsFileTest, TheClothClassesRoundTrip)
{
    // Both attachments name the same box but with opposite flags, so swapped entries and swapped
    // flags both show. The two coefficients differ in all four numbers for the same reason.
    const char description[] = R"({ "files": [
      { "name": "level0", "objects": [
        { "id": 1, "class": "GameObject", "fields": { "m_Name": "cloth", "m_IsActive": true, "m_Component": [
          [4, { "id": 2 }], [65, { "id": 3 }], [160, { "id": 4 }], [161, { "id": 5 }] ] } },
        { "id": 2, "class": "Transform", "fields": { "m_GameObject": { "id": 1 },
          "m_LocalScale": { "x": 1, "y": 1, "z": 1 } } },
        { "id": 3, "class": "BoxCollider", "fields": { "m_GameObject": { "id": 1 }, "m_Enabled": true,
          "m_Size": { "x": 1, "y": 1, "z": 1 } } },
        { "id": 4, "class": "InteractiveCloth", "fields": { "m_GameObject": { "id": 1 }, "m_Enabled": false,
          "m_BendingStiffness": 0.25, "m_StretchingStiffness": 0.75, "m_Damping": 0.125, "m_Thickness": 0.0625,
          "m_UseGravity": false, "m_SelfCollision": true, "m_ExternalAcceleration": { "x": 1, "y": -2, "z": 3 },
          "m_RandomAcceleration": { "x": 0.5, "y": 0, "z": -4 }, "m_Friction": 0.375, "m_Density": 2.5,
          "m_Pressure": 1.5, "m_CollisionResponse": 0.875, "m_AttachmentTearFactor": 3.25,
          "m_AttachmentResponse": 0.625, "m_TearFactor": 5.5,
          "m_AttachedColliders": [ { "m_Collider": { "id": 3 }, "m_TwoWayInteraction": true, "m_Tearable": false },
                                   { "m_Collider": { "id": 3 }, "m_TwoWayInteraction": false, "m_Tearable": true } ] } },
        { "id": 5, "class": "ClothRenderer", "fields": { "m_GameObject": { "id": 1 }, "m_Enabled": true,
          "m_PauseWhenNotVisible": false } },
        { "id": 6, "class": "GameObject", "fields": { "m_Name": "skinned", "m_IsActive": true, "m_Component": [
          [4, { "id": 7 }], [163, { "id": 8 }] ] } },
        { "id": 7, "class": "Transform", "fields": { "m_GameObject": { "id": 6 },
          "m_LocalScale": { "x": 1, "y": 1, "z": 1 } } },
        { "id": 8, "class": "SkinnedCloth", "fields": { "m_GameObject": { "id": 6 }, "m_Enabled": true,
          "m_Thickness": 0.5, "m_WorldVelocityScale": 0.75, "m_WorldAccelerationScale": 2.5,
          "m_Coefficients": [ { "maxDistance": 0.5, "maxDistanceBias": -0.25, "collisionSphereRadius": 2,
                                "collisionSphereDistance": 0.125 },
                              { "maxDistance": 1.5, "maxDistanceBias": 0.25, "collisionSphereRadius": 3,
                                "collisionSphereDistance": 7 } ] } } ] } ] })";
    Build(description);
    auto* cloth = Load<Kelto::InteractiveCloth>("level0", 4);
    auto* renderer = Load<ClothRenderer>("level0", 5);
    auto* skinned = Load<Kelto::SkinnedCloth>("level0", 8);
    ASSERT_TRUE(cloth && renderer && skinned);
    // Ids 1 and 6 are the game objects, 2 and 7 their Transforms and 3 the box.
    for (int32_t id : {1, 2, 3, 6, 7})
        m_Data->DestroyLater(m_Data->InstanceIDOf("level0", id));
    EXPECT_FALSE(cloth->GetEnabled());
    EXPECT_EQ(cloth->GetBendingStiffness(), 0.25f);
    EXPECT_EQ(cloth->GetStretchingStiffness(), 0.75f);
    EXPECT_EQ(cloth->GetDamping(), 0.125f);
    EXPECT_EQ(cloth->GetThickness(), 0.0625f);
    EXPECT_FALSE(cloth->GetUseGravity());
    EXPECT_TRUE(cloth->GetSelfCollision());
    EXPECT_EQ(cloth->GetExternalAcceleration(), Vector3f(1, -2, 3));
    EXPECT_EQ(cloth->GetRandomAcceleration(), Vector3f(0.5f, 0, -4));
    EXPECT_EQ(cloth->GetFriction(), 0.375f);
    EXPECT_EQ(cloth->GetDensity(), 2.5f);
    EXPECT_EQ(cloth->GetPressure(), 1.5f);
    EXPECT_EQ(cloth->GetCollisionResponse(), 0.875f);
    EXPECT_EQ(cloth->GetAttachmentTearFactor(), 3.25f);
    EXPECT_EQ(cloth->GetAttachmentResponse(), 0.625f);
    EXPECT_EQ(cloth->GetTearFactor(), 5.5f);
    // The size is asserted before the elements are read, as indexing a shorter array would run
    // past its end.
    ASSERT_EQ(cloth->GetAttachedColliders().size(), 2u);
    EXPECT_TRUE(cloth->GetAttachedColliders()[0].m_TwoWayInteraction);
    EXPECT_TRUE(cloth->GetAttachedColliders()[1].m_Tearable);
    // A reference within the file, stored as local id 3, must come back as the instance ID that
    // the same file gives object 3.
    EXPECT_EQ(cloth->GetAttachedColliders()[1].m_Collider.GetInstanceID(), m_Data->InstanceIDOf("level0", 3));
    EXPECT_FALSE(renderer->GetPauseWhenNotVisible());
    EXPECT_EQ(skinned->GetWorldVelocityScale(), 0.75f);
    EXPECT_EQ(skinned->GetWorldAccelerationScale(), 2.5f);
    ASSERT_EQ(skinned->GetCoefficients().size(), 2u);
    // The last number of the last coefficient: if any field before it were read with the wrong
    // size or order, this one would be off too.
    EXPECT_EQ(skinned->GetCoefficients()[1].collisionSphereDistance, 7.0f);
    EXPECT_EQ(skinned->GetCoefficients()[0].maxDistanceBias, -0.25f);

    DataBuilder again;
    ASSERT_TRUE(again.AddFile("level0"));
    // The ids run from 1 to 8 without a gap, so they can drive the loop directly and each object
    // keeps its own.
    for (int32_t id = 1; id <= 8; ++id)
        ASSERT_EQ(again.AddObject("level0", *Load<Object>("level0", id), id), id);
    std::vector<uint8_t> rewritten;
    ASSERT_TRUE(again.BuildFile("level0", rewritten));
    // Also covers the fields not checked one by one above, such as the thickness of the skinned
    // cloth and the remaining coefficients.
    EXPECT_EQ(rewritten, BuiltBytes(description, "level0"));
}
