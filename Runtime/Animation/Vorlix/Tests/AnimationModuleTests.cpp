// The animation module object: registration, the evaluated pose only once
// ready, bone mapping (hierarchy, missing avatar, a missing bone logged
// once), and the skin matrix job against plain matrix products.
#include "Runtime/Animation/Vorlix/Module/VorlixAnimation.h"
#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Objects/ModuleInterfaces.h"

namespace vorlix
{
namespace animation_module_tests
{
// An animator reduced to public fields, so a test can set exactly the state the module functions
// read. The name "Soldier" reappears in the message that the mapping test expects.
class FakeAnimator final : public IAnimatorEvaluation
{
public:
    const AvatarConstant* GetAvatarConstant() override { return avatar; }
    const AvatarMemory* GetAvatarMemory() const override { return &memory; }
    const AvatarOutput* GetAvatarOutput() const override { return &output; }
    bool HasTransformHierarchy() const override { return hierarchy; }
    int GetAvatarInstanceID() const override { return 4242; }
    std::string GetAvatarName() const override { return "Soldier"; }
    bool CalculateSkinMatrices(const int16_t*, int, Matrix4x4f*) override { return false; }

    const AvatarConstant* avatar = nullptr;
    AvatarMemory memory;
    AvatarOutput output;
    bool hierarchy = false;
};

class AnimationModuleTest : public VorlixTest
{
};

// Registration is global state, so the test first asserts that no module is registered and leaves
// none behind.
TEST_F(AnimationModuleTest, RegistersOnceAndReleasesOnlyItself)
{
    ASSERT_EQ(GetAnimationModule(), nullptr);
    CreateVorlixAnimation();
    IAnimation* module = GetAnimationModule();
    ASSERT_NE(dynamic_cast<VorlixAnimation*>(module), nullptr);
    EXPECT_EQ(module->GetSkinMatrixJob(), &SkinMatrixJob);
    ReleaseVorlixAnimation();
    EXPECT_EQ(GetAnimationModule(), nullptr);
    ReleaseVorlixAnimation(); // nothing registered: nothing happens
    EXPECT_EQ(GetAnimationModule(), nullptr);
}

TEST_F(AnimationModuleTest, MapsBonesOnlyForAnOptimisedAvatar)
{
    // Each entry is {parent, ID}, so IDs 10 to 13 belong to nodes 0 to 3. Of the hashes below, 13
    // maps to node 3, 11 to node 1 and 10 to node 0, while 99 matches nothing.
    const builder::NodeDesc nodes[] = {{-1, 10}, {0, 11}, {1, 12}, {1, 13}};
    Skeleton* skeleton = builder::BuildSkeleton(nodes, {}, m_Allocator);
    AvatarConstant* avatar =
        CreateAvatarConstant(skeleton, nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), m_Allocator);
    FakeAnimator animator;
    animator.avatar = avatar;

    const uint32_t hashes[] = {13, 11, 99, 10};
    // The value 7 marks an output entry that was not written. In the last case the missing third
    // bone gets −1 and the mapping stops there: the fourth entry keeps its 7 although hash 10 does
    // exist.
    const struct
    {
        const char* name;
        bool hierarchy;
        bool withAvatar;
        int count;
        bool result;
        int16_t expected[4];
        int logged;
    } cases[] = {
        {"hierarchy: untouched", true, true, 4, false, {7, 7, 7, 7}, 0},
        {"no avatar", false, false, 4, false, {7, 7, 7, 7}, 0},
        {"no bones", false, true, 0, true, {7, 7, 7, 7}, 0},
        {"all found", false, true, 2, true, {3, 1, 7, 7}, 0},
        {"third missing", false, true, 4, false, {3, 1, -1, 7}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        animator.hierarchy = c.hierarchy;
        animator.avatar = c.withAvatar ? avatar : nullptr;
        int16_t out[4] = {7, 7, 7, 7};
        // A new capture for each case, so the count covers that case's messages alone.
        ConsoleCapture capture;
        EXPECT_EQ(MapBonesToSkeleton(&animator, hashes, c.count, out), c.result);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << i;
        EXPECT_EQ(capture.Count("The input bones do not match the skeleton of the Avatar(Soldier).\nPlease check if "
                                "the Avatar is generated in optimized mode, or if the Avatar is valid for the "
                                "attached SkinnedMeshRenderer."),
                  c.logged)
            << capture.Text();
    }
    // With a null animator the call must fail before it touches the output, which is null as well.
    EXPECT_FALSE(MapBonesToSkeleton(nullptr, hashes, 4, nullptr));
    DestroyAvatarConstant(avatar, m_Allocator);
    DestroySkeleton(skeleton, m_Allocator);
}

// Adds the conditions one at a time: first a pose without an avatar constant, then the constant,
// then the ready flag. Only the last step may make the pose visible.
TEST_F(AnimationModuleTest, EvaluatedPoseOnlyWhenReady)
{
    const builder::NodeDesc nodes[] = {{-1, 10}};
    Skeleton* skeleton = builder::BuildSkeleton(nodes, {}, m_Allocator);
    AvatarConstant* avatar =
        CreateAvatarConstant(skeleton, nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), m_Allocator);
    FakeAnimator animator;
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, m_Allocator);
    // The pose is present from the start, so the null results below come from the missing constant
    // and the unset flag, not from a missing pose.
    animator.output.m_SkeletonPose = pose;
    EXPECT_EQ(GetEvaluatedPose(&animator), nullptr) << "no avatar constant";
    animator.avatar = avatar;
    EXPECT_EQ(GetEvaluatedPose(&animator), nullptr) << "not evaluated yet";
    animator.memory.m_SkeletonPoseOutputReady = true;
    EXPECT_EQ(GetEvaluatedPose(&animator), pose);
    EXPECT_EQ(GetEvaluatedPose(nullptr), nullptr);
    DestroySkeletonPose(pose, m_Allocator);
    DestroyAvatarConstant(avatar, m_Allocator);
    DestroySkeleton(skeleton, m_Allocator);
}

TEST_F(AnimationModuleTest, SkinMatrixJobMultipliesRootNodeAndBindPose)
{
    // The second transform has a different scale on each axis together with a rotation, so
    // applying scale and rotation in the wrong order would change the result.
    const xform transforms[] = {xform(float4(1, 2, 3, 0), AxisAngle(0, 1, 0, 0.5f), float4(1)),
                                xform(float4(-1, 0.5f, 2, 0), AxisAngle(1, 0, 0, -0.3f), float4(2, 1, 0.5f, 1))};
    SkeletonPose* pose = builder::BuildSkeletonPose(transforms, m_Allocator);
    // The order is reversed and ends in −1, so the job must look nodes up by index and not by
    // position. An entry of −1 stands for no node.
    const int16_t indices[] = {1, 0, -1};
    Matrix4x4f bind[3], out[3];
    // Each bind pose has its own x offset (0, 1, 2), which would reveal a mix-up between entries.
    for (int i = 0; i < 3; ++i)
        bind[i].SetTranslate(Vector3f(float(i), 0, 0));
    SkinMatrixJobData data;
    data.pose = pose;
    data.skeletonIndices = indices;
    data.rootMatrix.SetTranslate(Vector3f(0, 10, 0));
    data.count = 3;
    data.bindPoses = bind;
    data.output = out;
    SkinMatrixJob(&data);
    for (int i = 0; i < 3; ++i)
    {
        // The expected product is root × node × bind pose, with the identity as node for a
        // negative index. Entry 2 is therefore a plain translation by (2, 10, 0).
        Matrix4x4f node = Matrix4x4f::Identity(), rooted, expected;
        if (indices[i] >= 0)
        {
            const xform& x = transforms[indices[i]];
            node.SetTRS(Vector3f(x.t.x(), x.t.y(), x.t.z()), Quaternionf(x.q.x(), x.q.y(), x.q.z(), x.q.w()),
                        Vector3f(x.s.x(), x.s.y(), x.s.z()));
        }
        MultiplyMatrices4x4(data.rootMatrix, node, rooted);
        MultiplyMatrices4x4(rooted, bind[i], expected);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(out[i].m_Data[k], expected.m_Data[k], 1e-5f) << i << "," << k;
    }
    DestroySkeletonPose(pose, m_Allocator);
}
} // namespace animation_module_tests
} // namespace vorlix
