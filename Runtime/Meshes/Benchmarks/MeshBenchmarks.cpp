// Mesh hot paths beside the libraries a user would pick: joining a triangle
// list into one strip against meshoptimizer's stripifier, and copying a
// transformed 50k-vertex mesh (positions as points, normals by the inverse
// transpose, renormalised; uvs and indices copied) against the same loop in
// GLM. Each pair works on the same inputs; ratios read ours / peer.
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinMesh.h"
#include "Runtime/Meshes/Testing/MeshesTestSupport.h"
#include "Runtime/Meshes/TriangleStripConversion.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/SkinMeshInfo.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"


#include "Runtime/Core/Math/Vector2f.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <meshoptimizer.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A grid of side x side quads, two triangles each, in row order.
std::vector<uint32_t> Grid(uint32_t side)
{
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y < side; ++y)
    {
        for (uint32_t x = 0; x < side; ++x)
        {
            // Corners of one quad, with side + 1 vertices per row. For side 16 the first quad has
            // a = 0, b = 1, c = 17, d = 18 and gives triangles (0, 1, 17) and (17, 1, 18), which
            // share the edge 1-17 in opposite directions and so have the same winding.
            const uint32_t a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, c, c, b, d});
        }
    }
    return indices;
}

// Quads per edge: 16 gives 512 triangles over 289 vertices, 64 gives 8192 over 4225. main walks
// this list twice, to register the runs and to pair them in the report.
constexpr uint32_t kGridSides[] = {16, 64};

void StripKelto(benchmark::State& state)
{
    const std::vector<uint32_t> triangles = Grid(uint32_t(state.range(0)));
    // Declared outside the loop so that its storage can be reused between iterations, as in the
    // meshoptimizer run.
    std::vector<uint32_t> strip;
    for (auto _ : state)
    {
        const bool joined = ConvertTrianglesToStrip(triangles.data(), uint32_t(triangles.size()), strip);
        benchmark::DoNotOptimize(joined);
        benchmark::DoNotOptimize(strip.data());
    }
    // Read after the loop, so it describes the last strip. It lets the report show strip quality
    // beside speed, since a faster joiner could simply emit longer strips.
    state.counters["strip length"] = double(strip.size());
    state.SetItemsProcessed(state.iterations() * int64_t(triangles.size() / 3));
}

void StripMeshopt(benchmark::State& state)
{
    const uint32_t side = uint32_t(state.range(0));
    const std::vector<uint32_t> triangles = Grid(side);
    // The grid has side + 1 vertices along each edge, one more than its quads; every index in
    // triangles is below this count.
    const size_t vertexCount = size_t(side + 1) * (side + 1);
    std::vector<uint32_t> strip;
    size_t length = 0;
    for (auto _ : state)
    {
        // The output sized as the library asks, as a caller must.
        strip.resize(meshopt_stripifyBound(triangles.size()));
        // The buffer has the worst-case size, so the returned length, not strip.size(), is the
        // real strip length.
        length = meshopt_stripify(strip.data(), triangles.data(), triangles.size(), vertexCount, 0);
        benchmark::DoNotOptimize(strip.data());
    }
    state.counters["strip length"] = double(length);
    state.SetItemsProcessed(state.iterations() * int64_t(triangles.size() / 3));
}

// Below 65536, so the GLM side can hold its indices in 16 bits, and equal to the 250 x 200 sheet
// that MakeVertex lays out.
constexpr uint32_t kCopyVertices = 50000;

struct GlmVertex
{
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// The vertices both sides start from: a wavy sheet with unit normals.
void MakeVertex(uint32_t v, Vector3f& position, Vector3f& normal, Vector2f& uv)
{
    // Row and column of a sheet 250 vertices wide: v = 503 lands at x = 3, y = 2.
    const float x = float(v % 250), y = float(v / 250);
    position = Vector3f(x, y, std::sin(x * 0.1f) * 3.0f);
    // The height is 3 sin(0.1x), whose slope along x is 0.3 cos(0.1x). The unnormalised normal is
    // therefore (-slope, 0, 1), and its length is at least 1, so the division below cannot be by
    // zero.
    const float nx = -std::cos(x * 0.1f) * 0.3f;
    const float length = std::sqrt(nx * nx + 1.0f);
    normal = Vector3f(nx / length, 0.0f, 1.0f / length);
    uv = Vector2f(x / 250.0f, y / 200.0f);
}

// The linear part mixes uneven scale with shear, so normals need the inverse transpose and
// renormalising; a plain rotation would not exercise that work. The last column moves points by
// (10, -4, 2).
const float kMatrix[16] = {2, 0.1f, 0, 0, 0, 1, 0.3f, 0, 0.2f, 0, 0.5f, 0, 10, -4, 2, 1}; // column-major

Mesh* MakeSourceMesh()
{
    // The new mesh gets its instance ID and its defaults before any vertex data is set. The caller
    // owns it and must hand it to DestroySingleObject.
    Mesh* mesh = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(mesh);
    mesh->ResetToDefaults();
    std::vector<Vector3f> positions(kCopyVertices), normals(kCopyVertices);
    std::vector<Vector2f> uvs(kCopyVertices);
    for (uint32_t v = 0; v < kCopyVertices; ++v)
        MakeVertex(v, positions[v], normals[v], uvs[v]);
    mesh->SetVertices(positions.data(), kCopyVertices);
    mesh->SetNormals(normals.data(), kCopyVertices);
    mesh->SetUv(0, uvs.data(), kCopyVertices);
    std::vector<int32_t> triangles;
    // Triangles share no vertices. The last one starts at 49995, which makes 49998 indices and
    // leaves vertices 49998 and 49999 unused; the GLM run builds the same list.
    for (uint32_t v = 0; v + 2 < kCopyVertices; v += 3)
        triangles.insert(triangles.end(), {int32_t(v), int32_t(v + 1), int32_t(v + 2)});
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
    return mesh;
}

void CopyTransformedKelto(benchmark::State& state)
{
    Mesh* source = MakeSourceMesh();
    // The target lives across all iterations, so creating and destroying meshes stays outside the
    // timed loop.
    Mesh* target = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(target);
    target->ResetToDefaults();
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.GetPtr()[i] = kMatrix[i];
    for (auto _ : state)
    {
        target->CopyTransformed(*source, matrix);
        // Taking the vertex pointer keeps the copy observable, so the optimiser cannot drop it.
        benchmark::DoNotOptimize(target->GetVertexData().GetDataPointer());
    }
    state.SetItemsProcessed(state.iterations() * kCopyVertices);
    DestroySingleObject(target);
    DestroySingleObject(source);
}

void CopyTransformedGlm(benchmark::State& state)
{
    std::vector<GlmVertex> source(kCopyVertices), target(kCopyVertices);
    for (uint32_t v = 0; v < kCopyVertices; ++v)
    {
        Vector3f p, n;
        Vector2f uv;
        MakeVertex(v, p, n, uv);
        // Both sides start from MakeVertex, so the values match the source mesh exactly; only the
        // container differs.
        source[v] = {glm::vec3(p.x, p.y, p.z), glm::vec3(n.x, n.y, n.z), glm::vec2(uv.x, uv.y)};
    }
    std::vector<uint16_t> indices;
    for (uint32_t v = 0; v + 2 < kCopyVertices; v += 3)
        indices.insert(indices.end(), {uint16_t(v), uint16_t(v + 1), uint16_t(v + 2)});
    std::vector<uint16_t> copiedIndices;
    glm::mat4 matrix;
    // GLM indexes the column first, so entry 12 of the flat array goes to matrix[3][0], the x
    // translation of 10.
    for (int i = 0; i < 16; ++i)
        matrix[i / 4][i % 4] = kMatrix[i];
    for (auto _ : state)
    {
        // Computed inside the timed loop, once per copy, because deriving the normal matrix is
        // part of the job being compared.
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(matrix));
        for (uint32_t v = 0; v < kCopyVertices; ++v)
        {
            const GlmVertex& in = source[v];
            GlmVertex& out = target[v];
            out.position = glm::vec3(matrix * glm::vec4(in.position, 1.0f));
            const glm::vec3 n = normalMatrix * in.normal;
            const float length = glm::length(n);
            // A normal that collapses to almost no length becomes zero instead of being divided by
            // a tiny number.
            out.normal = length > 1e-5f ? n / length : glm::vec3(0.0f);
            out.uv = in.uv;
        }
        copiedIndices = indices;
        benchmark::DoNotOptimize(target.data());
        benchmark::DoNotOptimize(copiedIndices.data());
    }
    state.SetItemsProcessed(state.iterations() * kCopyVertices);
}
// The skin job on 100,000 vertices (position, normal, tangent), four bones
// each out of 32, against the same blend written with GLM.
const uint32_t kSkinVertices = 100000;
const int kSkinBones = 32;

struct SkinJobData
{
    std::vector<float> source, destination;
    std::vector<Matrix4x4f> bones;
    std::vector<BoneInfluence4> influences;

    // destination takes its size from source, which works because source is declared first and
    // members are initialised in declaration order. Each vertex is 10 floats: position 3, normal
    // 3, tangent 4.
    SkinJobData() : source(size_t(kSkinVertices) * 10), destination(source.size()), bones(kSkinBones), influences(kSkinVertices)
    {
        // The fixed seed makes each run skin the same data, so results can be compared between
        // runs.
        uint32_t seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            // Dropping 8 bits leaves 24, which a float holds exactly, so the result lies in [0, 1)
            // and never rounds up to 1.
            return float(seed >> 8) / float(1u << 24);
        };
        for (float& x : source)
            x = next() * 2 - 1;
        for (Matrix4x4f& m : bones)
        {
            for (int k = 0; k < 16; ++k)
                m.GetPtr()[k] = next() * 2 - 1;
        }
        for (BoneInfluence4& in : influences)
        {
            for (int k = 0; k < 4; ++k)
            {
                // Each weight is below 0.25, so the four add up to less than 1. They are not
                // normalised, which is fine for timing because both sides blend with the same
                // values.
                in.weight[k] = next() * 0.25f;
                in.boneIndex[k] = int32_t(next() * kSkinBones) % kSkinBones;
            }
        }
    }
};

SkinJobData& GetSkinJobData()
{
    // Built on the first call and shared by both skin runs. They read the same source and
    // overwrite the same destination, and neither changes the inputs.
    static SkinJobData data;
    return data;
}

void SkinJobKelto(benchmark::State& state)
{
    SkinJobData& d = GetSkinJobData();
    SkinMeshInfo info;
    // Clears the fields that are not set below, so the job never reads indeterminate values.
    std::memset(&info, 0, sizeof info);
    info.bonesPerVertex = 4;
    info.boneInfluences = d.influences.data();
    info.boneCount = kSkinBones;
    info.source = d.source.data();
    info.destination = d.destination.data();
    // 10 floats of 4 bytes make 40; the normal follows the 12-byte position, and the tangent
    // follows the normal at 24. These offsets must agree with the float indices in SkinJobGlm.
    info.sourceStride = info.destinationStride = 40;
    info.normalOffset = 12;
    info.tangentOffset = 24;
    info.skinNormals = info.skinTangents = true;
    info.vertexCount = int32_t(kSkinVertices);
    info.skinMatrices = d.bones.data();
    for (auto _ : state)
    {
        DeformSkinnedMesh(info);
        benchmark::DoNotOptimize(d.destination.data());
        // Makes the compiler treat the destination as read, so the stores of each pass really
        // happen.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkinVertices);
}

void SkinJobGlm(benchmark::State& state)
{
    SkinJobData& d = GetSkinJobData();
    // The matrices are converted before timing starts, so the loop measures only blending and
    // transforming.
    std::vector<glm::mat4> bones(kSkinBones);
    for (int b = 0; b < kSkinBones; ++b)
    {
        for (int k = 0; k < 16; ++k)
            bones[size_t(b)][k / 4][k % 4] = d.bones[size_t(b)].GetPtr()[k];
    }
    for (auto _ : state)
    {
        const float* in = d.source.data();
        float* out = d.destination.data();
        for (uint32_t v = 0; v < kSkinVertices; ++v, in += 10, out += 10)
        {
            const BoneInfluence4& w = d.influences[v];
            // Blends the matrices first and transforms three times with the result, instead of
            // transforming by each bone and blending the vectors.
            const glm::mat4 m = bones[size_t(w.boneIndex[0])] * w.weight[0] + bones[size_t(w.boneIndex[1])] * w.weight[1] +
                                bones[size_t(w.boneIndex[2])] * w.weight[2] + bones[size_t(w.boneIndex[3])] * w.weight[3];
            const glm::vec3 p = glm::vec3(m * glm::vec4(in[0], in[1], in[2], 1.0f));
            // A w of 0 keeps the bones' translation out of directions; the position above uses 1
            // to include it.
            const glm::vec3 n = glm::vec3(m * glm::vec4(in[3], in[4], in[5], 0.0f));
            const glm::vec3 t = glm::vec3(m * glm::vec4(in[6], in[7], in[8], 0.0f));
            out[0] = p.x, out[1] = p.y, out[2] = p.z;
            out[3] = n.x, out[4] = n.y, out[5] = n.z;
            out[6] = t.x, out[7] = t.y, out[8] = t.z;
            // The tangent's fourth float is no part of the direction, so it is carried over
            // untransformed.
            out[9] = in[9];
        }
        benchmark::DoNotOptimize(d.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkinVertices);
}
} // namespace

int main(int argc, char** argv)
{
    // The engine has to be up before the benchmarks create Mesh objects.
    StartMeshesEngine();

    for (uint32_t side : kGridSides)
    {
        // The library appends the argument to the name, giving for example Strip/Kelto/16. The
        // comparisons below look runs up by these full names, so both places must change together.
        benchmark::RegisterBenchmark("Strip/Kelto", StripKelto)->Arg(side);
        benchmark::RegisterBenchmark("Strip/Meshopt", StripMeshopt)->Arg(side);
    }
    benchmark::RegisterBenchmark("CopyTransformed/Kelto", CopyTransformedKelto);
    benchmark::RegisterBenchmark("CopyTransformed/Glm", CopyTransformedGlm);
    benchmark::RegisterBenchmark("SkinJob/Kelto", SkinJobKelto);
    benchmark::RegisterBenchmark("SkinJob/Glm", SkinJobGlm);

    BenchmarkReport report("kelto_bench_meshes", "mesh strips against meshoptimizer, CopyTransformed against GLM");
    if (!report.Initialize(&argc, argv))
        return 1;
    for (uint32_t side : kGridSides)
    {
        const std::string arg = std::to_string(side);
        report.AddComparison("Triangles to one strip, " + arg + "x" + arg + " grid (" +
                                 std::to_string(side * side * 2) + " triangles)",
                             "Strip/Kelto/" + arg, "Strip/Meshopt/" + arg);
    }
    report.AddComparison("CopyTransformed, 50000 vertices (position, normal, uv) and 49998 indices",
                         "CopyTransformed/Kelto", "CopyTransformed/Glm");
    report.AddComparison("CPU skin job, 100000 vertices (position, normal, tangent), 4 of 32 bones each",
                         "SkinJob/Kelto", "SkinJob/Glm");
    report.AddNote("Peers: meshopt_stripify 0.18 (restart index 0: strips joined by degenerate triangles, as ours "
                   "are), its output sized with meshopt_stripifyBound; GLM 0.9.9 with GLM_FORCE_INLINE over an "
                   "array of (vec3, vec3, vec2) vertices, the mesh's own interleaved layout, plus a copy of the "
                   "16-bit indices. Same inputs, -O2, -ffp-contract=off on both sides.");
    report.AddNote("Skin job: DeformSkinnedMesh (the engine's vectorised four-bone routine on packed 40-byte "
                   "vertices) against a GLM loop blending four glm::mat4 by the same weights and transforming "
                   "position, normal and tangent; one thread each, same vertices, bones and influences.");
    return report.Run();
}
