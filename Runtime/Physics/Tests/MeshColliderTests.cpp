// Mesh colliders (shared and private cooked kit meshes, re-cooking, the
// mesh's deletion, reset from the mesh filter) and constant forces.
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Renderers/MeshFilter.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Shape.h"

#include <limits>
#include <string>

namespace
{
// A unit cube around the origin, 12 triangles.
Mesh* NewCube()
{
    // The mesh belongs to the caller: destroying the objects that use it leaves it alive, so each
    // test destroys it itself.
    auto* mesh = static_cast<Mesh*>(Object::Produce(ClassID::Mesh, 0, kMemBaseObject, kRegisterNow));
    mesh->ResetToDefaults();
    // Corners 0 to 3 lie at z -0.5 and 4 to 7 at z 0.5. The top is at y 0.5, the height the
    // unscaled tests expect from a ray.
    const Vector3f corners[8] = {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {-.5f, .5f, -.5f},
                                 {-.5f, -.5f, .5f},  {.5f, -.5f, .5f},  {.5f, .5f, .5f},  {-.5f, .5f, .5f}};
    // Two triangles per side: 0 2 1 and 0 3 2 make up the side at z -0.5.
    const uint16_t triangles[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                    3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    mesh->SetVertices(corners, 8);
    EXPECT_TRUE(mesh->SetIndices(triangles, 36, 0, kPrimitiveTriangles, kSetIndices16Bit));
    return mesh;
}

Kelto::GameObject& NewMeshObject(const char* name, const Vector3f& position, Mesh* mesh)
{
    Kelto::GameObject& object = PhysicsTest::NewObject(name, position, {"MeshCollider"});
    // The object exists at scale 1 before it gets its mesh, so a collider made here starts out on
    // the shared kit mesh as long as that is up to date.
    PhysicsTest::Get<MeshCollider>(object).SetSharedMesh(PPtr<Mesh>(mesh));
    return object;
}

// Gives the address of the kit mesh behind the collider, triangle or convex, to be compared and
// not used. Null means that there is no shape or that it is of another kind.
void* KitMeshOf(MeshCollider& collider)
{
    PhysicsKit::Shape* shape = collider.GetShape();
    if (!shape)
        return nullptr;
    if (PhysicsKit::TriangleMeshShape* triangles = shape->isTriangleMesh())
        return &triangles->getTriangleMesh();
    if (PhysicsKit::ConvexShape* convex = shape->isConvexMesh())
        return &convex->getConvexMesh();
    return nullptr;
}

// The height where a ray straight down from y 10 above x meets the world.
float TopAt(PhysicsManager& manager, float x)
{
    RaycastHit hit;
    // A miss returns -100, far below any surface in these tests, so it cannot be taken for a
    // height.
    if (!manager.Raycast(Ray(Vector3f(x, 10, 0), Vector3f(0, -1, 0)), hit, -1, 20))
        return -100;
    return hit.point.y;
}

// Counts the meshes of the whole SDK, not of one scene. The exact numbers below therefore hold
// only if each test releases what it cooked.
uint32_t TriangleMeshCount() { return GetPhysicsSDK()->getNbTriangleMeshes(); }

TEST_F(PhysicsTest, UnscaledMeshCollidersShareOneCookedMeshThatOutlivesEach)
{
    Mesh* mesh = NewCube();
    Kelto::GameObject& a = NewMeshObject("a", Vector3f(0, 0, 0), mesh);
    Kelto::GameObject& b = NewMeshObject("b", Vector3f(3, 0, 0), mesh);
    MeshCollider& first = Get<MeshCollider>(a);
    MeshCollider& second = Get<MeshCollider>(b);
    ASSERT_NE(KitMeshOf(first), nullptr);
    // Equal addresses show real sharing; two cooked copies of the same cube would differ here and
    // raise the count to 2.
    EXPECT_EQ(KitMeshOf(first), KitMeshOf(second));
    EXPECT_TRUE(first.UsesSharedKitMesh());
    EXPECT_EQ(TriangleMeshCount(), 1u);
    EXPECT_NEAR(TopAt(Manager(), 3), 0.5f, 1e-3f);

    DestroyGameObjectHierarchy(a);
    EXPECT_EQ(TriangleMeshCount(), 1u);
    // The second cube at x 3 must still be hit, so removing the first collider has not pulled the
    // shared mesh from under it.
    EXPECT_NEAR(TopAt(Manager(), 3), 0.5f, 1e-3f);
    DestroyGameObjectHierarchy(b);
    EXPECT_EQ(TriangleMeshCount(), 1u);  // the mesh keeps its own
    DestroySingleObject(mesh);
    EXPECT_EQ(TriangleMeshCount(), 0u);
}

TEST_F(PhysicsTest, AScaledMeshColliderCooksAPrivateCopyAndReleasesItWithItsShape)
{
    Mesh* mesh = NewCube();
    Kelto::GameObject& object = NewObject("scaled", Vector3f(0, 0, 0), {"MeshCollider"});
    // Scaled before the mesh is set, so the shared version is never cooked and the count below is
    // 1. A collider that starts at scale 1 and is scaled later leaves 2.
    object.GetTransform()->SetLocalScale(Vector3f(2, 2, 2));
    MeshCollider& collider = Get<MeshCollider>(object);
    collider.SetSharedMesh(PPtr<Mesh>(mesh));
    EXPECT_FALSE(collider.UsesSharedKitMesh());
    EXPECT_EQ(TriangleMeshCount(), 1u);
    // Scale 2 lifts the top from 0.5 to 1.0, so the scale is cooked into the private mesh.
    EXPECT_NEAR(TopAt(Manager(), 0), 1.0f, 1e-3f);
    // Disabling drops the shape, and with it the private mesh, which no one else uses. A shared
    // one would stay with its Mesh.
    collider.SetEnabled(false);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_EQ(TriangleMeshCount(), 0u);
    DestroySingleObject(mesh);
}

TEST_F(PhysicsTest, OnlyAScaleChangeCooksAgainMovingAndTurningRepose)
{
    Mesh* mesh = NewCube();
    Kelto::GameObject& object = NewMeshObject("cube", Vector3f(0, 0, 0), mesh);
    MeshCollider& collider = Get<MeshCollider>(object);
    // Kept to tell re-cooking from reposing: the same address later means that nothing was cooked.
    void* shared = KitMeshOf(collider);
    object.GetTransform()->SetPosition(Vector3f(0, 1, 0));
    EXPECT_EQ(KitMeshOf(collider), shared);
    // The position 1 plus half the height, 0.5.
    EXPECT_NEAR(TopAt(Manager(), 0), 1.5f, 1e-3f);

    object.GetTransform()->SetLocalScale(Vector3f(1, 3, 1));
    EXPECT_NE(KitMeshOf(collider), shared);
    EXPECT_FALSE(collider.UsesSharedKitMesh());
    // Now 1 + 3 * 0.5 = 2.5: the position stays and the half height is scaled by 3.
    EXPECT_NEAR(TopAt(Manager(), 0), 2.5f, 1e-3f);
    EXPECT_EQ(TriangleMeshCount(), 2u);  // the mesh's shared one and the private copy

    // Back at scale 1 the collider returns to the very mesh it started with, and the private copy
    // is freed, which takes the count from 2 to 1.
    object.GetTransform()->SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_EQ(KitMeshOf(collider), shared);
    EXPECT_EQ(TriangleMeshCount(), 1u);
    DestroyGameObjectHierarchy(object);
    DestroySingleObject(mesh);
}

TEST_F(PhysicsTest, AMeshWhoseSharedCollisionDataWentStaleIsCookedPrivately)
{
    Mesh* mesh = NewCube();
    // Must come before the vertices change, so that the shared kit mesh is cooked from the full
    // cube.
    Kelto::GameObject& first = NewMeshObject("first", Vector3f(0, 0, 0), mesh);
    const Vector3f flat[8] = {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, 0, -.5f}, {-.5f, 0, -.5f},
                              {-.5f, -.5f, .5f},  {.5f, -.5f, .5f},  {.5f, 0, .5f},  {-.5f, 0, .5f}};
    // Lowers the top from 0.5 to 0. The change marks the shared collision data as stale without
    // cooking it again.
    mesh->SetVertices(flat, 8);
    ASSERT_TRUE(mesh->GetCollisionShapes().IsDirty());
    Kelto::GameObject& second = NewMeshObject("second", Vector3f(3, 0, 0), mesh);
    EXPECT_FALSE(Get<MeshCollider>(second).UsesSharedKitMesh());
    EXPECT_NEAR(TopAt(Manager(), 3), 0.0f, 1e-3f);       // the new shape
    EXPECT_NEAR(TopAt(Manager(), 0), 0.5f, 1e-3f);       // the first keeps what it had
    DestroyGameObjectHierarchy(first);
    DestroyGameObjectHierarchy(second);
    DestroySingleObject(mesh);
}

TEST_F(PhysicsTest, DeletingTheMeshReleasesTheShapeAndALaterMoveFindsNoMesh)
{
    Mesh* mesh = NewCube();
    Kelto::GameObject& object = NewMeshObject("cube", Vector3f(0, 0, 0), mesh);
    MeshCollider& collider = Get<MeshCollider>(object);
    ASSERT_NE(collider.GetShape(), nullptr);
    // The collider is still alive and must let go of its shape, whose kit mesh disappears together
    // with the Mesh.
    DestroySingleObject(mesh);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_EQ(TriangleMeshCount(), 0u);
    // A move normally updates the shape; here it must cope with a mesh reference that no longer
    // leads anywhere and create nothing.
    object.GetTransform()->SetPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_EQ(TopAt(Manager(), 0), -100);
}

TEST_F(PhysicsTest, ConvexAndSmoothFlagsRebuildTheShapeOnAwake)
{
    Mesh* mesh = NewCube();
    Kelto::GameObject& object = NewMeshObject("cube", Vector3f(0, 0, 0), mesh);
    MeshCollider& collider = Get<MeshCollider>(object);
    ASSERT_NE(collider.GetShape()->isTriangleMesh(), nullptr);
    collider.SetConvex(true);
    // The awake after each setter is what brings the flag into the shape. Shape pointers are
    // fetched anew each time, since the rebuild may replace the old one.
    collider.AwakeAfterLoad(kAwakeLoadedOnDemand);
    ASSERT_NE(collider.GetShape()->isConvexMesh(), nullptr);
    EXPECT_EQ(collider.GetShape()->isConvexMesh()->getMeshFlags(), 0u);
    collider.SetSmoothSphereCollisions(true);
    collider.AwakeAfterLoad(kAwakeLoadedOnDemand);
    // The smooth flag shows up as mesh flag 1 on the convex mesh, which had 0 before.
    EXPECT_EQ(collider.GetShape()->isConvexMesh()->getMeshFlags(), 1u);
    // A cube is its own convex hull, so the top stays at 0.5.
    EXPECT_NEAR(TopAt(Manager(), 0), 0.5f, 1e-3f);
    DestroyGameObjectHierarchy(object);
    DestroySingleObject(mesh);
}

TEST_F(PhysicsTest, ResetTakesTheMeshFiltersMeshOnlyWhenNoneIsSet)
{
    // Two separate meshes of the same form, so the instance ID alone tells which one the collider
    // took.
    Mesh* filterMesh = NewCube();
    Mesh* ownMesh = NewCube();
    for (bool preset : {false, true})
    {
        SCOPED_TRACE(preset ? "mesh set" : "no mesh");
        Kelto::GameObject& object = NewObject("cube", Vector3f(0, 0, 0), {"MeshFilter", "MeshCollider"});
        object.QueryComponent<MeshFilter>()->SetSharedMesh(filterMesh);
        MeshCollider& collider = Get<MeshCollider>(object);
        // Set to the opposite of what the reset should leave, so that the check for false below
        // proves that the reset ran.
        collider.SetConvex(true);
        if (preset)
            collider.SetSharedMesh(PPtr<Mesh>(ownMesh));
        // The reset treats the two settings differently: convex goes back to its default, while a
        // mesh already set is kept and the filter's is taken only in its absence.
        collider.ResetToDefaults();
        EXPECT_EQ(collider.GetSharedMesh().GetInstanceID(), (preset ? ownMesh : filterMesh)->GetInstanceID());
        EXPECT_FALSE(collider.GetConvex());
        EXPECT_NE(collider.GetShape(), nullptr);
        DestroyGameObjectHierarchy(object);
    }
    DestroySingleObject(filterMesh);
    DestroySingleObject(ownMesh);
}

// --- Constant force.

class ConstantForceTest : public PhysicsTest
{
protected:
    // Runs the behaviours' fixed update first, where the constant force is added, and then
    // simulates. In the other order the first step would move the body without the force.
    void Step()
    {
        GetFixedBehaviourManager()->Update();
        FixedStep();
    }
};

TEST_F(ConstantForceTest, PushesInWorldAndLocalSpaceEveryFixedStep)
{
    struct Row
    {
        const char* what;
        Vector3f force, relativeForce;
        Vector3f expectedDirection;
    };
    // The body is turned a quarter about y: local +x is world -z.
    const Row rows[] = {{"world force", Vector3f(10, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0)},
                        {"local force", Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(0, 0, -1)}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Kelto::GameObject& body = NewObject("body", Vector3f(0, 5, 0), {"SphereCollider", "Rigidbody", "ConstantForce"});
        // Half of 90 degrees is 45, whose sine and cosine are both 0.7071068: a quarter turn about
        // y.
        body.GetTransform()->SetRotationAndNotify(Quaternionf(0, 0.7071068f, 0, 0.7071068f));
        // Without gravity the constant force alone changes the velocity, which the doubling check
        // below relies on.
        Get<Rigidbody>(body).SetUseGravity(false);
        ConstantForce& force = Get<ConstantForce>(body);
        force.SetForce(row.force);
        force.SetRelativeForce(row.relativeForce);
        Step();
        const Vector3f v1 = Get<Rigidbody>(body).GetVelocity();
        Step();
        const Vector3f v2 = Get<Rigidbody>(body).GetVelocity();
        EXPECT_GT(Dot(v1, row.expectedDirection), 0.0f);
        // A constant force adds the same velocity in each step, so two steps give twice the speed
        // of one. A force applied only once would leave v2 equal to v1.
        EXPECT_NEAR(Magnitude(v2), 2 * Magnitude(v1), 1e-3f);
        // For two unit vectors a dot product of 1 means the same direction, so sideways drift
        // would show here.
        EXPECT_NEAR(Dot(Normalize(v2), row.expectedDirection), 1.0f, 1e-4f);
        DestroyGameObjectHierarchy(body);
    }
}

TEST_F(ConstantForceTest, ZeroForcesStillWakeTheBodyAndKinematicBodiesTakeNothing)
{
    Kelto::GameObject& body = NewObject("body", Vector3f(0, 5, 0), {"SphereCollider", "Rigidbody", "ConstantForce"});
    Get<Rigidbody>(body).SetUseGravity(false);
    // Both forces are still at their defaults, so only the adding of a zero force can wake the
    // body in the step below.
    Get<Rigidbody>(body).GetActor()->putToSleep();
    Step();
    EXPECT_FALSE(Get<Rigidbody>(body).GetActor()->isSleeping());

    ConsoleCapture console;
    // The same body turns kinematic and gets a force of 100 upwards. It must stay exactly where it
    // is, and nothing may be written to the console.
    Get<Rigidbody>(body).SetIsKinematic(true);
    Get<ConstantForce>(body).SetForce(Vector3f(0, 100, 0));
    Step();
    Step();
    EXPECT_EQ(body.GetTransform()->GetPosition(), Vector3f(0, 5, 0));
    EXPECT_EQ(console.WriteCount(), 0u);
}

TEST_F(ConstantForceTest, WithoutABodyEachFixedStepSaysSoUnlessOffOrInactive)
{
    // Adding the force brings a body; a file may still hold the force alone.
    Kelto::GameObject& lonely = NewObject("lonely", Vector3f(0, 0, 0), {"ConstantForce"});
    ASSERT_NE(lonely.QueryComponent<Rigidbody>(), nullptr);
    // Removes the body that came along with the force, which leaves the state that a file can
    // describe.
    Kelto::DestroyObjectChecked(lonely.QueryComponent<Rigidbody>(), true);
    ASSERT_EQ(lonely.QueryComponent<Rigidbody>(), nullptr);
    ConsoleCapture console;
    const char* kMessage = "ConstantForce requires a Rigidbody component, but non is present.";
    Step();
    Step();
    // One message for each of the two steps: the complaint is repeated, not given once.
    EXPECT_EQ(console.Count(kMessage), 2);
    // The count is cumulative, so an unchanged 2 after a step means silence, first with the
    // component off and then with the object inactive.
    Get<ConstantForce>(lonely).SetEnabled(false);
    Step();
    EXPECT_EQ(console.Count(kMessage), 2);
    Get<ConstantForce>(lonely).SetEnabled(true);
    lonely.SetActive(false);
    Step();
    EXPECT_EQ(console.Count(kMessage), 2);
    lonely.SetActive(true);
    // Active again, the component complains once more, which shows that the silence came from the
    // switches.
    Step();
    EXPECT_EQ(console.Count(kMessage), 3);
}
} // namespace
