// Math hot paths side by side with GLM (the library a user would reach for):
// 4×4 product and inverses, quaternion slerp and box transforms, plus the
// float-to-half table against Imath's converter. Each pair runs on the same
// inputs; the program ends with a table of time ratios (ours / peer).
//
// It also runs the float-to-half conversion over all 2^32 floats against the
// scalar reference and Imath's exact half values, and exits with 1 on any
// mismatch (too slow for the sanitizer test build, fine here).
#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Math/AABBUtility.h"
#include "Runtime/Core/Math/HalfConversionReference_Local.h"
#include "Runtime/Core/Math/HalfConversionTable.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Rotations.h"

#include <Imath/half.h>
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
// Times matrix, quaternion, box and half-float operations against GLM or Imath, and checks the
// float-to-half conversion exhaustively. One lazily built, read-only input set holds each value in
// both libraries' types, and the benchmarks write to their own output arrays. Main registers the
// benchmarks by name, pairs them in the report, runs the exhaustive check and then the benchmarks.
// The exit code combines the check with the report's status.
constexpr int kCount = 1024; // working set per benchmark: fits in L1/L2

struct Inputs
{
    std::vector<Matrix4x4f> matrices;
    std::vector<glm::mat4> glmMatrices;
    std::vector<Quaternionf> quaternions;
    std::vector<glm::quat> glmQuaternions;
    std::vector<float> ts;
    std::vector<AABB> boxes;
    std::vector<float> floats;

    // The engine has a fixed seed and is shared by all draws, so adding, removing or moving a draw
    // changes the values that follow it.
    Inputs()
    {
        std::mt19937 engine(1234);
        std::uniform_real_distribution<float> range(-2.0f, 2.0f);
        auto vector = [&] { return Vector3f(range(engine), range(engine), range(engine)); };
        for (int i = 0; i < kCount; ++i)
        {
            const Quaternionf q = Normalize(EulerToQuaternion(vector() * 2.0f));
            Matrix4x4f m;
            // The scale factors are non-zero and multiply to 1.5, so each matrix can be inverted.
            // Being built from translation, rotation and scale, it suits the affine inverses as
            // well as the general ones.
            m.SetTRS(vector() * 10.0f, q, Vector3f(1.5f, 0.5f, 2.0f));
            matrices.push_back(m);
            glm::mat4 g; // both column-major
            // GLM is indexed column first, while Get takes the row first, hence the swapped
            // indices.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    g[c][r] = m.Get(r, c);
            glmMatrices.push_back(g);
            quaternions.push_back(q);
            // This GLM constructor takes w first, although the engine quaternion's parts are read
            // here as x, y, z, w.
            glmQuaternions.push_back(glm::quat(q.w, q.x, q.y, q.z));
            ts.push_back(std::uniform_real_distribution<float>(0, 1)(engine));
            // Abs keeps the extents from being negative.
            boxes.push_back(AABB(vector(), Abs(vector())));
            // Magnitudes stay within 2000, well inside the half range, so the timed conversions
            // never overflow to infinity. CheckEveryFloat covers the extremes.
            floats.push_back(range(engine) * 1000.0f);
        }
    }
};

// Built on the first call. The benchmarks call it ahead of their timed loops, so the construction
// is not measured.
const Inputs& GetInputs()
{
    static const Inputs s_Inputs;
    return s_Inputs;
}

void Multiply4x4Kelto(benchmark::State& state)
{
    const auto& m = GetInputs().matrices;
    std::vector<Matrix4x4f> out(kCount);
    for (auto _ : state)
    {
        // Each matrix is multiplied by its neighbour, and the mask wraps the last index: (1023 +
        // 1) & 1023 = 0. This works only while kCount is a power of two; the slerp loops rely on
        // it too.
        for (int i = 0; i < kCount; ++i)
            MultiplyMatrices4x4(m[i], m[(i + 1) & (kCount - 1)], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void Multiply4x4Glm(benchmark::State& state)
{
    const auto& m = GetInputs().glmMatrices;
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = m[i] * m[(i + 1) & (kCount - 1)];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void InverseGeneralKelto(benchmark::State& state)
{
    const auto& m = GetInputs().matrices;
    std::vector<Matrix4x4f> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            InvertMatrix4x4General(m[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void InverseGeneralGlm(benchmark::State& state)
{
    const auto& m = GetInputs().glmMatrices;
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state)
    {
        // Absolute values stop the axis contributions from cancelling, giving the half size of the
        // box that encloses the rotated one. For a quarter turn about z, extent (1, 2, 3) becomes
        // (2, 1, 3).
        for (int i = 0; i < kCount; ++i)
            out[i] = glm::inverse(m[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void InverseAffineKelto(benchmark::State& state)
{
    const auto& m = GetInputs().matrices;
    std::vector<Matrix4x4f> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            InvertMatrix4x4Affine(m[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void InverseAffineGlm(benchmark::State& state)
{
    const auto& m = GetInputs().glmMatrices;
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = glm::affineInverse(m[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void SlerpKelto(benchmark::State& state)
{
    const auto& q = GetInputs().quaternions;
    const auto& t = GetInputs().ts;
    std::vector<Quaternionf> out(kCount);
    for (auto _ : state)
    {
        // Interpolates between neighbouring quaternions, each pair with its own t between 0 and 1;
        // the GLM loop uses the same pairs and t values.
        for (int i = 0; i < kCount; ++i)
            out[i] = Slerp(q[i], q[(i + 1) & (kCount - 1)], t[i]);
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
            out[i] = glm::slerp(q[i], q[(i + 1) & (kCount - 1)], t[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void TransformAABBKelto(benchmark::State& state)
{
    const auto& boxes = GetInputs().boxes;
    const auto& m = GetInputs().matrices;
    std::vector<AABB> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            TransformAABB(boxes[i], m[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// The same box transform written the way a GLM user would: the center as a
// point, the extent through the absolute upper 3×3.
void TransformAABBGlm(benchmark::State& state)
{
    const auto& boxes = GetInputs().boxes;
    const auto& m = GetInputs().glmMatrices;
    struct GlmBox
    {
        glm::vec3 center, extent;
    };
    std::vector<GlmBox> in(kCount), out(kCount);
    // The boxes are converted to GLM vectors before the timed loop, so the peer is not charged for
    // it.
    for (int i = 0; i < kCount; ++i)
        in[i] = {glm::vec3(boxes[i].m_Center.x, boxes[i].m_Center.y, boxes[i].m_Center.z),
                 glm::vec3(boxes[i].m_Extent.x, boxes[i].m_Extent.y, boxes[i].m_Extent.z)};
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            const glm::mat3 rotation(m[i]);
            const glm::mat3 absolute(glm::abs(rotation[0]), glm::abs(rotation[1]), glm::abs(rotation[2]));
            out[i].center = glm::vec3(m[i] * glm::vec4(in[i].center, 1.0f));
            out[i].extent = absolute * in[i].extent;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Has no GLM counterpart, so main registers it without adding a comparison row. It runs on the
// same boxes and matrices as TransformAABBKelto, so the two times can be compared directly.
void TransformAABBByCornersKelto(benchmark::State& state)
{
    const auto& boxes = GetInputs().boxes;
    const auto& m = GetInputs().matrices;
    std::vector<AABB> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            TransformAABBByCorners(boxes[i], m[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void FloatToHalfKelto(benchmark::State& state)
{
    const auto& floats = GetInputs().floats;
    std::vector<uint16_t> out(kCount);
    for (auto _ : state)
    {
        // One call converts the whole array, whereas the Imath loop below converts one value at a
        // time.
        FloatArrayToHalf(GetHalfConversionTable(), kCount, floats.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void FloatToHalfImath(benchmark::State& state)
{
    const auto& floats = GetInputs().floats;
    std::vector<uint16_t> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = Imath::half(floats[i]).bits();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// All 2^32 floats: the table against the scalar reference, and the truncation
// against Imath's exact half values. Returns the number of disagreements.
uint64_t CheckEveryFloat(double& seconds)
{
    const auto start = std::chrono::steady_clock::now();
    HalfConversionTable& table = GetHalfConversionTable();
    table.Build();
    uint64_t failures = 0;
    constexpr uint32_t kBlock = 4096;
    float values[kBlock];
    uint16_t halves[kBlock];
    // The counter has to be 64 bits wide: 2^32 does not fit in a uint32_t, which would wrap to 0
    // and loop forever. The block size divides 2^32 evenly, giving 1048576 full blocks.
    for (uint64_t base = 0; base < (uint64_t(1) << 32); base += kBlock)
    {
        // Each counter value is taken as a bit pattern, so the sweep includes both zeros,
        // denormals, infinities and NaNs.
        for (uint32_t i = 0; i < kBlock; ++i)
            values[i] = BitsAsFloat(uint32_t(base + i));
        FloatArrayToHalf(table, int(kBlock), values, halves);
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            const float value = values[i];
            const uint16_t h = halves[i];
            bool good = h == ReferenceFloatToHalf(value);
            // NaN needs its own branch because ordered comparisons with it are false. Here the
            // result only has to be a NaN as well, on top of matching the reference.
            if (std::isnan(value))
                good = good && std::isnan(imath_half_to_float(h));
            else
            {
                const float magnitude = std::fabs(value);
                const uint16_t bits = h & 0x7FFF;
                // Moves the float's sign from bit 31 to bit 15, where a half keeps it. Comparing
                // bits also tells -0 from +0.
                good = good && (h & 0x8000) == ((FloatAsBits(value) >> 16) & 0x8000);
                // From 65536 up, infinity included, the result must be the half infinity, 0x7C00.
                // Below that it must be the largest half not above the magnitude, since the
                // conversion truncates: 1.0009 gives 0x3C00 (1.0), because the next half is
                // 1.0009765625. For 65535 the result is 0x7BFF (65504), and the upper bound is
                // then infinity.
                if (magnitude >= 65536.0f)
                    good = good && bits == 0x7C00;
                else
                    good = good && bits < 0x7C00 && imath_half_to_float(bits) <= magnitude &&
                           magnitude < imath_half_to_float(uint16_t(bits + 1));
            }
            // Every mismatch is counted, but only the first five are printed, so a broken table
            // cannot flood the output.
            if (!good && ++failures <= 5)
                std::fprintf(stderr, "float 0x%08x converts to 0x%04x\n", uint32_t(base + i), h);
        }
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return failures;
}
} // namespace

int main(int argc, char** argv)
{
    // The part before the slash must match the names used for the comparisons below, which append
    // "/Kelto" and "/Glm" to find each pair.
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>> benchmarks = {
        {"Multiply4x4/Kelto", Multiply4x4Kelto},
        {"Multiply4x4/Glm", Multiply4x4Glm},
        {"InverseGeneral/Kelto", InverseGeneralKelto},
        {"InverseGeneral/Glm", InverseGeneralGlm},
        {"InverseAffine/Kelto", InverseAffineKelto},
        {"InverseAffine/Glm", InverseAffineGlm},
        {"Slerp/Kelto", SlerpKelto},
        {"Slerp/Glm", SlerpGlm},
        {"TransformAABB/Kelto", TransformAABBKelto},
        {"TransformAABB/Glm", TransformAABBGlm},
        {"TransformAABBByCorners/Kelto", TransformAABBByCornersKelto},
        {"FloatToHalf/Kelto", FloatToHalfKelto},
        {"FloatToHalf/Imath", FloatToHalfImath},
    };
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function);

    BenchmarkReport report("kelto_bench_math", "math hot paths against GLM (GLM_FORCE_INLINE) and Imath");
    if (!report.Initialize(&argc, argv))
        return 1;
    for (const char* name : {"Multiply4x4", "InverseGeneral", "InverseAffine", "Slerp", "TransformAABB"})
        report.AddComparison(std::string(name) + " (1024 items)", std::string(name) + "/Kelto", std::string(name) + "/Glm");
    report.AddComparison("FloatToHalf (1024 floats)", "FloatToHalf/Kelto", "FloatToHalf/Imath");
    report.AddNote("Peers: GLM 0.9.9 built with GLM_FORCE_INLINE, Imath's half constructor; same inputs, -O2, "
                   "-ffp-contract=off on both sides.");

    double seconds = 0.0;
    // Runs after Initialize, so a failed start skips the long sweep, and before Run, so its result
    // can be added as a note.
    const uint64_t failures = CheckEveryFloat(seconds);
    char line[160];
    std::snprintf(line, sizeof(line),
                  "Float to half over all 2^32 floats: %llu disagreements with the scalar reference and Imath (%.1f s)",
                  static_cast<unsigned long long>(failures), seconds);
    report.AddNote(line);
    const int status = report.Run();
    // A single mismatch makes the program return 1 even if the benchmarks succeeded; otherwise the
    // report's own status is passed on.
    return failures == 0 ? status : 1;
}
