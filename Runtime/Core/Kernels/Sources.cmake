target_sources(kelto_core PRIVATE
  Kernels/MatrixKernels.cpp
  Kernels/SkinKernels.cpp
  Kernels/VertexTransformKernels.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/KernelTests.cpp)

# The kernels against their scalar references and a GLM loop (header-only),
# and strip generation.
kelto_add_benchmark(kelto_bench_kernels SOURCES Benchmarks/KernelBenchmarks.cpp LIBS kelto_core)
