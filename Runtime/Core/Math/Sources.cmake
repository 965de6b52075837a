target_sources(kelto_core PRIVATE
  Math/AABB.cpp
  Math/AABBUtility.cpp
  Math/AnimationCurve.cpp
  Math/FrustumGeometry.cpp
  Math/Gradient.cpp
  Math/HalfConversionTable.cpp
  Math/Intersection.cpp
  Math/Matrix3x3f.cpp
  Math/Matrix4x4f.cpp
  Math/Matrix4x4f_Inverse.cpp
  Math/MinMaxAABB.cpp
  Math/OptimizedGradient.cpp
  Math/Rotations.cpp)

list(APPEND KELTO_CORE_TEST_SOURCES
  Tests/MathTypesTests.cpp
  Tests/MathMatrixTests.cpp
  Tests/MathRotationTests.cpp
  Tests/MathIntersectionTests.cpp
  Tests/MathFrustumTests.cpp
  Tests/MathCurveTests.cpp
  Tests/MathGradientTests.cpp
  Tests/MathHalfTests.cpp
  Tests/MathRandTests.cpp)

# Imath's half is the independent reference of the float-to-half tests and
# benchmark; GLM is the peer of the math benchmark (header-only).
if(KELTO_BUILD_TESTS OR KELTO_BUILD_BENCHMARKS)
  find_package(Imath CONFIG REQUIRED)
endif()
if(KELTO_BUILD_TESTS)
  list(APPEND KELTO_CORE_TEST_LIBS Imath::Imath)
endif()
kelto_add_benchmark(kelto_bench_math SOURCES Benchmarks/MathBenchmarks.cpp LIBS kelto_core Imath::Imath)
if(TARGET kelto_bench_math)
  target_compile_definitions(kelto_bench_math PRIVATE GLM_FORCE_INLINE)
endif()
