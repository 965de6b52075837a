// Limb twist distribution on retargeted random poses of the humanoid
// fixture: the child's rotation under the twisted bone's parent and the
// twisted bone's direction stay; shares 1 and 0; the end-twist step of the
// goal rotations.
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Human/HumanIK.h"
#include "Runtime/Animation/Vorlix/Human/HumanTwist.h"
#include "Runtime/Animation/Vorlix/Tests/HumanTestSupport.h"

namespace vorlix
{
namespace
{
// A twisted bone and the child that takes up the twist removed from it, both as human bone
// indices.
struct Pair
{
    int32_t bone, child;
};
// Two pairs for each of the four limbs, with the pair that ends in the hand or foot ahead of the
// one above it.
constexpr Pair kPairs[] = {
    {kLeftLowerArm, kLeftHand},  {kLeftUpperArm, kLeftLowerArm},  {kRightLowerArm, kRightHand},
    {kRightUpperArm, kRightLowerArm}, {kLeftLowerLeg, kLeftFoot}, {kLeftUpperLeg, kLeftLowerLeg},
    {kRightLowerLeg, kRightFoot}, {kRightUpperLeg, kRightLowerLeg},
};

class Twist : public HumanTest
{
protected:
    // Leaves m_Local and m_Global describing the same random pose, so a test can read either
    // before it twists anything. The work pose is only needed during the retarget. Build must have
    // run first.
    void Pose(VorlixRandom& random)
    {
        HumanPose work;
        Retarget(RandomHumanPose(random), work);
    }
    // The child's global rotation relative to the global rotation of the
    // twisted bone's parent.
    float4 ChildUnderParent(int32_t bone, int32_t child)
    {
        // The parent comes from the skeleton. Multiplying by its conjugate cancels every rotation
        // above the twisted bone, so what remains is the bone's local rotation followed by those
        // down to the child.
        const int32_t parent = HumanSkeleton().m_Node[Node(bone)].m_ParentId;
        return QuatMul(QuatConj(m_Global->m_X[parent].q), G(child).q);
    }
    // TwistShare and HumanTwistDistribution are handed only the local and scratch poses, so
    // m_Global is stale after them until this runs.
    void Global() { SkeletonPoseComputeGlobal(HumanSkeleton(), *m_Local, *m_Global); }
};

TEST_F(Twist, EveryPairKeepsItsChildsRotationAndItsBonesDirection)
{
    Build();
    VorlixRandom random(164);
    for (int round = 0; round < 20; ++round)
        for (const Pair& pair : kPairs)
            for (float share : {0.0f, 0.3f, 0.5f, 1.0f})
            {
                // Each share needs a new pose because TwistShare edits m_Local in place. On one
                // pose, 0.3 followed by 0.5 would leave 0.15 of the muscle, not 0.5.
                Pose(random);
                const float4 child = ChildUnderParent(pair.bone, pair.child);
                const float4 axis = BoneAxis(*m_Global, Node(pair.bone));
                const float4 muscle = SkeletonGetDoF(HumanSkeleton(), *m_Local, Node(pair.bone));
                TwistShare(*m_Human, *m_Local, *m_Scratch, pair.bone, pair.child, share);
                Global();
                ASSERT_TRUE(SameRotation(ChildUnderParent(pair.bone, pair.child), child, 2e-5f))
                    << HumanBoneName(pair.bone) << " share " << share << " round " << round;
                // The bone points along the x axis of its axes frame, so a pure twist about that
                // axis cannot move it. A change here would mean that swing leaked in.
                ASSERT_TRUE(Near4(BoneAxis(*m_Global, Node(pair.bone)), axis, 2e-5f, 3))
                    << HumanBoneName(pair.bone) << " share " << share << " round " << round;
                // The bone keeps the share of its twist muscle and its swing.
                const float4 after = SkeletonGetDoF(HumanSkeleton(), *m_Local, Node(pair.bone));
                // Only the x lane, the twist, is scaled. A twist of 0.8 with share 0.3 must read
                // back as 0.24, with y and z as they were.
                ASSERT_TRUE(Near4(after, float4(share * muscle.x(), muscle.y(), muscle.z(), 0), 5e-5f))
                    << HumanBoneName(pair.bone) << " share " << share;
            }
}

TEST_F(Twist, ShareOneChangesNothingAndTheWholePassMovesNoPoint)
{
    Build();
    VorlixRandom random(1);
    for (int round = 0; round < 10; ++round)
    {
        Pose(random);
        // The handle frees the pose even when an ASSERT leaves the test early, and does so before
        // TearDown destroys the skeleton it was made from.
        const auto before = NewPose();
        SkeletonPoseCopy(*m_Local, *before);
        for (const Pair& pair : kPairs)
            TwistShare(*m_Human, *m_Local, *m_Scratch, pair.bone, pair.child, 1.0f);
        for (uint32_t node = 0; node < NodeCount(); ++node)
            ASSERT_TRUE(SameRotation(m_Local->m_X[node].q, before->m_X[node].q, 2e-6f)) << node;

        // The default shares: every point, and the rotations of the hands and
        // feet (the last children), stay.
        SkeletonPoseCopy(*m_Global, *before);
        // Read before the distribution overwrites m_Local. From here on, before holds the global
        // pose, not the local one.
        const float armTwist = SkeletonGetDoF(HumanSkeleton(), *m_Local, Node(kLeftUpperArm)).x();
        HumanTwistDistribution(*m_Human, *m_Local, *m_Scratch);
        Global();
        for (uint32_t node = 0; node < NodeCount(); ++node)
            ASSERT_TRUE(Near4(m_Global->m_X[node].t, before->m_X[node].t, 2e-5f, 3)) << node;
        for (int32_t bone : {kLeftHand, kRightHand, kLeftFoot, kRightFoot})
            ASSERT_TRUE(SameRotation(G(bone).q, before->m_X[Node(bone)].q, 2e-5f)) << HumanBoneName(bone);
        // Half of the upper arm's twist went down the arm.
        EXPECT_NEAR(SkeletonGetDoF(HumanSkeleton(), *m_Local, Node(kLeftUpperArm)).x(), 0.5f * armTwist, 5e-5f);
    }
}

TEST_F(Twist, AGoalRotationSetsTheEndAndTheMiddleTakesOnlyTwist)
{
    Build();
    VorlixRandom random(2);
    for (int round = 0; round < 20; ++round)
        for (int32_t goal = 0; goal < GoalCount; ++goal)
        {
            Pose(random);
            const GoalChain& chain = GetGoalChain(goal);
            // Axis and position are copied out now because both poses are rewritten below.
            const float4 axis = BoneAxis(*m_Global, Node(chain.middle));
            const float4 position = G(chain.end).t;
            const float4 rotation = random.Rotation();
            SetGoalEndRotation(*m_Human, rotation, goal, *m_Local, *m_Global, *m_Scratch);
            // Rebuilds the global pose from the local one, so the checks prove that the goal
            // rotation really landed in m_Local.
            Global();
            ASSERT_TRUE(SameRotation(G(chain.end).q, rotation, 2e-5f)) << "goal " << goal << " round " << round;
            ASSERT_TRUE(Near4(BoneAxis(*m_Global, Node(chain.middle)), axis, 2e-5f, 3)) << "goal " << goal;
            // The end stays in place because the middle bone may only turn about its own axis.
            ASSERT_TRUE(Near4(G(chain.end).t, position, 2e-5f, 3)) << "goal " << goal;
        }
}
} // namespace
} // namespace vorlix
