// Dynamic batching's CPU side beside the loop a user would write with GLM:
// 200 small meshes (24 vertices of position, normal and uv, 36 indices each)
// transformed into one batch buffer - positions as points, normals by the
// upper 3x3 over the matrix's first column length, uvs copied, indices
// rebased. Both sides get the same inputs; ratios read ours / peer.
#include "Runtime/Renderers/BatchBufferHelpers.h"

#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <cmath>
#include <vector>

namespace
{
// One batch holds 200 x 24 = 4800 vertices, so the highest rebased index, 4799, fits in 16 bits.
constexpr uint32_t kBatchMeshes = 200;
constexpr uint32_t kMeshVertices = 24;
constexpr uint32_t kMeshIndices = 36;

struct BatchVertex
{
    float position[3];
    float normal[3];
    float uv[2];
};
// The channel offsets 0, 12 and 24 set up in BatchKelto rely on this layout having no padding.
static_assert(sizeof(BatchVertex) == 32);

struct BatchScene
{
    std::vector<BatchVertex> vertices; // kMeshVertices per mesh
    std::vector<uint16_t> indices;     // kMeshIndices per mesh, local to the mesh
    std::vector<Matrix4x4f> matrices;
};

// Values depend only on the mesh and vertex numbers, so both benchmarks build identical input.
BatchScene MakeBatchScene()
{
    BatchScene scene;
    for (uint32_t m = 0; m < kBatchMeshes; ++m)
    {
        for (uint32_t v = 0; v < kMeshVertices; ++v)
        {
            const float f = float(v) + 0.37f * float(m);
            // Length of (0.1 f, 1, 0); dividing by it gives each vertex a unit normal.
            const float length = std::sqrt(1 + f * f * 0.01f);
            scene.vertices.push_back({{std::sin(f), std::cos(f), f * 0.1f},
                                      {0.1f * f / length, 1 / length, 0},
                                      {f * 0.05f, 1 - f * 0.05f}});
        }
        for (uint32_t i = 0; i < kMeshIndices; ++i)
            scene.indices.push_back(uint16_t((i * 7) % kMeshVertices));
        Matrix4x4f matrix;
        const float angle = 0.01f * float(m);
        // Sine and cosine of the same angle form a unit quaternion that turns about y by twice the
        // angle. The scale is uniform, so dividing by the first column's length, 1.5, is enough to
        // keep normals at unit length.
        matrix.SetTRS(Vector3f(float(m), 2, -3), Quaternionf(0, std::sin(angle), 0, std::cos(angle)),
                      Vector3f(1.5f, 1.5f, 1.5f));
        scene.matrices.push_back(matrix);
    }
    return scene;
}

void BatchKelto(benchmark::State& state)
{
    const BatchScene scene = MakeBatchScene();
    // Output is allocated once, outside the timed loop, so allocation is not measured.
    std::vector<uint8_t> vertexOut(kBatchMeshes * kMeshVertices * sizeof(BatchVertex));
    std::vector<uint16_t> indexOut(kBatchMeshes * kMeshIndices);
    // Bits 0, 1 and 3: the position, normal and first uv channels as AppendTransformedVertices
    // numbers them.
    const uint32_t mask = 1u | 2u | 8u;
    for (auto _ : state)
    {
        uint32_t vertexBase = 0;
        uint32_t indexCount = 0;
        for (uint32_t m = 0; m < kBatchMeshes; ++m)
        {
            VertexBufferData data;
            data.channels[0] = {0, 0, 0, 3};
            data.channels[1] = {0, 12, 0, 3};
            data.channels[3] = {0, 24, 0, 2};
            data.streams[0].channelMask = mask;
            data.streams[0].stride = sizeof(BatchVertex);
            // The buffer starts at this mesh's own vertices, which is why firstVertex is 0 in both
            // calls below.
            data.buffer = reinterpret_cast<const uint8_t*>(&scene.vertices[m * kMeshVertices]);
            data.bufferSize = kMeshVertices * sizeof(BatchVertex);
            data.vertexCount = kMeshVertices;
            vertexBase += AppendTransformedVertices(&vertexOut[vertexBase * sizeof(BatchVertex)], scene.matrices[m],
                                                    data, 0, kMeshVertices, mask);
            // vertexBase has already moved past this mesh, so its start is found by stepping back
            // 24: for the third mesh 72 - 24 = 48, and indices 0 to 23 become 48 to 71. These are
            // lists, so no stitching indices are added and each call returns 36.
            indexCount += AppendOffsetIndices(&indexOut[indexCount], &scene.indices[m * kMeshIndices], 0,
                                              kMeshIndices, 0, vertexBase - kMeshVertices, false);
        }
        // Keeps the compiler from dropping the writes as unused results.
        benchmark::DoNotOptimize(vertexOut.data());
        benchmark::DoNotOptimize(indexOut.data());
    }
    state.SetItemsProcessed(state.iterations() * kBatchMeshes * kMeshVertices);
}

void BatchGlm(benchmark::State& state)
{
    // The scene and the matrix conversion stay outside the timed loop.
    const BatchScene scene = MakeBatchScene();
    std::vector<glm::mat4> matrices;
    for (const Matrix4x4f& m : scene.matrices)
    {
        glm::mat4 g;
        for (int i = 0; i < 16; ++i)
            g[i / 4][i % 4] = m[i];
        matrices.push_back(g);
    }
    std::vector<BatchVertex> vertexOut(kBatchMeshes * kMeshVertices);
    std::vector<uint16_t> indexOut(kBatchMeshes * kMeshIndices);
    for (auto _ : state)
    {
        uint32_t vertexBase = 0;
        for (uint32_t m = 0; m < kBatchMeshes; ++m)
        {
            const glm::mat4& matrix = matrices[m];
            const glm::mat3 rotationScale(matrix);
            const float firstColumn = glm::length(rotationScale[0]);
            // The guard avoids dividing by a column length near zero; the matrix is then used
            // unscaled.
            const glm::mat3 normalMatrix = rotationScale * (firstColumn > 1e-6f ? 1.0f / firstColumn : 1.0f);
            for (uint32_t v = 0; v < kMeshVertices; ++v)
            {
                const BatchVertex& in = scene.vertices[m * kMeshVertices + v];
                BatchVertex& out = vertexOut[vertexBase + v];
                // The w of 1 lets the translation act on positions; normals go through the 3x3 and
                // are not translated.
                const glm::vec4 p = matrix * glm::vec4(in.position[0], in.position[1], in.position[2], 1.0f);
                const glm::vec3 n = normalMatrix * glm::vec3(in.normal[0], in.normal[1], in.normal[2]);
                out = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {in.uv[0], in.uv[1]}};
            }
            const uint16_t* source = &scene.indices[m * kMeshIndices];
            uint16_t* destination = &indexOut[m * kMeshIndices];
            for (uint32_t i = 0; i < kMeshIndices; ++i)
                destination[i] = uint16_t(source[i] + vertexBase);
            vertexBase += kMeshVertices;
        }
        benchmark::DoNotOptimize(vertexOut.data());
        benchmark::DoNotOptimize(indexOut.data());
    }
    state.SetItemsProcessed(state.iterations() * kBatchMeshes * kMeshVertices);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("DynamicBatch/Kelto", BatchKelto);
    benchmark::RegisterBenchmark("DynamicBatch/Glm", BatchGlm);
    BenchmarkReport report("kelto_bench_mesh_batching", "dynamic batching of small meshes against a GLM loop");
    if (!report.Initialize(&argc, argv))
        return 1;
    // The last two arguments repeat the names registered above, ours first and the peer second.
    report.AddComparison("Dynamic batch of 200 meshes (24 vertices: position, normal, uv; 36 indices)",
                         "DynamicBatch/Kelto", "DynamicBatch/Glm");
    report.AddNote("Peer: GLM 0.9.9 with GLM_FORCE_INLINE, mat4 x vec4 per position, the upper 3x3 over its first "
                   "column's length per normal, uvs copied, indices rebased: the same output as ours into "
                   "preallocated buffers. Same inputs, -O2, -ffp-contract=off on both sides.");
    return report.Run();
}
