// Vertex transform and skinning kernels against their scalar references and
// the loop a user would write with GLM, and triangle strip generation. The
// program ends with a table of times and ratios (ours / peer).

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Geometry/TriangleStripper.h"
#include "Runtime/Core/Kernels/SkinKernels.h"
#include "Runtime/Core/Kernels/VertexTransformKernels.h"
#include "Runtime/Core/Math/Matrix4x4f.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Runs vertex transform, skinning and triangle strip code over generated data and reports the time
// per pass. Transform and skinning each have one lazily built data set that their engine, scalar
// and GLM variants share, so the variants read the same input and overwrite the same output
// buffer. The engine and scalar variants differ only in the kernel table they pass to a common
// runner, while the GLM loops are written out here. Strip generation builds its own index list and
// has no peer. Finally main pairs the registered names into ratios.
constexpr int kVertices = 16384;
constexpr int kBones = 64;
constexpr int kExtraBytes = 8; // one texture coordinate

// One generator with a fixed seed feeds all random data here. The data sets are built on first
// use, so which benchmarks run, and in what order, decides which part of the sequence each set
// receives.
std::mt19937& Random()
{
    static std::mt19937 random(2024);
    return random;
}

float RandomFloat(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(Random()); }

Matrix4x4f RandomMatrix()
{
    Matrix4x4f m;
    for (float& f : m.m_Data)
        f = RandomFloat(-2.0f, 2.0f);
    // With column-major storage these elements form the bottom row, set to 0 0 0 1. The matrix is
    // therefore affine, and a point with w = 1 keeps w = 1, so the GLM loop can drop w without
    // dividing.
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
    return m;
}

glm::mat4 ToGlm(const Matrix4x4f& m)
{
    glm::mat4 g; // column-major like ours
    // A plain copy of the 16 floats is enough because both types store columns one after another.
    std::memcpy(&g[0][0], m.m_Data, sizeof m.m_Data);
    return g;
}

// --- Batching transform: position, normal, tangent and 8 extra bytes per
// 48-byte source vertex, 48-byte output vertex.
struct TransformData
{
    TransformData() : source(size_t(kVertices) * kStride), output(size_t(kVertices) * 48), matrix(RandomMatrix())
    {
        // The vertex bytes are filled as consecutive floats, so position, normal, uv and tangent
        // all hold numbers between -10 and 10. memcpy writes a float into byte storage without
        // breaking aliasing rules.
        for (size_t i = 0; i + 4 <= source.size(); i += 4)
        {
            const float f = RandomFloat(-10.0f, 10.0f);
            std::memcpy(&source[i], &f, 4);
        }
    }
    static constexpr int kStride = 48; // position, normal, uv, tangent
    std::vector<uint8_t> source, output;
    Matrix4x4f matrix;
};

TransformData& GetTransformData()
{
    static TransformData data;
    return data;
}

void RunTransform(benchmark::State& state, const VertexTransformKernel* table)
{
    TransformData& d = GetTransformData();
    // The index treats the table as rows of kVertexTransformExtraSizeCount entries, with the
    // column counting extra bytes in steps of four. It picks row 2, column 8 / 4 = 2. Changing
    // kExtraBytes moves the column, but the vertex offsets used below are fixed.
    const VertexTransformKernel kernel = table[2 * kVertexTransformExtraSizeCount + kExtraBytes / 4];
    const uint8_t* begin = d.source.data();
    for (auto _ : state)
    {
        // Offsets follow the 48-byte vertex: position at 0, normal at 12, uv at 24 (the extra
        // bytes) and a four-float tangent at 32.
        kernel(begin, begin + d.source.size(), begin + 24, d.matrix, d.output.data(), TransformData::kStride,
               begin + 32);
        benchmark::DoNotOptimize(d.output.data());
        // Makes the compiler treat the output as read, so the stores of a pass cannot be
        // discarded.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_Transform_Kelto(benchmark::State& state) { RunTransform(state, VertexTransformKernelTable); }
void BM_Transform_Scalar(benchmark::State& state) { RunTransform(state, VertexTransformKernelTableReference); }

void BM_Transform_Glm(benchmark::State& state)
{
    TransformData& d = GetTransformData();
    const glm::mat4 m = ToGlm(d.matrix);
    // The upper 3×3 leaves out translation, which must not affect normals and tangents.
    const glm::mat3 m3(m);
    for (auto _ : state)
    {
        const uint8_t* src = d.source.data();
        uint8_t* dst = d.output.data();
        for (int v = 0; v < kVertices; ++v, src += TransformData::kStride, dst += 48)
        {
            glm::vec3 p, n;
            glm::vec4 t;
            std::memcpy(&p, src, 12);
            std::memcpy(&n, src + 12, 12);
            std::memcpy(&t, src + 32, 16);
            const glm::vec3 outP = glm::vec3(m * glm::vec4(p, 1.0f));
            const glm::vec3 outN = m3 * n;
            // Only xyz of the tangent is transformed; w is carried over unchanged.
            const glm::vec4 outT(m3 * glm::vec3(t), t.w);
            std::memcpy(dst, &outP, 12);
            std::memcpy(dst + 12, &outN, 12);
            std::memcpy(dst + 24, src + 24, kExtraBytes);
            std::memcpy(dst + 32, &outT, 16);
        }
        benchmark::DoNotOptimize(d.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// --- Skinning: position and normal (24-byte vertices), 1, 2 or 4 bones.
struct SkinData
{
    // The initializers run in declaration order, so source has to stay declared before output,
    // whose size is taken from it.
    SkinData() : source(size_t(kVertices) * 24), output(source.size()), bones(kBones)
    {
        for (size_t i = 0; i + 4 <= source.size(); i += 4)
        {
            const float f = RandomFloat(-10.0f, 10.0f);
            std::memcpy(&source[i], &f, 4);
        }
        for (Matrix4x4f& m : bones)
            m = RandomMatrix();
        for (int v = 0; v < kVertices; ++v)
        {
            single.push_back(int32_t(Random()() % kBones));
            BoneInfluence2 two;
            BoneInfluence4 four;
            // Weights are drawn independently from 0 to 0.5 and not normalized, so they need not
            // add up to 1. That suits timing, but the skinned positions have no geometric meaning.
            for (int b = 0; b < 4; ++b)
            {
                four.weight[b] = RandomFloat(0.0f, 0.5f);
                four.boneIndex[b] = int32_t(Random()() % kBones);
            }
            // The two-bone set reuses the first two influences of the four-bone set, so both start
            // from the same bones and weights.
            two.weight[0] = four.weight[0];
            two.weight[1] = four.weight[1];
            two.boneIndex[0] = four.boneIndex[0];
            two.boneIndex[1] = four.boneIndex[1];
            pairs.push_back(two);
            quads.push_back(four);
        }
        // Has to follow the loop that fills bones; GLM then skins with the same matrices.
        for (const Matrix4x4f& m : bones)
            glmBones.push_back(ToGlm(m));
    }
    // The element type behind the returned pointer depends on the count: plain indices for 1,
    // BoneInfluence2 for 2 and BoneInfluence4 for anything else. The kernel must be chosen with
    // the same count, or it would misread the array.
    const void* Influences(int bonesPerVertex) const
    {
        return bonesPerVertex == 1 ? static_cast<const void*>(single.data())
               : bonesPerVertex == 2 ? static_cast<const void*>(pairs.data())
                                     : static_cast<const void*>(quads.data());
    }

    std::vector<uint8_t> source, output;
    std::vector<Matrix4x4f> bones;
    std::vector<glm::mat4> glmBones;
    std::vector<int32_t> single;
    std::vector<BoneInfluence2> pairs;
    std::vector<BoneInfluence4> quads;
};

SkinData& GetSkinData()
{
    static SkinData data;
    return data;
}

// Each bone count has a group of three table entries, and + 1 takes the second of its group: 1
// bone gives 1, 2 bones give 4 and 4 bones give 7.
int KernelIndex(int bonesPerVertex) { return (bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 3 : 6) + 1; }

void RunSkin(benchmark::State& state, const SkinKernel* table)
{
    SkinData& d = GetSkinData();
    const int bonesPerVertex = int(state.range(0));
    const SkinKernel kernel = table[KernelIndex(bonesPerVertex)];
    const void* influences = d.Influences(bonesPerVertex);
    for (auto _ : state)
    {
        kernel(d.bones.data(), d.source.data(), d.source.data() + d.source.size(), influences, d.output.data());
        benchmark::DoNotOptimize(d.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_Skin_Kelto(benchmark::State& state) { RunSkin(state, SkinKernelTable); }
void BM_Skin_Scalar(benchmark::State& state) { RunSkin(state, SkinKernelTableReference); }

// Blends the vertex's bone matrices by weight into one matrix. The bone count is a template
// argument, so the choice is made at compile time and adds no branch per vertex. A single
// influence has no weight and uses its bone matrix as it is.
template <int Bones>
glm::mat4 GlmSkinMatrix(const SkinData& d, int v)
{
    if constexpr (Bones == 1)
        return d.glmBones[size_t(d.single[v])];
    else if constexpr (Bones == 2)
    {
        const BoneInfluence2& in = d.pairs[v];
        return d.glmBones[size_t(in.boneIndex[0])] * in.weight[0] + d.glmBones[size_t(in.boneIndex[1])] * in.weight[1];
    }
    else
    {
        const BoneInfluence4& in = d.quads[v];
        return d.glmBones[size_t(in.boneIndex[0])] * in.weight[0] + d.glmBones[size_t(in.boneIndex[1])] * in.weight[1] +
               d.glmBones[size_t(in.boneIndex[2])] * in.weight[2] + d.glmBones[size_t(in.boneIndex[3])] * in.weight[3];
    }
}

// Blends one matrix per vertex, then applies it to the position with translation and to the normal
// without.
template <int Bones>
void GlmSkin(SkinData& d)
{
    const uint8_t* src = d.source.data();
    uint8_t* dst = d.output.data();
    for (int v = 0; v < kVertices; ++v, src += 24, dst += 24)
    {
        const glm::mat4 skin = GlmSkinMatrix<Bones>(d, v);
        glm::vec3 p, n;
        std::memcpy(&p, src, 12);
        std::memcpy(&n, src + 12, 12);
        const glm::vec3 outP = glm::vec3(skin * glm::vec4(p, 1.0f));
        const glm::vec3 outN = glm::mat3(skin) * n;
        std::memcpy(dst, &outP, 12);
        std::memcpy(dst + 12, &outN, 12);
    }
}

void BM_Skin_Glm(benchmark::State& state)
{
    SkinData& d = GetSkinData();
    const int bonesPerVertex = int(state.range(0));
    for (auto _ : state)
    {
        // The bone count is tested once per pass, outside the vertex loop, so the test hardly
        // affects the timing.
        if (bonesPerVertex == 1)
            GlmSkin<1>(d);
        else if (bonesPerVertex == 2)
            GlmSkin<2>(d);
        else
            GlmSkin<4>(d);
        benchmark::DoNotOptimize(d.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// --- Strip generation of a 250 × 200-quad grid: exactly 100,000 triangles.
constexpr uint32_t kGridX = 250, kGridY = 200, kGridTriangles = kGridX * kGridY * 2;

void BM_Strip_Grid100k(benchmark::State& state)
{
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y < kGridY; ++y)
        for (uint32_t x = 0; x < kGridX; ++x)
        {
            // A row of 250 quads has 251 vertices. The first quad is a = 0, b = 1, c = 251, e =
            // 252 and gives triangles (0, 251, 1) and (1, 251, 252). They run along the shared
            // edge in opposite directions, so both have the same winding.
            const uint32_t a = y * (kGridX + 1) + x, b = a + 1, c = a + kGridX + 1, e = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, e});
        }
    for (auto _ : state)
    {
        // Stripper and result are new in each iteration, so their construction and destruction are
        // part of the measured time.
        TriangleStripper stripper;
        TriangleStripResult result;
        // Compute runs only if Init succeeded, because || stops at the first failure.
        if (!stripper.Init(kGridTriangles, nullptr, indices.data()) || !stripper.Compute(result))
            state.SkipWithError("strip generation failed");
        benchmark::DoNotOptimize(result.indices);
    }
    state.SetItemsProcessed(state.iterations() * kGridTriangles);
}
} // namespace

BENCHMARK(BM_Transform_Kelto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Transform_Scalar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Transform_Glm)->Unit(benchmark::kMicrosecond);
// Each Arg reaches the benchmark as state.range(0) and is appended to its name, as in
// "BM_Skin_Kelto/2"; main rebuilds these names from its suffixes.
BENCHMARK(BM_Skin_Kelto)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Skin_Scalar)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Skin_Glm)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Strip_Grid100k)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_kernels",
                           "vertex transform and skinning kernels against the scalar reference and GLM loops");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("transform (P, N, T, uv) vs GLM", "BM_Transform_Kelto", "BM_Transform_Glm");
    report.AddComparison("transform (P, N, T, uv) vs scalar", "BM_Transform_Kelto", "BM_Transform_Scalar");
    for (const char* bones : {"1", "2", "4"})
    {
        const std::string suffix = std::string("/") + bones;
        report.AddComparison(std::string("skin ") + bones + " bone(s) (P, N) vs GLM", "BM_Skin_Kelto" + suffix,
                             "BM_Skin_Glm" + suffix);
        report.AddComparison(std::string("skin ") + bones + " bone(s) (P, N) vs scalar", "BM_Skin_Kelto" + suffix,
                             "BM_Skin_Scalar" + suffix);
    }
    // The text below comes to 198 characters with the present constants, and the buffer holds 199
    // plus the terminator. Longer wording or larger numbers need a bigger buffer, or snprintf cuts
    // the note short.
    char line[200];
    std::snprintf(line, sizeof(line),
                  "%d vertices per run; transform: position, normal, tangent and %d extra bytes; skinning: position "
                  "and normal, %d bones. GLM built with GLM_FORCE_INLINE; strip generation: %u triangles, no peer.",
                  kVertices, kExtraBytes, kBones, kGridTriangles);
    report.AddNote(line);
    return report.Run();
}
