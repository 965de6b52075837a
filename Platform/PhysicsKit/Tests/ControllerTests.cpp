// Capsule controllers: steps, walls and slopes, the hit callback, refused
// descriptors and positions in double precision.
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include "Platform/PhysicsKit/Controller.h"

#include <cmath>
#include <string>
#include <vector>

namespace KitTest
{
namespace
{
constexpr float kSkin = 0.08f;
// Half of the 2 m height plus the skin: 1 + 0.08 = 1.08.
constexpr float kStandingY = 1 + kSkin;  // a 2 m capsule's centre on the ground

// Keeps shapes in the order they are reported. The list grows over successive moves until a test
// clears it, so a test that counts the hits of one move must start from an empty list.
struct RecordingHits : UserControllerHitReport
{
    ControllerAction onShapeHit(const ControllerShapeHit& hit) override
    {
        shapes.push_back(hit.shape);
        return ControllerAction::kNone;
    }
    ControllerAction onControllerHit(const ControllersHit&) override { return ControllerAction::kNone; }
    std::vector<Shape*> shapes;
};

// Fixture with a controller manager that reports errors to m_Output, and a ground box whose top is
// at y 0 (centre -0.5, half height 0.5).
class Controllers : public KitFixture
{
protected:
    Controllers() : m_Manager(CreateControllerManager(&m_Output))
    {
        m_Ground = StaticBox(At(0, -0.5f, 0), Vec3{20, 0.5f, 20}, 1);
    }
    // A derived destructor runs before that of its base, so the manager goes while the fixture's
    // scene still exists.
    ~Controllers() override { ReleaseControllerManager(m_Manager); }

    // Height 2, radius 0.3, step 0.3, slope 45 degrees, standing at x.
    CapsuleControllerDesc Desc(float x = 0)
    {
        CapsuleControllerDesc desc;
        // Starts 0.01 above the resting height, so the first downward move has to find the ground
        // itself.
        desc.position = ExtendedVec3{x, kStandingY + 0.01, 0};
        desc.radius = 0.3f;
        // The height of the straight part only: 1.4 plus two caps of 0.3 make 2 m.
        desc.height = 2 - 2 * 0.3f;
        desc.stepOffset = 0.3f;
        desc.skinWidth = kSkin;
        // The limit is a cosine, about 0.707 for 45 degrees; a steeper slope has a smaller one.
        desc.slopeLimit = std::cos(45.0f / 180 * 3.1415927f);
        desc.callback = &m_Hits;
        return desc;
    }
    // Walks along +x in small moves with a little gravity; the union of flags.
    uint32_t Walk(Controller& controller, int moves, float stepLength = 0.05f)
    {
        uint32_t all = 0;
        for (int i = 0; i < moves; ++i)
        {
            uint32_t flags = 0;
            controller.move(Vec3{stepLength, -0.05f, 0}, 0xFFFFFFFFu, 0, flags);
            // Each move reports only its own contacts, so they are gathered here; a side touched
            // in a single move still shows in the result.
            all |= flags;
        }
        return all;
    }
    // A ramp of angle degrees rising along +x from (1, 0).
    Actor* Ramp(float degrees)
    {
        const float a = degrees / 180 * 3.1415927f;
        // The middle of the ramp's upper face, 5 m up the slope from its foot. The box centre lies
        // half a thickness below it along the face's normal, hence the sine and cosine of 0.5 in
        // the call. At 40 degrees the face's middle is near (4.83, 3.21) and the box centre near
        // (5.15, 2.83).
        const float topX = 1 + 5 * std::cos(a), topY = 5 * std::sin(a);
        return StaticBox(Turned(topX + 0.5f * std::sin(a), topY - 0.5f * std::cos(a), 0, Vec3{0, 0, 1}, a),
                         Vec3{5, 0.5f, 2}, 2);
    }

    ControllerManager* m_Manager;
    Actor* m_Ground;
    RecordingHits m_Hits;
};

TEST_F(Controllers, StepsWallsAndSlopesAsTheStepOffsetAndSlopeLimitSay)
{
    // The walk is 60 moves of 0.05, so it reaches x 3 at most. From the ramp's foot at 1 that is 2
    // m across, and at 40 degrees a rise of about 1.68, hence the lower bound of 1.5.
    const struct
    {
        const char* name;
        float stepHeight;  // a box step from x 1 (0: a ramp instead)
        float rampDegrees;
        float lowestRise, highestRise;  // of the centre after the walk
        bool wall;
    } cases[] = {
        {"climbs a 0.25 step", 0.25f, 0, 0.2f, 0.3f, false},
        {"stopped by a 0.5 step", 0.5f, 0, -0.05f, 0.05f, true},
        {"walks up 40 degrees", 0, 40, 1.5f, 10, false},
        {"not up 50 degrees", 0, 50, -0.05f, 0.4f, true},
    };
    for (const auto& c : cases)
    {
        // Half as wide as it is far from x 1, so the box's near face stands at 3 - 2 = 1, where
        // the ramp also begins.
        Actor* obstacle = c.stepHeight > 0 ? StaticBox(At(3, c.stepHeight / 2, 0), Vec3{2, c.stepHeight / 2, 2}, 2)
                                           : Ramp(c.rampDegrees);
        Controller* controller = m_Manager->createController(*m_Scene, Desc());
        ASSERT_NE(controller, nullptr);
        const uint32_t flags = Walk(*controller, 60);
        const double rise = controller->getPosition().y - kStandingY;
        EXPECT_GE(rise, c.lowestRise) << c.name;
        EXPECT_LE(rise, c.highestRise) << c.name;
        EXPECT_EQ((flags & kCollisionSides) != 0, c.wall) << c.name;
        EXPECT_TRUE(flags & kCollisionDown) << c.name;
        if (c.wall)
            EXPECT_LT(controller->getPosition().x, 1.0) << c.name;
        else
            EXPECT_GT(controller->getPosition().x, 2.5) << c.name;
        // Both must go before the next case, or its walk would meet this obstacle and this capsule
        // as well.
        m_Manager->releaseController(*controller);
        m_Scene->releaseActor(*obstacle);
    }
    EXPECT_TRUE(m_Output.codes.empty());
}

TEST_F(Controllers, EachTouchedShapeIsReportedOncePerMoveInTheOrderTouched)
{
    // The near face is at 0.9 - 0.5 = 0.4, so of the 0.5 asked below the centre gets only to 0.4 -
    // 0.3 - 0.08 = 0.02.
    Actor* wall = StaticBox(At(0.9f, 1, 0), Vec3{0.5f, 1, 2}, 3);
    Controller* controller = m_Manager->createController(*m_Scene, Desc());
    ASSERT_NE(controller, nullptr);
    uint32_t flags = 0;
    controller->move(Vec3{0.5f, -0.1f, 0}, 0xFFFFFFFFu, 0, flags);
    // Sideways into the wall first, then down onto the ground.
    ASSERT_EQ(m_Hits.shapes.size(), 2u);
    EXPECT_EQ(m_Hits.shapes[0], wall->getShapes()[0]);
    EXPECT_EQ(m_Hits.shapes[1], m_Ground->getShapes()[0]);
    EXPECT_EQ(flags, uint32_t(kCollisionSides | kCollisionDown));
    // The skin width stays between the capsule and the wall.
    EXPECT_NEAR(controller->getPosition().x, 0.4 - 0.3 - kSkin, 0.01);

    // Shapes outside the active groups are passed through.
    m_Hits.shapes.clear();
    // Clears the bit of group 0 and leaves the others set, so the same push that was stopped
    // before now meets nothing.
    controller->move(Vec3{0.5f, 0, 0}, ~(1u << 0), 0, flags);
    EXPECT_TRUE(m_Hits.shapes.empty());
    EXPECT_EQ(flags, 0u);
}

TEST_F(Controllers, RefusedDescriptorsLeaveNoControllerAndNoActor)
{
    // Taken before the attempts because the ground is already counted; a refused controller must
    // not leave its actor behind.
    const uint32_t actors = m_Scene->getNbActors();
    CapsuleControllerDesc negativeSkin = Desc();
    negativeSkin.skinWidth = -0.1f;
    CapsuleControllerDesc negativeStep = Desc();
    negativeStep.stepOffset = -1;
    CapsuleControllerDesc flat = Desc();
    flat.radius = 0;
    for (const CapsuleControllerDesc* desc : {&negativeSkin, &negativeStep, &flat})
        EXPECT_EQ(m_Manager->createController(*m_Scene, *desc), nullptr);
    EXPECT_EQ(m_Scene->getNbActors(), actors);
    EXPECT_EQ(m_Manager->getNbControllers(), 0u);
    EXPECT_EQ(m_Output.codes.size(), 3u);
}

TEST_F(Controllers, PositionsKeepDoublePrecisionAndTheActorFollows)
{
    Controller* controller = m_Manager->createController(*m_Scene, Desc());
    ASSERT_NE(controller, nullptr);
    const ExtendedVec3 far{1000000.25, 3.125, -2000000.5};
    ASSERT_TRUE(controller->setPosition(far));
    EXPECT_EQ(controller->getPosition().x, far.x);
    EXPECT_EQ(controller->getPosition().z, far.z);
    EXPECT_FALSE(controller->setPosition(ExtendedVec3{NAN, 0, 0}));
    // Floats near one million are 0.0625 apart, so the actor's position can be checked only
    // roughly. Coming after the refused NaN, this also shows that the refusal left the actor where
    // it was.
    EXPECT_NEAR(controller->getActor()->getGlobalPosition().x, 1000000.25f, 0.1f);
    // One metre above the resting height, so the move of 2 down is cut short by the ground and
    // reports nothing but the downward contact.
    ASSERT_TRUE(controller->setPosition(ExtendedVec3{0, kStandingY + 1, 0}));
    uint32_t flags = 0;
    controller->move(Vec3{0, -2, 0}, 0xFFFFFFFFu, 0, flags);
    EXPECT_EQ(flags, uint32_t(kCollisionDown));
    EXPECT_NEAR(controller->getPosition().y, kStandingY, 0.01);
}
} // namespace
} // namespace KitTest
