// The character controller component: steps, walls and slopes through
// Move, hits delivered to scripts, SimpleMove's gravity and remembered
// speed, teleports, refused settings and the stored form.
#include "Runtime/Physics/Tests/JointTestSupport.h"
#include "Runtime/Physics/Tests/PhysicsScriptProbe.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/PhysicsKit/Controller.h"
#include "Platform/PhysicsKit/Shape.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Every test starts with a floor and one fixed step already taken, so frame-time-based moves have
// a delta to work with.
class Characters : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_Floor = &NewFloor();
        FixedStep();  // a frame time for the moves
    }
    // Standing on the floor at x; the transform is the capsule's centre.
    CharacterController& Character(float x = 0)
    {
        Kelto::GameObject& object = NewObject("character", Vector3f(x, 1.1f, 0), {"CharacterController"});
        CharacterController& controller = Get<CharacterController>(object);
        // Resting height is 1.08 above the surface, as the step test checks, so spawning at 1.1
        // leaves a small gap. Moving down by 0.2 closes it and leaves the controller grounded
        // before the test begins.
        controller.Move(Vector3f(0, -0.2f, 0));
        return controller;
    }
    // The position is the box's centre, so a block standing on the floor needs a y of half its
    // height.
    Kelto::GameObject& Block(const Vector3f& center, const Vector3f& size, const char* name = "block")
    {
        Kelto::GameObject& block = NewObject(name, center, {"BoxCollider"});
        Get<BoxCollider>(block).SetSize(size);
        return block;
    }
    // The probe sits on the controller's own object and handles just the methods named here. Tests
    // set its action afterwards to inspect or interfere with a call.
    PhysicsScriptProbe& Probe(CharacterController& controller, std::initializer_list<const char*> methods)
    {
        auto* probe = static_cast<PhysicsScriptProbe*>(
            Kelto::AddComponent(*controller.GetGameObjectPtr(), "PhysicsScriptProbe", nullptr));
        for (const char* method : methods)
            probe->methods.insert(method);
        return *probe;
    }
    Kelto::GameObject* m_Floor = nullptr;
};

TEST_F(Characters, MoveClimbsLowStepsAndIsStoppedByHighOnes)
{
    const struct
    {
        float step;
        // The two heights lie on either side of the default step offset, which the test leaves
        // untouched.
        bool climbs;
    } cases[] = {{0.25f, true}, {0.5f, false}};
    for (const auto& c : cases)
    {
        // Centred at 3 and 4 wide, the block starts at x = 1. Half the step height as y puts its
        // top at exactly c.step.
        Kelto::GameObject& block = Block(Vector3f(3, c.step / 2, 0), Vector3f(4, c.step, 4));
        CharacterController& controller = Character();
        uint32_t flags = 0;
        // Forty moves of 0.05 ask for 2 units, enough to pass the edge. The downward part keeps
        // the controller pressed to the ground, and the flags are collected because a side contact
        // may show in any single move.
        for (int i = 0; i < 40; ++i)
            flags |= controller.Move(Vector3f(0.05f, -0.05f, 0));
        const Vector3f p = controller.GetGameObjectPtr()->GetTransform()->GetPosition();
        if (c.climbs)
        {
            // Beyond the edge at 1, so the controller stands on the block: for the 0.25 step its
            // height should be 1.33.
            EXPECT_GT(p.x, 1.5f);
            EXPECT_NEAR(p.y, 1.08f + c.step, 0.03f);
            EXPECT_FALSE(flags & CharacterController::kCollidedSides);
        }
        else
        {
            // Well short of the edge, since the capsule's side touches before its centre gets
            // there.
            EXPECT_LT(p.x, 0.7f);
            EXPECT_TRUE(flags & CharacterController::kCollidedSides);
        }
        EXPECT_TRUE(controller.IsGrounded());
        // Both cases use the same spot, so a block or character left over would stand in the way
        // of the next one.
        Kelto::DestroyObjectChecked(controller.GetGameObjectPtr(), true);
        Kelto::DestroyObjectChecked(&block, true);
    }
}

TEST_F(Characters, EveryTouchedShapeReachesTheScriptInOrder)
{
    // The wall is 1 wide around x = 0.9, which puts its near face at 0.4, within reach of the move
    // below.
    Kelto::GameObject& wall = Block(Vector3f(0.9f, 1, 0), Vector3f(1, 2, 4), "wall");
    CharacterController& controller = Character();
    PhysicsScriptProbe& probe = Probe(controller, {"OnControllerColliderHit"});
    std::vector<ControllerHitRecord> hits;
    // The record is copied during the call, so the checks below do not depend on the argument
    // outliving it.
    probe.action = [&](PhysicsScriptProbe&, const PhysicsScriptProbe::Call& call) {
        hits.push_back(*static_cast<const ControllerHitRecord*>(call.argument));
    };
    controller.Move(Vector3f(0.5f, -0.1f, 0));
    // One move touches two shapes: the wall through its sideways part and then the floor through
    // its downward part. The order is part of what is tested.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, &Get<BoxCollider>(wall));
    EXPECT_EQ(hits[1].collider, &Get<BoxCollider>(*m_Floor));
    EXPECT_EQ(hits[0].controller, &controller);
    // The normal points from the wall back towards the controller.
    EXPECT_NEAR(hits[0].normal.x, -1, 1e-3f);
    // The move's direction and length, whichever pass touched.
    EXPECT_NEAR(hits[1].moveDirection.x, 0.5f / std::sqrt(0.26f), 1e-4f);
    // The whole requested move counts, not the part before the contact: the root of 0.25 + 0.01 is
    // about 0.51.
    EXPECT_NEAR(hits[0].moveLength, std::sqrt(0.26f), 1e-4f);
    EXPECT_NEAR(hits[1].normal.y, 1, 1e-3f);
    EXPECT_EQ(probe.calls.size(), 2u);

    // Without a handler nothing is recorded or sent.
    probe.methods.clear();
    controller.Move(Vector3f(0.1f, -0.1f, 0));
    EXPECT_EQ(probe.calls.size(), 2u);
}

// The handler removes the controller while its move is still being reported. Move must notice this
// after the first hit, and must not write a position or flags for a controller that is gone.
TEST_F(Characters, AHandlerThatDeactivatesTheObjectEndsTheMove)
{
    Block(Vector3f(0.9f, 1, 0), Vector3f(1, 2, 4), "wall");
    CharacterController& controller = Character();
    Transform& transform = *controller.GetGameObjectPtr()->GetTransform();
    // Taken after the character has settled on the floor, so any difference later comes from the
    // interrupted move.
    const Vector3f before = transform.GetPosition();
    const uint32_t flagsBefore = controller.GetCollisionFlags();
    PhysicsScriptProbe& probe = Probe(controller, {"OnControllerColliderHit"});
    // The wall and floor would give two calls, as in the previous test, so a count of one shows
    // that delivery stopped.
    probe.action = [](PhysicsScriptProbe& self, const PhysicsScriptProbe::Call&) {
        self.GetGameObjectPtr()->SetActive(false);
    };
    controller.Move(Vector3f(0.5f, -0.1f, 0));
    EXPECT_EQ(probe.calls.size(), 1u) << "the second hit is dropped";
    EXPECT_EQ(controller.GetController(), nullptr);
    EXPECT_EQ(transform.GetPosition(), before);
    EXPECT_EQ(controller.GetCollisionFlags(), flagsBefore);
}

TEST_F(Characters, SimpleMoveAddsGravityAndKeepsTheGroundedSpeedInTheAir)
{
    CharacterController& controller = Character();
    ASSERT_TRUE(controller.IsGrounded());
    const float dt = Time().GetDeltaTime();
    ASSERT_GT(dt, 0.0f);
    Transform& transform = *controller.GetGameObjectPtr()->GetTransform();
    // The y of the speed is never used.
    const float y = transform.GetPosition().y;
    // SimpleMove takes a speed per second, so 1 along x should cover dt units in this frame. The
    // upward 5 would lift the character if it were used.
    EXPECT_TRUE(controller.SimpleMove(Vector3f(1, 5, 0)));
    EXPECT_LE(transform.GetPosition().y, y + 1e-4f);
    EXPECT_NEAR(transform.GetPosition().x, dt, 1e-3f);
    EXPECT_EQ(controller.GetVerticalSpeed(), 0.0f) << "landing clears the fall speed";

    // Off a ledge: once in the air the speed given is ignored.
    transform.SetPosition(Vector3f(0, 5, 0));
    // Teleporting by itself adds no fall speed; that starts with the next SimpleMove.
    EXPECT_EQ(controller.GetVerticalSpeed(), 0.0f);
    EXPECT_FALSE(controller.SimpleMove(Vector3f(1, 0, 0)));
    const float x = transform.GetPosition().x;
    // The request points backwards and sideways, yet x still advances by dt and z stays at zero.
    // That is the speed of 1 along x remembered from the ground.
    EXPECT_FALSE(controller.SimpleMove(Vector3f(-3, 0, 2)));
    EXPECT_NEAR(transform.GetPosition().x - x, dt, 1e-3f);
    EXPECT_NEAR(transform.GetPosition().z, 0, 1e-5f);
    EXPECT_LT(controller.GetVerticalSpeed(), 0.0f);
    // The velocity is what was done, not what was asked.
    EXPECT_NEAR(controller.GetVelocity().x, 1, 0.01f);
}

TEST_F(Characters, TeleportsMoveTheControllerAndTheControllersOwnMovesDoNotComeBack)
{
    CharacterController& controller = Character();
    Transform& transform = *controller.GetGameObjectPtr()->GetTransform();
    // A centre offset makes the two positions differ, so the checks can tell the kit controller
    // from the transform: a transform at y = 3 puts the controller at 3.5.
    controller.SetCenter(Vector3f(0, 0.5f, 0));
    transform.SetPosition(Vector3f(4, 3, 1));
    EXPECT_NEAR(controller.GetController()->getPosition().x, 4, 1e-5);
    EXPECT_NEAR(controller.GetController()->getPosition().y, 3.5, 1e-5);
    // Both sides must end at 4 + 0.5 = 4.5, so the move is applied once to each.
    controller.Move(Vector3f(0.5f, 0, 0));
    EXPECT_NEAR(transform.GetPosition().x, 4.5f, 1e-5f);
    EXPECT_NEAR(controller.GetController()->getPosition().x, 4.5, 1e-5);
}

TEST_F(Characters, RefusedSettingsLeaveNoControllerAndTriggersAreRefused)
{
    CharacterController& controller = Character();
    // The setter accepts the negative width; it is Create that refuses it and leaves both the
    // controller and its shape null.
    controller.SetSkinWidth(-0.1f);
    controller.Create(nullptr);
    EXPECT_EQ(controller.GetController(), nullptr);
    EXPECT_EQ(controller.GetShape(), nullptr);
    // Moving without a kit controller is allowed and reports no collisions.
    EXPECT_EQ(controller.Move(Vector3f(1, 0, 0)), 0u);
    controller.SetSkinWidth(0.08f);
    controller.Create(nullptr);
    ASSERT_NE(controller.GetController(), nullptr);
    // The shape points back to its component, which identifies the collider from a kit shape.
    EXPECT_EQ(controller.GetShape()->userData, &controller);

    ConsoleCapture capture;
    controller.SetIsTrigger(true);
    EXPECT_EQ(capture.Count("A Character Controller cannot be a trigger."), 1);
    EXPECT_FALSE(controller.GetIsTrigger());
}

TEST_F(Characters, TheControllerRoundTripsThroughTheDataBuilderAndThePersistentManager)
{
    TestDataFolder data;
    // Each m_Component entry pairs a class number with an object id, and both components refer
    // back to object 1. The controller's m_Enabled is left out on purpose of the check at the end.
    const char kFile[] = R"({ "files": [ { "name": "level0", "objects": [
      { "id": 1, "class": "GameObject", "fields": { "m_Name": "hero", "m_IsActive": true, "m_Component": [
        [4, { "id": 2 }], [143, { "id": 3 }] ] } },
      { "id": 2, "class": "Transform", "fields": { "m_GameObject": { "id": 1 }, "m_LocalScale": { "x": 1, "y": 1, "z": 1 } } },
      { "id": 3, "class": "CharacterController", "fields": { "m_GameObject": { "id": 1 }, "m_Height": 1.75,
        "m_Radius": 0.4, "m_SlopeLimit": 50, "m_StepOffset": 0.25, "m_SkinWidth": 0.05, "m_MinMoveDistance": 0.01,
        "m_Center": { "x": 0, "y": 0.875, "z": 0 } } } ] } ] })";
    DataBuilder builder;
    std::string error;
    ASSERT_TRUE(LoadJsonDescription(kFile, builder, error)) << error;
    ASSERT_TRUE(builder.WriteFiles(data.Path())) << builder.GetError();
    auto* controller = data.Load<CharacterController>("level0", 3);
    ASSERT_NE(controller, nullptr);
    // The game object is handed over for destruction, not the controller alone, since it owns both
    // loaded components.
    data.DestroyLater(data.InstanceIDOf("level0", 1));
    // Exact comparisons are fine here because the numbers are stored and read back without
    // arithmetic.
    EXPECT_EQ(controller->GetHeight(), 1.75f);
    EXPECT_EQ(controller->GetRadius(), 0.4f);
    EXPECT_EQ(controller->GetSlopeLimit(), 50.0f);
    EXPECT_EQ(controller->GetStepOffset(), 0.25f);
    EXPECT_EQ(controller->GetSkinWidth(), 0.05f);
    EXPECT_EQ(controller->GetMinMoveDistance(), 0.01f);
    EXPECT_EQ(controller->GetCenter(), Vector3f(0, 0.875f, 0));
    // The description has no enabled field, so this checks the default that a missing field
    // leaves.
    EXPECT_TRUE(controller->GetEnabled());

    JointTest::ExpectRewrittenUnchanged(data, builder, 3);
}
} // namespace
