// Animator bindings: transforms, floats and references bound for one
// animator with and without a transform hierarchy, the constant-binding
// drop, defaults, destruction, and the write-back.
#include "Runtime/Animation/Binding/AnimatorBindings.h"
#include "Runtime/Animation/Binding/Tests/BindingTestFixture.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Memory/VorlixAllocator.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"

#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Builder/ControllerBuilder.h"
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include <cmath>
#include <vector>

namespace
{
using vorlix::float4;
using vorlix::ValueType;

// Copies the four lanes to plain memory with an unaligned store and picks one. lane must be 0 to
// 3; for a quaternion lane 3 is w.
float Lane(const float4& value, int lane)
{
    float lanes[4];
    _mm_storeu_ps(lanes, value.v);
    return lanes[lane];
}

// A test builds the controller first, then the set from it, then m_Generic from both. The objects
// behind these pointers come from m_Allocator, while avatars and poses come from m_Records.
// Pointers a test does not fill stay null.
class AnimatorBindingsTest : public BindingTest
{
protected:
    void TearDown() override
    {
        // These calls run before the base class stops the engine. They have to accept null: the
        // constant-drop test, for one, never sets m_Generic, m_AvatarBindings or m_Values.
        DestroyAnimatorGenericBindings(m_Generic, m_Allocator);
        DestroyAvatarTransformBindings(m_AvatarBindings, m_Allocator);
        vorlix::DestroyValueArray(m_Values, m_Allocator);
        DestroyAnimationSetBindings(m_Set, m_Allocator);
        vorlix::DestroyControllerConstant(m_Controller, m_Allocator);
        BindingTest::TearDown();
    }

    // Two layers; layer l's mask weighs the path rootMotionID by weights[l].
    vorlix::ControllerConstant& MakeController(uint32_t maskedID = 0, std::vector<float> weights = {})
    {
        // weights may hold at most two entries, because entry l goes to layer l of the two. With
        // no weights the layers keep no mask.
        vorlix::builder::ControllerDesc desc;
        desc.layers.resize(2);
        desc.parameters.push_back({Crc32("Speed"), ValueType::Float});
        m_Controller = vorlix::builder::BuildController(desc, m_Allocator);
        // Speed is the only parameter and therefore float value 0. The 0.75 differs from the 7 a
        // test gives the component field, so a default shows which source it came from.
        m_Controller->m_DefaultValues.Get()->m_FloatValues.Get()[0] = 0.75f;
        for (size_t l = 0; l < weights.size(); ++l)
        {
            // The mask and its one element come from m_Allocator, the same allocator TearDown
            // passes to DestroyControllerConstant.
            auto* mask = vorlix::memory::Construct<vorlix::SkeletonMask>(m_Allocator);
            auto* element = vorlix::memory::ConstructArray<vorlix::SkeletonMaskElement>(m_Allocator, 1);
            *element = {maskedID, weights[l]};
            mask->m_Count = 1;
            mask->m_Data.Set(element);
            m_Controller->m_LayerArray.Get()[l]->m_SkeletonMask.Set(mask);
        }
        return *m_Controller;
    }

    AnimationSetBindings& MakeSet(AnimationClip* clip)
    {
        // Call MakeController before this, since m_Controller is null until then. The clip is
        // handed over by instance ID, not by pointer.
        m_Set = CreateAnimationSetBindings(m_Controller, {clip->GetInstanceID()}, m_Allocator);
        return *m_Set;
    }

    // An avatar of the given node paths (node 0 the root, parents by index)
    // with a reference pose and, for optimised hierarchies, name IDs.
    vorlix::AvatarConstant* MakeAvatar(const std::vector<vorlix::builder::NodeDesc>& nodes,
                                       const std::vector<vorlix::xform>& pose, const std::vector<uint32_t>& names,
                                       int32_t rootMotionBone = -1)
    {
        // Skeleton, pose, name IDs and avatar are allocated from m_Records. TearDown makes no
        // destroy call for them, so they last as long as that allocator.
        vorlix::Skeleton* skeleton = vorlix::builder::BuildSkeleton(nodes, {}, m_Records);
        vorlix::SkeletonPose* reference = vorlix::builder::BuildSkeletonPose(pose, m_Records);
        // The one reference pose fills both pose arguments.
        vorlix::AvatarConstant* avatar = vorlix::CreateAvatarConstant(skeleton, reference, reference, nullptr, nullptr,
                                                                      nullptr, rootMotionBone, vorlix::xform(), m_Records);
        // names may be empty: the count is then 0 and the copy does nothing.
        auto* ids = vorlix::memory::ConstructArray<uint32_t>(m_Records, names.size());
        std::copy(names.begin(), names.end(), ids);
        avatar->m_SkeletonNameIDCount = uint32_t(names.size());
        avatar->m_SkeletonNameIDArray.Set(ids);
        return avatar;
    }

    vorlix::ValueArray& Values()
    {
        // Takes the layout from m_Generic, which must be set by now. Call it once per test,
        // because TearDown destroys only the array m_Values points to at the end.
        m_Values = vorlix::CreateValueArray(*m_Generic->bindingConstant->values, m_Allocator);
        return *m_Values;
    }

    vorlix::memory::VorlixAllocator m_Allocator{kMemAnimation};
    vorlix::memory::ChainedAllocator m_Records;
    vorlix::ControllerConstant* m_Controller = nullptr;
    AnimationSetBindings* m_Set = nullptr;
    AvatarTransformBindings* m_AvatarBindings = nullptr;
    AnimatorGenericBindings* m_Generic = nullptr;
    vorlix::ValueArray* m_Values = nullptr;
};

// A hierarchy Root / A (fields), B, C and a clip animating Root's position,
// A's rotation and A's speed, holding B's position, C's position and C's
// scale constant.
struct Scene
{
    Kelto::GameObject *root, *a, *b, *c;
    AnimatedFields* fields;
};

// Each row binds the same clip to a fresh hierarchy and counts the transform curves that remain.
// The two animated bindings stay in each row; a constant one goes only if dropping is allowed and
// the scene already holds nearly the same value.
TEST_F(AnimatorBindingsTest, ConstantTransformBindingsEqualToTheSceneAreDropped)
{
    const uint32_t pa = Crc32("A"), pb = Crc32("B"), pc = Crc32("C");
    // The 8 dense curves are Root's position (3), A's rotation (4) and m_Speed (1). The nine
    // constants follow in binding order: 1, 2, 3 for B's position, 4, 5, 6 for C's position and 2,
    // 2, 2 for C's scale.
    AnimationClip* clip = NewSetTestClip(8, {1, 2, 3, 4, 5, 6, 2, 2, 2},
                                         {TransformBindingOf(0, 1), TransformBindingOf(pa, 2),
                                          FloatBindingOf(pa, AnimatedFields::kClassID, Crc32("m_Speed")),
                                          TransformBindingOf(pb, 1), TransformBindingOf(pc, 1), TransformBindingOf(pc, 3)});
    MakeController();
    AnimationSetBindings& set = MakeSet(clip);
    // Six bindings went in, but m_Speed is no transform binding, which leaves five.
    ASSERT_EQ(set.transformBindingCount, 5u);
    ASSERT_EQ(set.animatedTransformCount, 2u);

    struct Row
    {
        int perturbed; // transform binding whose scene value is moved, −1 none
        float delta;
        bool allow;
        // Transform curves expected to remain, from 2 (only the animated ones) to 5.
        size_t kept;
    };
    // A delta of 5e-6 still counts as equal, 2e-5 does not, and NaN counts as different. The
    // counts also show that dropping works from the end: moving binding 3 keeps 4 curves, so
    // binding 2 stays although it equals the scene.
    const Row rows[] = {
        {-1, 0.0f, true, 2},    {2, 2e-5f, true, 3}, {2, 5e-6f, true, 2},     {3, 2e-5f, true, 4},
        {4, 2e-5f, true, 5},    {4, std::nanf(""), true, 5}, {-1, 0.0f, false, 5},
    };
    for (const Row& row : rows)
    {
        Kelto::GameObject& root = Make("Root");
        Make("A", &T(root), {"AnimatedFields"});
        Transform& b = T(Make("B", &T(root)));
        Transform& c = T(Make("C", &T(root)));
        b.SetLocalPosition(Vector3f(1, 2, 3));
        c.SetLocalPosition(Vector3f(4, 5, 6));
        c.SetLocalScale(Vector3f(2, 2, 2));
        if (row.perturbed >= 0)
        {
            // B and C are told apart by path, because the order of their bindings in the set
            // depends on the path hashes.
            const TransformBinding& binding = set.transformBindings[row.perturbed];
            Transform& target = binding.path == pb ? b : c;
            // Attribute 1 is a position. The only other kind among the constant bindings is C's
            // scale.
            if (binding.attribute == 1)
                target.SetLocalPosition(target.GetLocalPosition() + Vector3f(row.delta, 0, 0));
            else
                target.SetLocalScale(target.GetLocalScale() + Vector3f(0, 0, row.delta));
        }
        // row.allow permits the drop, and the true after it says that a transform hierarchy
        // exists. With 2 curves kept, the value layout checked below has 3 entries: m_Speed and
        // the two transforms.
        AnimatorGenericBindings* generic =
            CreateAnimatorGenericBindings(set, T(root), nullptr, m_Controller, row.allow, true, m_Allocator);
        EXPECT_EQ(generic->transformCurveCount, row.kept) << row.perturbed << " " << row.delta;
        EXPECT_EQ(generic->allConstantsSkipped, row.allow && row.kept == 2) << row.perturbed;
        // The value layout loses exactly the dropped transform values.
        EXPECT_EQ(generic->bindingConstant->values->m_Count, 1u + row.kept) << row.perturbed;
        // The bindings are local to the row, so TearDown cannot free them. The hierarchy goes as
        // well, and the next row starts from unmoved objects.
        DestroyAnimatorGenericBindings(generic, m_Allocator);
        Kelto::DestroyObjectChecked(&root, false);
    }
}

// Follows one set of bindings through its life: creation, defaults read from the scene, write-back
// with and without the root, and further writes after two targets are destroyed.
TEST_F(AnimatorBindingsTest, HierarchyBindingsWriteBackAndSurviveDestroyedTargets)
{
    const uint32_t pa = Crc32("A"), pb = Crc32("B"), pc = Crc32("C");
    // With no constants the transform bindings are all animated. The bindings use 3 + 4 + 1 + 1 +
    // 3 + 3 = 15 of the 18 curves.
    AnimationClip* clip = NewSetTestClip(18, {},
                                         {TransformBindingOf(0, 1), TransformBindingOf(pa, 2),
                                          FloatBindingOf(pa, AnimatedFields::kClassID, Crc32("m_Speed")),
                                          FloatBindingOf(0, ClassID::Animator, Crc32("Speed")),
                                          TransformBindingOf(pb, 1), TransformBindingOf(pc, 1)});
    MakeController();
    AnimationSetBindings& set = MakeSet(clip);
    Kelto::GameObject& root = Make("Root");
    Kelto::GameObject& a = Make("A", &T(root), {"AnimatedFields"});
    Kelto::GameObject& b = Make("B", &T(root));
    Kelto::GameObject& c = Make("C", &T(root));
    auto& fields = *static_cast<AnimatedFields*>(a.QueryComponentExactClass(AnimatedFields::kClassID));
    // Speed 7, A's y rotation and C's z of 9 must be set before the bindings are created, because
    // the defaults checked further down are taken from the scene at that time.
    fields.speed = 7.0f;
    T(a).SetLocalRotation(Quaternionf(0, 1, 0, 0));
    T(c).SetLocalPosition(Vector3f(0, 0, 9));

    // A generic avatar binds no node transforms: its nodes are driven by curves.
    vorlix::AvatarConstant* avatar = MakeAvatar({{-1, 0}, {0, pa}}, {vorlix::xform(), vorlix::xform()}, {});
    m_AvatarBindings = CreateAvatarTransformBindings(T(root), avatar, true, m_Allocator);
    EXPECT_EQ(m_AvatarBindings->nodeCount, 2);
    EXPECT_EQ(m_AvatarBindings->nodeTransforms[0], nullptr);
    EXPECT_EQ(m_AvatarBindings->nodeTransforms[1], nullptr);
    EXPECT_EQ(m_AvatarBindings->changeMask, 0u);

    // Dropping is off here, so the four transform bindings stay: three positions and A's rotation.
    m_Generic = CreateAnimatorGenericBindings(set, T(root), avatar, m_Controller, false, true, m_Allocator);
    AnimatorGenericBindings& generic = *m_Generic;
    ASSERT_EQ(generic.transformCurveCount, 4u);
    EXPECT_TRUE(HasRootTransformBinding(generic));
    EXPECT_EQ(generic.rootPositionIndex, 0);
    // Root has a position binding but no rotation binding, and -1 stands for the missing one.
    EXPECT_EQ(generic.rootRotationIndex, -1);
    EXPECT_EQ(generic.changeMask, Transform::kPositionChanged | Transform::kRotationChanged);
    EXPECT_FALSE(generic.hasRectTransform);
    // The node map of the avatar's node A: its rotation value.
    const int32_t* map = generic.bindingConstant->nodeValueMap;
    ASSERT_NE(map, nullptr);
    // The map has three entries per node, with the position at offset 0 and the rotation at offset
    // 1. Node 1 starts at entry 3, so entry 4 holds quaternion value 0 and entry 3 holds -1 for no
    // position.
    EXPECT_EQ(map[3 * 1 + 1], 0);
    EXPECT_EQ(map[3 * 1 + 0], -1);

    // Defaults: the scene's current values, the field's value, the
    // controller's default of the driven parameter.
    const vorlix::ValueArray& defaults = *generic.bindingConstant->defaultValues;
    ASSERT_EQ(defaults.m_FloatCount, 2u);
    // The map gives the value index of parameter 0. As there are exactly two floats, 1 -
    // speedValue is the index of A's m_Speed.
    const int32_t speedValue = set.animationSet->m_ParameterMap[0];
    ASSERT_GE(speedValue, 0);
    EXPECT_EQ(defaults.m_FloatValues.Get()[speedValue], 0.75f);
    EXPECT_EQ(defaults.m_FloatValues.Get()[1 - speedValue], 7.0f);
    EXPECT_EQ(Lane(defaults.m_QuaternionValues.Get()[0], 1), 1.0f);
    // Positions come before the rotation in the set, so transform bindings 0 to 2 line up with
    // position values 0 to 2, and index 3 is A's rotation.
    const int32_t cIndex = set.transformBindings[2].path == pc ? 2 : 1; // positions: root, then B and C by hash
    EXPECT_EQ(Lane(defaults.m_PositionValues.Get()[cIndex], 2), 9.0f);

    // Write-back: the root skipped, then written on its own; a rotation of
    // zero length becomes the identity.
    vorlix::ValueArray& values = Values();
    // Each position gets its index plus one as x, so Root's value is 1 and C's is cIndex + 1. A
    // value written to the wrong target would show.
    for (uint32_t p = 0; p < values.m_PositionCount; ++p)
        values.m_PositionValues.Get()[p] = float4(float(p) + 1.0f, 0, 0, 0);
    values.m_QuaternionValues.Get()[0] = float4(0, 0, 0, 0);
    // The last argument names the transform to leave out, which is why Root's x is still 0
    // afterwards.
    WriteTransformValues(generic, values, &T(root));
    EXPECT_EQ(T(root).GetLocalPosition().x, 0.0f);
    EXPECT_EQ(T(c).GetLocalPosition().x, float(cIndex) + 1.0f);
    const Quaternionf identity = T(a).GetLocalRotation();
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_EQ(identity.x + identity.y + identity.z, 0.0f);
    EXPECT_NE(T(c).GetPendingChangeMask() & Transform::kPositionChanged, 0);
    // Writing only marks a change as pending on the transform; this call sends the changes and
    // clears the mask.
    SendTransformChanges(T(root), &generic, m_AvatarBindings);
    EXPECT_EQ(T(c).GetPendingChangeMask(), 0);
    WriteRootTransformValues(generic, values, T(root));
    EXPECT_EQ(T(root).GetLocalPosition().x, 1.0f);
    // The length is 5, so the written rotation is normalised to z = 3/5 and w = 4/5. Passing null
    // below leaves no transform out.
    values.m_QuaternionValues.Get()[0] = float4(0, 0, 3, 4);
    WriteTransformValues(generic, values, nullptr);
    EXPECT_FLOAT_EQ(T(a).GetLocalRotation().z, 0.6f);
    EXPECT_FLOAT_EQ(T(a).GetLocalRotation().w, 0.8f);

    // Destroying A and B: their curves go unbound, C still reads its own value.
    Kelto::DestroyObjectChecked(&a, false);
    Kelto::DestroyObjectChecked(&b, false);
    // Float curves are indexed like the float values, so this is A's m_Speed curve. Transform
    // curve 3 below is A's rotation.
    EXPECT_EQ(generic.floatCurves[1 - speedValue].targetType, kUnbound);
    EXPECT_EQ(generic.transformCurves[3].targetObject, nullptr);
    values.m_PositionValues.Get()[cIndex] = float4(-5, 0, 0, 0);
    WriteTransformValues(generic, values, nullptr);
    EXPECT_EQ(T(c).GetLocalPosition().x, -5.0f);
    // No expectation follows: the call only has to get through while the m_Speed curve has lost
    // its target.
    const float speeds[2] = {1.0f, 2.0f};
    WriteFloatValues(generic.floatCurves, generic.floatCurveCount, speeds);
}

// Covers an animator whose skeleton nodes have no transforms of their own: exposed children follow
// nodes of the avatar pose, and curves are matched to nodes by path hash.
TEST_F(AnimatorBindingsTest, OptimisedHierarchyBindsExposedChildrenToSkeletonNodes)
{
    const uint32_t body = Crc32("Body"), hips = Crc32("Body/Hips");
    vorlix::xform hipsPose;
    hipsPose.t = float4(0, 1.5f, 0, 0);
    // Node 2 has the path Body/Hips but the name Hips, so its path and name hashes differ; for
    // Body they are the same. The final 1 makes Body the root-motion bone.
    vorlix::AvatarConstant* avatar = MakeAvatar({{-1, 0}, {0, body}, {1, hips}},
                                                {vorlix::xform(), vorlix::xform(), hipsPose},
                                                {0, body, Crc32("Hips")}, 1);
    Kelto::GameObject& root = Make("Root");
    Kelto::GameObject& bodyObject = Make("Body", &T(root), {"AnimatedFields"});
    Kelto::GameObject& meshObject = Make("Mesh", &T(root), {"SkinnedMeshRenderer"});
    // Stray matches no node name and has no skinned mesh, so it is not among the two exposed
    // transforms.
    Make("Stray", &T(root));
    Mesh* mesh = NewAnimationObject<Mesh>();
    // The root bone is given by path hash, which leads to node 2.
    mesh->SetRootBoneNameHash(hips);
    meshObject.QueryComponent<SkinnedMeshRenderer>()->SetMesh(mesh->GetInstanceID());

    m_AvatarBindings = CreateAvatarTransformBindings(T(root), avatar, false, m_Allocator);
    ASSERT_EQ(m_AvatarBindings->exposedCount, 2u);
    EXPECT_EQ(m_AvatarBindings->exposed[0].transform, &T(bodyObject));
    EXPECT_EQ(m_AvatarBindings->exposed[0].skeletonIndex, 1);
    // The skinned mesh follows its root bone's node, not its own name's.
    EXPECT_EQ(m_AvatarBindings->exposed[1].transform, &T(meshObject));
    EXPECT_EQ(m_AvatarBindings->exposed[1].skeletonIndex, 2);
    EXPECT_EQ(m_AvatarBindings->changeMask, 0u);

    // The nodes above Hips are identity, so its global pose equals its local one and the mesh ends
    // up at y = 1.5.
    const std::vector<vorlix::xform> globalPose = {vorlix::xform(), vorlix::xform(), hipsPose};
    vorlix::SkeletonPose* global = vorlix::builder::BuildSkeletonPose(globalPose, m_Records);
    WriteExposedTransforms(*m_AvatarBindings, *global);
    EXPECT_FLOAT_EQ(T(meshObject).GetPosition().y, 1.5f);

    // Layer 0 weighs the root-motion bone (Body) 0, layer 1 weighs it 1.
    MakeController(body, {0.0f, 1.0f});
    // The 6 curves are a rotation (4) and two floats. Hips has no transform in the scene, so its
    // binding yields no transform curve, yet it still gets a value in the node map.
    AnimationClip* clip = NewSetTestClip(6, {},
                                         {TransformBindingOf(hips, 2),
                                          FloatBindingOf(body, AnimatedFields::kClassID, Crc32("m_Speed")),
                                          FloatBindingOf(Crc32("Nowhere"), AnimatedFields::kClassID, Crc32("m_Speed"))});
    AnimationSetBindings& set = MakeSet(clip);
    m_Generic = CreateAnimatorGenericBindings(set, T(root), avatar, m_Controller, true, false, m_Allocator);
    AnimatorGenericBindings& generic = *m_Generic;
    EXPECT_EQ(generic.transformCurveCount, 0u);
    EXPECT_FALSE(HasRootTransformBinding(generic));
    ASSERT_EQ(generic.floatCurveCount, 2u);
    // The binding on a path that names no skeleton node stays unbound.
    int bound = 0;
    // Counts bound curves instead of naming an index, so the check does not depend on how the two
    // paths sort.
    for (size_t i = 0; i < 2; ++i)
        bound += generic.floatCurves[i].targetType == kBoundFloat;
    EXPECT_EQ(bound, 1);
    // Entry 3 * 2 + 1 = 7 is the rotation of node 2, Hips, and refers to quaternion value 0.
    EXPECT_EQ(generic.bindingConstant->nodeValueMap[3 * 2 + 1], 0);
    // A layer takes part in root motion according to the mask weight of the root-motion bone: 0
    // gives false, 1 gives true.
    EXPECT_FALSE(generic.bindingConstant->layerRootMotion[0]);
    EXPECT_TRUE(generic.bindingConstant->layerRootMotion[1]);
    // Without a hierarchy the defaults come from the avatar's reference pose.
    EXPECT_EQ(Lane(generic.bindingConstant->defaultValues->m_QuaternionValues.Get()[0], 3), 1.0f);
}
} // namespace
