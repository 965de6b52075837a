target_sources(kelto_core PRIVATE
  Kernels/MatrixKernels.cpp
  Kernels/SkinKernels.cpp
  Kernels/VertexTransformKernels.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/KernelTests.cpp)
