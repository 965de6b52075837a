// The avatar and controller readers against damaged files: the stored forms
// of the sample assets with random bytes, words and lengths changed are read,
// woken and checked; whatever was kept must be usable (the controller builds
// its set bindings) and must write the same bytes twice. Run under the test
// build's sanitizers; the libFuzzer target (Tools/Fuzz/AnimatorAssetFuzzer)
// explores further.
#include "Runtime/Animation/Tests/AnimationTestFixture.h"

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Testing/AnimatorAssetSamples.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstring>
#include <random>

namespace
{
using AnimatorAssetMutationTest = AnimationTest;

Bytes Mutate(const Bytes& seed, std::mt19937& random)
{
    Bytes bytes = seed;
    const int changes = 1 + int(random() % 4);
    for (int c = 0; c < changes && !bytes.empty(); ++c)
    {
        const size_t at = random() % bytes.size();
        switch (random() % 4)
        {
            case 0: bytes[at] ^= uint8_t(1u << (random() % 8)); break;
            case 1:
            {
                // A whole word: counts and indices live in them.
                const uint32_t word = random() % 3 == 0 ? random() : random() % 64;
                const size_t aligned = at & ~size_t(3);
                if (aligned + 4 <= bytes.size())
                    std::memcpy(&bytes[aligned], &word, 4);
                break;
            }
            case 2: bytes[at] = uint8_t(random()); break;
            default: bytes.resize(at); break;
        }
    }
    return bytes;
}

template<class Asset>
void ReadDamaged(const Bytes& bytes)
{
    Asset* asset = NewAnimationObject<Asset>();
    ReadObject(*asset, bytes);
    asset->AwakeAfterLoad(kAwakeLoadedOnDemand);
    asset->CheckConsistency();
    const Bytes first = WriteObject(*asset);
    Asset* copy = NewAnimationObject<Asset>();
    ReadObject(*copy, first);
    copy->AwakeAfterLoad(kAwakeLoadedOnDemand);
    ASSERT_EQ(WriteObject(*copy), first);
    DestroySingleObject(copy);
    DestroySingleObject(asset);
}

TEST_F(AnimatorAssetMutationTest, DamagedAvatarsAndControllersAreKeptSoundOrRefused)
{
    Avatar* avatar = NewAnimationObject<Avatar>();
    FillSampleHumanoidAvatar(*avatar);
    const Bytes avatarSeed = WriteObject(*avatar);
    AnimatorController* controller = NewAnimationObject<AnimatorController>();
    FillSampleGenericController(*controller);
    controller->GetClipList() = {PPtr<AnimationClip>(NewClip()), PPtr<AnimationClip>(NewClip())};
    const Bytes controllerSeed = WriteObject(*controller);

    ConsoleCapture console;
    std::mt19937 random(20261218u);
    int keptControllers = 0;
    for (int i = 0; i < 250; ++i)
    {
        ReadDamaged<Avatar>(Mutate(avatarSeed, random));
        const Bytes damaged = Mutate(controllerSeed, random);
        ReadDamaged<AnimatorController>(damaged);
        AnimatorController* read = NewAnimationObject<AnimatorController>();
        ReadObject(*read, damaged);
        read->AwakeAfterLoad(kAwakeLoadedOnDemand);
        if (read->GetAsset() != nullptr)
        {
            ++keptControllers;
            ASSERT_NE(read->GetAnimationSetBindings(), nullptr);
        }
        DestroySingleObject(read);
        if (HasFatalFailure())
            return;
    }
    // Most single changes land in values the checks accept.
    EXPECT_GT(keptControllers, 0);
}
} // namespace
