// The scripting API's math value types side by side with GLM on the same
// inputs: vector arithmetic, the quaternion product and vector rotation, the
// 4x4 product and point transform (all script-side), and Slerp through its
// internal call. Both sides build with -ffp-contract=off; ratios read ours / GLM.
#include "ScriptingApi/KeltoEngineImage.h"
#include "ScriptingApi/Math/Matrix4x4.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <random>
#include <string>
#include <vector>

namespace
{
using namespace KeltoEngine;

// Has to stay a power of two, because the benchmarks find the next element with (i + 1) & (kCount
// - 1): for i = 1023 that is 1024 & 1023 = 0, which wraps to the start. The comparison titles in
// main spell out 1024 as well.
constexpr int kCount = 1024;

// Parallel arrays: the same index holds the same value in the API's type and in GLM's, so both
// sides of a comparison work on equal data.
struct Inputs
{
    std::vector<Vector3> vectors;
    std::vector<glm::vec3> glmVectors;
    std::vector<Quaternion> quaternions;
    std::vector<glm::quat> glmQuaternions;
    std::vector<Matrix4x4> matrices;
    std::vector<glm::mat4> glmMatrices;
    std::vector<float> ts;

    Inputs()
    {
        // A fixed seed gives the same inputs on each run, so timings can be compared between runs.
        std::mt19937 engine(1234);
        std::uniform_real_distribution<float> range(-2.0f, 2.0f);
        for (int i = 0; i < kCount; ++i)
        {
            const Vector3 v(range(engine), range(engine), range(engine));
            vectors.push_back(v);
            // Copied from v and not drawn again, which would give GLM different numbers.
            glmVectors.emplace_back(v.x, v.y, v.z);
            // The factor turns the range of -2 to 2 into angles from -180 to 180 on each axis.
            const Quaternion q = Quaternion::Euler(range(engine) * 90, range(engine) * 90, range(engine) * 90);
            quaternions.push_back(q);
            // GLM's constructor takes w first. Passing x, y, z, w would compile just as well and
            // give a different rotation.
            glmQuaternions.emplace_back(q.w, q.x, q.y, q.z);
            // Translations reach from -20 to 20 per axis. The uneven scale keeps the matrices from
            // being pure rotations.
            const Matrix4x4 m = Matrix4x4::TRS(v * 10.0f, q, Vector3(1.5f, 0.5f, 2.0f));
            matrices.push_back(m);
            glm::mat4 g;
            // GLM indexes by column and then row, while At takes the row first, so the indices
            // swap: g[3][0] takes m.At(0, 3).
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    g[c][r] = m.At(r, c);
            glmMatrices.push_back(g);
            ts.push_back(std::uniform_real_distribution<float>(0, 1)(engine));
        }
    }
};

// A function-local static, so the inputs are built on first use, after main has started the
// runtime, and not during static initialisation. The benchmarks call it before their timed loops,
// which keeps the building out of the measurements.
const Inputs& GetInputs()
{
    static const Inputs s_Inputs;
    return s_Inputs;
}

// Per item: a cross product, a normalisation, a dot and a lerp.
void Vector3Api(benchmark::State& state)
{
    const auto& v = GetInputs().vectors;
    // Allocated outside the loop so that the timing covers the arithmetic and not the allocation.
    std::vector<Vector3> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            const Vector3& a = v[i];
            const Vector3& b = v[(i + 1) & (kCount - 1)];
            const Vector3 n = Vector3::Normalize(Vector3::Cross(a, b));
            out[i] = Vector3::Lerp(a, n, 0.25f) * Vector3::Dot(a, b);
        }
        // Together with the clobber below, this makes the compiler treat the results as used;
        // otherwise it could drop the whole inner loop.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // One iteration handles kCount items, so the reported rate is per item and not per pass over
    // the arrays.
    state.SetItemsProcessed(state.iterations() * kCount);
}

void Vector3Glm(benchmark::State& state)
{
    const auto& v = GetInputs().glmVectors;
    std::vector<glm::vec3> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            const glm::vec3& a = v[i];
            const glm::vec3& b = v[(i + 1) & (kCount - 1)];
            const glm::vec3 c = glm::cross(a, b);
            const float length = glm::length(c);
            // glm::normalize does not check for zero length and would produce NaN for parallel
            // inputs, so the length is tested by hand and a very short cross product gives the
            // zero vector.
            const glm::vec3 n = length > 0.00001f ? c / length : glm::vec3(0.0f);
            out[i] = glm::mix(a, n, 0.25f) * glm::dot(a, b);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Per item: a quaternion product and the rotation of a vector.
void QuaternionApi(benchmark::State& state)
{
    const auto& q = GetInputs().quaternions;
    const auto& v = GetInputs().vectors;
    std::vector<Vector3> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = (q[i] * q[(i + 1) & (kCount - 1)]) * v[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void QuaternionGlm(benchmark::State& state)
{
    const auto& q = GetInputs().glmQuaternions;
    const auto& v = GetInputs().glmVectors;
    std::vector<glm::vec3> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = (q[i] * q[(i + 1) & (kCount - 1)]) * v[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void SlerpApi(benchmark::State& state)
{
    const auto& q = GetInputs().quaternions;
    const auto& t = GetInputs().ts;
    std::vector<Quaternion> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = Quaternion::Slerp(q[i], q[(i + 1) & (kCount - 1)], t[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void SlerpGlm(benchmark::State& state)
{
    const auto& q = GetInputs().glmQuaternions;
    const auto& t = GetInputs().ts;
    std::vector<glm::quat> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            // The API clamps t and takes the shorter arc: so does this side.
            const float clamped = glm::clamp(t[i], 0.0f, 1.0f);
            glm::quat b = q[(i + 1) & (kCount - 1)];
            // A quaternion and its negation are the same rotation, and a negative dot product
            // means the long way round. A dot of -0.5 becomes 0.5 after the flip, with the same
            // end rotation.
            if (glm::dot(q[i], b) < 0.0f)
                b = -b;
            out[i] = glm::slerp(q[i], b, clamped);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Per item: a 4x4 product and a point transform.
void Matrix4x4Api(benchmark::State& state)
{
    const auto& m = GetInputs().matrices;
    const auto& v = GetInputs().vectors;
    std::vector<Matrix4x4> out(kCount);
    std::vector<Vector3> points(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            out[i] = m[i] * m[(i + 1) & (kCount - 1)];
            // Uses the product just stored, so the transform depends on the multiplication and
            // neither can be skipped.
            points[i] = out[i].TransformPoint(v[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void Matrix4x4Glm(benchmark::State& state)
{
    const auto& m = GetInputs().glmMatrices;
    const auto& v = GetInputs().glmVectors;
    std::vector<glm::mat4> out(kCount);
    std::vector<glm::vec3> points(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            out[i] = m[i] * m[(i + 1) & (kCount - 1)];
            // With w = 1 the translation applies. The resulting w is dropped without a divide,
            // which is enough here because products of translation, rotation and scale matrices
            // keep it at 1.
            points[i] = glm::vec3(out[i] * glm::vec4(v[i], 1.0f));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
} // namespace

int main(int argc, char** argv)
{
    // The image and the internal calls are registered before aotrun_init starts the runtime.
    // Slerp/Api depends on the internal calls.
    RegisterKeltoEngineImage();
    RegisterAllInternalCalls();
    aotrun_init("Kelto Math Benchmarks");

    // The names have to match those that the comparison loop below puts together from a group name
    // and "/Api" or "/Glm".
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>> benchmarks = {
        {"Vector3/Api", Vector3Api},       {"Vector3/Glm", Vector3Glm},
        {"Quaternion/Api", QuaternionApi}, {"Quaternion/Glm", QuaternionGlm},
        {"Slerp/Api", SlerpApi},           {"Slerp/Glm", SlerpGlm},
        {"Matrix4x4/Api", Matrix4x4Api},   {"Matrix4x4/Glm", Matrix4x4Glm},
    };
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function);

    BenchmarkReport report("kelto_bench_api_math", "scripting API math value types against GLM (GLM_FORCE_INLINE)");
    // Gets argc by address so that it can take out the arguments it handles. On failure the
    // program ends with 1 before anything is measured.
    if (!report.Initialize(&argc, argv))
        return 1;
    for (const char* name : {"Vector3", "Quaternion", "Slerp", "Matrix4x4"})
        report.AddComparison(std::string(name) + " (1024 items)", std::string(name) + "/Api", std::string(name) + "/Glm",
                             1.1);
    report.AddNote("Peer: GLM 0.9.9 built with GLM_FORCE_INLINE; same inputs, -O2, -ffp-contract=off on both sides. "
                   "Slerp/Api goes through its internal call into the engine's Slerp.");
    return report.Run();
}
