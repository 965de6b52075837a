# Project-wide compiler settings and the helpers every area uses.

# ccache, set up here rather than in a user's config so that a fresh machine
# gets the same: paths under the source tree are hashed relative to the build
# folder and the working folder is not hashed, so a second clone of the same
# commit reuses the first one's objects.
# The test programs' own sources (not the libraries they test) compile at
# -O0 in the sanitizer build: with the sanitizers, code generation is most of
# a test batch's compile time, and -O0 halves it, while the engine under test
# keeps the build's -O1. At -O0 the undefined-behaviour sanitizer's null and
# alignment checks on every member access take another quarter of a test
# batch (at -O1 the optimiser drops most of them): test code goes without
# those two (a null access there still stops the program under the address
# sanitizer), and the libraries keep every check.
if(KELTO_SANITIZE)
  set(KELTO_TEST_CODE_OPTIONS_DEFAULT -O0 -fno-sanitize=null,alignment)
else()
  set(KELTO_TEST_CODE_OPTIONS_DEFAULT "")
endif()
set(KELTO_TEST_CODE_OPTIONS "${KELTO_TEST_CODE_OPTIONS_DEFAULT}" CACHE STRING
    "Extra compile options of the test programs' own sources")

# The sanitizer build links with lld where the compiler can use it: linking
# the test programs (ASan and UBSan) takes bfd more than twice the time.
if(KELTO_SANITIZE)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" KELTO_HAS_LLD)
  if(KELTO_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
  # Seventy-odd statically linked test programs make most of a test build's
  # size: their debug sections are compressed (the sanitizers' symbolizer
  # and gdb read them as they are).
  check_linker_flag(CXX "-Wl,--compress-debug-sections=zlib" KELTO_HAS_COMPRESSED_DEBUG)
  if(KELTO_HAS_COMPRESSED_DEBUG)
    add_link_options(-Wl,--compress-debug-sections=zlib)
  endif()
  # Position-dependent programs: a fifth to a quarter of each sanitized
  # program is relocations a position-independent one resolves at start.
  add_link_options(-no-pie)
endif()

# With precompiled headers (below) ccache needs the sloppiness its manual
# names for them, or it compiles every source that uses one uncached.
option(KELTO_TEST_PCH "Precompiled headers for the test programs" ${KELTO_SANITIZE})
option(KELTO_LIBRARY_PCH "Precompiled standard headers for the libraries" ${KELTO_SANITIZE})
find_program(KELTO_CCACHE ccache)
if(KELTO_CCACHE)
  set(KELTO_CCACHE_ENV CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1)
  if(KELTO_TEST_PCH OR KELTO_LIBRARY_PCH)
    list(APPEND KELTO_CCACHE_ENV CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime)
  endif()
  set(KELTO_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env ${KELTO_CCACHE_ENV} ${KELTO_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${KELTO_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KELTO_CCACHE_LAUNCHER})
endif()

# Float results are compared bit for bit: no contraction, no fast-math anywhere.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

if(KELTO_SANITIZE)
  # The sanitizers bring their own allocator; ours must stay out of the way.
  set(KELTO_REPLACE_NEW OFF CACHE BOOL "" FORCE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(KELTO_SANITIZE=1)
  # GCC collects its garbage from a heap of a few dozen megabytes on: a
  # sanitized test batch spends about 9 % of its compile in the collector, a
  # library batch about 3 %. Collecting only past 1 GB takes most of that off
  # (test batches 0.89, library batches 0.98 of their time) for a peak of up
  # to 160 MB more per compile; the code is the same bytes (only the recorded
  # command line in the debug info differs).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=1048576)
  endif()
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

# Jumbo batches: each library and test program compiles its C++
# sources in batches of KELTO_UNITY_BATCH_SIZE files, which parses the shared
# headers once per batch instead of once per file; small batches keep the
# rebuild after an edit cheap. A source that cannot share a batch is marked in
# its area's CMakeLists with SKIP_UNITY_BUILD_INCLUSION and the reason;
# sources with their own compile definitions or options stay out as well.
#
# The batches are made here rather than by CMake's UNITY_BUILD because
# CMake (before 3.32) includes each source by its absolute path, which puts
# the clone's folder into every batch (and into each __FILE__): a second
# clone could then reuse nothing from ccache. Ours include the sources by
# their path below the project root.
# On by default in the sanitizer (test and CI) build only: release and
# benchmark builds keep one object per source, so inlining across sources does
# not differ from what ships.
option(KELTO_UNITY_BUILD "Compile libraries and test programs in jumbo batches" ${KELTO_SANITIZE})
set(KELTO_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per jumbo batch of a library")
# Test programs take larger batches: their sources are small, and most of a
# batch's time is the headers and the inline code every batch compiles again.
# A source whose names meet another's in a batch gets distinct names or stays
# out (SKIP_UNITY_BUILD_INCLUSION with the reason).
set(KELTO_UNITY_TEST_BATCH_SIZE 16 CACHE STRING "Sources per jumbo batch of a test program")
function(kelto_jumbo target)
  if(KELTO_UNITY_BUILD)
    # Sources can still be added after the target is made (Runtime/Core's
    # Sources.cmake files): batch them once every directory has been read.
    # (Deferred arguments are expanded when the call runs: pass the name in now.)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL kelto_make_jumbo_batches [[${target}]])")
  endif()
endfunction()

function(kelto_make_jumbo_batches target)
  get_target_property(batchSize ${target} KELTO_BATCH_SIZE)
  if(NOT batchSize)
    set(batchSize ${KELTO_UNITY_BATCH_SIZE})
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(sourceDir ${target} SOURCE_DIR)
  get_target_property(binaryDir ${target} BINARY_DIR)
  set(batchable "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${sourceDir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE inProject)
    if(NOT inProject)
      continue()
    endif()
    set(own FALSE)
    # Source properties belong to the directory, not the target: a source an
    # earlier target of this directory batched already reads HEADER_FILE_ONLY
    # here, yet must be batched again (or this target would never compile it).
    get_property(marked GLOBAL PROPERTY KELTO_JUMBO_MARKED)
    set(properties SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY GENERATED COMPILE_DEFINITIONS COMPILE_OPTIONS
                   COMPILE_FLAGS INCLUDE_DIRECTORIES)
    if("${sourceDir}|${path}" IN_LIST marked)
      list(REMOVE_ITEM properties HEADER_FILE_ONLY)
    endif()
    foreach(property IN LISTS properties)
      get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own TRUE)
      endif()
    endforeach()
    if(NOT own)
      list(APPEND batchable ${path})
    endif()
  endforeach()

  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  set(batch 0)
  set(content "")
  set(inBatch 0)
  set(batchFiles "")
  set(index 0)
  foreach(path IN LISTS batchable)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    string(APPEND content "#include \"${path}\"\n")
    math(EXPR inBatch "${inBatch} + 1")
    math(EXPR index "${index} + 1")
    if(inBatch EQUAL batchSize OR index EQUAL count)
      # Written only when the list changes, so a reconfigure rebuilds nothing.
      set(file ${binaryDir}/Jumbo/${target}/Batch${batch}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "// Generated by kelto_make_jumbo_batches.\n${content}" @ONLY)
      list(APPEND batchFiles ${file})
      math(EXPR batch "${batch} + 1")
      set(content "")
      set(inBatch 0)
    endif()
  endforeach()
  set_source_files_properties(${batchable} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  foreach(path IN LISTS batchable)
    set_property(GLOBAL APPEND PROPERTY KELTO_JUMBO_MARKED "${sourceDir}|${path}")
  endforeach()
  target_sources(${target} PRIVATE ${batchFiles})
  # A type from one source's anonymous namespace used by a type of another
  # source in the same batch is fine; GCC only knows them apart when the
  # source is the main file.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endfunction()

# Libraries of the sanitizer build precompile the standard library (a tenth
# of a library batch's compile): one carrier target for each set of compile
# options in use, reused by every library with those options. Libraries only:
# engine headers would reach every source of a library, and the release
# build, which ships, keeps plain compiles.
set(KELTO_LIBRARY_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map>
  <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <unordered_map> <utility> <vector>)

# kelto_add_library(<target> <sources...>): one static library per area.
function(kelto_add_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  kelto_jumbo(${target})
  if(KELTO_LIBRARY_PCH)
    target_compile_definitions(${target} PRIVATE _REENTRANT)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL kelto_use_library_pch [[${target}]])")
  endif()
endfunction()

# kelto_library_pch_header(<target> <header below the root>): a library whose
# batches share many headers of its floor precompiles them with the standard
# ones, in a carrier of its own (linking the library's own links).
function(kelto_library_pch_header target header)
  set_property(TARGET ${target} PROPERTY KELTO_PCH_HEADER ${header})
endfunction()

# Once every directory has been read (a library's options are final then).
function(kelto_use_library_pch target)
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(NOT options)
    set(options "")
  endif()
  get_target_property(header ${target} KELTO_PCH_HEADER)
  set(headers ${KELTO_LIBRARY_PCH_HEADERS})
  if(header)
    set(carrier ${target}_pch)
    # By include path, so that no clone's folder goes into the header.
    list(APPEND headers <${header}>)
  else()
    string(MD5 key "${options}")
    string(SUBSTRING "${key}" 0 10 key)
    set(carrier kelto_library_pch_${key})
  endif()
  if(NOT TARGET ${carrier})
    set(source ${PROJECT_BINARY_DIR}/KeltoPch/LibraryCarrier.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The libraries' precompiled headers are made with this target.\n")
    add_library(${carrier} OBJECT ${source})
    target_compile_options(${carrier} PRIVATE ${options})
    target_compile_definitions(${carrier} PRIVATE _REENTRANT)
    target_precompile_headers(${carrier} PRIVATE ${headers})
    if(header)
      get_target_property(links ${target} LINK_LIBRARIES)
      target_link_libraries(${carrier} PRIVATE ${links})
      target_include_directories(${carrier} PRIVATE ${PROJECT_SOURCE_DIR})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${carrier})
endfunction()

# Precompiled headers of the test programs: the standard library and
# GoogleTest, parsed once for the whole test build (one carrier target,
# reused by every test program) instead of once per jumbo batch.
# Managed-code programs compile with other options (kelto_managed_code), so
# they reuse a second carrier built with those. SDL's compile flags define
# _REENTRANT, which GCC counts against a precompiled header made without it
# (glibc ignores it): carriers and test programs define it alike.
# A folder whose test programs share many engine headers names them in a
# header of its own (kelto_test_pch_family below): its managed-code programs
# reuse a carrier of the standard headers and that header. Ground-floor
# headers stay out of the shared carriers: the engine tests declare names of
# their own (kInfinity, ...) that would meet them in every source.
# A source that must not see them is marked SKIP_PRECOMPILE_HEADERS with the
# reason.
set(KELTO_TEST_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread>
  <unordered_map> <utility> <vector> <gtest/gtest.h> <gmock/gmock.h>)

# kelto_test_pch_family(<family> HEADER <header below the root> LIBS <libs...>),
# called in the folder whose test programs use it: LIBS give the header its
# include folders and definitions (link what the programs link).
function(kelto_test_pch_family family)
  cmake_parse_arguments(ARG "" "HEADER" "LIBS" ${ARGN})
  set_property(DIRECTORY PROPERTY KELTO_TEST_PCH_FAMILY ${family})
  set_property(GLOBAL APPEND PROPERTY KELTO_TEST_PCH_FAMILIES ${family})
  set_property(GLOBAL PROPERTY KELTO_TEST_PCH_FAMILY_${family} "${ARG_HEADER}|${ARG_LIBS}")
endfunction()

function(kelto_make_test_pch_carrier name headers)
  set(source ${PROJECT_BINARY_DIR}/KeltoTestPch/Carrier.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The test programs' precompiled headers are made with this target.\n")
  add_library(${name} OBJECT ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${ARGN})
  target_precompile_headers(${name} PRIVATE ${headers})
  target_compile_options(${name} PRIVATE ${KELTO_TEST_CODE_OPTIONS})
  target_compile_definitions(${name} PRIVATE _REENTRANT)
endfunction()

function(kelto_make_test_pch_carriers)
  kelto_make_test_pch_carrier(kelto_test_pch_plain "${KELTO_TEST_PCH_HEADERS}")
  kelto_make_test_pch_carrier(kelto_test_pch_managed "${KELTO_TEST_PCH_HEADERS}")
  set(managed kelto_test_pch_managed)
  get_property(families GLOBAL PROPERTY KELTO_TEST_PCH_FAMILIES)
  foreach(family IN LISTS families)
    get_property(entry GLOBAL PROPERTY KELTO_TEST_PCH_FAMILY_${family})
    string(REPLACE "|" ";" entry "${entry}")
    list(POP_FRONT entry header)
    # By include path, so that no clone's folder goes into the header.
    kelto_make_test_pch_carrier(kelto_test_pch_${family} "${KELTO_TEST_PCH_HEADERS};<${header}>" ${entry})
    list(APPEND managed kelto_test_pch_${family})
  endforeach()
  if(COMMAND kelto_managed_code)
    kelto_managed_code(${managed})
  endif()
endfunction()

# Once every directory has been read (a program's options are final then).
function(kelto_use_test_pch target)
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_target_property(sourceDir ${target} SOURCE_DIR)
  get_directory_property(family DIRECTORY ${sourceDir} KELTO_TEST_PCH_FAMILY)
  if("-fwrapv" IN_LIST options AND family)
    target_precompile_headers(${target} REUSE_FROM kelto_test_pch_${family})
  elseif("-fwrapv" IN_LIST options)
    target_precompile_headers(${target} REUSE_FROM kelto_test_pch_managed)
  else()
    target_precompile_headers(${target} REUSE_FROM kelto_test_pch_plain)
  endif()
endfunction()

if(KELTO_TEST_PCH AND KELTO_BUILD_TESTS)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kelto_make_test_pch_carriers)
endif()

# Test registration. By default each test program (or each shard of it) is one
# CTest test, run through scripts/run-gtest.sh, which prints the failing cases
# with their output (or the case that was running when the program died) and
# the program's summary: one process start per program instead of one per
# case. KELTO_TEST_PER_CASE registers every case on its own, for local runs
# (`ctest -R Suite.Case`); a single case also runs directly with
# `bin/<program> --gtest_filter=Suite.Case`.
option(KELTO_TEST_PER_CASE "Register every GoogleTest case as its own CTest test" OFF)
set(KELTO_TEST_RESULTS_DIR ${CMAKE_BINARY_DIR}/Testing/GTestResults)

# kelto_add_tests(<target> SOURCES <files...> LIBS <libs...> [SHARDS <n>] [COST <seconds>]):
# one GoogleTest executable per area. SHARDS splits a long program into n
# CTest tests (GoogleTest's own sharding) so that they run side by side.
# COST is a shard's time in seconds under `ctest -j 2` on two cores (the
# table below and the programs' own COST hold the longest): CTest starts the costliest
# first, as a fresh build folder has no times of an earlier run, so that the
# long programs do not run alone at the end. Programs left out count as 0.
set(KELTO_TEST_COSTS
  kelto_game_frame_tests=140 kelto_game_play_tests=120
  kelto_game_battle_bot_tests=100 kelto_game_tests=80
  kelto_player_tests=60 kelto_sample_frame_tests=50 kelto_game_bootstrap_run_tests=40
  kelto_game_session_run_tests=30 kelto_game_records_run_tests=30 kelto_core_tests=22)
function(kelto_add_tests target)
  if(NOT KELTO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SHARDS;COST" "SOURCES;LIBS;RUNS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} kelto_testing GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${target} PRIVATE ${KELTO_TEST_CODE_OPTIONS})
  if(KELTO_TEST_PCH)
    target_compile_definitions(${target} PRIVATE _REENTRANT)
  endif()
  set_property(TARGET ${target} PROPERTY KELTO_BATCH_SIZE ${KELTO_UNITY_TEST_BATCH_SIZE})
  kelto_jumbo(${target})
  if(KELTO_TEST_PCH)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL kelto_use_test_pch [[${target}]])")
  endif()
  if(KELTO_TEST_PER_CASE)
    include(GoogleTest)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
    return()
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_COST)
    foreach(entry IN LISTS KELTO_TEST_COSTS)
      if(entry MATCHES "^${target}=([0-9]+)$")
        set(ARG_COST ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endif()
  # RUNS <name> <VARIABLE=value> ...: one program, a test of its own for each
  # name, told apart by the variable set in its environment.
  if(ARG_RUNS)
    list(LENGTH ARG_RUNS runCount)
    math(EXPR lastRun "${runCount} - 1")
    foreach(index RANGE 0 ${lastRun} 2)
      math(EXPR valueIndex "${index} + 1")
      list(GET ARG_RUNS ${index} name)
      list(GET ARG_RUNS ${valueIndex} environment)
      kelto_add_gtest_run(${target} ${name} "${environment}" "${ARG_COST}")
    endforeach()
    return()
  endif()
  math(EXPR lastShard "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${lastShard})
    if(ARG_SHARDS EQUAL 1)
      set(name ${target})
    else()
      math(EXPR shardNumber "${shard} + 1")
      set(name ${target}.${shardNumber}of${ARG_SHARDS})
    endif()
    set(environment "")
    if(ARG_SHARDS GREATER 1)
      set(environment "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endif()
    kelto_add_gtest_run(${target} ${name} "${environment}" "${ARG_COST}")
  endforeach()
endfunction()

# One CTest test of a GoogleTest program: run through scripts/run-gtest.sh,
# with environment (a list of VARIABLE=value, may be empty) and cost (may be
# empty) set on it.
function(kelto_add_gtest_run target name environment cost)
  add_test(NAME ${name}
           COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/run-gtest.sh ${KELTO_TEST_RESULTS_DIR}/${name}
                   $<TARGET_FILE:${target}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 1800 LABELS gtest)
  if(environment)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  endif()
  if(cost)
    set_tests_properties(${name} PROPERTIES COST ${cost})
  endif()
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

# The floors (cmake/Layers.txt): once every directory has been read, every
# target of the project is written to KeltoLinks.txt in the build folder with
# the folders of its sources and the targets it links directly, for
# scripts/check-layers --links (run by `make test` and by CTest).
function(kelto_collect_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    kelto_collect_targets(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(kelto_write_layer_links)
  kelto_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(content "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE|SHARED_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(sourceDir ${target} SOURCE_DIR)
    set(folders "")
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${sourceDir} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} NORMALIZE inBuild)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE inProject)
      if(inBuild OR NOT inProject)
        continue()
      endif()
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      list(APPEND folders ${path})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    get_target_property(links ${target} LINK_LIBRARIES)
    set(linked "")
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<(TARGET_NAME_IF_EXISTS|LINK_ONLY):(.*)>$" "\\2" link "${link}")
      if(TARGET ${link})
        list(APPEND linked ${link})
      endif()
    endforeach()
    list(JOIN folders " " folderText)
    list(JOIN linked " " linkText)
    string(APPEND content "${target} ${folderText} | ${linkText}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/KeltoLinks.txt CONTENT "${content}" @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kelto_write_layer_links)

# Every program of the sanitizer build gets the sanitizer runtime's start-up
# options (Runtime/Core/Memory/SanitizerOptions.cpp), test programs, tools and
# the players alike.
function(kelto_link_sanitizer_options)
  kelto_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE kelto_sanitizer_options)
    endif()
  endforeach()
endfunction()
if(KELTO_SANITIZE)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kelto_link_sanitizer_options)
endif()
