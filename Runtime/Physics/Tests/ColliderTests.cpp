// Colliders: where the shape lives and when, trigger and material state,
// the primitives' dimensions, CCD skeletons and the static actors' report
// groups.
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"

#include "Runtime/Renderers/MeshFilter.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"

#include <cmath>
#include <string>

namespace
{
Kelto::GameObject& Child(Kelto::GameObject& parent, const char* name, const Vector3f& position,
                         std::initializer_list<const char*> components)
{
    return NewPhysicsTestObject(name, position, components, &parent);
}

Vector3f FromKitForTest(const PhysicsKit::Vec3& v) { return Vector3f(v.x, v.y, v.z); }

// False also when there is no shape, so expecting true proves both that the collider has a shape
// and that no body carries it.
bool IsStatic(Collider& collider)
{
    return collider.GetShape() && !collider.GetShape()->getActor().isDynamic();
}

// The rows act on one collider in turn and each starts from the state the last one left, so their
// order matters. A shape exists only when the component is enabled and its object is active;
// losing either one is enough to drop it.
TEST_F(PhysicsTest, AColliderOwnsAShapeOnlyWhileActiveAndEnabled)
{
    Kelto::GameObject& object = NewObject("box", Vector3f(0, 0, 0), {"BoxCollider"});
    BoxCollider& box = Get<BoxCollider>(object);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_TRUE(IsStatic(box));
    // The kit shape points back to its collider, which is how code holding a shape finds the
    // component.
    EXPECT_EQ(box.GetShape()->userData, &box);
    EXPECT_EQ(box.GetRigidbody(), nullptr);

    struct Step
    {
        const char* what;
        void (*act)(Kelto::GameObject&, BoxCollider&);
        bool hasShape;
    };
    const Step steps[] = {
        {"disabled", [](Kelto::GameObject&, BoxCollider& c) { c.SetEnabled(false); }, false},
        {"disabled again", [](Kelto::GameObject&, BoxCollider& c) { c.SetEnabled(false); }, false},
        {"enabled", [](Kelto::GameObject&, BoxCollider& c) { c.SetEnabled(true); }, true},
        {"object inactive", [](Kelto::GameObject& o, BoxCollider&) { o.SetActive(false); }, false},
        {"enabled while inactive", [](Kelto::GameObject&, BoxCollider& c) { c.SetEnabled(true); }, false},
        {"object active", [](Kelto::GameObject& o, BoxCollider&) { o.SetActive(true); }, true},
    };
    for (const Step& step : steps)
    {
        step.act(object, box);
        EXPECT_EQ(box.GetShape() != nullptr, step.hasShape) << step.what;
    }
    // Comparing addresses shows more than a null check could: the shape was neither dropped nor
    // built again.
    const PhysicsKit::Shape* shape = box.GetShape();
    box.SetEnabled(true); // the same value: nothing happens
    EXPECT_EQ(box.GetShape(), shape);
}

TEST_F(PhysicsTest, ARigidbodyAddedAtRunTimeTakesItsChildrensShapesAndGivesThemBackWhenRemoved)
{
    Kelto::GameObject& root = NewObject("root", Vector3f(0, 2, 0), {"BoxCollider"});
    Kelto::GameObject& child = Child(root, "child", Vector3f(1, 2, 0), {"SphereCollider"});
    ASSERT_TRUE(IsStatic(Get<BoxCollider>(root)));
    ASSERT_TRUE(IsStatic(Get<SphereCollider>(child)));

    std::string error;
    // The colliders already have static shapes when the body arrives, so both must move to the
    // body's actor, the child's as well as the root's.
    auto* body = static_cast<Rigidbody*>(Kelto::AddComponent(root, "Rigidbody", &error));
    ASSERT_NE(body, nullptr) << error;
    EXPECT_EQ(Get<BoxCollider>(root).GetRigidbody(), body);
    EXPECT_EQ(Get<SphereCollider>(child).GetRigidbody(), body);
    // Both shapes sit on one actor, which makes the colliders one compound body.
    EXPECT_EQ(body->GetActor()->getNbShapes(), 2u);
    // The child's shape sits at its place in the body's frame.
    const PhysicsKit::Pose local = Get<SphereCollider>(child).GetShape()->getLocalPose();
    EXPECT_NEAR(local.position.x, 1.0f, 1e-6f);

    // The pointer is dead after this call. The colliders must have shapes again, now on static
    // actors, since IsStatic is false for a missing shape.
    Kelto::DestroyObjectChecked(body, false);
    EXPECT_TRUE(IsStatic(Get<BoxCollider>(root)));
    EXPECT_TRUE(IsStatic(Get<SphereCollider>(child)));
}

TEST_F(PhysicsTest, AColliderAttachesToTheNearestActiveBodyUpTheHierarchy)
{
    Kelto::GameObject& top = NewObject("top", Vector3f(0, 0, 0), {"Rigidbody"});
    Kelto::GameObject& middle = Child(top, "middle", Vector3f(0, 0, 0), {"Rigidbody"});
    Kelto::GameObject& leaf = Child(middle, "leaf", Vector3f(0, 0, 0), {"BoxCollider"});
    // Two bodies lie above the leaf, and the nearer one wins.
    EXPECT_EQ(Get<BoxCollider>(leaf).GetRigidbody(), &Get<Rigidbody>(middle));

    // Re-parenting re-creates the shape only when the body found changes.
    const PhysicsKit::Shape* before = Get<BoxCollider>(leaf).GetShape();
    // A move leaves the body found the same, so the shape keeps its address.
    leaf.GetTransform()->SetPosition(Vector3f(0, 1, 0));
    EXPECT_EQ(Get<BoxCollider>(leaf).GetShape(), before);
    // Leaving middle out of the chain changes the answer to top, and the collider follows without
    // being told.
    leaf.GetTransform()->SetParent(top.GetTransform());
    EXPECT_EQ(Get<BoxCollider>(leaf).GetRigidbody(), &Get<Rigidbody>(top));

    // A body whose object is inactive is passed over.
    Kelto::GameObject& other = NewObject("other", Vector3f(0, 0, 0), {"BoxCollider"});
    Kelto::GameObject& inactive = Child(top, "inactive", Vector3f(0, 0, 0), {"Rigidbody"});
    other.GetTransform()->SetParent(inactive.GetTransform());
    inactive.SetActive(false);
    // The search is called directly because a collider under an inactive object has no shape to
    // inspect. It starts at other, passes over the inactive parent's body and reaches top.
    EXPECT_EQ(Get<BoxCollider>(other).FindNewAttachedRigidbody(nullptr), &Get<Rigidbody>(top));
}

// Follows one box through two settings: whether it is a trigger, and whether rays hit triggers.
// The kit flags and the body's centre of mass must both keep up with changes made while the shape
// is live.
TEST_F(PhysicsTest, TriggerShapesReportAndSkipRaysAsTheSettingsSay)
{
    Kelto::GameObject& object = NewObject("body", Vector3f(0, 0, 0), {"Rigidbody", "SphereCollider", "BoxCollider"});
    Rigidbody& body = Get<Rigidbody>(object);
    BoxCollider& box = Get<BoxCollider>(object);
    Get<SphereCollider>(object).SetCenter(Vector3f(2, 0, 0));
    // Taken while the box at 0 and the sphere at x 2 are both solid, as the value to return to at
    // the end.
    const float solidCenter = body.GetActor()->getCMassLocalPosition().x;

    struct Row
    {
        bool raycastsHitTriggers, trigger;
        uint32_t flags;
    };
    // A trigger carries the three low bits. Bit 0x40 joins them when rays are to ignore triggers,
    // and a solid box has none of the four.
    const Row rows[] = {{true, true, 0x7}, {false, true, 0x47}, {false, false, 0}};
    for (const Row& row : rows)
    {
        // Between the first two rows only this setting changes, so a box that is already a trigger
        // has to pick up 0x40.
        Manager().SetRaycastsHitTriggers(row.raycastsHitTriggers);
        box.SetIsTrigger(row.trigger);
        // The mask 0x47 limits the comparison to these four bits, leaving other shape flags out of
        // it.
        EXPECT_EQ(box.GetShape()->getFlags() & 0x47u, row.flags);
        // A new shape gets the same flags.
        box.ReCreate();
        EXPECT_EQ(box.GetShape()->getFlags() & 0x47u, row.flags);
    }
    // Toggling the trigger moves the centre of mass with the solid shapes.
    box.SetIsTrigger(true);
    // As a trigger the box no longer counts, and the centre of mass moves to the sphere at x 2.
    EXPECT_NEAR(body.GetActor()->getCMassLocalPosition().x, 2.0f, 1e-5f);
    box.SetIsTrigger(false);
    EXPECT_NEAR(body.GetActor()->getCMassLocalPosition().x, solidCenter, 1e-5f);
}

// The extra colliders sit at x 3 and x -3, far enough out that either one would visibly shift the
// centre if it counted.
TEST_F(PhysicsTest, TriggersAndRayCollidersDoNotMoveTheCentreOfMassWhenCreated)
{
    Kelto::GameObject& object = NewObject("body", Vector3f(0, 0, 0), {"Rigidbody", "SphereCollider"});
    Rigidbody& body = Get<Rigidbody>(object);
    const Vector3f center = FromKitForTest(body.GetActor()->getCMassLocalPosition());
    Kelto::GameObject& trigger = Child(object, "trigger", Vector3f(3, 0, 0), {});
    std::string error;
    auto* box = static_cast<BoxCollider*>(Kelto::AddComponent(trigger, "BoxCollider", &error));
    ASSERT_NE(box, nullptr);
    // The box is added solid and becomes a trigger afterwards, so the centre has to come back to
    // its old value.
    box->SetIsTrigger(true);
    Kelto::GameObject& ray = Child(object, "ray", Vector3f(-3, 0, 0), {"RaycastCollider"});
    // The ray collider does join this body, so the unchanged centre below is not just the result
    // of its being attached elsewhere.
    EXPECT_EQ(Get<RaycastCollider>(ray).GetRigidbody(), &body);
    EXPECT_TRUE(CompareApproximately(FromKitForTest(body.GetActor()->getCMassLocalPosition()), center, 1e-6f));
    EXPECT_EQ(body.GetActor()->getMass(), 1.0f);
}

TEST_F(PhysicsTest, BoundsWithoutAShapeAreThePositionAndShapeBoundsOtherwise)
{
    Kelto::GameObject& object = NewObject("box", Vector3f(1, 2, 3), {"BoxCollider", "SphereCollider"});
    BoxCollider& box = Get<BoxCollider>(object);
    // Size 4 in y gives an extent of 2, and the bounds are centred on the object at z 3.
    box.SetSize(Vector3f(2, 4, 6));
    AABB bounds = box.GetBounds();
    EXPECT_NEAR(bounds.m_Extent.y, 2.0f, 1e-4f);
    EXPECT_NEAR(bounds.m_Center.z, 3.0f, 1e-4f);
    Get<SphereCollider>(object).SetCenter(Vector3f(0, 1, 0));
    bounds = Get<SphereCollider>(object).GetBounds();
    // The object's (1, 2, 3) plus the centre offset (0, 1, 0) gives (1, 3, 3), with the default
    // radius 0.5 as the extent on each axis.
    EXPECT_EQ(bounds.m_Center, Vector3f(1, 3, 3));
    EXPECT_EQ(bounds.m_Extent, Vector3f(0.5f, 0.5f, 0.5f));
    // Disabling removes the shape, so the bounds shrink to a point at the object's position.
    box.SetEnabled(false);
    bounds = box.GetBounds();
    EXPECT_EQ(bounds.m_Center, Vector3f(1, 2, 3));
    EXPECT_EQ(bounds.m_Extent, Vector3f(0, 0, 0));
}

TEST_F(PhysicsTest, AMaterialReferenceThatResolvesToNothingGivesIndexZero)
{
    Kelto::GameObject& object = NewObject("box", Vector3f(0, 0, 0), {"BoxCollider"});
    auto* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID::PhysicMaterial, 0, kMemBaseObject, kRegisterNow));
    material->ResetToDefaults();
    material->AwakeAfterLoad(kAwakePlain);
    BoxCollider& box = Get<BoxCollider>(object);
    box.SetMaterial(PPtr<PhysicMaterial>(material));
    EXPECT_EQ(box.GetShape()->getMaterial(), material->GetMaterialIndex());
    // A live material's index is above 0, so the 0 expected below can be told apart from it.
    EXPECT_GT(material->GetMaterialIndex(), 0);
    // An ID that resolves to no object. The shape must fall back to index 0 and not keep the index
    // of the material set before.
    box.SetMaterial(PPtr<PhysicMaterial>(123456));
    EXPECT_EQ(box.GetShape()->getMaterial(), 0);
}

TEST_F(PhysicsTest, AStaticActorsReportGroupFollowsTheScriptHandlers)
{
    Kelto::GameObject& object = NewObject("wall", Vector3f(0, 0, 0), {"BoxCollider"});
    BoxCollider& box = Get<BoxCollider>(object);
    // Each row holds a handler mask and the group it must give. Bit 0x1 wins over 0x2, so 0x3
    // gives 2 and not 1, and 0x10 has no influence. The last row also shows the group dropping
    // from 2 back to 0.
    const uint32_t table[][2] = {{0x0, 0}, {0x2, 1}, {0x1, 2}, {0x3, 2}, {0x10, 0}};
    for (const auto& row : table)
    {
        box.SupportedMessagesDidChange(row[0]);
        EXPECT_EQ(box.GetShape()->getActor().getGroup(), row[1]) << "mask " << row[0];
    }
}

// Each row scales an object, adds one collider and compares the kit shape's dimensions with the
// collider's own values. Where a result would be zero or negative, spheres and capsules are held
// at 0.00001 so that the kit still accepts them.
TEST_F(PhysicsTest, PrimitiveDimensionsFollowTheLossyScale)
{
    struct Row
    {
        const char* what;
        const char* component;
        Vector3f scale;
        // Runs after the component was added, so the setters have to update a live shape.
        void (*configure)(Collider&);
        void (*check)(Collider&);
    };
    const Row rows[] = {
        {"box (2,4,6) under (1,-1,0.5)", "BoxCollider", {1, -1, 0.5f},
         [](Collider& c) { static_cast<BoxCollider&>(c).SetSize(Vector3f(2, 4, 6)); },
         [](Collider& c) {
             // The kit takes half sizes, and the sign of the scale is dropped: (2, 4, 6) under (1,
             // -1, 0.5) gives (2, 4, 3), halved to (1, 2, 1.5).
             const PhysicsKit::Vec3 d = c.GetShape()->isBox()->getDimensions();
             EXPECT_EQ(Vector3f(d.x, d.y, d.z), Vector3f(1, 2, 1.5f));
         }},
        {"sphere 0.5 under (1,3,2)", "SphereCollider", {1, 3, 2}, [](Collider&) {},
         [](Collider& c) { EXPECT_EQ(c.GetShape()->isSphere()->getRadius(), 1.5f); }},
        {"sphere 0.5 under (0,0,0)", "SphereCollider", {0, 0, 0}, [](Collider&) {},
         [](Collider& c) { EXPECT_EQ(static_cast<SphereCollider&>(c).GetScaledRadius(), 0.00001f); }},
        {"capsule r 0.5 h 1", "CapsuleCollider", {1, 1, 1}, [](Collider&) {},
         [](Collider& c) {
             // The kit's height leaves out the two round caps: 1 - 2 × 0.5 is 0, which is raised
             // to the minimum. With height 3, as in the next row, 2 remains.
             EXPECT_EQ(c.GetShape()->isCapsule()->getHeight(), 0.00001f);
             EXPECT_EQ(c.GetShape()->isCapsule()->getRadius(), 0.5f);
         }},
        {"capsule r 0.5 h 3", "CapsuleCollider", {1, 1, 1},
         [](Collider& c) { static_cast<CapsuleCollider&>(c).SetHeight(3); },
         [](Collider& c) { EXPECT_EQ(c.GetShape()->isCapsule()->getHeight(), 2.0f); }},
        {"capsule along X under (2,1,1)", "CapsuleCollider", {2, 1, 1},
         [](Collider& c) {
             static_cast<CapsuleCollider&>(c).SetDirection(0);
             static_cast<CapsuleCollider&>(c).SetHeight(3);
         },
         [](Collider& c) {
             EXPECT_EQ(c.GetShape()->isCapsule()->getRadius(), 1.0f);
             EXPECT_EQ(c.GetShape()->isCapsule()->getHeight(), 1.0f);
         }},
        {"capsule of negative radius", "CapsuleCollider", {1, 1, 1},
         [](Collider& c) { static_cast<CapsuleCollider&>(c).SetRadius(-1); },
         [](Collider& c) { EXPECT_EQ(c.GetShape()->isCapsule()->getRadius(), 0.00001f); }},
        {"ray collider", "RaycastCollider", {1, 2, 1}, [](Collider&) {},
         [](Collider& c) {
             // A ray is a capsule of minimal radius whose height is the length times the y scale,
             // 1 × 2. As a trigger it gets the wider radius 0.05, as the last row shows.
             EXPECT_EQ(c.GetShape()->isCapsule()->getRadius(), 0.00001f);
             EXPECT_EQ(c.GetShape()->isCapsule()->getHeight(), 2.0f);
             EXPECT_EQ(c.GetShape()->isCapsule()->getCapsuleFlags(), 1u);
         }},
        {"trigger ray collider", "RaycastCollider", {1, 1, 1}, [](Collider& c) { c.SetIsTrigger(true); c.ReCreate(); },
         [](Collider& c) { EXPECT_EQ(c.GetShape()->isCapsule()->getRadius(), 0.05f); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Kelto::GameObject& object = NewObject(row.what, Vector3f(0, 0, 0), {});
        // Scaled before the collider is added, so the shape is created under this scale.
        object.GetTransform()->SetLocalScale(row.scale);
        std::string error;
        auto* collider = static_cast<Collider*>(Kelto::AddComponent(object, row.component, &error));
        ASSERT_NE(collider, nullptr) << error;
        if (!collider->GetShape())
        {
            // A zero scale makes a box the kit refuses; the others clamp.
            ADD_FAILURE() << "no shape";
            // Goes on to the remaining rows, where an ASSERT would end the test.
            continue;
        }
        row.configure(*collider);
        ASSERT_NE(collider->GetShape(), nullptr);
        row.check(*collider);
    }
}

// A y scale of 0 flattens the box to no height, which the kit rejects. The component is still
// added and stays usable; it just has no shape, and the user is told why.
TEST_F(PhysicsTest, ABoxTheKitRefusesIsReportedAndGetsNoShape)
{
    // Capturing starts first because the message is written while the component is being added.
    ConsoleCapture console;
    Kelto::GameObject& object = NewObject("flat", Vector3f(0, 0, 0), {});
    object.GetTransform()->SetLocalScale(Vector3f(1, 0, 1));
    std::string error;
    auto* box = static_cast<BoxCollider*>(Kelto::AddComponent(object, "BoxCollider", &error));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetShape(), nullptr);
    // At least one, since creation may be tried more than once.
    EXPECT_GE(console.Count("This collider has some illegal parameters. Choose 'Reset' in the component popup menu "
                            "to fix it."),
              1);
}

// Walks one body through the collision modes. Mode 0 has no skeletons, mode 1 gives each shape
// one, and mode 2 keeps them and adds flag 0x2000. The SDK's count is checked along the way so
// that a skeleton left behind shows up.
TEST_F(PhysicsTest, ContinuousCollisionGivesShapesHalfSizeSkeletons)
{
    Kelto::GameObject& object = NewObject("fast", Vector3f(0, 0, 0), {"Rigidbody", "BoxCollider"});
    Kelto::GameObject& ball = Child(object, "ball", Vector3f(0, 2, 0), {"SphereCollider"});
    Kelto::GameObject& pill = Child(object, "pill", Vector3f(0, -2, 0), {"CapsuleCollider"});
    Rigidbody& body = Get<Rigidbody>(object);
    EXPECT_EQ(Get<BoxCollider>(object).GetShape()->getCCDSkeleton(), nullptr);
    // The count is for the whole SDK. Starting from 0 is what lets the later 3 mean one skeleton
    // for each of the three shapes.
    EXPECT_EQ(GetPhysicsSDK()->getNbCCDSkeletons(), 0u);

    body.SetCollisionDetectionMode(1);
    struct Row
    {
        // Rows hold the colliders and not their shapes, so they stay good if a mode change builds
        // the shapes again.
        Collider* collider;
        uint32_t vertices, triangles;
    };
    // The counts belong to closed triangle meshes, where triangles = 2 × vertices - 4: 8 gives 12,
    // 6 gives 8 and 10 gives 16.
    const Row rows[] = {{&Get<BoxCollider>(object), 8, 12},
                        {&Get<SphereCollider>(ball), 6, 8},
                        {&Get<CapsuleCollider>(pill), 10, 16}};
    for (const Row& row : rows)
    {
        const PhysicsKit::CCDSkeleton* skeleton = row.collider->GetShape()->getCCDSkeleton();
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton->getNbVertices(), row.vertices);
        EXPECT_EQ(skeleton->getNbTriangles(), row.triangles);
        EXPECT_EQ(row.collider->GetShape()->getFlags() & 0x2000u, 0u);
    }
    // Half size: the box's first corner is (hx, -hy, -hz) × 0.5.
    const PhysicsKit::Vec3 corner = Get<BoxCollider>(object).GetShape()->getCCDSkeleton()->getVertex(0);
    // The default size 1 has half size 0.5, and half of that is 0.25.
    EXPECT_EQ(Vector3f(corner.x, corner.y, corner.z), Vector3f(0.25f, -0.25f, -0.25f));
    // A size change replaces the skeleton; no skeleton is left behind.
    Get<BoxCollider>(object).SetSize(Vector3f(4, 4, 4));
    // Size 4 has half size 2, so the corner moves to 1.
    EXPECT_EQ(Get<BoxCollider>(object).GetShape()->getCCDSkeleton()->getVertex(0).x, 1.0f);
    // Still 3: the box's old skeleton was released when the new one took its place.
    EXPECT_EQ(GetPhysicsSDK()->getNbCCDSkeletons(), 3u);

    body.SetCollisionDetectionMode(2);
    for (const Row& row : rows)
        EXPECT_EQ(row.collider->GetShape()->getFlags() & 0x2000u, 0x2000u);
    EXPECT_EQ(GetPhysicsSDK()->getNbCCDSkeletons(), 3u);
    body.SetCollisionDetectionMode(0);
    // Back in mode 0 the skeletons must be gone from the SDK, not just detached from the shapes.
    EXPECT_EQ(GetPhysicsSDK()->getNbCCDSkeletons(), 0u);
}

// Runs the same shot without and with skeletons. At speed 400 the ball covers its own width plus
// the wall's, 0.25 in all, in 0.000625 seconds, so a longer step can carry it from one side to the
// other without an overlap.
TEST_F(PhysicsTest, AFastSkeletonBodyDoesNotTunnelThroughAThinWall)
{
    for (int mode : {0, 1})
    {
        Kelto::GameObject& wall = NewObject("wall", Vector3f(0, 0, 10), {"BoxCollider"});
        Get<BoxCollider>(wall).SetSize(Vector3f(10, 10, 0.05f));
        Kelto::GameObject& bullet = NewObject("bullet", Vector3f(0, 0, 0), {"Rigidbody", "SphereCollider"});
        Get<SphereCollider>(bullet).SetRadius(0.1f);
        Rigidbody& body = Get<Rigidbody>(bullet);
        // Without gravity the ball flies straight along z, so its z position alone tells whether
        // it passed.
        body.SetUseGravity(false);
        body.SetCollisionDetectionMode(mode);
        body.SetVelocity(Vector3f(0, 0, 400));
        FixedSteps(10);
        if (mode == 0)
            EXPECT_GT(body.GetPosition().z, 10.0f) << "without CCD the bullet passes";
        else
            EXPECT_LT(body.GetPosition().z, 10.0f) << "with CCD it stops at the wall";
        // Both objects go before the next mode runs, so the second shot meets one fresh wall.
        DestroyGameObjectHierarchy(wall);
        DestroyGameObjectHierarchy(bullet);
    }
}

// Tries each collider type on an object with a mesh and on one without. The mesh extents are 2 on
// each axis, so a fit gives box size 4, radius 2, capsule height 4 and ray length 2; without a
// mesh the defaults come back.
TEST_F(PhysicsTest, ResetFromContextFitsTheMeshBoundsOrGivesTheDefaults)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(ClassID::Mesh, 0, kMemBaseObject, kRegisterNow));
    mesh->ResetToDefaults();
    const Vector3f corners[2] = {{-1, 0, -3}, {3, 4, 1}}; // centre (1, 2, -1), extents (2, 2, 2)
    // Two opposite corners are enough to span the bounds; the mesh needs no triangles for this.
    mesh->SetVertices(corners, 2);
    struct Row
    {
        const char* component;
        void (*check)(Collider&, bool fitted);
    };
    const Row rows[] = {
        {"BoxCollider",
         [](Collider& c, bool fitted) {
             auto& box = static_cast<BoxCollider&>(c);
             EXPECT_EQ(box.GetSize(), fitted ? Vector3f(4, 4, 4) : Vector3f(1, 1, 1));
             EXPECT_EQ(box.GetCenter(), fitted ? Vector3f(1, 2, -1) : Vector3f(0, 0, 0));
         }},
        {"SphereCollider",
         [](Collider& c, bool fitted) { EXPECT_EQ(static_cast<SphereCollider&>(c).GetRadius(), fitted ? 2.0f : 0.5f); }},
        {"CapsuleCollider",
         [](Collider& c, bool fitted) {
             auto& capsule = static_cast<CapsuleCollider&>(c);
             EXPECT_EQ(capsule.GetRadius(), fitted ? 2.0f : 0.5f);
             EXPECT_EQ(capsule.GetHeight(), fitted ? 4.0f : 1.0f);
             EXPECT_EQ(capsule.GetCenter(), fitted ? Vector3f(1, 2, -1) : Vector3f(0, 0, 0));
         }},
        {"RaycastCollider",
         [](Collider& c, bool fitted) { EXPECT_EQ(static_cast<RaycastCollider&>(c).GetLength(), fitted ? 2.0f : 1.0f); }},
    };
    for (const Row& row : rows)
        for (bool fitted : {true, false})
        {
            SCOPED_TRACE(std::string(row.component) + (fitted ? " on a mesh" : " alone"));
            // Both variants have a MeshFilter. In the second it holds no mesh, which must count
            // the same as having nothing to fit.
            Kelto::GameObject& object = NewObject(row.component, Vector3f(0, 0, 0), {"MeshFilter"});
            if (fitted)
                object.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
            std::string error;
            auto* collider = static_cast<Collider*>(Kelto::AddComponent(object, row.component, &error));
            ASSERT_NE(collider, nullptr) << error;
            collider->ResetFromContext();
            row.check(*collider, fitted);
            if (collider->GetClassID() == ClassID::BoxCollider && fitted)
            {
                // The live shape follows at once.
                const PhysicsKit::Vec3 half = collider->GetShape()->isBox()->getDimensions();
                // Half of the fitted size 4.
                EXPECT_EQ(Vector3f(half.x, half.y, half.z), Vector3f(2, 2, 2));
            }
        }
}

TEST_F(PhysicsTest, MovingABoxCentreOnABodysChildRePosesTheShapeAndTheMass)
{
    // The body's object has no collider of its own, so the child's box alone decides the centre of
    // mass, and both values below move by the full offset of 2.
    Kelto::GameObject& object = NewObject("body", Vector3f(0, 0, 0), {"Rigidbody"});
    Kelto::GameObject& child = Child(object, "child", Vector3f(0, 0, 0), {"BoxCollider"});
    Rigidbody& body = Get<Rigidbody>(object);
    Get<BoxCollider>(child).SetCenter(Vector3f(0, 0, 2));
    EXPECT_NEAR(Get<BoxCollider>(child).GetShape()->getLocalPose().position.z, 2.0f, 1e-6f);
    EXPECT_NEAR(body.GetActor()->getCMassLocalPosition().z, 2.0f, 1e-5f);

    // Without a body above it the box is static, and the offset shows in the world pose: 0 + 1 in
    // y.
    Kelto::GameObject& wall = NewObject("wall", Vector3f(5, 0, 0), {"BoxCollider"});
    Get<BoxCollider>(wall).SetCenter(Vector3f(0, 1, 0));
    EXPECT_NEAR(Get<BoxCollider>(wall).GetShape()->getGlobalPose().position.y, 1.0f, 1e-6f);
}
} // namespace
