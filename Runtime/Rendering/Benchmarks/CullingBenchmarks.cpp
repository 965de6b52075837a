// Frustum culling of 100,000 boxes: the scene culler's plane test against the
// loop a user would write first (every box against every plane, centre
// distance plus the box's reach along the normal, leaving at the first plane
// the box lies behind). Both see the same boxes and planes and write the same
// visible index list; the program checks the lists agree.
#include "Runtime/Rendering/CullingParameters.h"
#include "Runtime/Rendering/Shadows/SceneCulling.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
// Sizes the inputs and the result buffers alike, so a buffer has room even when every box is
// visible.
constexpr int kBoxCount = 100000;

struct CullingInputs
{
    std::vector<AABB> boxes;
    Plane planes[6];

    CullingInputs()
    {
        // The fixed seed gives one build the same boxes on every run. The order in which the
        // constructor arguments draw from the engine is left to the compiler, so another compiler
        // may produce other boxes.
        std::mt19937 engine(42);
        std::uniform_real_distribution<float> coordinate(-500, 500), size(0.2f, 8);
        // Centres span 1000 units in x and z but 200 in y, because of the 0.2 factor. The sizes
        // are used as half extents, so a box is up to 16 units wide.
        for (int i = 0; i < kBoxCount; ++i)
            boxes.emplace_back(Vector3f(coordinate(engine), coordinate(engine) * 0.2f, coordinate(engine)),
                               Vector3f(size(engine), size(engine), size(engine)));
        Matrix4x4f projection, flip, view;
        projection.SetPerspective(60, 16.0f / 9.0f, 0.3f, 400);
        // Mirrors z because the projection looks down negative z; Camera builds its view matrix
        // with the same flip.
        flip.SetScale(Vector3f(1, 1, -1));
        view.SetTRInverse(Vector3f(10, 5, -20), Normalize(Quaternionf(0.02f, 0.38f, 0, 0.92f)));
        ExtractProjectionPlanes(projection * flip * view, planes);
    }
};

const CullingInputs& Inputs()
{
    // Built on the first call. The benchmarks call this before their timed loop, so generating the
    // boxes is not measured.
    static const CullingInputs s_Inputs;
    return s_Inputs;
}

// Writes the indices of the kept boxes in ascending order and returns their count; visible needs
// room for count entries.
int NaiveCull(const AABB* boxes, int count, const Plane* planes, int planeCount, int32_t* visible)
{
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const AABB& box = boxes[i];
        bool inside = true;
        for (int p = 0; p < planeCount && inside; ++p)
        {
            const Vector3f& n = planes[p].m_Normal;
            const float distance = n.x * box.m_Center.x + n.y * box.m_Center.y + n.z * box.m_Center.z +
                                   planes[p].m_Distance;
            const float reach = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y +
                                std::fabs(n.z) * box.m_Extent.z;
            // A box is behind a plane when even its nearest corner is: centre distance -3 with
            // reach 4 gives 1 and stays, with reach 2 gives -1 and is dropped. Touching the plane
            // counts as inside.
            inside = distance + reach >= 0;
        }
        if (inside)
            visible[written++] = i;
    }
    return written;
}

void FrustumCullKelto(benchmark::State& state)
{
    const CullingInputs& inputs = Inputs();
    std::vector<int32_t> visible(kBoxCount);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            CullBoxesAgainstPlanes(inputs.boxes.data(), kBoxCount, inputs.planes, 6, visible.data()));
    // Counts boxes rather than calls, so the reported rate is boxes per second.
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}

void FrustumCullNaive(benchmark::State& state)
{
    const CullingInputs& inputs = Inputs();
    std::vector<int32_t> visible(kBoxCount);
    for (auto _ : state)
        benchmark::DoNotOptimize(NaiveCull(inputs.boxes.data(), kBoxCount, inputs.planes, 6, visible.data()));
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("FrustumCull/Kelto", FrustumCullKelto);
    benchmark::RegisterBenchmark("FrustumCull/Naive", FrustumCullNaive);
    BenchmarkReport report("kelto_bench_rendering", "frustum culling of 100,000 boxes against a naive plane loop");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("FrustumCull (100,000 boxes, 6 planes)", "FrustumCull/Kelto", "FrustumCull/Naive");

    const CullingInputs& inputs = Inputs();
    std::vector<int32_t> ours(kBoxCount), naive(kBoxCount);
    const int oursCount = CullBoxesAgainstPlanes(inputs.boxes.data(), kBoxCount, inputs.planes, 6, ours.data());
    const int naiveCount = NaiveCull(inputs.boxes.data(), kBoxCount, inputs.planes, 6, naive.data());
    // Cuts both buffers to the returned counts, so that the comparison below covers the lists and
    // not the unused tails.
    ours.resize(size_t(oursCount));
    naive.resize(size_t(naiveCount));
    char line[160];
    std::snprintf(line, sizeof(line), "Peer: a scalar loop over the same boxes and planes, -O2 on both sides; "
                                      "%d of %d boxes visible, lists %s.",
                  oursCount, kBoxCount, ours == naive ? "identical" : "DIFFERENT");
    report.AddNote(line);
    const int status = report.Run();
    // Differing lists fail the program even when the benchmark run itself succeeded.
    return ours == naive ? status : 1;
}
