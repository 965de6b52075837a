// Look-at and limb IK on the retargeted humanoid fixture: goals reached,
// the stretch toward a half-weighted goal, the head, body and eyes turning
// to the target, the clamp cone, missing optional bones, and targets that
// are not finite.
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Human/HumanIK.h"
#include "Runtime/Animation/Vorlix/Tests/HumanTestSupport.h"

#include <limits>

namespace vorlix
{
namespace
{
// Runs the solver on a freshly posed skeleton. Build creates the rig, Pose fills the skeleton and
// the world-space goals, the test then sets targets and weights in m_Work, and Solve applies them.
// Node, L and G give a bone's node index, local and global transform, so a value needed from
// before the solve has to be copied before Solve is called.
class IK : public HumanTest
{
protected:
    // Retargets a moderate random pose; m_Work then holds the world-space
    // goals and m_Local, m_Global the skeleton.
    void Pose(VorlixRandom& random, float range = 0.3f)
    {
        // The source pose is kept so that a test can change its goals and retarget it again, as
        // the goal test does.
        m_Pose = RandomHumanPose(random, range);
        m_Work = HumanPose(); // no look-at or goal weights left from before
        Retarget(m_Pose, m_Work);
    }
    void Solve()
    {
        HumanSolveIK(*m_Human, m_Work, *m_Local, *m_Global, *m_Scratch);
        // Recomputes the global transforms from the solved local ones, so the checks through G
        // test the local pose that the solver leaves behind.
        SkeletonPoseComputeGlobal(HumanSkeleton(), *m_Local, *m_Global);
    }

    float4 LookOrigin()
    {
        // A single missing eye is enough to fall back to the head's own position, because a
        // midpoint needs both.
        if (Node(kLeftEye) == -1 || Node(kRightEye) == -1)
            return G(kHead).t;
        // The eyes' reference positions are local to the head, so their midpoint is scaled,
        // rotated and moved by the head's current global transform. It does not depend on how the
        // eyes are turned.
        const float4 eyes = (Reference().m_X[Node(kLeftEye)].t + Reference().m_X[Node(kRightEye)].t) * 0.5f;
        return G(kHead).t + QuatRotate(G(kHead).q, G(kHead).s * eyes);
    }
    // Where the head looks: −y of its axes frame.
    float4 LookAxis() { return QuatRotate(NodeAxesRotation(*m_Human, *m_Global, Node(kHead)), float4(0, -1, 0, 0)); }

    // A target angle (radians) sideways of the head's look direction: turned
    // about the part of up across the look.
    float4 TargetAt(float angle, float distance)
    {
        const float4 look = LookAxis(), up(0, 1, 0, 0);
        // Taking away the part of up along the look leaves an axis perpendicular to it, so turning
        // about that axis makes exactly the given angle with the look. This needs a look that is
        // not vertical, or the axis has no length.
        const float4 axis = up - look * Dot3(look, up);
        const float4 unit = axis * (1.0f / Length3(axis));
        return LookOrigin() + QuatRotate(AxisAngle(unit.x(), unit.y(), unit.z(), angle), look) * distance;
    }

    // A point near the goal's end bone that the limb reaches without stretching.
    float4 ReachablePoint(VorlixRandom& random, int32_t goal)
    {
        const GoalChain& chain = GetGoalChain(goal);
        // The limb's length is the sum of its two segments in the current pose, whatever the bend
        // between them.
        const float length = Length3(G(chain.middle).t - G(chain.top).t) + Length3(G(chain.end).t - G(chain.middle).t);
        // Draws again until the point lies within 0.9 of that length from the top joint.
        // Stretching starts at 1 - stretch, which is 0.95 at the default of 0.05, so accepted
        // points stay below it.
        for (;;)
        {
            const float4 point = G(chain.end).t + random.Vector(-0.15f, 0.15f);
            if (Length3(point - G(chain.top).t) < 0.9f * length)
                return point;
        }
    }

    HumanPose m_Pose;
    HumanPose m_Work;
};

TEST_F(IK, AtWeightOneEachEndReachesItsGoalAndTheFootItsShiftedGoal)
{
    Build();
    VorlixRandom random(163);
    for (int round = 0; round < 20; ++round)
    {
        Pose(random);
        // Goals of the pose (in body units, before the foot shift) that land
        // on reachable points once retargeted.
        float4 wanted[GoalCount];
        for (int32_t g = 0; g < GoalCount; ++g)
        {
            wanted[g] = ReachablePoint(random, g);
            xform& goal = m_Pose.m_GoalArray[g].m_X;
            goal.q = random.Rotation();
            goal.t = wanted[g];
            if (g < kLeftHandGoal)
            {
                // A foot goal lies beyond the foot bone, offset along the goal's own x axis by the
                // length of the bone's axes. Retargeting takes this offset away, so it is added
                // here, with the rotation already set, to land on the wanted point.
                const int32_t foot = Node(GetGoalChain(g).end);
                const float length = HumanSkeleton().m_AxesArray[HumanSkeleton().m_Node[foot].m_AxesId].m_Length;
                goal.t = goal.t + QuatRotate(goal.q, float4(length, 0, 0, 0));
            }
            m_Pose.m_GoalArray[g].m_WeightT = 1.0f;
        }
        // Converts the new goals into m_Work. The check that follows confirms that they arrive at
        // the wanted points, so a later miss can be put down to the solver.
        Retarget(m_Pose, m_Work);
        for (int32_t g = 0; g < GoalCount; ++g)
        {
            ASSERT_TRUE(Near4(m_Work.m_GoalArray[g].m_X.t, wanted[g], 1e-5f, 3));
            m_Work.m_GoalArray[g].m_WeightT = 1.0f;
        }
        Solve();
        // The last argument of Near4 limits the comparison to x, y and z. All four limbs are
        // solved in one call, so this also shows that they do not disturb each other.
        for (int32_t g = 0; g < GoalCount; ++g)
            ASSERT_TRUE(Near4(G(GetGoalChain(g).end).t, wanted[g], 1e-3f, 3)) << "goal " << g << " round " << round;
        ASSERT_TRUE(PoseIsFinite(*m_Local));
    }
}

TEST_F(IK, AHalfWeightReachesHalfwayAndHalvesTheStretch)
{
    Build();
    VorlixRandom random(7);
    Pose(random);
    // One leg and one arm are enough to cover both stretch settings, m_LegStretch and
    // m_ArmStretch.
    for (int32_t goal : {kLeftFootGoal, kRightHandGoal})
        for (float weight : {0.5f, 1.0f})
        {
            Pose(random);
            const GoalChain& chain = GetGoalChain(goal);
            const float4 top = G(chain.top).t, end = G(chain.end).t;
            const float length = Length3(G(chain.middle).t - top) + Length3(end - G(chain.middle).t);
            // Beyond reach: the halfway point lies at the limb's full length.
            const float4 direction = (end - top) * (1.0f / Length3(end - top));
            // With d the distance from top to end, the target lies at 2 * length - d on the same
            // line, so the midpoint between end and target is at exactly the length. For a length
            // of 1 and d = 0.8 the target is at 1.2 and halfway is 1.0.
            const float4 target = top + direction * (2.0f * length - Length3(end - top));
            m_Work.m_GoalArray[goal].m_X.t = target;
            m_Work.m_GoalArray[goal].m_WeightT = weight;
            // Copied before the solve, because the solver scales these local translations in
            // place.
            const float4 middleT = L(chain.middle).t, endT = L(chain.end).t;
            Solve();
            const float stretch = weight * (goal == kLeftFootGoal ? m_Human->m_LegStretch : m_Human->m_ArmStretch);
            const float r = Length3(end + (target - end) * weight - top) / length;
            // The ramp runs from 1 - stretch to 1 + stretch. At weight 0.5 the stretch is 0.025
            // and r is 1, so x is 0.5 and k is 1 + 0.025 * 0.25 = 1.00625. A target far out clamps
            // x to 1, and k stops at 1 + stretch.
            const float x = std::clamp((r - (1.0f - stretch)) / (2.0f * stretch), 0.0f, 1.0f);
            const float k = 1.0f + stretch * x * x;
            EXPECT_NEAR(r, weight == 0.5f ? 1.0f : 2.0f - Length3(end - top) / length, 1e-4f);
            // Both segments grow by the same factor, so the limb keeps its proportions.
            EXPECT_TRUE(Near4(L(chain.middle).t, middleT * k, 1e-6f, 3)) << "goal " << goal << " weight " << weight;
            EXPECT_TRUE(Near4(L(chain.end).t, endT * k, 1e-6f, 3)) << "goal " << goal << " weight " << weight;
            if (weight == 0.5f)
            {
                EXPECT_NEAR(k, 1.00625f, 1e-5f);
            }
        }
}

TEST_F(IK, TheHeadLooksAtTheTargetAfterItsThreePasses)
{
    const struct
    {
        const char* name;
        bool neck, eyes;
    } variants[] = {{"neck and eyes", true, true}, {"no neck", false, true}, {"no eyes", true, false}};
    for (const auto& variant : variants)
    {
        testing::HumanoidOptions options;
        options.neck = variant.neck;
        options.eyes = variant.eyes;
        Build(options);
        VorlixRandom random(11);
        for (int round = 0; round < 20; ++round)
        {
            Pose(random);
            const float4 target = TargetAt(random.Range(-1.0f, 1.0f), random.Range(0.5f, 3.0f));
            // The neck's local transform before the solve; a rig without a neck has none to read,
            // and the value then goes unused.
            const xform neck = variant.neck ? L(kNeck) : xform();
            m_Work.m_LookAtPosition = target;
            // The weights are clamp, body, head and eyes, in that order, so this turns the head
            // alone.
            m_Work.m_LookAtWeight = float4(0, 0, 1, 0);
            Solve();
            // Axis and origin are read again after the solve: the head's turn also moves the point
            // between the eyes.
            ASSERT_LT(AngleBetween(LookAxis(), target - LookOrigin()), 1.0f) << variant.name << " round " << round;
            if (variant.neck) // the neck takes a share of the turn
            {
                EXPECT_FALSE(SameRotation(L(kNeck).q, neck.q, 1e-4f)) << variant.name;
            }
        }
    }
}

TEST_F(IK, TheBodyTurnsTheSpineAndChestAndTheEyesTheirOwnAxes)
{
    for (bool chest : {true, false})
    {
        testing::HumanoidOptions options;
        options.chest = chest;
        Build(options);
        VorlixRandom random(13);
        Pose(random);
        // Far away, so that the head's move while the spine turns leaves the
        // distance to the target as good as the same.
        const float4 target = TargetAt(0.8f, 50.0f);
        const xform head = L(kHead);
        // The body alone: the last bone turned brings the head's look point
        // (at the target's distance) onto the line from that bone to the target.
        const float distance = Length3(target - G(kHead).t);
        m_Work.m_LookAtPosition = target;
        m_Work.m_LookAtWeight = float4(0, 1, 0, 0);
        Solve();
        // The body turn ends in the chest, or in the spine when the rig has no chest, and the aim
        // is measured from that last bone.
        const int32_t pivot = chest ? kChest : kSpine;
        const float4 lookPoint = G(kHead).t + LookAxis() * distance;
        EXPECT_LT(AngleBetween(lookPoint - G(pivot).t, target - G(pivot).t), 0.05f) << (chest ? "chest" : "no chest");
        // Compared with tolerance 0: the head moves with the spine in world space, but its local
        // rotation must stay untouched while its weight is 0.
        EXPECT_TRUE(Near4(L(kHead).q, head.q, 0.0f)) << "the head is the head step's";
    }

    Build();
    VorlixRandom random(17);
    for (int round = 0; round < 10; ++round)
    {
        Pose(random);
        const float4 target = TargetAt(random.Range(-0.5f, 0.5f), random.Range(0.3f, 2.0f));
        m_Work.m_LookAtPosition = target;
        m_Work.m_LookAtWeight = float4(0, 0, 0, 1);
        Solve();
        for (int32_t eye : {kLeftEye, kRightEye})
        {
            // An eye looks along the x axis of its axes frame, unlike the head, which looks along
            // -y.
            const float4 axis = QuatRotate(NodeAxesRotation(*m_Human, *m_Global, Node(eye)), float4(1, 0, 0, 0));
            ASSERT_LT(AngleBetween(axis, target - G(eye).t), 0.05f) << HumanBoneName(eye);
        }
    }
}

// The clamp cone, by the definition's own arithmetic in double precision:
// the target is moved toward the current look by shrinking the arc from the
// look to the target whose cosine of half angle is below that of the cone.
float4 ClampedTarget(float4 origin, float4 look, float4 toTarget, float clamp)
{
    const double l[3] = {look.x(), look.y(), look.z()}, e[3] = {toTarget.x(), toTarget.y(), toTarget.z()};
    // The cross product in x, y, z with the dot product plus the product of the lengths in w is,
    // once normalised, the rotation from look to target. Its w is then the cosine of half the
    // angle. Exactly opposite vectors give length 0, so the angle has to stay below a half turn.
    double u[4] = {l[1] * e[2] - l[2] * e[1], l[2] * e[0] - l[0] * e[2], l[0] * e[1] - l[1] * e[0], 0};
    const double ll = l[0] * l[0] + l[1] * l[1] + l[2] * l[2], ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    u[3] = l[0] * e[0] + l[1] * e[1] + l[2] * e[2] + std::sqrt(ll * ee);
    const double n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2] + u[3] * u[3]);
    for (double& c : u)
        c /= n;
    // Clamp 0 gives a cosine of about 0, so any turn up to 180 degrees fits. Clamp 0.5 gives
    // 0.7071, a half angle of 45 degrees and thus turns up to 90. Clamp 1 gives 1, and no turn
    // fits.
    const double c = std::cos((1.0 - clamp) * 3.14159265358979323846 / 2.0);
    if (c > u[3])
    {
        // For clamp 0.5 and a turn of 2.2 radians, w is cos(1.1) = 0.4536 and t is 0.3585. The
        // vector part shrinks to 0.6415 of itself and w rises to 0.8121. The result is not
        // normalised again, which the rotation below has to allow for.
        const double t = (c - u[3]) / c;
        for (int i = 0; i < 3; ++i)
            u[i] *= 1.0 - t;
        u[3] = c + (1.0 - c) * t;
    }
    // −l + (2l·w + u × 2l)·w + u·(u · 2l), for the unnormalised u.
    const double v2[3] = {2 * l[0], 2 * l[1], 2 * l[2]};
    const double cross[3] = {u[1] * v2[2] - u[2] * v2[1], u[2] * v2[0] - u[0] * v2[2], u[0] * v2[1] - u[1] * v2[0]};
    const double dot = u[0] * v2[0] + u[1] * v2[1] + u[2] * v2[2];
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = -l[i] + (v2[i] * u[3] + cross[i]) * u[3] + u[i] * dot;
    return origin + float4(float(r[0]), float(r[1]), float(r[2]), 0.0f);
}

TEST_F(IK, TheClampWeightKeepsTheLookInsideItsCone)
{
    Build();
    VorlixRandom random(19);
    const struct
    {
        const char* name;
        // The limit at half clamp is 90 degrees, or 1.571 radians, so 1.4 lies inside and 2.2
        // outside. The 2.8 of the first case stays short of a half turn, where the turning axis
        // would be undefined.
        float clamp, angle; // the target's turn from the current look
        bool unchanged;
    } cases[] = {
        {"no clamp, target behind", 0.0f, 2.8f, true},
        {"half clamp, target within a 90 degree turn", 0.5f, 1.4f, true},
        {"half clamp, target beyond", 0.5f, 2.2f, false},
        {"full clamp", 1.0f, 1.0f, false},
        {"full clamp, target straight ahead", 1.0f, 0.0f, true},
    };
    for (const auto& c : cases)
    {
        Pose(random);
        const float4 target = TargetAt(c.angle, 1.5f);
        const float4 origin = LookOrigin();
        // Scaled to the target's distance, because the helper rotates this vector: with the target
        // inside the cone the result is then the target itself.
        const float4 look = LookAxis() * Length3(target - origin);
        const float4 clamped = ClampedTarget(origin, look, target - origin, c.clamp);
        // Checks the helper against the table first, so that the solver is not compared with a
        // wrong expectation.
        EXPECT_EQ(Near4(clamped, target, 1e-4f, 3), bool(c.unchanged)) << c.name;
        m_Work.m_LookAtPosition = target;
        m_Work.m_LookAtWeight = float4(c.clamp, 0, 1, 0);
        Solve();
        EXPECT_LT(AngleBetween(LookAxis(), clamped - LookOrigin()), 1.0f) << c.name;
    }
}

TEST_F(IK, AGoalRotationSetsTheEndBonesAxesRotation)
{
    Build();
    VorlixRandom random(23);
    for (int32_t goal = 0; goal < GoalCount; ++goal)
        for (float weight : {1.0f, 0.5f})
        {
            Pose(random);
            const int32_t end = Node(GetGoalChain(goal).end);
            const float4 before = NodeAxesRotation(*m_Human, *m_Global, end);
            const float4 rotation = random.Rotation();
            m_Work.m_GoalArray[goal].m_X.q = rotation;
            // The position weight stays 0 after Pose, so the limb is not moved and the end bone's
            // rotation is tested alone.
            m_Work.m_GoalArray[goal].m_WeightR = weight;
            Solve();
            // A quaternion and its negative are the same rotation, but blending from the wrong one
            // would go the long way round. Aligning the goal with the current rotation first
            // matters at weight 0.5.
            const float4 aligned = QuatAlign(rotation, before);
            const float4 expected = QuatNormalize(before + (aligned - before) * weight);
            EXPECT_TRUE(SameRotation(NodeAxesRotation(*m_Human, *m_Global, end), expected, 2e-5f))
                << "goal " << goal << " weight " << weight;
        }
}

TEST_F(IK, ZeroWeightsAndTargetsThatAreNotFiniteChangeNothing)
{
    Build();
    VorlixRandom random(29);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    using Spoil = void (*)(HumanPose&, float, float);
    const struct
    {
        const char* name;
        // The entries are lambdas without captures, which convert to plain function pointers; that
        // is why NaN and infinity are passed in as arguments.
        Spoil spoil;
    } cases[] = {
        {"all weights 0", [](HumanPose& p, float, float) { p.m_LookAtPosition = float4(0, 1.6f, 2, 0); }},
        {"look-at target NaN",
         [](HumanPose& p, float n, float) {
             p.m_LookAtPosition = float4(n, 1, 1, 0);
             p.m_LookAtWeight = float4(0.5f, 1, 1, 1);
         }},
        {"look-at target infinite",
         [](HumanPose& p, float, float i) {
             p.m_LookAtPosition = float4(0, i, 1, 0);
             p.m_LookAtWeight = float4(1.0f);
         }},
        {"look-at weights NaN",
         [](HumanPose& p, float n, float) {
             p.m_LookAtPosition = float4(0, 1.6f, 2, 0);
             p.m_LookAtWeight = float4(n);
         }},
        {"goal position infinite",
         [](HumanPose& p, float, float i) {
             p.m_GoalArray[kLeftFootGoal].m_X.t = float4(i, 0, 0, 0);
             p.m_GoalArray[kLeftFootGoal].m_WeightT = 1.0f;
             // Both weights are 1, so the unusable position has to block the goal's rotation as
             // well. The next case is the reverse: a bad rotation must not let the position
             // through.
             p.m_GoalArray[kLeftFootGoal].m_WeightR = 1.0f;
         }},
        {"goal rotation NaN",
         [](HumanPose& p, float n, float) {
             p.m_GoalArray[kRightHandGoal].m_X.q = float4(0, n, 0, 1);
             p.m_GoalArray[kRightHandGoal].m_WeightT = 1.0f;
             p.m_GoalArray[kRightHandGoal].m_WeightR = 1.0f;
         }},
        {"goal weights NaN",
         [](HumanPose& p, float n, float) {
             p.m_GoalArray[kLeftHandGoal].m_WeightT = n;
             p.m_GoalArray[kLeftHandGoal].m_WeightR = n;
         }},
    };
    for (const auto& c : cases)
    {
        Pose(random);
        const auto before = NewPose();
        // The snapshot is taken after Pose and before the goals are spoiled. Local transforms are
        // compared, as they are what the solver changes and the global ones are recomputed from
        // them.
        SkeletonPoseCopy(*m_Local, *before);
        c.spoil(m_Work, nan, inf);
        Solve();
        for (uint32_t node = 0; node < NodeCount(); ++node)
        {
            ASSERT_TRUE(Near4(m_Local->m_X[node].q, before->m_X[node].q, 0.0f)) << c.name << ", node " << node;
            ASSERT_TRUE(Near4(m_Local->m_X[node].t, before->m_X[node].t, 0.0f)) << c.name << ", node " << node;
        }
    }
    // An infinite weight counts as 1.
    Pose(random);
    // A point within reach rules out stretching, so the foot can arrive exactly if the infinite
    // weight is treated as full weight.
    const float4 point = ReachablePoint(random, kRightFootGoal);
    m_Work.m_GoalArray[kRightFootGoal].m_X.t = point;
    m_Work.m_GoalArray[kRightFootGoal].m_WeightT = inf;
    Solve();
    EXPECT_TRUE(Near4(G(kRightFoot).t, point, 1e-3f, 3));
}
} // namespace
} // namespace vorlix
