// Bone and skin matrices from an animator's pose, through the animation
// module: before any evaluation (the avatar's default pose at the animator's
// transform), from the evaluated pose, and the skinning job body.
#include "Runtime/Animation/Tests/AnimatorTestFixture.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Memory/VorlixAllocator.h"

#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Module/VorlixAnimation.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"

#include "Runtime/Objects/IAnimation.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>

namespace
{
// The comparison is absolute, 1e-4 per element, and uses EXPECT, so one mismatched matrix can
// report several elements, each named by `what` and its linear index.
void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " element " << i;
}

Matrix4x4f TRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
{
    Matrix4x4f m;
    m.SetTRS(p, q, s);
    return m;
}

// Gives a matrix no expected result here equals, so an output still holding the fill value shows
// that nothing was written to it.
Matrix4x4f Filled(float value)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = value;
    return m;
}
} // namespace

// The animator gets an avatar but no controller and no frame is run, so the matrices have to come
// from the avatar's default pose combined with the object's own position, rotation and scale.
TEST_F(AnimatorTest, SkinMatricesBeforeEvaluationPlaceTheDefaultPoseAtTheAnimator)
{
    AnimatorTestScene scene = MakeScene("Skinned", nullptr);
    Avatar& avatar = HumanoidAvatar();
    scene.animator->SetAvatar(&avatar);
    scene.animator->SetHasTransformHierarchy(false);
    Transform& transform = *scene.root->GetTransform();
    // A quarter turn about y: 0.7071 is both the sine and the cosine of 45 degrees, half the
    // angle.
    const Quaternionf turn(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    transform.SetPositionAndRotation(Vector3f(1, 2, 3), turn);
    transform.SetLocalScale(Vector3f(2, 2, 2));

    const vorlix::AvatarConstant& constant = *avatar.GetAvatarConstant();
    const vorlix::xform& hips = constant.m_DefaultPose->m_X[1];
    // The expected hips matrix multiplies a single local transform onto the root, which holds only
    // while node 1 hangs directly below node 0. As an example, a local offset of (0, 1, 0) would
    // be scaled to (0, 2, 0), left alone by the turn about y, and end at (1, 4, 3).
    ASSERT_EQ(constant.m_AvatarSkeleton->m_Node[1].m_ParentId, 0);
    const Matrix4x4f root = TRS(Vector3f(1, 2, 3), turn, Vector3f(2, 2, 2));
    const Matrix4x4f expectedHips =
        root * TRS(Vector3f(hips.t.x(), hips.t.y(), hips.t.z()), Quaternionf(hips.q.x(), hips.q.y(), hips.q.z(), hips.q.w()),
                   Vector3f(hips.s.x(), hips.s.y(), hips.s.z()));

    IAnimation& module = *GetAnimationModule();
    const int16_t nodes[] = {0, 1};
    Matrix4x4f out[2] = {Filled(9), Filled(9)};
    ASSERT_TRUE(module.ComputeBoneMatrices(*scene.animator, nodes, 2, out));
    ExpectMatrixNear(out[0], root, "node 0");
    ExpectMatrixNear(out[1], expectedHips, "hips");

    // A count of 0 succeeds and writes nothing.
    Matrix4x4f untouched = Filled(9);
    EXPECT_TRUE(module.ComputeBoneMatrices(*scene.animator, nodes, 0, &untouched));
    ExpectMatrixNear(untouched, Filled(9), "count 0");
}

TEST_F(AnimatorTest, SkinMatricesWithoutAvatarDataFailAndLeaveTheOutput)
{
    AnimatorTestScene plain = MakeScene("Plain", &TwoStateController());
    const int16_t nodes[] = {0};
    Matrix4x4f out = Filled(9);
    // The first animator has a controller but was given no avatar; the second argument is a probe,
    // not an animator. Both calls share `out`, so the one comparison after them covers both.
    EXPECT_FALSE(GetAnimationModule()->ComputeBoneMatrices(*plain.animator, nodes, 1, &out));
    EXPECT_FALSE(GetAnimationModule()->ComputeBoneMatrices(*plain.probe, nodes, 1, &out));
    ExpectMatrixNear(out, Filled(9), "untouched");
}

TEST_F(AnimatorTest, SkinMatricesFollowTheEvaluatedPoseOfAnOptimisedHumanoid)
{
    AnimatorTestScene scene = MakeScene("Runner", &WalkController(2.0f));
    scene.animator->SetAvatar(&HumanoidAvatar());
    scene.animator->SetHasTransformHierarchy(false);
    for (int frame = 0; frame < 3; ++frame)
        Frame({scene.animator}, 0.1f);
    const vorlix::SkeletonPose* pose = scene.animator->GetEvaluatedSkeletonPose();
    ASSERT_NE(pose, nullptr);
    // The same pointer is required, not just equal contents: the expected matrix below is read
    // straight from this pose.
    ASSERT_EQ(GetAnimationModule()->GetEvaluatedPose(*scene.animator), pose);
    const int16_t nodes[] = {1};
    Matrix4x4f out;
    ASSERT_TRUE(GetAnimationModule()->ComputeBoneMatrices(*scene.animator, nodes, 1, &out));
    // The expected value is the pose entry converted on its own. Unlike the case before
    // evaluation, no parent or animator matrix is multiplied in.
    ExpectMatrixNear(out, vorlix::BoneMatrixOf(pose->m_X[1]), "hips");
}

TEST(AnimatorSkinJobTest, BoneMatricesAreRotationsWhateverTheStoredLengthAndIndicesStayInside)
{
    vorlix::memory::VorlixAllocator allocator(kMemAnimation);
    const vorlix::float4 origin(0.0f, 0.0f, 0.0f, 0.0f), unit(1.0f, 1.0f, 1.0f, 1.0f);
    // Each entry tests how a stored quaternion is normalised. The second has a squared length of
    // 0.5, and dividing by its length 0.7071 turns 0.5 into 0.7071, the `quarter` expected below.
    // The square of 1e-30 is too small for a float and becomes 0, so the last entry has to behave
    // like the zero quaternion.
    const vorlix::xform entries[] = {
        vorlix::xform(vorlix::float4(1, 2, 3, 0), vorlix::float4(0, 0, 0, 2), unit), // twice the identity
        vorlix::xform(origin, vorlix::float4(0, 0.5f, 0, 0.5f), unit), // a quarter turn, half length
        vorlix::xform(origin, vorlix::float4(0, 0, 0, 0), unit), // no rotation at all
        vorlix::xform(origin, vorlix::float4(0, 0, 1e-30f, 0), unit), // below any usable length
    };
    vorlix::SkeletonPose* pose = vorlix::builder::BuildSkeletonPose(entries, allocator);
    // The pose has entries 0 to 3, so 4 is the first index past its end and -1 lies before its
    // start.
    const int16_t nodes[] = {0, 1, 2, 3, 4, -1};
    Matrix4x4f bind[6];
    // A bind pose other than identity makes the order of multiplication visible. For bone 1 the
    // turn carries (0, 0, -1) to (-1, 0, 0), and the root moves that to (9, 0, 0); with bind and
    // bone swapped the position would be (10, 0, -1).
    for (Matrix4x4f& m : bind)
        m = TRS(Vector3f(0, 0, -1), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    Matrix4x4f out[6];
    SkinMatrixJobData job;
    job.pose = pose;
    job.skeletonIndices = nodes;
    job.rootMatrix = TRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    job.count = 6;
    job.bindPoses = bind;
    job.output = out;
    // The capture has to exist before the job runs, or the error counted at the end would be
    // missed.
    ConsoleCapture console;
    vorlix::SkinMatrixJob(&job);
    const Quaternionf quarter(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    // An index outside the pose yields an identity bone, not a skipped output, so those two
    // matrices are still root times bind, a translation of (10, 0, -1).
    const Matrix4x4f bones[] = {
        TRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)),
        TRS(Vector3f(0, 0, 0), quarter, Vector3f(1, 1, 1)),
        Matrix4x4f::Identity(),
        Matrix4x4f::Identity(),
        Matrix4x4f::Identity(), // index 4: outside the pose of 4
        Matrix4x4f::Identity(), // no node
    };
    for (int i = 0; i < 6; ++i)
        ExpectMatrixNear(out[i], job.rootMatrix * bones[i] * bind[i], ("bone " + std::to_string(i)).c_str());
    // The two indices outside the pose: one error for the call.
    EXPECT_EQ(console.Count("outside the skeleton pose"), 1);
    // The pose goes back to the allocator it was built from. The checks above are EXPECTs, which
    // do not leave the test early, so this is reached even when they fail.
    vorlix::DestroySkeletonPose(pose, allocator);
}
