// Dynamic batching of 1,000 small meshes through the device (BeginDynamicBatching,
// DynamicBatchMesh per mesh, EndDynamicBatching on the recording null device
// with its recording off, whose dynamic VBO is plain CPU memory) against the
// loop a user would write instead: transform each mesh's vertices with its
// matrix and append them and its rebased indices to one pair of reused arrays.
// Two source layouts, each timed on both sides: position, normal, uv (the
// device's vector kernel) and uv, position, normal (position not first: the
// per-channel fallback). Matrices rotate, translate and scale by 1.5. Same
// meshes, same output bytes (checked), same build flags.

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <algorithm>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// 1,000 meshes of 24 vertices make 24,000, so every rebased index still fits in 16 bits. Raising
// either count past 65,536 vertices in total would wrap the indices.
const int kMeshCount = 1000;
const int kVerticesPerMesh = 24; // a cube with its own normals per face
const int kIndicesPerMesh = 36;
const uint32_t kChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);

// Also the layout of the batched output, which is compared byte by byte. Eight floats make 32
// bytes with no padding, so the comparison meets no undefined bytes.
struct Vertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

// The fallback's source layout: uv first.
struct UvFirstVertex
{
    float uv[2];
    float position[3];
    float normal[3];
};

// The values double as array indices in Fixture and as benchmark arguments, so they must stay 0
// and 1.
enum Layout
{
    kKernelLayout = 0,
    kFallbackLayout = 1
};

// vertexData and indexData point into this mesh's own vectors. Those vectors must not grow after
// the pointers are taken, and a copied Mesh would still point at the arrays of the original.
struct Mesh
{
    std::vector<Vertex> vertices;
    std::vector<UvFirstVertex> uvFirst;
    std::vector<uint16_t> indices;
    Matrix4x4f matrix;
    VertexBufferData vertexData;
    IndexBufferData indexData;
};

// Both vertex arrays are filled whatever the layout; layout decides which one vertexData
// describes. The fixed seed and the same sequence of draws give both layouts the same geometry.
std::vector<Mesh> MakeMeshes(Layout layout)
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
        // Copied from the first array rather than drawn anew, so the two layouts hold identical
        // values and the random sequence stays in step.
        for (const Vertex& v : mesh.vertices)
            mesh.uvFirst.push_back({{v.uv[0], v.uv[1]},
                                    {v.position[0], v.position[1], v.position[2]},
                                    {v.normal[0], v.normal[1], v.normal[2]}});
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        // Six indices cover one face of four vertices: i = 6 gives 4, i = 11 gives 7, and the
        // last, i = 35, gives 5 * 4 + 3 = 23, the mesh's final vertex.
        for (int i = 0; i < kIndicesPerMesh; ++i)
            mesh.indices.push_back(uint16_t((i / 6) * 4 + quad[i % 6]));
        // Sine and cosine of one angle give a quaternion of unit length, so the rotation adds no
        // scale of its own to the 1.5.
        const float angle = value(random) * 3.0f;
        mesh.matrix.SetTRS(Vector3f(value(random) * 50, value(random) * 50, value(random) * 50),
                           Quaternionf(0, std::sin(angle), 0, std::cos(angle)), Vector3f(1.5f, 1.5f, 1.5f));
        VertexBufferData& data = mesh.vertexData;
        if (layout == kKernelLayout)
        {
            // Byte offsets into Vertex: three floats before the normal make 12, six before the uv
            // make 24.
            data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
            data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
            data.channels[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
            data.buffer = reinterpret_cast<const uint8_t*>(mesh.vertices.data());
        }
        else
        {
            // Byte offsets into UvFirstVertex: two floats before the position make 8, five before
            // the normal make 20.
            data.channels[kShaderChannelTexCoord0] = {0, 0, kChannelFormatFloat, 2};
            data.channels[kShaderChannelVertex] = {0, 8, kChannelFormatFloat, 3};
            data.channels[kShaderChannelNormal] = {0, 20, kChannelFormatFloat, 3};
            data.buffer = reinterpret_cast<const uint8_t*>(mesh.uvFirst.data());
        }
        // One stride serves both layouts because UvFirstVertex holds the same eight floats as
        // Vertex, 32 bytes. A field added to just one of them would break this line and the size
        // below.
        data.streams[0] = {kChannels, 0, 0, sizeof(Vertex), 0};
        data.bufferSize = uint32_t(mesh.vertices.size() * sizeof(Vertex));
        data.vertexCount = kVerticesPerMesh;
        mesh.indexData = {mesh.indices.data(), uint32_t(mesh.indices.size()), 1};
    }
    return meshes;
}

void BatchThroughDevice(RecordingNullGfxDevice& device, const std::vector<Mesh>& meshes, const ChannelBindings& bindings)
{
    // The counts passed are the exact totals the loop adds, 24,000 vertices and 36,000 indices.
    device.BeginDynamicBatching(bindings, kChannels, kMeshCount * kVerticesPerMesh, kMeshCount * kIndicesPerMesh,
                                kPrimitiveTriangles);
    for (const Mesh& mesh : meshes)
        device.DynamicBatchMesh(mesh.matrix, mesh.vertexData, 0, kVerticesPerMesh, mesh.indexData, 0,
                                kIndicesPerMesh);
    device.EndDynamicBatching(kNoScaleTransform);
}

// The user's loop reads the layout the mesh is stored in.
template<class SourceVertex>
void AppendMesh(const Mesh& mesh, const std::vector<SourceVertex>& source, std::vector<Vertex>& vertices,
                std::vector<uint16_t>& indices)
{
    // Must be read before the vertices are appended. The second mesh gets base 24, so its index 23
    // becomes 47; the last gets 23,976.
    const uint16_t base = uint16_t(vertices.size());
    for (const SourceVertex& in : source)
    {
        const Vector3f p = mesh.matrix.MultiplyPoint3(Vector3f(in.position[0], in.position[1], in.position[2]));
        // Stored as the matrix gives it, without normalising: an extra step here would change both
        // the work timed and the bytes compared with the device's.
        const Vector3f n = mesh.matrix.MultiplyVector3(Vector3f(in.normal[0], in.normal[1], in.normal[2]));
        vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {in.uv[0], in.uv[1]}});
    }
    for (uint16_t index : mesh.indices)
        indices.push_back(uint16_t(index + base));
}

void BatchWithPlainLoop(const std::vector<Mesh>& meshes, Layout layout, std::vector<Vertex>& vertices,
                        std::vector<uint16_t>& indices)
{
    // Clearing keeps the capacity that Fixture reserved, so the timed loop appends without
    // allocating.
    vertices.clear();
    indices.clear();
    for (const Mesh& mesh : meshes)
    {
        if (layout == kKernelLayout)
            AppendMesh(mesh, mesh.vertices, vertices, indices);
        else
            AppendMesh(mesh, mesh.uvFirst, vertices, indices);
    }
}

// Everything both benchmarks share, built once. The constructor checks each layout while the
// device still records, then silences the device for the timed runs.
struct Fixture
{
    std::vector<Mesh> meshes[2] = {MakeMeshes(kKernelLayout), MakeMeshes(kFallbackLayout)};
    ChannelBindings bindings;
    RecordingNullGfxDevice device;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    bool outputsEqual[2] = {false, false};

    Fixture()
    {
        bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
        vertices.reserve(size_t(kMeshCount) * kVerticesPerMesh);
        indices.reserve(size_t(kMeshCount) * kIndicesPerMesh);
        // Same work: one checked batch of each layout, its bytes compared with the plain loop's.
        for (int layout = 0; layout < 2; ++layout)
        {
            BatchThroughDevice(device, meshes[layout], bindings);
            BatchWithPlainLoop(meshes[layout], Layout(layout), vertices, indices);
            const RecordingNullDynamicVBO& chunk = device.GetNullDynamicVBO();
            // The sizes are compared first, so memcmp cannot read past the shorter array. The test
            // is bitwise: even a last-digit rounding difference between the two sides counts as
            // unequal.
            outputsEqual[layout] = chunk.GetDrawnVertices().size() == vertices.size() * sizeof(Vertex) &&
                                   std::memcmp(chunk.GetDrawnVertices().data(), vertices.data(),
                                               chunk.GetDrawnVertices().size()) == 0 &&
                                   chunk.GetDrawnIndices() == indices;
        }
        // Comes after both checks, which read the drawn vertices and indices back from this
        // buffer.
        device.GetNullDynamicVBO().SetQuiet(true);
        device.SetRecording(false); // from here a null device: no call formatted or logged
    }
};

// Built on the first call and shared by every later one, so the meshes and the reserved arrays are
// the same for all runs.
Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_BatchDevice(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    const std::vector<Mesh>& meshes = fixture.meshes[state.range(0)];
    for (auto _ : state)
        BatchThroughDevice(fixture.device, meshes, fixture.bindings);
    // An item is a mesh, so the reported rate is meshes per second, on the same scale for both
    // benchmarks.
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshCount);
}

void BM_BatchPlainLoop(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    const Layout layout = Layout(state.range(0));
    for (auto _ : state)
    {
        BatchWithPlainLoop(fixture.meshes[layout], layout, fixture.vertices, fixture.indices);
        // Makes the output pointer escape, so that the compiler cannot treat the appended vertices
        // as unused and drop the work.
        benchmark::DoNotOptimize(fixture.vertices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshCount);
}
} // namespace

// The arguments become the name suffixes /0 and /1, which the comparisons in main refer to by
// string.
BENCHMARK(BM_BatchDevice)->Arg(kKernelLayout)->Arg(kFallbackLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchPlainLoop)->Arg(kKernelLayout)->Arg(kFallbackLayout)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_batching", "dynamic batching through the device against a plain loop");
    if (!report.Initialize(&argc, argv))
        return 1;
    // Called before the report runs, so building the meshes and checking the outputs stay outside
    // the timings; the results are also needed for the note below.
    const Fixture& fixture = GetFixture();
    report.AddComparison("1000 meshes, vector kernel (P, N, uv) vs a plain loop", "BM_BatchDevice/0",
                         "BM_BatchPlainLoop/0");
    report.AddComparison("1000 meshes, per-channel fallback (uv, P, N) vs a plain loop", "BM_BatchDevice/1",
                         "BM_BatchPlainLoop/1");
    report.AddNote(std::string("Outputs equal: vector-kernel layout ") + (fixture.outputsEqual[0] ? "yes" : "NO") +
                   ", fallback layout " + (fixture.outputsEqual[1] ? "yes" : "NO") + ". /0: position, normal, uv "
                   "(the device's vector kernel); /1: uv, position, normal (position not first, so the device "
                   "takes its per-channel fallback). Each mesh: 24 vertices, 36 indices; matrices rotate, "
                   "translate and scale by 1.5. One iteration is one batch of 1000 meshes.");
    const int status = report.Run();
    // A mismatch in either layout makes the program exit with 1 even when the report itself
    // succeeded, because timings of unequal work would not be comparable.
    return fixture.outputsEqual[0] && fixture.outputsEqual[1] ? status : 1;
}
