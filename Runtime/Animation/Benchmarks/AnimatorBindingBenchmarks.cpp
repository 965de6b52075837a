// Animator write-back against a plain loop: WriteTransformValues of 10,002
// transform curves (3,334 transforms, each with a position, a rotation and
// a scale curve) from one value array. The peer stores the same values into
// flat position, rotation and scale records with the same conversion and
// the same rotation normalisation; ours also walks the curves' kinds,
// follows each curve to its transform, records the pending change bits and
// recomputes the scale kind of each scaled transform.
#include "Runtime/Animation/Binding/AnimatorBindings.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"

#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kTransforms = 3334;
// 3 × 3,334 = 10,002 curves, which is also the item count of both benchmarks.
constexpr int kCurves = 3 * kTransforms;

// The source values for both sides, together with a value array that refers to them. The array is
// given bare pointers into the three vectors, so these must not be resized or reallocated while it
// is in use.
struct Values
{
    std::vector<vorlix::float4> positions, rotations, scales;
    vorlix::ValueArray array;

    Values() : positions(kTransforms), rotations(kTransforms), scales(kTransforms)
    {
        for (int i = 0; i < kTransforms; ++i)
        {
            const float f = float(i);
            positions[size_t(i)] = vorlix::float4(f, f * 0.5f, -f, 0.0f);
            // Deliberately not of unit length: for f = 0 it is (0, 0.2, 0.3, 0.9), with squared
            // length 0.94, so normalising changes the value.
            rotations[size_t(i)] = vorlix::float4(0.1f * std::sin(f), 0.2f, 0.3f * std::cos(f), 0.9f);
            // Transform 0 has the uniform scale (1, 1, 1); the others are non-uniform, with y
            // reaching 4.333 for the last one.
            scales[size_t(i)] = vorlix::float4(1.0f, 1.0f + 0.001f * f, 1.0f, 0.0f);
        }
        // The pointers set below carry no length, so these counts have to match the vectors'
        // sizes.
        array.m_PositionCount = array.m_QuaternionCount = array.m_ScaleCount = kTransforms;
        array.m_PositionValues.Set(positions.data());
        array.m_QuaternionValues.Set(rotations.data());
        array.m_ScaleValues.Set(scales.data());
    }
};

struct Scene
{
    std::vector<Transform*> transforms;
    std::vector<BoundCurve> curves;
    AnimatorGenericBindings bindings;
    Values values;
};

// Creates the hierarchy on the first call: 3,334 children directly under one root, with three
// curves apiece.
Scene& GetScene()
{
    static Scene scene = [] {
        StartAnimationEngine();
        Scene made;
        Kelto::GameObject& root = *Kelto::CreateGameObject("Root", {"Transform"});
        for (int i = 0; i < kTransforms; ++i)
        {
            Kelto::GameObject& child = *Kelto::CreateGameObject("Bone", {"Transform"});
            Transform& transform = *child.QueryComponent<Transform>();
            transform.SetParent(root.QueryComponent<Transform>(), Transform::kKeepLocalValues);
            made.transforms.push_back(&transform);
        }
        // The set's order: every position, then every rotation, then every scale.
        for (uint32_t kind = 1; kind <= 3; ++kind)
            for (Transform* transform : made.transforms)
            {
                // The kind numbers follow that order. Curve 0 is the first position, curve 3,334
                // the first rotation and curve 6,668 the first scale, all three aimed at transform
                // 0.
                BoundCurve curve;
                curve.targetType = kind;
                curve.targetObject = transform;
                made.curves.push_back(curve);
            }
        return made;
    }();
    // Set on the finished static and not in the lambda, so that the pointer refers to the vector
    // the scene really holds. Repeating it on later calls stores the same values again.
    scene.bindings.transformCurveCount = scene.curves.size();
    scene.bindings.transformCurves = scene.curves.data();
    return scene;
}

void AnimatorWriteBack(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        // Writes the same array in each iteration, so the rounds after the first store values the
        // transforms were already given.
        WriteTransformValues(scene.bindings, scene.values.array, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCurves);
}

// The peer's flat target: ten floats in a row per transform, without the fourth lane of position
// and scale.
struct Record
{
    float position[3];
    float rotation[4];
    float scale[3];
};

// Makes three separate sweeps, positions, rotations, then scales, to match the order in which the
// curves reach the transforms on the other side.
void PlainLoop(benchmark::State& state)
{
    // A second set built by the same constructor, so the numbers equal those of the scene. Being
    // static, it and the records are made once, even if the benchmark function is entered several
    // times.
    static Values values;
    static std::vector<Record> records(kTransforms);
    for (auto _ : state)
    {
        for (int i = 0; i < kTransforms; ++i)
        {
            float p[4];
            // Writes all four lanes, hence a buffer of four although three are kept. The unaligned
            // store is needed because a plain float array promises no 16-byte alignment.
            _mm_storeu_ps(p, values.positions[size_t(i)].v);
            records[size_t(i)].position[0] = p[0];
            records[size_t(i)].position[1] = p[1];
            records[size_t(i)].position[2] = p[2];
        }
        for (int i = 0; i < kTransforms; ++i)
        {
            float q[4];
            _mm_storeu_ps(q, values.rotations[size_t(i)].v);
            const float lengthSquared = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
            // Below a length of one millionth the factor is 0, so a zero quaternion gives zeros
            // instead of a division by zero. For transform 0 the squared length 0.94 gives a
            // factor of about 1.031.
            const float scale = lengthSquared >= 1e-12f ? 1.0f / std::sqrt(lengthSquared) : 0.0f;
            for (int c = 0; c < 4; ++c)
                records[size_t(i)].rotation[c] = q[c] * scale;
        }
        for (int i = 0; i < kTransforms; ++i)
        {
            float s[4];
            _mm_storeu_ps(s, values.scales[size_t(i)].v);
            records[size_t(i)].scale[0] = s[0];
            records[size_t(i)].scale[1] = s[1];
            records[size_t(i)].scale[2] = s[2];
        }
        // Without these two calls the compiler could discard stores that nothing reads.
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCurves);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("WriteTransformValues/Animator", AnimatorWriteBack);
    benchmark::RegisterBenchmark("WriteTransformValues/PlainLoop", PlainLoop);

    BenchmarkReport report("kelto_bench_animator_bindings", "animator bindings: transform write-back");
    // A failed set-up ends the program with code 1 before a benchmark runs.
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("10,002 transform curves (3,334 transforms: position, rotation, scale)",
                         "WriteTransformValues/Animator", "WriteTransformValues/PlainLoop");
    report.AddNote("Peer: a plain loop storing the same values into flat position, rotation and scale records, "
                   "with the same float4 conversion and the same guarded rotation normalisation; ours walks the "
                   "curves' kinds, reaches each transform through its curve (scattered objects), records the "
                   "pending change bits and recomputes the scale kind per scaled transform. Items are curves. -O2.");
    return report.Run();
}
