#pragma once
// The frame update, step and quad benchmarks of the particle benchmark
// program: registered before the report starts, compared after.

class BenchmarkReport;

void RegisterUpdateBenchmarks();
void AddUpdateComparisons(BenchmarkReport& report);
