// Skeletons and poses: creation, copies, node lookup and maps, and the
// local/global conversions against a double-precision reference.
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"
#include "Runtime/Animation/Vorlix/Values/NameID.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace vorlix
{
namespace
{
// The composition rule in double precision.
struct DQuat
{
    // The vector part comes first and w last, which the brace initialisers below depend on.
    double x, y, z, w;
};
struct DXform
{
    // Scale is declared before the rotation, so initialisers list translation, scale, rotation.
    std::array<double, 3> t, s;
    DQuat q;
};

// The product applies b first and then a, so a parent stands on the left of its child.
DQuat Mul(const DQuat& a, const DQuat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
DQuat Normalized(const DQuat& q)
{
    // The argument must not be zero. Products of unit quaternions stay close to length 1, so that
    // holds here.
    const double l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}
std::array<double, 3> Rotate(const DQuat& q, const std::array<double, 3>& v)
{
    // Computes q · v · conjugate(q), which is a pure rotation only while q has unit length; w of
    // the result is zero apart from rounding and is dropped.
    const DQuat r = Mul(Mul(q, DQuat{v[0], v[1], v[2], 0}), DQuat{-q.x, -q.y, -q.z, q.w});
    return {r.x, r.y, r.z};
}
DXform Compose(const DXform& p, const DXform& l)
{
    // The parent's scale acts on the child's offset before the parent's rotation does. Swapping
    // the two would give another result as soon as the scale differs between lanes.
    const std::array<double, 3> scaled{p.s[0] * l.t[0], p.s[1] * l.t[1], p.s[2] * l.t[2]};
    const std::array<double, 3> r = Rotate(p.q, scaled);
    // Scales multiply lane by lane, without regard to the child's rotation. The rotation is
    // normalised at every level, so rounding does not build up with depth.
    return {{p.t[0] + r[0], p.t[1] + r[1], p.t[2] + r[2]},
            {p.s[0] * l.s[0], p.s[1] * l.s[1], p.s[2] * l.s[2]},
            Normalized(Mul(p.q, l.q))};
}
DXform ToDouble(const xform& x)
{
    return {{x.t.x(), x.t.y(), x.t.z()}, {x.s.x(), x.s.y(), x.s.z()}, {x.q.x(), x.q.y(), x.q.z(), x.q.w()}};
}

// Translations within relative × max(1, magnitude, |b.t|): float error grows
// with the largest translation a transform was computed from.
::testing::AssertionResult XformNear(const xform& a, const DXform& b, double relative, double magnitude = 1.0)
{
    for (int i = 0; i < 3; ++i)
    {
        // With a relative error of 2e-6, a node whose path reached 30 units from the origin may be
        // off by 6e-5, even if it lies near the origin itself.
        const double tolerance = relative * std::max({1.0, magnitude, std::fabs(b.t[i])});
        // Written as a negated comparison so that a NaN, for which <= is false, is reported as a
        // failure.
        if (!(std::fabs(a.t[i] - b.t[i]) <= tolerance) || !(std::fabs(a.s[i] - b.s[i]) <= relative * std::max(1.0, b.s[i])))
            return ::testing::AssertionFailure() << "lane " << i << ": t " << a.t[i] << " vs " << b.t[i] << ", s "
                                                 << a.s[i] << " vs " << b.s[i];
    }
    // The absolute value treats q and -q as equal. The dot product falls with the square of the
    // angle, so 2e-6 corresponds to a turn of about 0.004 rad.
    const double dot = a.q.x() * b.q.x + a.q.y() * b.q.y + a.q.z() * b.q.z + a.q.w() * b.q.w;
    if (!(std::fabs(std::fabs(dot) - 1.0) <= relative))
        return ::testing::AssertionFailure() << "rotations differ: |dot| " << std::fabs(dot);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult XformNear(const xform& a, const xform& b, float epsilon)
{
    // Compares only the first three lanes of translation and scale. With an epsilon of 0 it
    // demands equal values, which the chain tests use.
    if (Near4(a.t, b.t, epsilon, 3) && Near4(a.s, b.s, epsilon, 3) && SameRotation(a.q, b.q, epsilon))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Near4(a.t, b.t, epsilon, 3).message() << Near4(a.s, b.s, epsilon, 3).message()
                                         << SameRotation(a.q, b.q, epsilon).message();
}

// Owns the skeletons and poses that its helpers create, so tests keep plain pointers and free
// nothing themselves.
class Skeletons : public VorlixTest
{
protected:
    void TearDown() override
    {
        // Poses go first, then the skeletons they were created from, and the base class last
        // because the allocator is still needed until then.
        for (SkeletonPose* pose : m_Poses)
            DestroySkeletonPose(pose, m_Allocator);
        for (Skeleton* skeleton : m_Skeletons)
            DestroySkeleton(skeleton, m_Allocator);
        VorlixTest::TearDown();
    }

    // Nodes named "n<i>", parents as given.
    Skeleton* Make(const std::vector<int32_t>& parents)
    {
        std::vector<builder::NodeDesc> nodes;
        // A node's position in the list is its index, and parents refer to those indices.
        for (size_t i = 0; i < parents.size(); ++i)
            nodes.push_back({parents[i], NameID("n" + std::to_string(i))});
        // The vector stores pointers, so those handed out earlier stay valid when it grows.
        m_Skeletons.push_back(builder::BuildSkeleton(nodes, {}, m_Allocator));
        return m_Skeletons.back();
    }
    SkeletonPose* Pose(const Skeleton& skeleton)
    {
        m_Poses.push_back(CreateSkeletonPose(skeleton, m_Allocator));
        return m_Poses.back();
    }
    // Parents drawn below each node; translations, rotations and positive scales at random.
    Skeleton* Random(VorlixRandom& random, uint32_t count, SkeletonPose*& local)
    {
        // Node 0 is the only root; later nodes draw a parent with a smaller index, so one pass in
        // index order meets parents before their children.
        std::vector<int32_t> parents{-1};
        for (uint32_t i = 1; i < count; ++i)
            parents.push_back(random.Int(std::max(0, int(i) - 50), int(i) - 1)); // about 40 levels deep
        Skeleton* skeleton = Make(parents);
        // Handed back through the reference, but still owned by the fixture.
        local = Pose(*skeleton);
        // 1.25 is the reciprocal of 0.8, so scales multiplied down a chain are not pushed one way
        // only. They stay clear of zero, which the way back to local divides by.
        for (uint32_t i = 0; i < count; ++i)
            local->m_X[i] = xform(random.Vector(-2, 2), random.Rotation(),
                                  float4(random.Range(0.8f, 1.25f), random.Range(0.8f, 1.25f), random.Range(0.8f, 1.25f), 1));
        return skeleton;
    }

    std::vector<Skeleton*> m_Skeletons;
    std::vector<SkeletonPose*> m_Poses;
};

TEST_F(Skeletons, PosesStartAtTheIdentity)
{
    const Skeleton* skeleton = Make({-1, 0, 1});
    const SkeletonPose* pose = Pose(*skeleton);
    ASSERT_EQ(pose->m_Count, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(Near4(pose->m_X[i].t, Zero4(), 0.0f));
        EXPECT_TRUE(Near4(pose->m_X[i].q, QuatIdentity(), 0.0f));
        EXPECT_TRUE(Near4(pose->m_X[i].s, float4(1.0f), 0.0f));
    }
    // A skeleton without nodes gets a pose without storage: the pointer is null and the count is
    // zero.
    const SkeletonPose* empty = Pose(*Make({}));
    EXPECT_EQ(empty->m_Count, 0u);
    EXPECT_TRUE(empty->m_X.IsNull());
}

TEST_F(Skeletons, AOneNodeSkeletonCopiesItsRoot)
{
    const Skeleton* skeleton = Make({-1});
    SkeletonPose* local = Pose(*skeleton);
    SkeletonPose* global = Pose(*skeleton);
    local->m_X[0] = xform(float4(1, 2, 3, 0), QuatNormalize(float4(1, 0, 0, 1)), float4(2.0f));
    SkeletonPoseComputeGlobal(*skeleton, *local, *global);
    // The tolerance is zero, as a root has no parent and is copied without arithmetic.
    EXPECT_TRUE(XformNear(global->m_X[0], local->m_X[0], 0.0f));
}

TEST_F(Skeletons, AScaledParentScalesItsChildAndDecomposesBack)
{
    const Skeleton* skeleton = Make({-1, 0});
    SkeletonPose* local = Pose(*skeleton);
    SkeletonPose* global = Pose(*skeleton);
    local->m_X[0] = xform(float4(5, 0, 0, 0), QuatIdentity(), float4(2, 2, 2, 1));
    local->m_X[1] = xform(float4(1, 0, 0, 0), QuatIdentity(), float4(1.5f, 1, 0.5f, 1));
    SkeletonPoseComputeGlobal(*skeleton, *local, *global);
    // 5 + 2 · 1 = 7: the parent's scale stretches the child's offset.
    EXPECT_TRUE(Near4(global->m_X[1].t, float4(7, 0, 0, 0), 1e-6f, 3));
    // 2 · 1.5 = 3, 2 · 1 = 2 and 2 · 0.5 = 1.
    EXPECT_TRUE(Near4(global->m_X[1].s, float4(3, 2, 1, 1), 1e-6f));
    SkeletonPose* back = Pose(*skeleton);
    SkeletonPoseComputeLocal(*skeleton, *global, *back);
    // The way back divides by the parent's scale: (7 - 5) / 2 = 1 for the offset and 3 / 2 = 1.5
    // for the scale.
    EXPECT_TRUE(XformNear(back->m_X[1], local->m_X[1], 1e-6f));
    EXPECT_TRUE(XformNear(back->m_X[0], local->m_X[0], 0.0f));
}

TEST_F(Skeletons, AZeroParentScaleGivesAHugeFiniteReciprocal)
{
    const Skeleton* skeleton = Make({-1, 0});
    SkeletonPose* global = Pose(*skeleton);
    SkeletonPose* local = Pose(*skeleton);
    // Parent and child are both flat in x, so the child's local scale would be 0 / 0.
    global->m_X[0].s = float4(0, 1, 1, 1);
    global->m_X[1].s = float4(0, 1, 1, 1);
    SkeletonPoseComputeLocal(*skeleton, *global, *local);
    // A finite reciprocal times 0 is 0, whereas an infinite one would give NaN, both here and for
    // the translation below.
    EXPECT_EQ(local->m_X[1].s.x(), 0.0f);
    EXPECT_TRUE(std::isfinite(local->m_X[1].t.x()));
}

TEST_F(Skeletons, LocalAndGlobalAgreeWithADoublePrecisionReferenceOnRandomSkeletons)
{
    VorlixRandom random(96);
    for (int round = 0; round < 3; ++round)
    {
        SkeletonPose* local = nullptr;
        const Skeleton* skeleton = Random(random, 1000, local);
        SkeletonPose* global = Pose(*skeleton);
        SkeletonPoseComputeGlobal(*skeleton, *local, *global);

        // Each node's error is that of the largest translation on its way from the root.
        std::vector<DXform> reference(1000);
        // Holds, for each node, the greatest distance from the origin met on its path from the
        // root, and at least 1. A node that comes back near the origin still carries the rounding
        // error of the far ones.
        std::vector<double> reach(1000);
        reference[0] = ToDouble(local->m_X[0]);
        for (uint32_t i = 0; i < 1000; ++i)
        {
            // This is -1 for the root, so the uses below are guarded by i != 0.
            const int32_t parent = skeleton->m_Node[i].m_ParentId;
            if (i != 0)
                reference[i] = Compose(reference[size_t(parent)], ToDouble(local->m_X[i]));
            const auto& t = reference[i].t;
            reach[i] = std::max(i != 0 ? reach[size_t(parent)] : 1.0, std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]));
        }
        for (uint32_t i = 0; i < 1000; ++i)
            ASSERT_TRUE(XformNear(global->m_X[i], reference[i], 2e-6, reach[i])) << "node " << i;

        SkeletonPose* back = Pose(*skeleton);
        // Going back subtracts two global translations that may be large, so the error again
        // follows the reach and not the size of the small local offset.
        SkeletonPoseComputeLocal(*skeleton, *global, *back);
        for (uint32_t i = 0; i < 1000; ++i)
            ASSERT_TRUE(XformNear(back->m_X[i], ToDouble(local->m_X[i]), 2e-6, reach[i])) << "node " << i;

        // In place both ways.
        SkeletonPose* inPlace = Pose(*skeleton);
        SkeletonPoseCopy(*local, *inPlace);
        // Input and output are the same pose here, so a parent has to hold its global transform
        // before its children are worked out.
        SkeletonPoseComputeGlobal(*skeleton, *inPlace, *inPlace);
        // This direction is the opposite: a child needs its parent's global transform, which has
        // to be read before the parent is overwritten with its local one.
        SkeletonPoseComputeLocal(*skeleton, *inPlace, *inPlace);
        for (uint32_t i = 0; i < 1000; ++i)
            ASSERT_TRUE(XformNear(inPlace->m_X[i], ToDouble(local->m_X[i]), 2e-6, reach[i])) << "node " << i;

        // The chain forms redo the same arithmetic for the nodes they touch.
        for (int32_t leaf : {999, 500, 1})
        {
            SkeletonPose* chain = Pose(*skeleton);
            // The last two arguments are the node to start from and the stop node, which is
            // included; with 0 the chain runs up to the root.
            SkeletonPoseComputeGlobalChain(*skeleton, *local, *chain, leaf, 0);
            SkeletonPose* rotations = Pose(*skeleton);
            SkeletonPoseComputeGlobalRotation(*skeleton, *local, *rotations, leaf, 0);
            SkeletonPose* locals = Pose(*skeleton);
            SkeletonPoseComputeLocalChain(*skeleton, *global, *locals, leaf, 0);
            SkeletonPose* localRotations = Pose(*skeleton);
            SkeletonPoseComputeLocalRotation(*skeleton, *global, *localRotations, leaf, 0);
            // Visits only the nodes on the way from the leaf to the root, as the others in these
            // poses were not computed.
            for (int32_t n = leaf; n != -1; n = skeleton->m_Node[n].m_ParentId)
            {
                EXPECT_TRUE(XformNear(chain->m_X[n], global->m_X[n], 0.0f)) << n;
                // Comparing the lanes themselves also requires the same sign of the quaternion.
                // Only the rotations are checked for the two rotation forms.
                EXPECT_TRUE(Near4(rotations->m_X[n].q, global->m_X[n].q, 0.0f)) << n;
                EXPECT_TRUE(XformNear(locals->m_X[n], back->m_X[n], 0.0f)) << n;
                EXPECT_TRUE(Near4(localRotations->m_X[n].q, back->m_X[n].q, 0.0f)) << n;
            }
        }
    }
}

TEST_F(Skeletons, ChainsStopAtTheirStopNode)
{
    // 0 ← 1 ← 2 ← 3, and 4 under 1.
    const Skeleton* skeleton = Make({-1, 0, 1, 2, 1});
    SkeletonPose* local = Pose(*skeleton);
    for (uint32_t i = 0; i < 5; ++i)
        local->m_X[i].t = float4(1, float(i), 0, 0);
    // A value that no computation here produces, so a node that was left alone can be recognised.
    const xform marker(float4(100, 100, 100, 0), QuatIdentity(), float4(1.0f));
    SkeletonPose* global = Pose(*skeleton);
    for (uint32_t i = 0; i < 5; ++i)
        global->m_X[i] = marker;
    // Gives node 1 a stored global position that does not follow from the local pose, which shows
    // whether a chain reads it or works it out again.
    global->m_X[1].t = float4(10, 0, 0, 0);

    // a = b: node 3 only, from the stored global transform of node 2.
    SkeletonPoseComputeGlobalChain(*skeleton, *local, *global, 3, 3);
    // The marker at node 2 plus the local offset (1, 3, 0) gives (101, 103, 100).
    EXPECT_TRUE(Near4(global->m_X[3].t, float4(101, 103, 100, 0), 0.0f));
    EXPECT_TRUE(XformNear(global->m_X[2], marker, 0.0f));
    // From 3 up to 2: node 2 from the stored node 1.
    SkeletonPoseComputeGlobalChain(*skeleton, *local, *global, 3, 2);
    // (10, 0, 0) + (1, 2, 0) = (11, 2, 0); adding (1, 3, 0) for node 3 gives (12, 5, 0).
    EXPECT_TRUE(Near4(global->m_X[2].t, float4(11, 2, 0, 0), 0.0f));
    EXPECT_TRUE(Near4(global->m_X[3].t, float4(12, 5, 0, 0), 12 * kNormalisedEpsilon));
    // Node 0 lies above the stop and node 4 on another branch, so both must still hold the marker.
    EXPECT_TRUE(XformNear(global->m_X[0], marker, 0.0f));
    EXPECT_TRUE(XformNear(global->m_X[4], marker, 0.0f));

    // Going back up, node 1's local transform is left alone when the stop is 2.
    SkeletonPose* back = Pose(*skeleton);
    SkeletonPoseComputeLocalChain(*skeleton, *global, *back, 3, 2);
    EXPECT_TRUE(Near4(back->m_X[3].t, local->m_X[3].t, 12 * kNormalisedEpsilon + 1e-6f, 3));
    EXPECT_TRUE(Near4(back->m_X[2].t, local->m_X[2].t, 1e-6f, 3));
    // Still the identity that a new pose starts with. Node 1 was only read, to work out node 2.
    EXPECT_TRUE(Near4(back->m_X[1].t, Zero4(), 0.0f));
}

TEST_F(Skeletons, ChainsLongerThanTheirStackBufferAreComplete)
{
    // One unbranched line of 200 nodes, so the chain from the last node takes in the whole
    // skeleton.
    std::vector<int32_t> parents{-1};
    for (int32_t i = 1; i < 200; ++i)
        parents.push_back(i - 1);
    const Skeleton* skeleton = Make(parents);
    SkeletonPose* local = Pose(*skeleton);
    // A turn of about 0.02 rad at each node curls the line up, so a skipped or misplaced node
    // shifts those after it.
    for (uint32_t i = 0; i < 200; ++i)
        local->m_X[i] = xform(float4(0.1f, 0, 0, 0), QuatNormalize(float4(0, 0, 0.01f, 1)), float4(1.0f));
    SkeletonPose* whole = Pose(*skeleton);
    SkeletonPoseComputeGlobal(*skeleton, *local, *whole);
    SkeletonPose* chain = Pose(*skeleton);
    SkeletonPoseComputeGlobalChain(*skeleton, *local, *chain, 199, 0);
    for (uint32_t i = 0; i < 200; ++i)
        ASSERT_TRUE(XformNear(chain->m_X[i], whole->m_X[i], 0.0f)) << i;
}

TEST_F(Skeletons, FindAndMapNodesByID)
{
    // A: root, hips, spine, hand; B: root, spine, hips, head, and a second "spine".
    const builder::NodeDesc a[] = {{-1, NameID("root")}, {0, NameID("hips")}, {1, NameID("spine")}, {2, NameID("hand")}};
    // The order differs from A, and "head" has no partner there, so a map that merely copied
    // indices would fail.
    const builder::NodeDesc b[] = {
        {-1, NameID("root")}, {0, NameID("spine")}, {0, NameID("hips")}, {1, NameID("head")}, {1, NameID("spine")}};
    m_Skeletons.push_back(builder::BuildSkeleton(a, {}, m_Allocator));
    m_Skeletons.push_back(builder::BuildSkeleton(b, {}, m_Allocator));
    const Skeleton& skeletonA = *m_Skeletons[0];
    const Skeleton& skeletonB = *m_Skeletons[1];
    // Nodes 1 and 4 share this name, and the lower index is returned.
    EXPECT_EQ(SkeletonFindNode(skeletonB, NameID("spine")), 1);
    EXPECT_EQ(SkeletonFindNode(skeletonB, NameID("hand")), -1);
    // One entry for each node of A; the reverse map further down has one for each node of B.
    int32_t map[4];
    SkeletonBuildIndexMap(map, skeletonA, skeletonB);
    // A's hips are node 2 in B and its spine is node 1, while B has no hand.
    EXPECT_EQ(std::vector<int32_t>(map, map + 4), (std::vector<int32_t>{0, 2, 1, -1}));
    int32_t reverse[5];
    SkeletonBuildReverseIndexMap(reverse, map, skeletonA, skeletonB);
    // B's node 1 comes from A's node 2, and node 2 from A's node 1. The second spine gets -1 like
    // the head, because the forward map does not point to it.
    EXPECT_EQ(std::vector<int32_t>(reverse, reverse + 5), (std::vector<int32_t>{0, 2, 1, -1, -1}));
}

TEST_F(Skeletons, PoseCopiesTakeTheSmallerCountOrTheirIndices)
{
    std::vector<int32_t> ten{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    SkeletonPose* source = Pose(*Make(ten));
    for (uint32_t i = 0; i < 10; ++i)
        source->m_X[i].t = float4(float(i), 0, 0, 0);
    SkeletonPose* small = Pose(*Make({-1, 0, 1, 2}));
    // Source and target have 10 and 4 nodes; going by the larger count would write past the end of
    // the small pose.
    SkeletonPoseCopy(*source, *small);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(small->m_X[i].t.x(), float(i));

    SkeletonPose* target = Pose(*Make(ten));
    // Entry i names the target node for source node i: 0 goes to 9, 1 to 0, 3 to 4, and 2 is
    // skipped.
    const int32_t index[] = {9, 0, -1, 4};
    SkeletonPoseCopyIndexed(*small, *target, 4, index);
    EXPECT_EQ(target->m_X[9].t.x(), 0.0f);
    EXPECT_EQ(target->m_X[0].t.x(), 1.0f);
    EXPECT_EQ(target->m_X[4].t.x(), 3.0f);
    EXPECT_EQ(target->m_X[2].t.x(), 0.0f); // index −1 wrote nothing
}
} // namespace
} // namespace vorlix
