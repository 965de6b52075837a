target_sources(kelto_core PRIVATE Utilities/InitCleanup.cpp Utilities/Hash.cpp Utilities/GUID.cpp)
target_link_libraries(kelto_core PRIVATE uuid)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/InitCleanupTests.cpp Tests/HashTests.cpp Tests/GUIDTests.cpp)
list(APPEND KELTO_CORE_BENCHMARKS Benchmarks/HashBenchmarks.cpp)
