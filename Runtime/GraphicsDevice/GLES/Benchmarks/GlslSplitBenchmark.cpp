// Splitting a combined GLSL text into its stages on large inputs: blocks
// nested 10,000 and 40,000 levels deep (130 KB and 520 KB), and flat texts
// of 256 KiB and 1 MiB. The split walks the text once, so the time per byte
// must not grow with the size; each comparison sets the larger input's time
// per byte against the smaller one's (searching for each "#endif" anew made
// the nested case quadratic: 21 s at 40,000 levels).
#include "Runtime/GraphicsDevice/GLES/GlslSourceGLES.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace
{
std::string Nested(int depth)
{
    std::string nest;
    for (int i = 0; i < depth; ++i)
        nest += "#ifdef A\n";
    for (int i = 0; i < depth; ++i)
        nest += "#endif\n";
    return "c\n#ifdef VERTEX\n" + nest + "v\n#endif\n#ifdef FRAGMENT\nf\n#endif\n";
}

std::string Flat(size_t bytes)
{
    const std::string line = "uniform highp vec4 _Value; // an ordinary line of shader text\n";
    std::string common, vertex, fragment;
    while (common.size() + vertex.size() + fragment.size() < bytes)
    {
        common += line;
        vertex += line;
        fragment += line;
    }
    return common + "#ifdef VERTEX\n" + vertex + "#endif\n#ifdef FRAGMENT\n" + fragment + "#endif\n";
}

void Split(benchmark::State& state, const std::string& text)
{
    std::string vertex, fragment;
    for (auto _ : state)
    {
        SplitGlslStages(text, vertex, fragment);
        benchmark::DoNotOptimize(vertex.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_SplitNested(benchmark::State& state)
{
    static const std::string s_Small = Nested(10000), s_Large = Nested(40000);
    Split(state, state.range(0) == 10000 ? s_Small : s_Large);
}

void BM_SplitFlat(benchmark::State& state)
{
    static const std::string s_Small = Flat(256 << 10), s_Large = Flat(1 << 20);
    Split(state, state.range(0) == 256 ? s_Small : s_Large);
}
} // namespace

BENCHMARK(BM_SplitNested)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond)->Repetitions(11);
BENCHMARK(BM_SplitFlat)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond)->Repetitions(11);

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_glsl_split", "GLSL stage splitting on large inputs: time per byte as they grow");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.RunBenchmarks();
    // Nanoseconds per byte of each input.
    const struct
    {
        const char* label;
        const char* large;
        const char* small;
    } kRows[] = {
        {"nested 40,000 vs 10,000 levels, per byte", "BM_SplitNested/40000", "BM_SplitNested/10000"},
        {"flat 1 MiB vs 256 KiB, per byte", "BM_SplitFlat/1024", "BM_SplitFlat/256"},
    };
    for (const auto& row : kRows)
    {
        const BenchmarkReport::Result* large = report.Find(row.large);
        const BenchmarkReport::Result* small = report.Find(row.small);
        if (!large || !small || large->bytesPerSecond <= 0 || small->bytesPerSecond <= 0)
            continue;
        for (const auto& [name, result] : {std::make_pair(row.large, large), std::make_pair(row.small, small)})
        {
            BenchmarkReport::Result perByte = *result;
            perByte.nanoseconds = 1e9 / result->bytesPerSecond;
            report.AddResult(std::string(name) + " per byte", perByte);
        }
        report.AddComparison(row.label, std::string(row.large) + " per byte", std::string(row.small) + " per byte", 1.5);
    }
    report.AddNote("Rows \"per byte\": nanoseconds per byte of the input (from the median rate). A ratio near 1 "
                   "means linear time: the larger input (4 times the bytes) costs the same per byte; 1.5 allows for "
                   "caches. The stages are written into the same two strings each call, reusing their storage.");
    return report.Finish();
}
