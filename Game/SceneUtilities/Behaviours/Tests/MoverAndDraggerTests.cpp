// The input-driven character mover and the rigidbody dragger through the
// physics step: input axes, buttons and the pointer in, the character
// controller's moves and a spring joint's pull out.
#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/SceneUtilities/Behaviours/InputCharacterMover.h"
#include "Game/SceneUtilities/Behaviours/RigidbodyDragger.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Ray.h"
#include "ScriptingApi/Physics/Joint.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Camera.h"

#include <algorithm>
#include <cmath>

namespace SceneBehavioursTest
{
namespace
{
using Game::InputCharacterMover;
using Game::RigidbodyDragger;
using KeltoEngine::GameObject;
using KeltoEngine::Rigidbody;
using KeltoEngine::Vector3;

float Horizontal(Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

class MoverTest : public SceneBehavioursTest
{
protected:
    void SetUp() override
    {
        SceneBehavioursTest::SetUp();
        NewBox("Ground", Vector3(0, -0.5f, 0), Vector3(60, 1, 60));
        // Turned a quarter: the stick's x walks along world +z.
        walker = NewObject("Walker", Vector3(0, 3, 0), {"CharacterController"});
        walker->get_transform()->set_eulerAngles(Vector3(0, -90, 0));
        mover = walker->AddComponent<InputCharacterMover>();
    }
    Vector3 Position() { return walker->get_transform()->get_position(); }
    // Frames until the mover reports ground below (at most limit).
    int FramesToGround(int limit)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            Frame(kFrame, {walker});
            if (mover->onGround)
                return frame;
        }
        return -1;
    }
    Ref<GameObject> walker;
    Ref<InputCharacterMover> mover;
};

TEST_F(MoverTest, FallsLandsWalksJumpsAndKeepsItsSpeedInTheAir)
{
    EXPECT_EQ(mover->walkSpeed, 6.0f);
    EXPECT_EQ(mover->jumpVelocity, 8.0f);
    EXPECT_EQ(mover->fallAcceleration, 20.0f);
    EXPECT_FALSE(mover->onGround);

    // Falls from 2 above the ground (the capsule is 2 high) and lands.
    Frame(kFrame, {walker});
    EXPECT_LT(Position().y, 3.0f);
    EXPECT_NEAR(mover->velocity.y, -0.4f, 1e-5f);
    ASSERT_GT(FramesToGround(60), 0);
    EXPECT_NEAR(Position().y, 1.0f, 0.1f);

    // Standing without input: each frame starts at -gravity x dt and the
    // move keeps reporting ground.
    const Vector3 standing = Position();
    for (int i = 0; i < 5; ++i)
    {
        Frame(kFrame, {walker});
        EXPECT_TRUE(mover->onGround);
        EXPECT_NEAR(mover->velocity.y, -0.4f, 1e-5f);
    }
    EXPECT_LT(Horizontal(Position() - standing), 1e-3f);

    // The stick's x: 6 units a second along the mover's own x (world +z).
    Stick(0, 1);
    Frame(kFrame, {walker});
    const Vector3 from = Position();
    for (int i = 0; i < 25; ++i)
        Frame(kFrame, {walker});
    const Vector3 walked = Position() - from;
    EXPECT_NEAR(walked.z, 6.0f * 25 * kFrame, 0.01f) << Show(walked);
    EXPECT_NEAR(walked.x, 0.0f, 0.01f) << Show(walked);
    EXPECT_NEAR(Position().y, standing.y, 0.02f);

    // Jump: 8 up on the grounded frame, then only gravity; the stick let go
    // in the air changes nothing until the mover lands.
    Key("space", true);
    Frame(kFrame, {walker});
    EXPECT_NEAR(mover->velocity.y, 8.0f - 0.4f, 1e-4f);
    EXPECT_FALSE(mover->onGround);
    Key("space", false);
    Stick(0, 0);
    float top = Position().y;
    int airborne = 1;
    while (!mover->onGround && airborne < 100)
    {
        const Vector3 before = Position();
        const float vy = mover->velocity.y;
        Frame(kFrame, {walker});
        ++airborne;
        top = std::max(top, Position().y);
        EXPECT_NEAR(Horizontal(mover->velocity), 6.0f, 1e-4f);
        if (!mover->onGround)
        {
            EXPECT_NEAR(mover->velocity.y, vy - 0.4f, 1e-4f);
            EXPECT_NEAR(Horizontal(Position() - before), 6.0f * kFrame, 1e-3f);
        }
    }
    EXPECT_NEAR(airborne, 40, 2); // 0.4 s up and 0.4 s down
    EXPECT_NEAR(top - standing.y, 8.0f * 8.0f / (2 * 20.0f), 0.15f);
    // Grounded again: the released stick stops it.
    Frame(kFrame, {walker});
    EXPECT_LT(Horizontal(mover->velocity), 1e-4f);
}

TEST_F(MoverTest, WithoutACharacterControllerEveryFrameRaises)
{
    Ref<GameObject> bare = NewObject("Bare", Vector3(0, 5, 0), {});
    Ref<InputCharacterMover> lost = bare->AddComponent<InputCharacterMover>();
    Frame(kFrame, {bare});
    const int once = Log().Count("NullReferenceException");
    EXPECT_GT(once, 0);
    Frame(kFrame, {bare});
    EXPECT_EQ(Log().Count("NullReferenceException"), 2 * once);
    EXPECT_EQ(bare->get_transform()->get_position().y, 5.0f);
}

class DraggerTest : public SceneBehavioursTest
{
protected:
    void SetUp() override
    {
        SceneBehavioursTest::SetUp();
        NewBox("Ground", Vector3(0, -0.5f, 0), Vector3(60, 1, 60));
        camera = NewMainCamera(Vector3(0, 0.5f, -10), Vector3(0, 0.5f, 0));
        dragger = NewObject("Dragger", Vector3(0, 0, 0), {});
        script = dragger->AddComponent<RigidbodyDragger>();
    }
    Ref<Rigidbody> NewCrate(Vector3 position)
    {
        Ref<GameObject> crate = NewObject("Crate", position, {"BoxCollider", "Rigidbody"});
        return crate->GetComponent<Rigidbody>();
    }
    // The pointer at the screen centre plus dx pixels.
    void PointAt(float dx) { Pointer(1136 / 2.0f + dx, 640 / 2.0f); }
    void Press()
    {
        Key("mouse 0", true);
        Frame(kFrame, {dragger});
    }
    void Release()
    {
        Key("mouse 0", false);
        Frame(kFrame, {dragger});
    }
    Ref<KeltoEngine::Camera> camera;
    Ref<GameObject> dragger;
    Ref<RigidbodyDragger> script;
};

TEST_F(DraggerTest, PressGrabsTheBodyHoldingPullsItAndReleaseRestoresItsDrag)
{
    Ref<Rigidbody> crate = NewCrate(Vector3(0, 0.5f, 0));
    crate->set_drag(0.25f);
    crate->set_angularDrag(0.75f);
    for (int i = 0; i < 10; ++i) // settled on the ground
        Frame(kFrame, {dragger});

    PointAt(0);
    Press();
    ASSERT_TRUE(script->dragJoint);
    Ref<GameObject> holder = script->dragJoint->get_gameObject();
    EXPECT_EQ(holder->get_name()->ToUtf8(), RigidbodyDragger::DraggerObjectName);
    EXPECT_TRUE(holder->GetComponent<Rigidbody>()->get_isKinematic());
    EXPECT_TRUE(script->dragJoint->get_connectedBody() == crate);
    EXPECT_EQ(crate->get_drag(), 10.0f);
    EXPECT_EQ(crate->get_angularDrag(), 5.0f);
    // The joint sits where the ray hit the crate's front face.
    EXPECT_EQ(Show(holder->get_transform()->get_position()), "(0.00, 0.50, -0.50)");

    // Held while the pointer moves right: the crate follows at its depth.
    const float startX = crate->get_transform()->get_position().x;
    for (int i = 0; i < 100; ++i)
    {
        PointAt(std::min(2.0f * float(i), 120.0f));
        Frame(kFrame, {dragger});
    }
    const Vector3 pulled = crate->get_transform()->get_position();
    EXPECT_GT(pulled.x - startX, 0.5f) << Show(pulled);
    // Along the pointer's ray at the distance the press hit the crate.
    const KeltoEngine::Ray pressRay = camera->ScreenPointToRay(Vector3(1136 / 2.0f, 640 / 2.0f, 0));
    const float grabDistance = (Vector3(0, 0.5f, -0.5f) - pressRay.get_origin()).get_magnitude();
    const KeltoEngine::Ray heldRay = camera->ScreenPointToRay(Vector3(1136 / 2.0f + 120, 640 / 2.0f, 0));
    EXPECT_EQ(Show(holder->get_transform()->get_position()), Show(heldRay.GetPoint(grabDistance)));
    EXPECT_EQ(crate->get_drag(), 10.0f);

    Release();
    EXPECT_EQ(crate->get_drag(), 0.25f);
    EXPECT_EQ(crate->get_angularDrag(), 0.75f);
    EXPECT_FALSE(script->dragJoint->get_connectedBody());
    // The joint object stays for the next drag.
    EXPECT_TRUE(holder);
    const Vector3 onScreen = camera->WorldToScreenPoint(crate->get_transform()->get_position());
    Pointer(onScreen.x, onScreen.y);
    Press();
    EXPECT_TRUE(script->dragJoint->get_gameObject() == holder);
    EXPECT_TRUE(script->dragJoint->get_connectedBody() == crate);
    Release();
}

TEST_F(DraggerTest, KinematicBodyOrBodilessColliderMakesNoJointObject)
{
    const struct
    {
        const char* name;
        bool withBody;
        bool kinematic;
    } kCases[] = {{"kinematic body", true, true}, {"collider without a body", false, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> target =
            c.withBody ? NewCrate(Vector3(0, 0.5f, 0))->get_gameObject() : NewBox("Block", Vector3(0, 0.5f, 0), Vector3(1, 1, 1));
        if (c.kinematic)
            target->GetComponent<Rigidbody>()->set_isKinematic(true);
        Frame(kFrame, {dragger});
        PointAt(0);
        Press();
        Release();
        EXPECT_FALSE(script->dragJoint);
        EXPECT_FALSE(GameObject::Find(System::String::New(RigidbodyDragger::DraggerObjectName)));
        KeltoEngine::Object::DestroyImmediate(target);
    }
    // A press on nothing does nothing either.
    PointAt(500);
    Press();
    Release();
    EXPECT_FALSE(script->dragJoint);
}
} // namespace
} // namespace SceneBehavioursTest
