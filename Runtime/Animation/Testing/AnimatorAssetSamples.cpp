/*
 * Builds a sample humanoid avatar and a sample two-layer controller directly in the allocators of
 * the assets they are given. Both functions reset the allocator, describe the content, let the
 * record builders turn it into a constant and attach that constant to the asset. They then measure
 * the allocator with UsedBytes, which gives the right size only because the chain held nothing
 * else.
 */
#include "Runtime/Animation/Testing/AnimatorAssetSamples.h"

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"

#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Builder/ControllerBuilder.h"
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/Testing/HumanoidFixture.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include <cstring>

namespace
{
// Every byte the constant's records took from a fresh chain.
uint32_t UsedBytes(const vorlix::memory::ChainedAllocator& allocator)
{
    size_t used = 0;
    // Written as b + 1 < count so that an empty chain does not wrap. Blocks before the last count
    // with their full capacity, as their used part is not recorded: a full-size block of 4096 and
    // 300 bytes in the last give 4396.
    for (size_t b = 0; b + 1 < allocator.GetBlockCount(); ++b)
        used += allocator.GetBlockCapacity(b);
    return uint32_t(used + allocator.GetLastBlockUsed());
}
} // namespace

void FillSampleHumanoidAvatar(Avatar& avatar)
{
    vorlix::memory::ChainedAllocator& allocator = avatar.GetAllocator();
    // Frees the records of any earlier constant, so pointers into them are dead from here on.
    allocator.Reset();
    vorlix::testing::HumanoidOptions options;
    options.fingers = false;
    options.hasLeftHand = false;
    options.hasRightHand = false;
    const vorlix::builder::HumanDesc desc = vorlix::testing::MakeHumanoidDesc(options);
    vorlix::Human* human = vorlix::builder::BuildHuman(desc, allocator);
    // The avatar's skeleton is the human's: the index maps are identities.
    vorlix::Skeleton* skeleton = vorlix::builder::BuildSkeleton(desc.nodes, desc.axes, allocator);
    // One pose record fills both pose arguments below, so a change made through one is seen
    // through the other.
    vorlix::SkeletonPose* pose = vorlix::builder::BuildSkeletonPose(desc.referencePose, allocator);
    vorlix::AvatarConstant* constant = vorlix::CreateAvatarConstant(skeleton, pose, pose, human, nullptr, nullptr, -1,
                                                                    vorlix::xform(), allocator);
    // The name IDs get an array of their own with the same order as the skeleton's nodes, so index
    // i names node i.
    auto* names = static_cast<uint32_t*>(allocator.Allocate(skeleton->m_Count * sizeof(uint32_t), 4));
    std::memcpy(names, skeleton->m_ID.Get(), skeleton->m_Count * sizeof(uint32_t));
    constant->m_SkeletonNameIDCount = skeleton->m_Count;
    constant->m_SkeletonNameIDArray.Set(names);
    avatar.SetConstant(constant);
    // Measured after the name array has been allocated, so that its bytes are part of the size.
    avatar.SetAvatarSize(UsedBytes(allocator));
}

void FillSampleGenericController(AnimatorController& controller)
{
    using namespace vorlix::builder;
    const uint32_t speed = Crc32("Speed"), moving = Crc32("Moving"), grounded = Crc32("Grounded"),
                   jump = Crc32("Jump"), idle = Crc32("Idle"), move = Crc32("Move");
    BlendTreeNodeDesc blend;
    blend.parameterX = speed;
    // Children are indices into the node list of the motion set: nodes 1 and 2 are the leaves for
    // clips 0 and 1 that follow this node in moveState.
    blend.children = {1, 2};
    // One threshold per child, in the same order. A Speed of 0.5, the default set below, lies
    // midway between the two clips.
    blend.thresholds = {0.0f, 1.0f};
    StateDesc idleState;
    idleState.nameID = idle;
    idleState.pathID = Crc32("Base.Idle");
    idleState.motionSets = {MotionSetDesc{{BlendTreeNodeDesc::Leaf(0)}, 0}};
    // The target is an index into machine.states: 1 is the Move state here, and 0 in the
    // transition back is the Idle state. Reordering the states means changing both.
    idleState.transitions = {TransitionDesc{1, {ConditionDesc{vorlix::kConditionIfTrue, moving}}, 0.25f}};
    StateDesc moveState;
    moveState.nameID = move;
    moveState.pathID = Crc32("Base.Move");
    moveState.motionSets = {MotionSetDesc{{blend, BlendTreeNodeDesc::Leaf(0), BlendTreeNodeDesc::Leaf(1)}, 0}};
    moveState.transitions = {TransitionDesc{0, {ConditionDesc{vorlix::kConditionIfFalse, moving}}, 0.25f}};
    StateMachineDesc machine;
    machine.states = {idleState, moveState};
    ControllerDesc desc;
    desc.stateMachines = {machine};
    LayerDesc base;
    base.stateMachine = 0;
    LayerDesc upper;
    // Both layers name machine 0, so they share a single state machine description.
    upper.stateMachine = 0;
    upper.motionSet = 0;
    upper.defaultWeight = 0.5f;
    upper.syncedLayerAffectsTiming = true;
    desc.layers = {base, upper};
    desc.parameters = {{speed, vorlix::ValueType::Float},
                       {moving, vorlix::ValueType::Bool},
                       {grounded, vorlix::ValueType::Bool},
                       {jump, vorlix::ValueType::Trigger}};

    vorlix::memory::ChainedAllocator& allocator = controller.GetAllocator();
    allocator.Reset();
    vorlix::ControllerConstant* constant = BuildController(desc, allocator);
    vorlix::ValueArray& defaults = *constant->m_DefaultValues;
    // The default values are grouped by type, so an index counts the parameters of that type
    // alone. Speed is float 0; Moving is bool 0 and Grounded bool 1, although Grounded is third in
    // the parameter list. Adding or moving a parameter can shift these indices.
    defaults.m_FloatValues.Get()[0] = 0.5f;
    defaults.m_BoolValues.Get()[1] = true; // grounded
    controller.SetConstant(constant);
    controller.SetControllerSize(UsedBytes(allocator));
    AnimatorController::NameTable& names = controller.GetNameTable();
    // A hash cannot be turned back into text, so the table has to store each name under the same
    // Crc32 that the descriptions above use.
    for (const char* name : {"Speed", "Moving", "Grounded", "Jump", "Idle", "Move", "Base.Idle", "Base.Move", "Walk", "Run"})
        names[Crc32(name)] = name;
}
