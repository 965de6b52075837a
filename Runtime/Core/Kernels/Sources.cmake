target_sources(kelto_core PRIVATE
  Kernels/MatrixKernels.cpp
  Kernels/SkinKernels.cpp
  Kernels/VertexTransformKernels.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/KernelTests.cpp)

# The kernels against their scalar references and a GLM loop (header-only,
# forced inline so that the peer is not an out-of-line call), and strip
# generation.
kelto_add_benchmark(kelto_bench_kernels SOURCES Benchmarks/KernelBenchmarks.cpp LIBS kelto_core)
if(TARGET kelto_bench_kernels)
  target_compile_definitions(kelto_bench_kernels PRIVATE GLM_FORCE_INLINE)
endif()
