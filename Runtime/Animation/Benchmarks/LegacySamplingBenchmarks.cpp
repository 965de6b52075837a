// Legacy sampling against a plain GLM loop: 100 Animation components of 30
// bones each, two states cross-fading (weights 0.6 and 0.4 on one layer),
// every bone driven by a rotation and a position curve of 8 Hermite keys in
// both clips. Ours runs Animation::Sample (bound records, per-property
// weights, quaternion sign alignment, transform-changed notifications); the
// peer evaluates the same keys with the same Hermite form in GLM and blends
// into arrays of glm::vec3 and glm::quat. Both advance the same times.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"

#include "Runtime/Managers/PlayerManagerClasses.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr int kComponents = 100;
constexpr int kBones = 30;
// Eight keys make seven segments; over a length of 1 they are 1/7, about 0.143, apart.
constexpr int kKeys = 8;
constexpr float kLength = 1.0f;

// One key for either channel. A position uses the first three floats and ignores the fourth, and
// the single slope serves as both the incoming and the outgoing tangent.
struct Key4
{
    float time;
    float value[4];
    float slope[4];
};

// Keys of (clip, bone, channel): channel 0 rotation (4 floats), 1 position.
struct CurveKeys
{
    // In ascending time, from 0 to kLength; the segment search in HermiteOf depends on this order.
    std::vector<Key4> keys;
};

// Advances a linear congruential generator and maps its upper 24 bits to [-1, 1). A state of
// 0x80000000 gives 0.5 after the division and so 0. Twenty-four bits fit a float exactly, so the
// result can't round up to 1.
float Next(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24) * 2.0f - 1.0f;
}

std::vector<CurveKeys> MakeKeys()
{
    // 2 clips × 30 bones × 2 channels = 120 curves, laid out as KeysOf expects.
    std::vector<CurveKeys> all(2 * kBones * 2);
    // The fixed seed gives the same keys on each run, so results can be compared.
    uint32_t state = 7u;
    for (CurveKeys& curve : all)
    {
        curve.keys.resize(kKeys);
        for (int k = 0; k < kKeys; ++k)
        {
            Key4& key = curve.keys[size_t(k)];
            // Dividing by kKeys - 1 puts the last key exactly at kLength: key 3 is at 3/7, key 7
            // at 1.
            key.time = kLength * float(k) / float(kKeys - 1);
            for (int c = 0; c < 4; ++c)
            {
                key.value[c] = Next(state);
                key.slope[c] = Next(state);
            }
        }
    }
    return all;
}

// Made once and read by both sides: BuildClip copies the keys into clips, and the peer evaluates
// them in place.
const std::vector<CurveKeys>& Keys()
{
    static const std::vector<CurveKeys> keys = MakeKeys();
    return keys;
}

// Clip is the slowest index and channel the fastest. Clip 1, bone 4, position gives (30 + 4) × 2 +
// 1 = 69; the last curve is 119.
const CurveKeys& KeysOf(int clip, int bone, int channel) { return Keys()[size_t((clip * kBones + bone) * 2 + channel)]; }

// Used both for the curve paths and for the child objects, so that the curves find their bones by
// name.
std::string BoneName(int bone) { return "b" + std::to_string(bone); }

// Turns the shared keys of one clip into a real AnimationClip, with a rotation and a position
// curve per bone.
AnimationClip* BuildClip(int clip)
{
    AnimationClip* result = NewAnimationObject<AnimationClip>();
    // OurScene looks the states up by these two names, so a change here has to be made there too.
    result->SetName(clip == 0 ? "walk" : "run");
    result->SetWrapMode(2);
    for (int bone = 0; bone < kBones; ++bone)
    {
        QuaternionCurve rotation;
        rotation.path = BoneName(bone);
        std::vector<KeyframeTpl<Quaternionf>> rotationKeys;
        for (const Key4& key : KeysOf(clip, bone, 0).keys)
            rotationKeys.emplace_back(key.time, Quaternionf(key.value[0], key.value[1], key.value[2], key.value[3]),
                                      Quaternionf(key.slope[0], key.slope[1], key.slope[2], key.slope[3]),
                                      Quaternionf(key.slope[0], key.slope[1], key.slope[2], key.slope[3]));
        // The key's slope was passed twice, as in and out tangent, which matches the single slope
        // the peer uses.
        rotation.curve.Assign(rotationKeys.data(), rotationKeys.data() + rotationKeys.size());
        result->GetRotationCurves().push_back(rotation);
        Vector3Curve position;
        position.path = BoneName(bone);
        std::vector<KeyframeTpl<Vector3f>> positionKeys;
        for (const Key4& key : KeysOf(clip, bone, 1).keys)
            positionKeys.emplace_back(key.time, Vector3f(key.value[0], key.value[1], key.value[2]),
                                      Vector3f(key.slope[0], key.slope[1], key.slope[2]),
                                      Vector3f(key.slope[0], key.slope[1], key.slope[2]));
        position.curve.Assign(positionKeys.data(), positionKeys.data() + positionKeys.size());
        result->GetPositionCurves().push_back(position);
    }
    // Called after the curves are filled in, so the clip wakes with its complete data.
    result->AwakeAfterLoad(kAwakePlain);
    return result;
}

struct Scene
{
    std::vector<Animation*> animations;
};

// Builds the 100 animated objects once. They share the two clips, while states, bones and weights
// belong to each component.
Scene& OurScene()
{
    static Scene scene = [] {
        StartAnimationEngine([] { RegisterPlayerManagerClasses(); });
        Scene built;
        AnimationClip* walk = BuildClip(0);
        AnimationClip* run = BuildClip(1);
        for (int i = 0; i < kComponents; ++i)
        {
            Animation* animation = NewLegacyTestAnimation("Body", {walk, run});
            Transform* root = animation->GetGameObjectPtr()->GetTransform();
            for (int bone = 0; bone < kBones; ++bone)
            {
                Kelto::GameObject* child = Kelto::CreateGameObject(BoneName(bone).c_str(), {"Transform"});
                child->GetTransform()->SetParent(root);
            }
            // Has to come before the lookups below, which need the states to exist.
            animation->BuildAnimationStates();
            AnimationState& first = *animation->FindState("walk");
            AnimationState& second = *animation->FindState("run");
            first.SetEnabled(true);
            // The weights 0.6 and 0.4 add up to 1 and are repeated in GlmSample; change both
            // places together.
            first.SetWeightImmediate(0.6f);
            second.SetEnabled(true);
            second.SetWeightImmediate(0.4f);
            // The children are in place by now, so the binding done here finds them and the timed
            // loop doesn't pay for it.
            animation->Sample(); // binds
            built.animations.push_back(animation);
        }
        return built;
    }();
    return scene;
}

// Gives each component its own phase and keeps the time in [0, kLength). Step 100, component 10:
// 1.3 + 0.07 = 1.37, which wraps to 0.37.
float TimeOf(int64_t step, int component) { return std::fmod(0.013f * float(step) + 0.007f * float(component), kLength); }

void LegacySample(benchmark::State& state)
{
    Scene& scene = OurScene();
    int64_t step = 0;
    for (auto _ : state)
    {
        // Starts at 1, as in the peer, so the nth iteration of both sides samples the same times.
        ++step;
        for (int i = 0; i < kComponents; ++i)
        {
            Animation& animation = *scene.animations[size_t(i)];
            const float t = TimeOf(step, i);
            animation.GetStates()[0]->SetTime(t);
            // Running the second state 1.37 times as fast puts the two clips in different
            // segments. A time of 0.8 becomes 1.096 and wraps to 0.096.
            animation.GetStates()[1]->SetTime(std::fmod(t * 1.37f, kLength));
            animation.Sample();
        }
        benchmark::ClobberMemory();
    }
    // Counts bones, 3,000 per iteration, not curves or components.
    state.SetItemsProcessed(int64_t(state.iterations()) * kComponents * kBones);
}

// --- The peer ----------------------------------------------------------------

template<class V>
V HermiteOf(const std::vector<Key4>& keys, float t, int& hint, V (*load)(const float*))
{
    // Tries the segment found last time first; with time moving in small steps it usually still
    // holds. The hint is the index of the segment's left key.
    int i = hint;
    if (i < 0 || i >= kKeys - 1 || t < keys[size_t(i)].time || t >= keys[size_t(i + 1)].time)
    {
        // Searches again from the start, for instance after the time has wrapped. The scan stops
        // at segment 6, the last one, so keys[i + 1] exists even when t lies at or past the final
        // key.
        i = 0;
        while (i < kKeys - 2 && t >= keys[size_t(i + 1)].time)
            ++i;
        hint = i;
    }
    const Key4& a = keys[size_t(i)];
    const Key4& b = keys[size_t(i + 1)];
    const float dt = b.time - a.time;
    // The clamp holds the end values for times outside the keys. For t = 0.5 the segment is 3,
    // from 3/7 to 4/7, and s = 0.5.
    const float s = glm::clamp((t - a.time) / dt, 0.0f, 1.0f);
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Cubic Hermite form. Slopes are per unit of time, so they are multiplied by the segment's
    // length. At s = 0.5 both values weigh 0.5 and the slopes weigh +0.125 dt and -0.125 dt.
    return (2 * s3 - 3 * s2 + 1) * load(a.value) + (s3 - 2 * s2 + s) * dt * load(a.slope) +
           (-2 * s3 + 3 * s2) * load(b.value) + (s3 - s2) * dt * load(b.slope);
}

// Passed to HermiteOf to choose how many floats of a key are read and in which type the sum is
// made.
glm::vec4 Load4(const float* v) { return glm::vec4(v[0], v[1], v[2], v[3]); }
glm::vec3 Load3(const float* v) { return glm::vec3(v[0], v[1], v[2]); }

struct PeerPose
{
    std::vector<glm::vec3> positions = std::vector<glm::vec3>(size_t(kComponents * kBones));
    std::vector<glm::quat> rotations = std::vector<glm::quat>(size_t(kComponents * kBones));
    // Four hints per bone, for two clips times two channels, so no curve overwrites the segment of
    // another. Zero is a valid first guess.
    std::vector<int> hints = std::vector<int>(size_t(kComponents * kBones * 4), 0);
};

void GlmSample(benchmark::State& state)
{
    // Static, so the segment hints survive if the function is entered again; a stale hint merely
    // costs one new search.
    static PeerPose pose;
    const float weights[2] = {0.6f, 0.4f};
    int64_t step = 0;
    for (auto _ : state)
    {
        ++step;
        for (int i = 0; i < kComponents; ++i)
        {
            const float t0 = TimeOf(step, i);
            const float times[2] = {t0, std::fmod(t0 * 1.37f, kLength)};
            for (int bone = 0; bone < kBones; ++bone)
            {
                const size_t slot = size_t(i * kBones + bone);
                glm::vec4 rotation(0.0f);
                glm::vec3 position(0.0f);
                for (int clip = 0; clip < 2; ++clip)
                {
                    // Slot 5, clip 1 starts at hint 22: 22 is for the rotation and 23 for the
                    // position.
                    int* hints = &pose.hints[slot * 4 + size_t(clip * 2)];
                    glm::vec4 q = HermiteOf(KeysOf(clip, bone, 0).keys, times[clip], hints[0], &Load4);
                    // q and -q are the same rotation, but adding opposite signs would make them
                    // cancel. For the first clip the sum is still zero, so the dot product is 0
                    // and nothing is flipped.
                    if (glm::dot(q, rotation) < 0.0f)
                        q = -q;
                    rotation += weights[clip] * q;
                    position += weights[clip] * HermiteOf(KeysOf(clip, bone, 1).keys, times[clip], hints[1], &Load3);
                }
                const float length = glm::length(rotation);
                // A sum too short to normalise becomes the identity. glm::quat takes w first, so
                // (1, 0, 0, 0) is the identity, and rotation.w leads in the other branch.
                pose.rotations[slot] = length < 0.00001f ? glm::quat(1, 0, 0, 0)
                                                         : glm::quat(rotation.w / length, rotation.x / length,
                                                                     rotation.y / length, rotation.z / length);
                pose.positions[slot] = position;
            }
        }
        // Marks both arrays as used, so the compiler can't remove the blending.
        benchmark::DoNotOptimize(pose.positions.data());
        benchmark::DoNotOptimize(pose.rotations.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kComponents * kBones);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("LegacySample/Animation", LegacySample);
    benchmark::RegisterBenchmark("LegacySample/GlmLoop", GlmSample);

    BenchmarkReport report("kelto_bench_legacy_animation", "legacy animation: sampling and blending two states");
    if (!report.Initialize(&argc, argv))
        return 1;
    // The two names have to repeat those registered above.
    report.AddComparison("100 components x 30 bones, two states blending (rotation and position curves of 8 keys)",
                         "LegacySample/Animation", "LegacySample/GlmLoop");
    report.AddNote("Peer: a GLM loop over the same keys (cached segment, the same Hermite form, sign-aligned "
                   "quaternion sum, normalised) writing into flat arrays; ours also validates its bindings, "
                   "selects the active states, writes through the transforms and sends each bone's "
                   "transform-changed notification. Items are bones. -O2.");
    return report.Run();
}
