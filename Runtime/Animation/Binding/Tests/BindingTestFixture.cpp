/*
 * Starts and stops the engine state that the binding tests run in, and builds their objects from
 * code. SetUp creates the binding cache, then starts the engine with a hook that registers the
 * needed classes; TearDown undoes this in reverse. Tests build hierarchies with Make and clips
 * with NewSetTestClip, whose bindings come from TransformBindingOf and FloatBindingOf.
 */
#include "Runtime/Animation/Binding/Tests/BindingTestFixture.h"

#include "Runtime/Animation/AnimationClassList.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"

#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"

#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include "Runtime/Renderers/MeshRenderingClassList.h"
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include <algorithm>

KELTO_IMPLEMENT_OBJECT(AnimatedFields)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AnimatedFields)

template<class TransferFunction>
void AnimatedFields::Transfer(TransferFunction& transfer)
{
    // The base class data comes first, and the order of the calls below is the order in the
    // stream.
    Super::Transfer(transfer);
    transfer.Transfer(speed, "m_Speed");
    transfer.Transfer(visible, "m_Visible");
    transfer.Transfer(shownAsBool, "m_ShownAsBool", kMetaBoolByte);
    transfer.Transfer(plainByte, "m_PlainByte");
    // Three one-byte fields precede this, so the stream is padded before the next float.
    transfer.Align();
    transfer.Transfer(hidden, "m_Hidden", kMetaNotAnimatable);
    transfer.Transfer(count, "m_Count");
    transfer.Transfer(color, "m_Color");
}

void AnimatedFields::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Calls with another mode reach the base class but are not counted.
    if (mode == AwakeMode(16))
        ++animatedWakeUps;
}

namespace
{
void RegisterBindingTestClasses()
{
    RegisterMeshRenderingClasses();
    RegisterAnimationClasses();
    RegisterClassCallbacks(AnimatedFields::kClassID, &AnimatedFields::RegisterClass, nullptr, nullptr, nullptr);
}
} // namespace

void BindingTest::SetUp()
{
    // The cache exists before any class hook runs.
    CreateAnimationBindingCache();
    StartRenderingEngine(&RegisterBindingTestClasses);
}

void BindingTest::TearDown()
{
    // The engine stops while the cache still exists, the mirror image of SetUp.
    StopRenderingEngine();
    ReleaseAnimationBindingCache();
}

Kelto::GameObject& BindingTest::Make(const char* name, Transform* parent,
                                     std::initializer_list<const char*> components)
{
    Kelto::GameObject& gameObject = *Kelto::CreateGameObject(name, {"Transform"});
    for (const char* component : components)
        Kelto::AddComponent(gameObject, component, nullptr);
    // The parent is set after the components are added. Without a parent the object stays at the
    // top level.
    if (parent != nullptr)
        T(gameObject).SetParent(parent, Transform::kKeepLocalValues);
    return gameObject;
}

AnimationClip* NewSetTestClip(uint32_t animatedCurves, const std::vector<float>& constants,
                              const std::vector<GenericBinding>& bindings)
{
    // List animated bindings before constant ones: values are assigned in binding order, with the
    // dense curves first and the constants after them. A position or scale takes 3 values, a
    // rotation 4 and a float 1.
    AnimationClip* clip = NewAnimationObject<AnimationClip>();
    clip->SetMuscleClipSize(64);
    // A read makes the muscle clip with its defaults.
    std::vector<uint8_t> bytes =
        WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { clip->VirtualTransfer(transfer); });
    // Reading the clip's own bytes back must come before the edits below, which reach into the
    // muscle clip.
    ReadTransferBytes(bytes.data(), bytes.size(), 0,
                      [&](StreamReadTransfer& transfer) { clip->VirtualTransfer(transfer); });
    // The new arrays come from the clip's own allocator, like the record they are attached to.
    vorlix::memory::Allocator& allocator = clip->GetAllocator();
    vorlix::Clip* runtimeClip = clip->GetMuscleClipRecord()->m_Clip.Get();
    runtimeClip->m_DenseClip.m_CurveCount = animatedCurves;
    runtimeClip->m_DenseClip.m_FrameCount = 1;
    runtimeClip->m_DenseClip.m_SampleRate = 30.0f;
    // With a single frame the sample count equals the curve count; more frames would multiply it.
    runtimeClip->m_DenseClip.m_SampleArraySize = animatedCurves;
    runtimeClip->m_DenseClip.m_SampleArray.Set(vorlix::memory::ConstructArray<float>(allocator, animatedCurves));
    runtimeClip->m_ConstantClip.curveCount = uint32_t(constants.size());
    float* data = vorlix::memory::ConstructArray<float>(allocator, constants.size());
    std::copy(constants.begin(), constants.end(), data);
    runtimeClip->m_ConstantClip.data.Set(data);
    for (const GenericBinding& binding : bindings)
        clip->GetBindingConstant().genericBindings.push_back(binding);
    return clip;
}

GenericBinding TransformBindingOf(uint32_t path, uint32_t attribute)
{
    GenericBinding binding;
    binding.path = path;
    // 1 is a position, 2 a rotation and 3 a scale.
    binding.attribute = attribute;
    binding.classID = ClassID::Transform;
    return binding;
}

GenericBinding FloatBindingOf(uint32_t path, int32_t classID, uint32_t attribute, uint8_t customType)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    // The binding stores the class in 16 bits, so a larger ID would be cut off.
    binding.classID = uint16_t(classID);
    binding.customType = customType;
    return binding;
}
