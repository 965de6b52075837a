// Retargeting a human pose onto the humanoid fixture: the body's centre of
// mass and orientation land on the pose's root, missing bones pass their
// muscles on, foot goals move back by the foot's length, hands flagged absent
// keep the reference pose.
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Tests/HumanTestSupport.h"

#include <vector>

namespace vorlix
{
namespace
{
// Poses a humanoid skeleton from a human pose and compares it with values worked out from the same
// inputs. A test builds the skeleton with chosen bones, sets the human's scale and an avatar
// transform where it needs them, retargets, and then reads the local and global poses held by the
// fixture. Build comes first, since the later steps work on the human it makes. The last test does
// no retargeting but places joints by hand, to reach bodies from which no frame can be derived.
class Retargeting : public HumanTest
{
};

// A skeleton to run a test on, with the name that failure messages show for it.
struct Variant
{
    const char* name;
    testing::HumanoidOptions options;
};

// Lists the full skeleton, then ones lacking a single group of bones, then one lacking each
// optional group at once. Options are reset between entries, or the removals would pile up.
std::vector<Variant> Variants()
{
    std::vector<Variant> variants{{"every bone", {}}};
    testing::HumanoidOptions o;
    o.chest = false;
    variants.push_back({"no chest", o});
    o = {};
    o.neck = false;
    variants.push_back({"no neck", o});
    o = {};
    o.shoulders = false;
    variants.push_back({"no shoulders", o});
    o = {};
    o.chest = o.neck = o.shoulders = o.toes = o.eyes = o.jaw = o.fingers = false;
    // Another seed, so this entry does not share the others' random input to the fixture.
    o.seed = 5;
    variants.push_back({"required bones only", o});
    return variants;
}

// Measures the posed skeleton again with HumanCenterOfMass and HumanBodyRotation. Both must give
// back the requested root, whatever the muscles do and whichever optional bones are gone.
TEST_F(Retargeting, TheBodysCentreOfMassAndRotationLandOnThePoseRoot)
{
    for (const Variant& variant : Variants())
    {
        Build(variant.options);
        // Set after each Build, because the human belongs to the skeleton just built.
        m_Human->m_Scale = 1.3f;
        VorlixRandom random(162);
        const xform avatarX(float4(2, 0.5f, -1, 0), AxisAngle(0, 1, 0, 0.7f), float4(1.5f));
        float worstT = 0.0f, worstQ = 0.0f;
        for (int round = 0; round <= 100; ++round)
        {
            // Round 0 is the T-pose: zero muscles.
            const HumanPose pose = round == 0 ? HumanPose() : RandomHumanPose(random);
            HumanPose work;
            Retarget(pose, work, avatarX);
            ASSERT_TRUE(PoseIsFinite(*m_Global)) << variant.name;
            // The human's scale applies to the root's translation alone, before the avatar's
            // transform. A root height of 1 becomes 1.3, then 1.95 by the avatar's scale, then
            // 2.45 with its offset of 0.5.
            const xform root = XformMul(avatarX, xform(pose.m_RootX.t * 1.3f, pose.m_RootX.q, pose.m_RootX.s));
            const float4 centre = HumanCenterOfMass(*m_Human, *m_Global);
            const float4 body = HumanBodyRotation(*m_Human, *m_Global);
            ASSERT_TRUE(Near4(centre, root.t, 1e-4f, 3)) << variant.name << ", round " << round;
            ASSERT_TRUE(SameRotation(body, root.q, 1e-4f)) << variant.name << ", round " << round;
            // Node 0 receives the placed root directly, so its tolerance is tighter than that of
            // the centre, which gathers rounding from the whole body.
            ASSERT_TRUE(Near4(m_Local->m_X[0].t, root.t, 1e-5f, 3) && SameRotation(m_Local->m_X[0].q, root.q, 1e-6f));
            worstT = std::max(worstT, Length3(centre - root.t));
            // A rotation and its negation are equal, so the error is the smaller of the two
            // distances.
            worstQ = std::max(worstQ, std::min(Length4(body - root.q), Length4(body + root.q)));
        }
        // Puts the largest errors in the test report, where a loss of precision can be seen before
        // it breaks a tolerance.
        RecordProperty(std::string(variant.name) + " worst", std::to_string(worstT) + " " + std::to_string(worstQ));
    }
}

// Muscles are offsets from the reference pose, so at zero each bone must return to it.
TEST_F(Retargeting, ZeroMusclesGiveTheReferencePose)
{
    Build();
    HumanPose work;
    Retarget(HumanPose(), work);
    for (uint32_t node = 0; node < NodeCount(); ++node)
    {
        // The hips are moved to bring the body's centre onto the root, so they are checked on
        // their own below.
        if (int32_t(node) == Node(kHips))
            continue;
        EXPECT_TRUE(SameRotation(m_Local->m_X[node].q, Reference().m_X[node].q, 2e-6f)) << node;
        // The translation of node 0 comes from the pose's root and not from the reference.
        if (node != 0)
        {
            EXPECT_TRUE(Near4(m_Local->m_X[node].t, Reference().m_X[node].t, 0.0f, 3)) << node;
        }
    }
    // The reference pose's body frame is the human's own ("m_RootX", upright
    // here), so the hips hang from the root as far from the centre of mass as
    // in the reference.
    EXPECT_TRUE(SameRotation(m_Human->m_RootX.q, QuatIdentity(), 1e-6f));
    const xform& hips = m_Local->m_X[Node(kHips)];
    const xform& reference = Reference().m_X[Node(kHips)]; // under an identity root
    // With an upright body frame no rotation is needed, just the difference. Hips at height 0.9
    // under a centre at 1.0 would hang at −0.1.
    EXPECT_TRUE(Near4(hips.t, reference.t - m_Human->m_RootX.t, 1e-5f, 3));
    EXPECT_TRUE(SameRotation(hips.q, reference.q, 1e-5f));
}

TEST_F(Retargeting, MusclesOfMissingBonesPassToTheirNeighbours)
{
    struct Row
    {
        const char* name;
        // Which of the optional bones the skeleton of this row has.
        bool chest, neck, shoulders;
        std::vector<std::pair<int32_t, float>> expected; // muscle, value after folding
    };
    // Neck 6-8 = 0.1, 0.2, 0.3; head 9-11 = 0.05, −0.1, 0.2; spine 0-2 = 0.1, 0.1, 0.1; chest 3-5 = 0.2, −0.3, 0.1;
    // shoulders 34, 35 = 0.4, 0.8 and 43, 44 = −0.4, 0.32; arms 36, 37 = 0.1, 0.2 and 45, 46 = 0.3, −0.1.
    const Row rows[] = {
        {"every bone", true, true, true, {{6, 0.1f}, {9, 0.05f}, {3, 0.2f}, {0, 0.1f}, {34, 0.4f}, {36, 0.1f}}},
        {"no neck", true, false, true, {{6, 0}, {7, 0}, {8, 0}, {9, 0.15f}, {10, 0.1f}, {11, 0.5f}, {3, 0.2f}}},
        {"no chest", false, true, true, {{3, 0}, {4, 0}, {5, 0}, {0, 0.3f}, {1, -0.2f}, {2, 0.2f}, {6, 0.1f}}},
        {"no shoulders",
         true,
         true,
         false,
         {{34, 0}, {35, 0}, {43, 0}, {44, 0}, {36, 0.16f}, {37, 0.425f}, {45, 0.24f}, {46, -0.01f}}},
        {"no neck, no chest", false, false, true, {{6, 0}, {3, 0}, {9, 0.15f}, {11, 0.5f}, {0, 0.3f}, {2, 0.2f}}},
    };
    for (const Row& row : rows)
    {
        testing::HumanoidOptions options;
        options.chest = row.chest;
        options.neck = row.neck;
        options.shoulders = row.shoulders;
        Build(options);
        HumanPose pose;
        const std::pair<int32_t, float> muscles[] = {
            {6, 0.1f},  {7, 0.2f},  {8, 0.3f}, {9, 0.05f}, {10, -0.1f}, {11, 0.2f}, {0, 0.1f},   {1, 0.1f},
            {2, 0.1f},  {3, 0.2f},  {4, -0.3f}, {5, 0.1f}, {34, 0.4f},  {35, 0.8f}, {43, -0.4f}, {44, 0.32f},
            {36, 0.1f}, {37, 0.2f}, {45, 0.3f}, {46, -0.1f}};
        for (const auto& [muscle, value] : muscles)
            pose.m_DoFArray[muscle] = value;
        // Folds a copy, so that Retarget below still gets the unfolded pose and has to fold it by
        // itself.
        HumanPose folded = pose;
        FoldMissingBoneMuscles(*m_Human, folded);
        for (const auto& [muscle, value] : row.expected)
            EXPECT_NEAR(folded.m_DoFArray[muscle], value, 1e-6f) << row.name << ": " << MuscleName(muscle);

        // Retargeting folds them too: the bones that remain carry the sums.
        HumanPose work;
        Retarget(pose, work);
        for (int32_t bone : {kSpine, kHead, kLeftUpperArm, kRightUpperArm})
        {
            // Reads the muscles back from the local rotations of the bones that take over from
            // missing ones, one value for each of the three axes.
            const float4 expected(folded.m_DoFArray[HumanBoneMuscle(bone, 0)], folded.m_DoFArray[HumanBoneMuscle(bone, 1)],
                                  folded.m_DoFArray[HumanBoneMuscle(bone, 2)], 0.0f);
            EXPECT_TRUE(Near4(SkeletonGetDoF(HumanSkeleton(), *m_Local, Node(bone)), expected, 1e-5f))
                << row.name << ": " << HumanBoneName(bone);
        }
    }
}

TEST_F(Retargeting, FootGoalsMoveBackByTheFootLength)
{
    Build();
    m_Human->m_Scale = 0.8f;
    VorlixRandom random(3);
    HumanPose pose = RandomHumanPose(random);
    // Three different scales show which one stretches the foot length: it has to be x.
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X.s = float4(1.5f, 0.7f, 2.0f, 1.0f);
    const xform avatarX(float4(0.3f, 0, 2, 0), AxisAngle(0.6f, 0.8f, 0, 1.2f), float4(2.0f));
    HumanPose work;
    Retarget(pose, work, avatarX);
    for (int32_t g = 0; g < GoalCount; ++g)
    {
        const xform& given = pose.m_GoalArray[g].m_X;
        const xform placed = XformMul(avatarX, xform(given.t * 0.8f, given.q, given.s));
        float4 expected = placed.t;
        // Hand goals are placed and scaled but not shifted.
        if (g < kLeftHandGoal)
        {
            const int32_t foot = Node(GetGoalChain(g).end);
            const float length = HumanSkeleton().m_AxesArray[HumanSkeleton().m_Node[foot].m_AxesId].m_Length;
            // With a length near zero the check below would pass without any shift.
            EXPECT_GT(length, 0.1f);
            // Against the goal's own x axis, by the length times the goal's x scale (2 × 1.5).
            expected = expected - QuatRotate(placed.q, float4(1, 0, 0, 0)) * (length * 3.0f);
        }
        EXPECT_TRUE(Near4(work.m_GoalArray[g].m_X.t, expected, 1e-5f, 3)) << "goal " << g;
        EXPECT_TRUE(SameRotation(work.m_GoalArray[g].m_X.q, placed.q, 1e-6f)) << "goal " << g;
    }
}

// Given a second pose, retargeting takes the root and the placement of the hips from the first,
// and the muscles and goals from the second.
TEST_F(Retargeting, ABonePoseDrivesTheBonesAndGoalsWhileThePosePlacesTheBody)
{
    Build();
    VorlixRandom random(4);
    const HumanPose pose = RandomHumanPose(random), bones = RandomHumanPose(random);
    HumanPose work;
    Retarget(pose, work);
    // Copied by value, since the next call overwrites the local pose.
    const xform placedHips = m_Local->m_X[Node(kHips)];

    HumanPoseToSkeletonPose(*m_Human, pose, &bones, xform(), work, *m_Local, *m_Global);
    // Zero tolerance: the hips must be placed from the first pose's muscles, unaffected by those
    // of the second.
    EXPECT_TRUE(Near4(m_Local->m_X[Node(kHips)].t, placedHips.t, 0.0f, 3));
    EXPECT_TRUE(Near4(m_Local->m_X[0].t, pose.m_RootX.t, 1e-6f, 3));
    for (int32_t g = 0; g < GoalCount; ++g)
        EXPECT_TRUE(SameRotation(work.m_GoalArray[g].m_X.q, bones.m_GoalArray[g].m_X.q, 1e-6f));
    // With no bone missing, folding changes nothing, so the muscles must arrive exactly as given.
    for (int32_t m = 0; m < MuscleCount; ++m)
        EXPECT_EQ(work.m_DoFArray[m], bones.m_DoFArray[m]);
    const auto expected = NewPose();
    // Starting from the result means that nodes without muscles agree by themselves. For the
    // others, applying the second pose's muscles again must give the same rotations.
    SkeletonPoseCopy(*m_Local, *expected);
    HumanMusclesToSkeletonPose(*m_Human, bones, *expected);
    for (uint32_t node = 0; node < NodeCount(); ++node)
        EXPECT_TRUE(Near4(m_Local->m_X[node].q, expected->m_X[node].q, 0.0f)) << node;
}

TEST_F(Retargeting, HandsFlaggedAbsentKeepTheReferencePose)
{
    testing::HumanoidOptions options;
    // Clears just the flag. The hand still has its bone indices, which the loop below reads.
    options.hasLeftHand = false;
    Build(options);
    ASSERT_FALSE(m_Human->m_HasLeftHand);
    ASSERT_TRUE(m_Human->m_HasRightHand);
    VorlixRandom random(5);
    HumanPose work;
    Retarget(RandomHumanPose(random), work);
    for (int32_t k = 0; k < HandBoneCount; ++k)
    {
        const int32_t left = m_Human->m_LeftHand->m_HandBoneIndex[k], right = m_Human->m_RightHand->m_HandBoneIndex[k];
        EXPECT_TRUE(Near4(m_Local->m_X[left].q, Reference().m_X[left].q, 0.0f)) << k;
        // The right hand gets random muscles and must move, which shows that the left one stayed
        // still because of its flag.
        EXPECT_FALSE(SameRotation(m_Local->m_X[right].q, Reference().m_X[right].q, 1e-4f)) << k;
    }
}

// A body whose upper legs and arms coincide, or whose right runs along its
// up, has no frame: the identity frame stands in, and nothing is NaN.
TEST_F(Retargeting, ABodyWithoutUpOrRightHasTheIdentityFrame)
{
    Build();
    // The measured rotation is the body frame times the inverse of this one. With a turn of 0.5
    // here, an identity frame shows up as its conjugate and cannot be confused with a plain
    // identity.
    m_Human->m_RootX.q = AxisAngle(0, 1, 0, 0.5f);
    SkeletonPoseCopy(Reference(), *m_Global);
    for (int32_t bone : {kLeftUpperLeg, kRightUpperLeg, kLeftUpperArm, kRightUpperArm})
        G(bone).t = float4(0.2f, 1.0f, 0.3f, 0);
    EXPECT_TRUE(SameRotation(HumanBodyRotation(*m_Human, *m_Global), QuatConj(m_Human->m_RootX.q), 1e-6f));
    // Raising the arms by 0.5 gives the body an up direction, but left and right still coincide,
    // so right stays zero.
    G(kLeftUpperArm).t = G(kRightUpperArm).t = float4(0.2f, 1.5f, 0.3f, 0);
    EXPECT_TRUE(SameRotation(HumanBodyRotation(*m_Human, *m_Global), QuatConj(m_Human->m_RootX.q), 1e-6f));
    // Right along up.
    G(kLeftUpperLeg).t = float4(0, 0, 0, 0);
    G(kRightUpperLeg).t = float4(0, 1, 0, 0);
    G(kLeftUpperArm).t = float4(0, 2, 0, 0);
    G(kRightUpperArm).t = float4(0, 3, 0, 0);
    EXPECT_TRUE(SameRotation(HumanBodyRotation(*m_Human, *m_Global), QuatConj(m_Human->m_RootX.q), 1e-6f));
    // An upright body of the reference's orientation gives the identity.
    SkeletonPoseComputeGlobal(HumanSkeleton(), Reference(), *m_Global);
    // The turn set above has to go, or the upright body would measure as its inverse.
    m_Human->m_RootX.q = QuatIdentity();
    EXPECT_TRUE(SameRotation(HumanBodyRotation(*m_Human, *m_Global), QuatIdentity(), 1e-6f));
}
} // namespace
} // namespace vorlix
