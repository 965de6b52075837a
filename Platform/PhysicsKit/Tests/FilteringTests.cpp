// Which shapes touch: the group table, ignored pairs and collisions off act
// per shape, also on pairs that touch already; which touches are reported:
// the pair flags of the actors' groups.
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include <functional>

namespace KitTest
{
namespace
{
// Fixture whose tests replace m_Scene for each case and then call Build again. The old actors go
// with their scene, so m_Ground and m_Sphere are valid only after the Build that follows the
// replacement.
class Filtering : public KitFixture
{
protected:
    // Ground (tag 1, group 5) and a sphere (tag 2, group 3) above it.
    void Build()
    {
        m_Ground = StaticBox(At(0, -0.5f, 0), Vec3{10, 0.5f, 10}, 1, 5);
        // The sphere's lowest point starts 0.1 above the ground (0.6 - 0.5), so it is not yet
        // touching; at rest its centre is at 0.5.
        m_Sphere = DynamicSphere(At(0, 0.6f, 0), 0.5f, 1, 2, 3);
    }
    Shape& GroundShape() { return *m_Ground->getShapes()[0]; }
    Shape& SphereShape() { return *m_Sphere->getShapes()[0]; }

    Actor* m_Ground = nullptr;
    Actor* m_Sphere = nullptr;
};

// One filter setting and its outcome. The same outcome must hold whether apply runs before the
// shapes meet or after, so a case describes the setting and not the moment.
struct FilterCase
{
    const char* name;
    std::function<void(Filtering&, Scene&, Shape& ground, Shape& sphere)> apply;
    bool fallsThrough;
};

TEST_F(Filtering, EachFilterActsPerShapeBeforeAndAfterTheShapesTouch)
{
    const FilterCase cases[] = {
        {"no filter", [](Filtering&, Scene&, Shape&, Shape&) {}, false},
        {"group table 3-5 off", [](Filtering&, Scene& s, Shape&, Shape&) { s.setGroupCollisionFlag(3, 5, false); }, true},
        {"group table 5-3 off (symmetric)",
         [](Filtering&, Scene& s, Shape&, Shape&) { s.setGroupCollisionFlag(5, 3, false); }, true},
        {"group table 3-4 off (another pair)",
         [](Filtering&, Scene& s, Shape&, Shape&) { s.setGroupCollisionFlag(3, 4, false); }, false},
        {"ignored shape pair", [](Filtering&, Scene& s, Shape& g, Shape& b) { s.setShapePairFlags(g, b, kIgnorePair); },
         true},
        {"sphere's collisions off",
         [](Filtering&, Scene&, Shape&, Shape& b) { b.getActor().raiseActorFlag(kDisableCollision); }, true},
        {"ground's collisions off",
         [](Filtering&, Scene&, Shape& g, Shape&) { g.getActor().raiseActorFlag(kDisableCollision); }, true},
        {"sphere moved to group 4 with 4-5 off",
         [](Filtering&, Scene& s, Shape&, Shape& b) {
             // Turning 4-5 off does nothing to the sphere while it is in group 3; it falls only
             // once the shape's change of group is taken into account.
             s.setGroupCollisionFlag(4, 5, false);
             b.setGroup(4);
         },
         true},
    };
    for (const bool afterLanding : {false, true})
    {
        for (const FilterCase& filter : cases)
        {
            SCOPED_TRACE(std::string(filter.name) + (afterLanding ? ", applied after landing" : ", applied first"));
            // The group table and the pair flags belong to the scene, so a new one keeps a case
            // from inheriting the filters of the case before.
            m_Sdk->releaseScene(*m_Scene);
            m_Scene = m_Sdk->createScene(SceneDesc{});
            Build();
            // Ten steps make 0.2 s; at 9.81 m/s² the gap of 0.1 closes in about 0.14 s, so the
            // shapes already touch when the filter is applied.
            if (afterLanding)
                Step(0.02f, 10);
            filter.apply(*this, *m_Scene, GroundShape(), SphereShape());
            // A sphere at rest may be asleep, and a sleeping body would not fall even with its
            // contact filtered out.
            m_Sphere->wakeUp(0.4f);
            // A free fall of 0.8 s covers about 3 m, far past the -1 that counts as falling
            // through.
            Step(0.02f, 40);
            const float y = m_Sphere->getGlobalPosition().y;
            if (filter.fallsThrough)
                EXPECT_LT(y, -1.0f);
            else
                EXPECT_NEAR(y, 0.5f, 0.03f);
        }
    }
    EXPECT_TRUE(m_Output.codes.empty());
}

TEST_F(Filtering, ActorGroupsZeroOneTwoAskForNoneStartAndEndOrAlsoTouch)
{
    // As a settings manager pairs its groups: 0 nothing, 1 start and end,
    // 2 start, end and touch; a pair reports what either member asks.
    const uint32_t table[3] = {0, kNotifyOnStartTouch | kNotifyOnEndTouch,
                               kNotifyOnStartTouch | kNotifyOnEndTouch | kNotifyOnTouch};
    for (uint16_t groundGroup = 0; groundGroup < 3; ++groundGroup)
    {
        for (uint16_t sphereGroup = 0; sphereGroup < 3; ++sphereGroup)
        {
            SCOPED_TRACE("groups " + std::to_string(groundGroup) + " and " + std::to_string(sphereGroup));
            m_Sdk->releaseScene(*m_Scene);
            m_Scene = m_Sdk->createScene(SceneDesc{});
            m_Scene->setUserContactReport(&m_Reports);
            for (uint16_t i = 0; i < 3; ++i)
                for (uint16_t j = 0; j < 3; ++j)
                    m_Scene->setActorGroupPairFlags(i, j, table[i] | table[j]);
            Build();
            // These are the actors' groups, which choose the reports; the groups 5 and 3 given in
            // Build belong to the shapes and decide collision.
            m_Ground->setGroup(groundGroup);
            m_Sphere->setGroup(sphereGroup);
            m_Sphere->setGlobalPosition(Vec3{0, 0.5f, 0}); // resting on the ground
            // Leaves only the reports of the steps that follow.
            m_Reports.lines.clear();
            Step(0.02f, 4);
            m_Sphere->setGlobalPosition(Vec3{0, 3, 0}); // lifted away
            Step(0.02f, 1);

            const uint32_t wanted = table[groundGroup] | table[sphereGroup];
            std::vector<std::string> expected;
            if (wanted & kNotifyOnStartTouch)
                expected.push_back("start 1-2");
            // Of the four steps in contact the first reports the start and the other three a touch
            // each; the step after lifting reports the end.
            if (wanted & kNotifyOnTouch)
                expected.insert(expected.end(), 3, "touch 1-2");
            if (wanted & kNotifyOnEndTouch)
                expected.push_back("end 1-2");
            // Compares order as well as content; for groups 0 and 0 the list must be empty.
            EXPECT_EQ(m_Reports.lines, expected);
        }
    }
}
} // namespace
} // namespace KitTest
