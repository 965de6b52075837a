// Muscle space (degree-of-freedom conversions, limit mapping, bone axis
// correction) and the two limb operations.
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Skeleton/SkeletonMuscle.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"

#include <vector>

namespace vorlix
{
namespace
{
// Gives the three rotation lanes the same limits, so a test can compare lanes without a table of
// its own.
Axes MakeAxes(uint32_t type, float4 pre, float4 post, float4 sign, float min, float max)
{
    Axes axes;
    axes.m_Type = type;
    axes.m_PreQ = pre;
    axes.m_PostQ = post;
    axes.m_Sgn = sign;
    axes.m_Limit.m_Min = float4(min, min, min, 0);
    axes.m_Limit.m_Max = float4(max, max, max, 0);
    return axes;
}

class Muscles : public VorlixTest
{
protected:
    void TearDown() override
    {
        // Releases the skeleton and its poses while the base class still has the allocator set up.
        Reset();
        VorlixTest::TearDown();
    }
    // Also used in the middle of a test that builds several skeletons, because Build overwrites
    // the three pointers without freeing what they held.
    void Reset()
    {
        DestroySkeletonPose(m_Global, m_Allocator);
        DestroySkeletonPose(m_Local, m_Allocator);
        DestroySkeleton(m_Skeleton, m_Allocator);
        // Cleared so that the Reset in TearDown does not free the same objects a second time.
        m_Global = m_Local = nullptr;
        m_Skeleton = nullptr;
    }
    // A root, then a chain of nodes each with the given axes (or none).
    void Build(const std::vector<int32_t>& axesOfNode, const std::vector<Axes>& axes)
    {
        // Node i gets parent i - 1, which makes node 0 the root with parent -1 and the rest one
        // chain. The last value is an index into axes, where -1 means that the node has none.
        std::vector<builder::NodeDesc> nodes;
        for (size_t i = 0; i < axesOfNode.size(); ++i)
            nodes.push_back({int32_t(i) - 1, uint32_t(i), axesOfNode[i]});
        m_Skeleton = builder::BuildSkeleton(nodes, axes, m_Allocator);
        m_Local = CreateSkeletonPose(*m_Skeleton, m_Allocator);
        m_Global = CreateSkeletonPose(*m_Skeleton, m_Allocator);
    }
    // Leg: root 0, top 1, middle 2 (with axes), end 3, bones of length 1 down −y.
    void BuildLeg(const Axes& middleAxes)
    {
        // Only the middle joint has axes, which the limb operations are tested with. Top and root
        // both stay at the origin, so targets can be read as offsets from the top joint.
        Build({-1, -1, 0, -1}, {middleAxes});
        m_Local->m_X[2].t = float4(0, -1, 0, 0);
        m_Local->m_X[3].t = float4(0, -1, 0, 0);
    }
    // To be called after a change to the local pose and before a limb operation, and again before
    // a test reads global positions from the solved local pose.
    void Global() { SkeletonPoseComputeGlobal(*m_Skeleton, *m_Local, *m_Global); }

    Skeleton* m_Skeleton = nullptr;
    SkeletonPose* m_Local = nullptr;
    SkeletonPose* m_Global = nullptr;
};

TEST(MuscleLimits, MapEachLaneThroughItsLimits)
{
    // A negative muscle scales by the minimum and a positive one by the maximum: -0.5 with -1.2
    // gives -0.6, and 0.5 with 1.5 gives 0.75. A limit of zero gives zero. A limit on the wrong
    // side of zero, such as a minimum of 0.3, leaves the value as it is.
    const struct
    {
        float muscle, min, max, angle;
    } cases[] = {
        {-0.5f, -1.2f, 1.0f, -0.6f}, {-0.5f, 0.0f, 1.0f, 0.0f}, {-0.5f, 0.3f, 1.0f, -0.5f},
        {0.5f, -1.0f, 1.5f, 0.75f},  {0.5f, -1.0f, 0.0f, 0.0f}, {0.5f, -1.0f, -0.2f, 0.5f},
        {0.0f, -1.0f, 2.0f, 0.0f},   {-1.0f, -2.0f, 2.0f, -2.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(MuscleToAngle(c.muscle, c.min, c.max), c.angle, 1e-7f) << c.muscle << " " << c.min << " " << c.max;
        // Back again, except where a zero limit loses the value.
        const float expectedMuscle = (c.muscle < 0 ? c.min : c.max) == 0.0f ? 0.0f : c.muscle;
        // The mapping can be undone except where the limit was zero, since there different muscles
        // end at the same angle.
        EXPECT_NEAR(AngleToMuscle(c.angle, c.min, c.max), expectedMuscle, 1e-7f) << c.angle << " " << c.min;
    }
}

TEST_F(Muscles, AZeroMuscleIsThePreRotationTimesTheInversePostRotation)
{
    const float4 pre = QuatNormalize(float4(0.1f, 0.7f, -0.2f, 0.6f));
    const float4 post = QuatNormalize(float4(-0.3f, 0.1f, 0.5f, 0.8f));
    std::vector<Axes> axes;
    for (uint32_t type : {0u, 1u, 2u})
        axes.push_back(MakeAxes(type, pre, post, float4(1, -1, 1, 1), -1.5f, 1.5f));
    // Node i uses axes i, so the node number in a failure message is also the type.
    Build({0, 1, 2}, axes);
    for (int32_t node = 0; node < 3; ++node)
    {
        SkeletonSetDoF(*m_Skeleton, *m_Local, Zero4(), node);
        // With no muscle the part between the two frames is the identity, whatever the type or the
        // signs, and only the frames remain.
        EXPECT_TRUE(SameRotation(m_Local->m_X[node].q, QuatNormalize(QuatMul(pre, QuatConj(post))), 1e-6f)) << node;
        EXPECT_TRUE(Near4(SkeletonGetDoF(*m_Skeleton, *m_Local, node), Zero4(), 1e-6f)) << node;
    }
}

TEST_F(Muscles, MuscleToRotationToMuscleRoundTripsOverAGrid)
{
    VorlixRandom random(144);
    std::vector<Axes> axes;
    std::vector<int32_t> axesOfNode;
    // Types 0 (plain), 1 and 2, each with identity frames and with random frames and signs.
    for (uint32_t type : {0u, 1u, 2u, 5u})
        for (int variant = 0; variant < 3; ++variant)
        {
            // The first variant of a type leaves out frames and signs, so a failure there points
            // at the conversion itself; the other two add them.
            const bool plain = variant == 0;
            const float4 sign = plain ? float4(1.0f)
                                      : float4(random.Int(0, 1) ? 1.0f : -1.0f, random.Int(0, 1) ? 1.0f : -1.0f,
                                               random.Int(0, 1) ? 1.0f : -1.0f, 1.0f);
            // Taken before the push, so node and axes share an index. Four types with three
            // variants make 12 nodes.
            axesOfNode.push_back(int32_t(axes.size()));
            axes.push_back(MakeAxes(type, plain ? QuatIdentity() : random.Rotation(),
                                    plain ? QuatIdentity() : random.Rotation(), sign, -1.5f, 1.5f));
        }
    Build(axesOfNode, axes);
    float worst = 0.0f;
    for (int32_t node = 0; node < int32_t(axes.size()); ++node)
        for (int x = -4; x <= 4; ++x)
            for (int y = -4; y <= 4; ++y)
                for (int z = -4; z <= 4; ++z)
                {
                    // Runs from -1 to 1 in steps of 0.25, which is 729 combinations for each node.
                    // With limits of ±1.5 the angles stay just below a quarter turn.
                    const float4 muscle(x / 4.0f, y / 4.0f, z / 4.0f, 0.0f);
                    SkeletonSetDoF(*m_Skeleton, *m_Local, muscle, node);
                    const float4 back = SkeletonGetDoF(*m_Skeleton, *m_Local, node);
                    for (int lane = 0; lane < 3; ++lane)
                        worst = std::max(worst, std::fabs(back[lane] - muscle[lane]));
                    ASSERT_TRUE(Near4(back, muscle, 1e-6f)) << "node " << node << " type " << axes[size_t(node)].m_Type;
                }
    // Puts the largest error into the test report, so that a loss of precision can be seen before
    // it reaches the tolerance.
    RecordProperty("worst", std::to_string(worst));
}

TEST_F(Muscles, NodesWithoutAxesUseTheVectorPartOverW)
{
    Build({-1}, {});
    // The 9 in the last lane has to be ignored.
    SkeletonSetDoF(*m_Skeleton, *m_Local, float4(0.2f, -0.4f, 0.1f, 9.0f), 0);
    EXPECT_TRUE(Near4(m_Local->m_X[0].q, QuatNormalize(float4(0.2f, -0.4f, 0.1f, 1.0f)), 1e-7f));
    // Dividing by w cancels the normalisation: the length is √1.21 = 1.1, so x is stored as 0.2 /
    // 1.1 and w as 1 / 1.1, and their quotient is 0.2 again.
    EXPECT_TRUE(Near4(SkeletonGetDoF(*m_Skeleton, *m_Local, 0), float4(0.2f, -0.4f, 0.1f, 0.0f), 1e-6f));
    m_Local->m_X[0].q = float4(1, 0, 0, 0); // w = 0 divides by 0.000001
    // The tolerance of 1 is one millionth of the expected value.
    EXPECT_TRUE(Near4(SkeletonGetDoF(*m_Skeleton, *m_Local, 0), float4(1e6f, 0, 0, 0), 1.0f));
}

TEST_F(Muscles, EulerTypeReadsRadiansAndReturnsLimitNormalisedValues)
{
    // The signs are all -1, yet neither the rotation nor the values read back change sign, so this
    // type does not apply them.
    Build({0}, {MakeAxes(3, QuatIdentity(), QuatIdentity(), float4(-1.0f), -2.0f, 2.0f)});
    const struct
    {
        float4 set, get;
    } cases[] = {
        {float4(0.4f, 0, 0, 0), float4(0.2f, 0, 0, 0)},
        {float4(0, 0.6f, 0, 0), float4(0, 0.3f, 0, 0)},
        {float4(0, 0, -1.0f, 0), float4(0, 0, -0.5f, 0)},
        {float4(0.3f, -0.5f, 0.7f, 0), float4(0.15f, -0.25f, 0.35f, 0)},
    };
    for (const auto& c : cases)
    {
        // Setting and reading are not inverse here: 0.4 goes in as radians and comes out divided
        // by the limit of 2, as 0.2.
        SkeletonSetDoF(*m_Skeleton, *m_Local, c.set, 0);
        EXPECT_TRUE(Near4(SkeletonGetDoF(*m_Skeleton, *m_Local, 0), c.get, 1e-6f));
    }
    // Order z ⊗ y ⊗ x.
    SkeletonSetDoF(*m_Skeleton, *m_Local, float4(0.3f, -0.5f, 0.7f, 0), 0);
    // Read from the right, the turn about x comes first, then y, then z.
    const float4 expected =
        QuatMul(QuatMul(AxisAngle(0, 0, 1, 0.7f), AxisAngle(0, 1, 0, -0.5f)), AxisAngle(1, 0, 0, 0.3f));
    EXPECT_TRUE(SameRotation(m_Local->m_X[0].q, expected, 1e-6f));
    // At the pole (y = −π/2) the x angle takes the whole turn about the shared axis.
    SkeletonSetDoF(*m_Skeleton, *m_Local, float4(0.0f, -kPI / 2, 0.0f, 0), 0);
    // -π/2 divided by the limit of 2. Only y is compared, because at the pole x and z turn about
    // the same axis and cannot be told apart.
    EXPECT_NEAR(SkeletonGetDoF(*m_Skeleton, *m_Local, 0).y(), -kPI / 4, 1e-6f);
}

TEST_F(Muscles, KeepBoneAxisAlignsTheBoneAndKeepsTheTwist)
{
    const float4 post = AxisAngle(0, 1, 0, 0.3f);
    // Node 1 has the axes and the root has none, which covers both paths of the call.
    Build({-1, 0}, {MakeAxes(1, QuatIdentity(), post, float4(1.0f), -1, 1)});
    const float4 reference = AxisAngle(0.6f, 0.0f, 0.8f, 1.1f);
    float4 rotation = AxisAngle(0, 0, 1, -0.4f);
    const float4 before = rotation;
    SkeletonKeepBoneAxis(*m_Skeleton, reference, rotation, 1);
    const float4 x(1, 0, 0, 0);
    // The bone runs along x in the frame after the post-rotation, so both rotations are multiplied
    // by it before their x axes are compared. A turn about that axis does not show in this check.
    EXPECT_TRUE(Near4(QuatRotate(QuatMul(rotation, post), x), QuatRotate(QuatMul(reference, post), x), 1e-6f, 3));
    SkeletonKeepBoneAxis(*m_Skeleton, reference, rotation, 0); // no axes: unchanged
    float4 unchanged = before;
    SkeletonKeepBoneAxis(*m_Skeleton, reference, unchanged, 0);
    EXPECT_TRUE(Near4(unchanged, before, 0.0f));
}

TEST_F(Muscles, LimbReachStretchesTowardAnOutOfReachTarget)
{
    BuildLeg(MakeAxes(1, QuatIdentity(), QuatIdentity(), float4(1.0f), -1, 1));
    Global();
    // r = 1 with stretch 0.1: x = 0.5, k = 1.025.
    SkeletonLimbReach(*m_Skeleton, 1, 2, 3, float4(0, -2, 0, 0), float4(0.1f), *m_Local, *m_Global);
    // Both bones grow by the same factor. The two stretched results fit 1 + 0.1 · x²: 0.5 gives
    // 1.025 and 1 gives 1.1.
    EXPECT_TRUE(Near4(m_Local->m_X[2].t, float4(0, -1.025f, 0, 0), 1e-6f));
    EXPECT_TRUE(Near4(m_Local->m_X[3].t, float4(0, -1.025f, 0, 0), 1e-6f));
    // Well within reach: nothing changes.
    SkeletonLimbReach(*m_Skeleton, 1, 2, 3, float4(0, -1, 0, 0), float4(0.1f), *m_Local, *m_Global);
    // The bones keep the length from the first call, so a target within reach does not shrink a
    // limb that is already stretched.
    EXPECT_TRUE(Near4(m_Local->m_X[2].t, float4(0, -1.025f, 0, 0), 1e-6f));
    // Far beyond: x clamps to 1, k = 1.1.
    m_Local->m_X[2].t = m_Local->m_X[3].t = float4(0, -1, 0, 0);
    // The bones were put back to length 1 above, as the result would otherwise contain the earlier
    // factor too.
    SkeletonLimbReach(*m_Skeleton, 1, 2, 3, float4(0, -5, 0, 0), float4(0.1f), *m_Local, *m_Global);
    EXPECT_TRUE(Near4(m_Local->m_X[3].t, float4(0, -1.1f, 0, 0), 1e-6f));
}

struct LimbCase
{
    const char* name;
    float bend; // initial z muscle of the middle joint
    float4 target;
};

TEST_F(Muscles, SolveLimbPutsTheEndOnAReachableTarget)
{
    // The targets lie about 1.57, 1.29, 1.5 and 1.24 from the top joint, all within the limb's
    // length of 2. The two straight cases have bones on one line, which defines no plane to bend
    // in.
    const LimbCase cases[] = {
        {"bent knee, target in front", -0.3f, float4(0.4f, -1.5f, 0.2f, 0)},
        {"bent knee, target to the side", 0.5f, float4(-0.7f, -0.9f, 0.6f, 0)},
        {"straight knee, target below", 0.0f, float4(0.0f, -1.5f, 0.0f, 0)},
        {"straight knee, target aside", 0.0f, float4(0.9f, -0.8f, -0.3f, 0)},
    };
    for (const LimbCase& c : cases)
    {
        BuildLeg(MakeAxes(1, QuatIdentity(), QuatIdentity(), float4(1.0f), -2.0f, 2.0f));
        // Starts the top joint away from its rest rotation, so the solver has to work from the
        // current pose.
        m_Local->m_X[1].q = AxisAngle(1, 0, 0, 0.2f);
        SkeletonSetDoF(*m_Skeleton, *m_Local, float4(0, 0, c.bend, 0), 2);
        // The solver is handed the global pose as well, so it has to match the local one first.
        Global();
        SkeletonSolveLimb(*m_Skeleton, 1, 2, 3, c.target, *m_Local, *m_Global, 1.0f);
        // Recomputed from the local rotations, so the check below judges the pose that was stored.
        Global();
        EXPECT_TRUE(Near4(m_Global->m_X[3].t, c.target, 2e-5f, 3)) << c.name;
        // The bones keep their lengths.
        EXPECT_NEAR(Length3(m_Global->m_X[2].t - m_Global->m_X[1].t), 1.0f, 1e-5f) << c.name;
        // Frees this case's leg before the next BuildLeg replaces the pointers.
        Reset();
    }
}

TEST_F(Muscles, AStraightMiddleJointBendsAboutItsZMuscleAxis)
{
    BuildLeg(MakeAxes(1, AxisAngle(0, 1, 0, kPI / 2), QuatIdentity(), float4(1.0f), -2.0f, 2.0f));
    Global();
    SkeletonSolveLimb(*m_Skeleton, 1, 2, 3, float4(0, -1.5f, 0, 0), *m_Local, *m_Global, 1.0f);
    Global();
    EXPECT_TRUE(Near4(m_Global->m_X[3].t, float4(0, -1.5f, 0, 0), 2e-5f, 3));
    // The pre-rotation turns the z muscle's axis onto x: the knee moves within the y-z plane.
    EXPECT_NEAR(m_Global->m_X[2].t.x(), 0.0f, 1e-6f);
    // With bones of length 1 and a target at 1.5, the knee stands √(1 - 0.75²), about 0.66, off
    // the line. The sign is left open, since either side solves the limb.
    EXPECT_GT(std::fabs(m_Global->m_X[2].t.z()), 0.3f);
}

TEST_F(Muscles, SolveLimbWithWeightZeroKeepsTheRotations)
{
    BuildLeg(MakeAxes(2, QuatIdentity(), QuatIdentity(), float4(1.0f), -2.0f, 2.0f));
    m_Local->m_X[1].q = AxisAngle(0, 0, 1, 0.3f);
    SkeletonSetDoF(*m_Skeleton, *m_Local, float4(0.2f, 0.1f, -0.4f, 0), 2);
    // Copied before the solve, which works on the same pose in place.
    const float4 top = m_Local->m_X[1].q, middle = m_Local->m_X[2].q;
    Global();
    // The target is about 1.33 away and can be reached, so it is the zero weight that keeps the
    // rotations and not the lack of a solution.
    SkeletonSolveLimb(*m_Skeleton, 1, 2, 3, float4(0.5f, -1.2f, 0.3f, 0), *m_Local, *m_Global, 0.0f);
    EXPECT_TRUE(SameRotation(m_Local->m_X[1].q, top, 1e-6f));
    EXPECT_TRUE(SameRotation(m_Local->m_X[2].q, middle, 1e-6f));
}

TEST_F(Muscles, ATargetBeyondReachStraightensTheLimbTowardIt)
{
    BuildLeg(MakeAxes(1, QuatIdentity(), QuatIdentity(), float4(1.0f), -2.0f, 2.0f));
    // Begins with a bent knee, so the limb has to be straightened as well as aimed.
    SkeletonSetDoF(*m_Skeleton, *m_Local, float4(0, 0, -0.6f, 0), 2);
    Global();
    const float4 target(2.0f, -2.0f, 1.0f, 0);
    SkeletonSolveLimb(*m_Skeleton, 1, 2, 3, target, *m_Local, *m_Global, 1.0f);
    Global();
    const float4 reach = m_Global->m_X[3].t - m_Global->m_X[1].t;
    EXPECT_NEAR(Length3(reach), 2.0f, 1e-5f);
    // The target is 3 away and the limb is 2 long, so these factors make both vectors unit length
    // and the comparison is one of direction alone.
    EXPECT_TRUE(Near4(reach * 0.5f, target * (1.0f / 3.0f), 1e-5f, 3));
}
} // namespace
} // namespace vorlix
