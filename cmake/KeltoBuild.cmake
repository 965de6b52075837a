# Project-wide compiler settings and the helpers every area uses.

find_program(KELTO_CCACHE ccache)
if(KELTO_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${KELTO_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KELTO_CCACHE})
endif()

# Float results are compared bit for bit: no contraction, no fast-math anywhere.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

if(KELTO_SANITIZE)
  # The sanitizers bring their own allocator; ours must stay out of the way.
  set(KELTO_REPLACE_NEW OFF CACHE BOOL "" FORCE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(KELTO_SANITIZE=1)
endif()

if(KELTO_SANITIZE_THREAD)
  if(KELTO_SANITIZE)
    message(FATAL_ERROR "KELTO_SANITIZE_THREAD and KELTO_SANITIZE cannot be combined")
  endif()
  set(KELTO_REPLACE_NEW OFF CACHE BOOL "" FORCE)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(KELTO_SANITIZE_THREAD=1)
endif()

if(KELTO_REPLACE_NEW)
  add_compile_definitions(KELTO_REPLACE_NEW=1)
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

find_package(Threads REQUIRED)
if(KELTO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KELTO_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# kelto_add_library(<target> <sources...>): one static library per area.
function(kelto_add_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# kelto_add_tests(<target> SOURCES <files...> LIBS <libs...>): one GoogleTest
# executable per area, registered with CTest test by test.
function(kelto_add_tests target)
  if(NOT KELTO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} kelto_testing GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# kelto_add_benchmark(<target> SOURCES <files...> LIBS <libs...>): a Google
# Benchmark program reporting through kelto_bench_report; `make bench` runs
# every one of them. Benchmarks keep the system's operator new (peers must not
# allocate through the engine); the allocator's own benchmark links
# kelto_replace_new itself.
function(kelto_add_benchmark target)
  if(NOT KELTO_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} kelto_bench_report benchmark::benchmark)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
