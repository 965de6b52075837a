/*
 * Makes animator clips, controllers and an avatar with known values, so that a test can work out
 * by hand what an animator should produce. NewAnimatorTestClip turns rows of samples and constants
 * into a muscle clip; OneMachine describes the layers, and NewController builds the constant and
 * attaches the clips. The walk and two-state factories combine these steps. AnimatedValueProbe
 * supplies a component field for the curves to drive, and its class has to be registered before
 * the class table is built.
 */
#include "Runtime/Animation/Testing/AnimatorTestAssets.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"
#include "Runtime/Animation/Testing/AnimatorAssetSamples.h"

#include "Runtime/Animation/Vorlix/Builder/ControllerBuilder.h"
#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Controller/Controller.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include <algorithm>

KELTO_IMPLEMENT_OBJECT(AnimatedValueProbe)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AnimatedValueProbe)

template<class TransferFunction>
void AnimatedValueProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The clips below bind to the Crc32 of this same field name, so a rename has to be made in
    // both places.
    transfer.Transfer(value, "m_Value");
}

void RegisterAnimatedValueProbe()
{
    // Belongs in the registerExtra callback of StartAnimationEngine, which runs before the class
    // table is built.
    RegisterClassCallbacks(AnimatedValueProbe::kClassID, &AnimatedValueProbe::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{
GenericBinding Binding(uint32_t path, int32_t classID, uint32_t attribute)
{
    GenericBinding binding;
    binding.path = path;
    // The binding stores 16 bits, so a class ID above 65535 would lose its upper part and name
    // another class.
    binding.classID = uint16_t(classID);
    binding.attribute = attribute;
    return binding;
}
} // namespace

AnimationClip* NewAnimatorTestClip(const std::vector<std::vector<float>>& frames, float sampleRate,
                                   const std::vector<float>& constants, const std::vector<GenericBinding>& bindings)
{
    AnimationClip* clip = NewAnimationObject<AnimationClip>();
    clip->SetMuscleClipSize(64);
    // A read makes the muscle clip with its defaults.
    std::vector<uint8_t> bytes =
        WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { clip->VirtualTransfer(transfer); });
    // Reads the clip's own bytes back into the same object. This has to come before the muscle
    // clip record is used below, as the read is what makes it.
    ReadTransferBytes(bytes.data(), bytes.size(), 0,
                      [&](StreamReadTransfer& transfer) { clip->VirtualTransfer(transfer); });
    vorlix::memory::Allocator& allocator = clip->GetAllocator();
    vorlix::ClipMuscleConstant& muscle = *clip->GetMuscleClipRecord();
    vorlix::Clip& runtimeClip = *muscle.m_Clip;
    // The first frame sets the curve count. The other frames must have the same length, because
    // row f is copied to f * curves.
    const uint32_t curves = frames.empty() ? 0 : uint32_t(frames[0].size());
    vorlix::DenseClip& dense = runtimeClip.m_DenseClip;
    dense.m_CurveCount = curves;
    dense.m_FrameCount = int32_t(frames.size());
    dense.m_SampleRate = sampleRate;
    dense.m_SampleArraySize = uint32_t(frames.size()) * curves;
    // Asks for at least one element, so that a clip without samples still gets an array.
    float* samples = vorlix::memory::ConstructArray<float>(allocator, std::max<size_t>(dense.m_SampleArraySize, 1));
    // Samples lie frame by frame: with 3 curves, frame 1 starts at sample 3.
    for (size_t f = 0; f < frames.size(); ++f)
        std::copy(frames[f].begin(), frames[f].end(), samples + f * curves);
    dense.m_SampleArray.Set(samples);
    runtimeClip.m_ConstantClip.curveCount = uint32_t(constants.size());
    float* data = vorlix::memory::ConstructArray<float>(allocator, std::max<size_t>(constants.size(), 1));
    std::copy(constants.begin(), constants.end(), data);
    runtimeClip.m_ConstantClip.data.Set(data);
    muscle.m_StartTime = 0.0f;
    // The last frame marks the end: 2 frames at rate 1 last 1 s, and so do 31 frames at rate 30.
    // With one frame or none the length is 1 s. The rate must not be 0 when there are more frames.
    muscle.m_StopTime = frames.size() > 1 ? float(frames.size() - 1) / sampleRate : 1.0f;
    muscle.m_LoopTime = true;
    // The bindings must follow the order of the curves, the dense ones first and then the
    // constants. A Transform position takes three curves in a row, so in the two-state clips the
    // next binding starts at the first constant.
    for (const GenericBinding& binding : bindings)
        clip->GetBindingConstant().genericBindings.push_back(binding);
    return clip;
}

namespace
{
// One state machine of the states under layerCount layers (the first at
// weight 1, the others 0).
vorlix::builder::ControllerDesc OneMachine(const std::vector<vorlix::builder::StateDesc>& states, int layerCount)
{
    vorlix::builder::ControllerDesc desc;
    vorlix::builder::StateMachineDesc machine;
    machine.states = states;
    desc.stateMachines = {machine};
    for (int l = 0; l < layerCount; ++l)
    {
        vorlix::builder::LayerDesc layer;
        // Each layer runs machine 0, so a layer added through layerCount plays the same states.
        layer.stateMachine = 0;
        layer.defaultWeight = l == 0 ? 1.0f : 0.0f;
        desc.layers.push_back(layer);
    }
    return desc;
}

AnimatorController& NewController(const vorlix::builder::ControllerDesc& desc, const std::vector<int>& ikLayers,
                                  const std::vector<AnimationClip*>& clips)
{
    auto* controller = NewAnimationObject<AnimatorController>();
    vorlix::ControllerConstant* constant = vorlix::builder::BuildController(desc, controller->GetAllocator());
    // The entries index the layers that BuildController has just made, so each must be at least 0
    // and below the layer count.
    for (int l : ikLayers)
        constant->m_LayerArray[l]->m_IKPass = true;
    controller->SetConstant(constant);
    // The leaves of the motion sets refer to clips by their position in this list, so the order of
    // the argument matters: Leaf(1) is the second clip.
    for (AnimationClip* clip : clips)
        controller->GetClipList().push_back(PPtr<AnimationClip>(clip));
    // The controller was first woken while empty; this call lets it wake with its constant and
    // clips set.
    controller->AwakeAfterLoad(kAwakePlain);
    return *controller;
}
} // namespace

AnimatorController& NewWalkTestController(float speed, int32_t probeClassID, int layerCount, const std::vector<int>& ikLayers)
{
    using namespace vorlix::builder;
    std::vector<GenericBinding> bindings;
    for (const char* name : {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w"})
    {
        GenericBinding binding = Binding(0, ClassID::Animator, Crc32(name));
        binding.customType = 8; // a muscle-clip slot: no value of its own
        bindings.push_back(binding);
    }
    // Comes after the seven motion bindings and so pairs with the first constant, which gives the
    // probe the value 7.
    bindings.push_back(Binding(0, probeClassID, Crc32("m_Value")));
    // Two frames at rate 1 make a clip of 1 s in which z goes from 0 to speed, so speed is also
    // the distance per second. The last four values of each row are a rotation that stays at
    // identity.
    AnimationClip* walk = NewAnimatorTestClip({{0, 0, 0, 0, 0, 0, 1}, {0, 0, speed, 0, 0, 0, 1}}, 1.0f, {7.0f}, bindings);
    walk->SetName("Walk");
    vorlix::ClipMuscleConstant& muscle = *walk->GetMuscleClipRecord();
    // Points the seven motion slots at dense curves 0 to 6, in the order of the names bound above:
    // three for the position, then four for the rotation.
    for (int32_t c = 0; c < 7; ++c)
        muscle.m_IndexArray[vorlix::kMotionXSlot + c] = c;
    // Repeats the position of the last frame, so the two have to change together.
    muscle.m_MotionStopX.t = vorlix::float4(0.0f, 0.0f, speed, 0.0f);
    // Undoes the looping that NewAnimatorTestClip switches on; the walk ends after 1 s.
    muscle.m_LoopTime = false;

    StateDesc state;
    state.nameID = Crc32("Walk");
    state.pathID = Crc32("Base.Walk");
    state.motionSets = {MotionSetDesc{{BlendTreeNodeDesc::Leaf(0)}, 0}};
    ControllerDesc desc = OneMachine({state}, layerCount);
    return NewController(desc, ikLayers, {walk});
}

Avatar& NewHumanoidTestAvatar()
{
    auto* avatar = NewAnimationObject<Avatar>();
    avatar->SetName("Humanoid");
    // The sample replaces whatever the new avatar's allocator holds and sets both the constant and
    // its size.
    FillSampleHumanoidAvatar(*avatar);
    return *avatar;
}

AnimatorController& NewTwoStateTestController(int32_t probeClassID, int layerCount, const std::vector<int>& ikLayers)
{
    using namespace vorlix::builder;
    const uint32_t bone = Crc32("Bone");
    // The attribute used with the Transform class below; each such binding takes the three curves
    // x, y and z of a row.
    const uint32_t position = 1;
    const uint32_t value = Crc32("m_Value");
    const uint32_t driven = Crc32("Driven");
    // Clip A: bone x 0 → 1 over 1 s (y, z 0), the probe's value 1, "Driven" 1.
    AnimationClip* a = NewAnimatorTestClip({{0, 0, 0}, {1, 0, 0}}, 1.0f, {1.0f, 1.0f},
                                           {Binding(bone, ClassID::Transform, position),
                                            Binding(0, probeClassID, value),
                                            Binding(0, ClassID::Animator, driven)});
    a->SetName("A");
    // Clip B: bone x held at 10, the probe's value 5.
    AnimationClip* b = NewAnimatorTestClip({{10, 0, 0}, {10, 0, 0}}, 1.0f, {5.0f, 0.0f},
                                           {Binding(bone, ClassID::Transform, position),
                                            Binding(0, probeClassID, value),
                                            Binding(0, ClassID::Animator, driven)});
    // B also sets "Driven" to 0 where A sets it to 1, so the parameter tells which clip is
    // playing.
    b->SetName("B");

    StateDesc stateA;
    stateA.nameID = Crc32("A");
    stateA.pathID = Crc32("Base.A");
    stateA.motionSets = {MotionSetDesc{{BlendTreeNodeDesc::Leaf(0)}, 0}};
    // "Go" takes the controller from A to state 1, which is B. B has no transitions, so nothing in
    // this description leads back to A.
    stateA.transitions = {TransitionDesc{1, {ConditionDesc{vorlix::kConditionIfTrue, Crc32("Go")}}, 0.25f}};
    StateDesc stateB;
    stateB.nameID = Crc32("B");
    stateB.pathID = Crc32("Base.B");
    // Leaf(1) is clip b, the second entry of the list handed to NewController below.
    stateB.motionSets = {MotionSetDesc{{BlendTreeNodeDesc::Leaf(1)}, 1}};
    ControllerDesc desc = OneMachine({stateA, stateB}, layerCount);
    // "Driven" has the same ID as the Animator binding in both clips, which is how their constants
    // reach this parameter. "Speed" is declared, but neither state uses it.
    desc.parameters = {{Crc32("Go"), vorlix::ValueType::Trigger},
                       {Crc32("Speed"), vorlix::ValueType::Float},
                       {driven, vorlix::ValueType::Bool}};

    AnimatorController& controller = NewController(desc, ikLayers, {a, b});
    controller.SetName("TwoStates");
    return controller;
}

