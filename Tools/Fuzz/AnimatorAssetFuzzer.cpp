// libFuzzer target for the avatar's and the animator controller's read
// transfers: the first byte picks the asset (even: Avatar, odd:
// AnimatorController), the rest is its stored form, read into a fresh asset
// that is then woken and checked. What the reader kept passed the runtime's
// checks: the avatar is asked whether it is human, the controller builds its
// set bindings over its clips and names its IDs. Both are written and read
// again, and must write the same bytes twice.
// Built by run-fuzz.sh (clang, -fsanitize=fuzzer,address,undefined).
//
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus (the data builder's
// humanoid avatar and generic controller) and exits.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"
#include "Runtime/Animation/Testing/AnimatorAssetSamples.h"

#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"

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

std::vector<AnimationClip*> s_Clips;

std::vector<uint8_t> Write(Object& object)
{
    return WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { object.VirtualTransfer(transfer); });
}

void Read(Object& object, const uint8_t* data, size_t size)
{
    ReadTransferBytes(data, size, 0, [&](StreamReadTransfer& transfer) { object.VirtualTransfer(transfer); });
}

void WriteSeed(const std::string& folder, const char* name, uint8_t selector, Object& object)
{
    std::vector<uint8_t> bytes = Write(object);
    bytes.insert(bytes.begin(), selector);
    WriteBytesToFile(bytes.data(), bytes.size(), folder + "/" + name);
}

// Clips the controllers may name: their instance IDs are written as the
// in-memory form of the references.
RuntimeAnimatorController::ClipList SeedClips()
{
    return {PPtr<AnimationClip>(s_Clips[0]), PPtr<AnimationClip>(s_Clips[1])};
}

void Exercise(Avatar& avatar)
{
    avatar.AwakeAfterLoad(kAwakeLoadedOnDemand);
    avatar.CheckConsistency();
    avatar.IsHuman();
    avatar.StringFromID(0);
}

void Exercise(AnimatorController& controller)
{
    controller.AwakeAfterLoad(kAwakeLoadedOnDemand);
    if (AnimationSetBindings* set = controller.GetAnimationSetBindings())
        if (set->animationSet == nullptr)
            std::abort();
    controller.GetAnimationClips();
    controller.StringFromID(0);
}

template<class Asset>
void RoundTrip(const uint8_t* data, size_t size)
{
    Asset* asset = NewAnimationObject<Asset>();
    Read(*asset, data, size);
    Exercise(*asset);
    const std::vector<uint8_t> first = Write(*asset);
    Asset* copy = NewAnimationObject<Asset>();
    Read(*copy, first.data(), first.size());
    Exercise(*copy);
    if (Write(*copy) != first)
        std::abort(); // what was accepted must come back the same
    DestroySingleObject(copy);
    DestroySingleObject(asset);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartAnimationEngine();
    for (int i = 0; i < 2; ++i)
        s_Clips.push_back(NewAnimationObject<AnimationClip>());
    if (const char* seeds = std::getenv("KELTO_FUZZ_WRITE_SEEDS"))
    {
        Avatar* avatar = NewAnimationObject<Avatar>();
        FillSampleHumanoidAvatar(*avatar);
        WriteSeed(seeds, "avatar", 0, *avatar);
        AnimatorController* controller = NewAnimationObject<AnimatorController>();
        FillSampleGenericController(*controller);
        controller->GetClipList() = SeedClips();
        WriteSeed(seeds, "controller", 1, *controller);
        std::exit(0);
    }
    SetConsoleOutputHook(&QuietConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        RoundTrip<Avatar>(data + 1, size - 1);
    else
        RoundTrip<AnimatorController>(data + 1, size - 1);
    return 0;
}
