// Retargeting, look-at and limb IK, then twist distribution, in the order
// of the avatar passes, on random poses of the humanoid fixture.
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Human/HumanIK.h"
#include "Runtime/Animation/Vorlix/Human/HumanTwist.h"
#include "Runtime/Animation/Vorlix/Tests/HumanTestSupport.h"

namespace vorlix
{
namespace
{
// Chains the humanoid passes on a hundred random poses and checks the final skeleton. Each round
// retargets twice: the first run, followed by a look-at solve, shows where the limbs end up, so
// that reachable goals can be picked near them. Those goals are written back into the pose, and
// the second run has to meet them. Twist distribution then works on a copy of the solved pose, and
// the global transforms of both are compared. They have to be recomputed after each pass, because
// the goal and position checks read them.
class HumanPipeline : public HumanTest
{
};

TEST_F(HumanPipeline, GoalsAreMetAfterIKAndTwistMovesNothingVisible)
{
    Build();
    // Anything but 1 makes a lost scale visible. The goals below are divided by the same 1.1, so
    // the two must change together.
    m_Human->m_Scale = 1.1f;
    const xform avatarX(float4(1, 0, -2, 0), AxisAngle(0, 1, 0, -0.4f), float4(1.0f));
    VorlixRandom random(1619);
    const auto twisted = NewPose();
    const auto twistedGlobal = NewPose();
    for (int round = 0; round < 100; ++round)
    {
        HumanPose pose = RandomHumanPose(random, 0.5f);
        HumanPose work;
        HumanPoseToSkeletonPose(*m_Human, pose, nullptr, avatarX, work, *m_Local, *m_Global);
        SkeletonPoseComputeGlobal(HumanSkeleton(), *m_Local, *m_Global);

        // A look-at target ahead of the head, with random weights.
        const float4 look = QuatRotate(NodeAxesRotation(*m_Human, *m_Global, Node(kHead)), float4(0, -1, 0, 0));
        // The offset is scaled along with the distance, so near and far targets spread over the
        // same angles.
        work.m_LookAtPosition = G(kHead).t + (look + random.Vector(-0.6f, 0.6f)) * random.Range(0.5f, 3.0f);
        work.m_LookAtWeight = float4(random.Range(0, 1), random.Range(0, 1), random.Range(0, 1), random.Range(0, 1));
        // The look-at turns the body before the limbs reach: goals are chosen
        // reachable from where it leaves the limbs.
        HumanSolveIK(*m_Human, work, *m_Local, *m_Global, *m_Scratch);
        SkeletonPoseComputeGlobal(HumanSkeleton(), *m_Local, *m_Global);
        float4 wanted[GoalCount], rotation[GoalCount];
        for (int32_t g = 0; g < GoalCount; ++g)
        {
            const GoalChain& chain = GetGoalChain(g);
            const float length = Length3(G(chain.middle).t - G(chain.top).t) + Length3(G(chain.end).t - G(chain.middle).t);
            // Redraws until the goal is within 0.9 of the straight limb's length from its top
            // joint, since no solve could reach beyond the full length.
            do
                wanted[g] = G(chain.end).t + random.Vector(-0.2f, 0.2f);
            while (Length3(wanted[g] - G(chain.top).t) > 0.9f * length);
            rotation[g] = random.Rotation();
            // The pose's goal, in body units before the avatar's placement and the foot's shift.
            float4 t = wanted[g];
            // Retargeting pulls a foot goal back along its own x axis by the foot length. Adding
            // that length first cancels the pull, so the ankle itself should land on the wanted
            // point.
            if (g < kLeftHandGoal)
            {
                const int32_t foot = Node(chain.end);
                t = t + QuatRotate(rotation[g], float4(HumanSkeleton().m_AxesArray[HumanSkeleton().m_Node[foot].m_AxesId].m_Length, 0, 0, 0));
            }
            // Retargeting scales, then places by the avatar; this inverts it in the opposite
            // order. A body-space 1.1 is stored as 1.0.
            const xform local = XformInvMul(avatarX, xform(t, rotation[g], float4(1.0f)));
            pose.m_GoalArray[g].m_X = xform(local.t * (1.0f / 1.1f), local.q, float4(1.0f));
        }

        HumanPoseToSkeletonPose(*m_Human, pose, nullptr, avatarX, work, *m_Local, *m_Global);
        SkeletonPoseComputeGlobal(HumanSkeleton(), *m_Local, *m_Global);
        // Full weights, since a partial one would leave the limb short of the goal.
        for (HumanGoal& goal : work.m_GoalArray)
            goal.m_WeightT = goal.m_WeightR = 1.0f;
        HumanSolveIK(*m_Human, work, *m_Local, *m_Global, *m_Scratch);
        SkeletonPoseComputeGlobal(HumanSkeleton(), *m_Local, *m_Global);
        ASSERT_TRUE(PoseIsFinite(*m_Local) && PoseIsFinite(*m_Global)) << "round " << round;
        for (int32_t g = 0; g < GoalCount; ++g)
        {
            const int32_t end = GetGoalChain(g).end;
            ASSERT_TRUE(Near4(G(end).t, wanted[g], 1e-3f, 3)) << "goal " << g << " round " << round;
            ASSERT_TRUE(SameRotation(NodeAxesRotation(*m_Human, *m_Global, Node(end)), rotation[g], 1e-4f))
                << "goal " << g << " round " << round;
        }

        // Twist runs on a copy, leaving the solved pose as the baseline.
        SkeletonPoseCopy(*m_Local, *twisted);
        HumanTwistDistribution(*m_Human, *twisted, *m_Scratch);
        SkeletonPoseComputeGlobal(HumanSkeleton(), *twisted, *twistedGlobal);
        ASSERT_TRUE(PoseIsFinite(*twisted) && PoseIsFinite(*twistedGlobal)) << "round " << round;
        for (uint32_t node = 0; node < NodeCount(); ++node)
            ASSERT_TRUE(Near4(twistedGlobal->m_X[node].t, m_Global->m_X[node].t, 5e-5f, 3)) << node << " round " << round;
        // These bones may roll about their length, so their axis directions are compared, not
        // their rotations.
        for (int32_t bone : {kLeftUpperArm, kLeftLowerArm, kRightUpperArm, kRightLowerArm, kLeftUpperLeg, kLeftLowerLeg,
                             kRightUpperLeg, kRightLowerLeg})
            ASSERT_TRUE(Near4(BoneAxis(*twistedGlobal, Node(bone)), BoneAxis(*m_Global, Node(bone)), 5e-5f, 3))
                << HumanBoneName(bone) << " round " << round;
        for (int32_t bone : {kLeftHand, kRightHand, kLeftFoot, kRightFoot})
            ASSERT_TRUE(SameRotation(twistedGlobal->m_X[Node(bone)].q, G(bone).q, 5e-5f))
                << HumanBoneName(bone) << " round " << round;
    }
}
} // namespace
} // namespace vorlix
