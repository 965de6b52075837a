// Dynamic batching of 1,000 small meshes through the device (BeginDynamicBatching,
// DynamicBatchMesh per mesh, EndDynamicBatching on the recording null device
// with its call log off, whose dynamic VBO is plain CPU memory) against the
// loop a user would write instead: transform each mesh's vertices with its matrix and append them and
// its rebased indices to one pair of reused arrays. Same meshes, same output
// bytes (checked), same build flags. Prints the median time of one batch for
// each side and the ratio ours / plain loop, and writes them as its results
// table (make bench).

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
const int kMeshCount = 1000;
const int kVerticesPerMesh = 24; // a cube with its own normals per face
const int kIndicesPerMesh = 36;
const int kRepetitions = 31;
const int kBatchesPerRepetition = 20;
const uint32_t kChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);

struct Vertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

struct Mesh
{
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    Matrix4x4f matrix;
    VertexBufferData vertexData;
    IndexBufferData indexData;
};

std::vector<Mesh> MakeMeshes()
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<Mesh> meshes(kMeshCount);
    for (Mesh& mesh : meshes)
    {
        for (int v = 0; v < kVerticesPerMesh; ++v)
            mesh.vertices.push_back({{value(random), value(random), value(random)},
                                     {value(random), value(random), value(random)},
                                     {value(random), value(random)}});
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < kIndicesPerMesh; ++i)
            mesh.indices.push_back(uint16_t((i / 6) * 4 + quad[i % 6]));
        const float angle = value(random) * 3.0f;
        mesh.matrix.SetTRS(Vector3f(value(random) * 50, value(random) * 50, value(random) * 50),
                           Quaternionf(0, std::sin(angle), 0, std::cos(angle)), Vector3f(1, 1, 1));
        VertexBufferData& data = mesh.vertexData;
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        data.channels[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
        data.streams[0] = {kChannels, 0, 0, sizeof(Vertex), 0};
        data.buffer = reinterpret_cast<const uint8_t*>(mesh.vertices.data());
        data.bufferSize = uint32_t(mesh.vertices.size() * sizeof(Vertex));
        data.vertexCount = kVerticesPerMesh;
        mesh.indexData = {mesh.indices.data(), uint32_t(mesh.indices.size()), 1};
    }
    return meshes;
}

void BatchThroughDevice(RecordingNullGfxDevice& device, const std::vector<Mesh>& meshes, const ChannelBindings& bindings)
{
    device.BeginDynamicBatching(bindings, kChannels, kMeshCount * kVerticesPerMesh, kMeshCount * kIndicesPerMesh,
                                kPrimitiveTriangles);
    for (const Mesh& mesh : meshes)
        device.DynamicBatchMesh(mesh.matrix, mesh.vertexData, 0, kVerticesPerMesh, mesh.indexData, 0,
                                kIndicesPerMesh);
    device.EndDynamicBatching(kNoScaleTransform);
}

void BatchWithPlainLoop(const std::vector<Mesh>& meshes, std::vector<Vertex>& vertices, std::vector<uint16_t>& indices)
{
    vertices.clear();
    indices.clear();
    for (const Mesh& mesh : meshes)
    {
        const uint16_t base = uint16_t(vertices.size());
        for (const Vertex& in : mesh.vertices)
        {
            const Vector3f p = mesh.matrix.MultiplyPoint3(Vector3f(in.position[0], in.position[1], in.position[2]));
            const Vector3f n = mesh.matrix.MultiplyVector3(Vector3f(in.normal[0], in.normal[1], in.normal[2]));
            vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {in.uv[0], in.uv[1]}});
        }
        for (uint16_t index : mesh.indices)
            indices.push_back(uint16_t(index + base));
    }
}

// Median microseconds per batch of each of two pieces of work, measured in
// alternation so that both see the same machine load.
template<class WorkA, class WorkB>
void MedianMicroseconds(WorkA workA, WorkB workB, double& a, double& b)
{
    std::vector<double> samplesA, samplesB;
    const auto measure = [](auto& work) {
        const auto start = std::chrono::steady_clock::now();
        for (int batch = 0; batch < kBatchesPerRepetition; ++batch)
            work();
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::micro>(end - start).count() / kBatchesPerRepetition;
    };
    for (int r = 0; r < kRepetitions; ++r)
    {
        samplesA.push_back(measure(workA));
        samplesB.push_back(measure(workB));
    }
    std::sort(samplesA.begin(), samplesA.end());
    std::sort(samplesB.begin(), samplesB.end());
    a = samplesA[samplesA.size() / 2];
    b = samplesB[samplesB.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_batching", "dynamic batching through the device against a plain loop");
    if (!report.Initialize(&argc, argv))
        return 1;
    const std::vector<Mesh> meshes = MakeMeshes();
    ChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexCompVertex);

    RecordingNullGfxDevice device;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    vertices.reserve(size_t(kMeshCount) * kVerticesPerMesh);
    indices.reserve(size_t(kMeshCount) * kIndicesPerMesh);

    // Same work: one checked batch, its bytes compared with the plain loop's.
    BatchThroughDevice(device, meshes, bindings);
    BatchWithPlainLoop(meshes, vertices, indices);
    const RecordingNullDynamicVBO& chunk = device.GetNullDynamicVBO();
    const bool sameVertices = chunk.GetDrawnVertices().size() == vertices.size() * sizeof(Vertex) &&
                              std::memcmp(chunk.GetDrawnVertices().data(), vertices.data(),
                                          chunk.GetDrawnVertices().size()) == 0;
    const bool sameIndices = chunk.GetDrawnIndices() == indices;
    device.GetNullDynamicVBO().SetQuiet(true);
    device.SetRecording(false); // from here a null device: no call formatted or logged

    double ours = 0, peer = 0;
    MedianMicroseconds([&] { BatchThroughDevice(device, meshes, bindings); },
                       [&] { BatchWithPlainLoop(meshes, vertices, indices); }, ours, peer);

    std::printf("dynamic batching of %d meshes (%d vertices, %d indices each; position, normal, uv)\n", kMeshCount,
                kVerticesPerMesh, kIndicesPerMesh);
    std::printf("outputs equal: vertices %s, indices %s\n", sameVertices ? "yes" : "NO", sameIndices ? "yes" : "NO");
    std::printf("median of %d alternating repetitions x %d batches, per batch:\n", kRepetitions,
                kBatchesPerRepetition);
    std::printf("  device (BeginDynamicBatching .. EndDynamicBatching)  %9.1f us\n", ours);
    std::printf("  plain transform-and-append loop                      %9.1f us\n", peer);
    std::printf("  ratio ours / plain loop                              %9.2f\n", ours / peer);

    BenchmarkReport::Result result;
    result.nanoseconds = ours * 1000.0;
    report.AddResult("DynamicBatching/device", result);
    result.nanoseconds = peer * 1000.0;
    report.AddResult("DynamicBatching/plainLoop", result);
    report.AddComparison("one batch of 1000 meshes vs a plain loop", "DynamicBatching/device",
                         "DynamicBatching/plainLoop");
    report.AddNote(std::string("Outputs equal: vertices ") + (sameVertices ? "yes" : "NO") + ", indices " +
                   (sameIndices ? "yes" : "NO") + "; median of " + std::to_string(kRepetitions) +
                   " alternating repetitions of " + std::to_string(kBatchesPerRepetition) + " batches.");
    const int status = report.Finish();
    return sameVertices && sameIndices ? status : 1;
}
