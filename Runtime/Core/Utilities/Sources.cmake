target_sources(kelto_core PRIVATE Utilities/InitCleanup.cpp Utilities/Hash.cpp Utilities/GUID.cpp Utilities/SharedLibrary.cpp Utilities/StartupTrace.cpp)
target_link_libraries(kelto_core PRIVATE uuid ${CMAKE_DL_LIBS})
list(APPEND KELTO_CORE_TEST_SOURCES Tests/InitCleanupTests.cpp Tests/HashTests.cpp Tests/GUIDTests.cpp Tests/SharedLibraryTests.cpp)
list(APPEND KELTO_CORE_BENCHMARKS Benchmarks/HashBenchmarks.cpp)
