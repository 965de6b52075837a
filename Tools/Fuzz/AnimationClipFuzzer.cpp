// libFuzzer target for the animation clip's read transfer: the stored form
// of a clip (curves of every kind, compressed rotations, events, bindings
// and the muscle clip with its runtime constant) read into a fresh clip,
// which is then woken, checked, asked for its range, length and events, its
// muscle clip (when it kept one) sampled by the runtime, written and read
// again. A clip that is not compressed must write the same bytes twice.
// Built by run-fuzz.sh (clang, -fsanitize=fuzzer,address,undefined).
//
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus (clips built in
// code: legacy plain and compressed, an animator clip) and exits.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"

#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
int QuietConsole(int, const char*, va_list) { return 0; }

std::vector<uint8_t> Write(AnimationClip& clip)
{
    return WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { clip.VirtualTransfer(transfer); });
}

void Read(AnimationClip& clip, const uint8_t* data, size_t size)
{
    ReadTransferBytes(data, size, 0, [&](StreamReadTransfer& transfer) { clip.VirtualTransfer(transfer); });
}

void WriteSeed(const std::string& folder, const char* name, AnimationClip& clip)
{
    const std::vector<uint8_t> bytes = Write(clip);
    WriteBytesToFile(bytes.data(), bytes.size(), folder + "/" + name);
}

void WriteSeeds(const std::string& folder)
{
    AnimationClip* clip = NewAnimationObject<AnimationClip>();
    QuaternionCurve rotation;
    rotation.path = "Hips";
    const KeyframeQuaternion keys[2] = {KeyframeQuaternion(0.0f, Quaternionf(0, 0, 0, 1)),
                                        KeyframeQuaternion(1.0f, Quaternionf(0, 1, 0, 0))};
    rotation.curve.Assign(keys, keys + 2);
    clip->GetRotationCurves().push_back(rotation);
    Vector3Curve position;
    position.path = "Hips";
    const KeyframeVector3 positions[1] = {KeyframeVector3(0.5f, Vector3f(0, 1, 0))};
    position.curve.Assign(positions, positions + 1);
    clip->GetPositionCurves().push_back(position);
    FloatCurve alpha;
    alpha.attribute = "m_Color.a";
    alpha.classID = 23;
    const Keyframe alphaKeys[1] = {Keyframe(0.25f, 1.0f)};
    alpha.curve.Assign(alphaKeys, alphaKeys + 1);
    clip->GetFloatCurves().push_back(alpha);
    PPtrCurve sprite;
    sprite.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>()});
    clip->GetPPtrCurves().push_back(sprite);
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "OnStep";
    clip->GetEvents().push_back(event);
    WriteSeed(folder, "legacy", *clip);
    clip->SetCompressed(true);
    WriteSeed(folder, "compressed", *clip);

    AnimationClip* animator = NewAnimationObject<AnimationClip>();
    animator->SetAnimationType(AnimationClip::kGeneric);
    animator->SetMuscleClipSize(1024);
    Write(*animator);
    vorlix::ClipMuscleConstant& muscle = *animator->GetMuscleClipRecord();
    vorlix::builder::ClipBuilder builder;
    builder.AddStreamedCurve(std::vector<vorlix::builder::CubicKey>{{0.0f, 0, 0, 1, 0}, {1.0f, 0, 0, 0, 1}});
    builder.SetDenseFrames(2, 10.0f, 0.0f);
    builder.AddDenseCurve({0.25f, 0.5f});
    builder.AddConstantCurve(3.0f);
    builder.SetBinding({{11, vorlix::ValueType::Float}, {12, vorlix::ValueType::Float}, {13, vorlix::ValueType::Float}});
    muscle.m_Clip = builder.Build(animator->GetAllocator());
    muscle.m_IndexArray[vorlix::kMotionXSlot] = 0;
    muscle.m_IndexArray[vorlix::kRootXSlot] = 1;
    animator->GetBindingConstant().genericBindings.push_back(GenericBinding{});
    WriteSeed(folder, "animator", *animator);
    DestroySingleObject(animator);
    DestroySingleObject(clip);
}

void Exercise(AnimationClip& clip)
{
    clip.AwakeAfterLoad(kAwakePlain);
    clip.CheckConsistency();
    clip.GetRange();
    clip.GetLength();
    if (clip.HasEvents())
        clip.FireAnimationEvents(clip, 0.9f, 0.1f);
    if (const vorlix::ClipMuscleConstant* muscle = clip.GetMuscleClip())
    {
        // What the reader kept passed the runtime's checks: sample it.
        if (const vorlix::Clip* curves = muscle->m_Clip.Get())
        {
            const uint32_t count = vorlix::GetClipCurveCount(*curves);
            if (count > 0 && count < 100000)
            {
                vorlix::ClipMemory* memory = vorlix::CreateClipMemory(*curves, int32_t(count), clip.GetAllocator());
                std::vector<float> values(count);
                for (float time : {0.0f, 0.5f, 2.0f, 0.25f})
                    vorlix::SampleClip(*curves, time, *memory, values.data());
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartAnimationEngine();
    if (const char* seeds = std::getenv("KELTO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    SetConsoleOutputHook(&QuietConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AnimationClip* clip = NewAnimationObject<AnimationClip>();
    Read(*clip, data, size);
    Exercise(*clip);
    const std::vector<uint8_t> first = Write(*clip);
    AnimationClip* copy = NewAnimationObject<AnimationClip>();
    Read(*copy, first.data(), first.size());
    Exercise(*copy);
    if (!clip->GetCompressed() && Write(*copy) != first)
        std::abort(); // what was accepted must come back the same
    DestroySingleObject(copy);
    DestroySingleObject(clip);
    return 0;
}
