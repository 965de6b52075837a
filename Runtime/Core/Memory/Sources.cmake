target_sources(kelto_core PRIVATE
  Memory/MemLabel.cpp
  Memory/Memory.cpp
  Memory/MemoryManager.cpp
  Memory/MemoryManager_Report.cpp
  Memory/BaseAllocator.cpp
  Memory/LowLevelAllocator.cpp
  Memory/PointerRegistry.cpp
  Memory/KeltoDefaultAllocator.cpp
  Memory/SmallBlockHeap.cpp
  Memory/IphoneNewLabelAllocator.cpp
  Memory/TLSF.cpp
  Memory/DynamicHeapAllocator.cpp
  Memory/StackAllocator.cpp
  Memory/TLSAllocator.cpp
  Memory/ExternalAllocations.cpp
  Memory/MemoryPool.cpp)
# The global operator new/delete replacement, an object library linked into
# the programs whose every C++ allocation goes through the manager (the player,
# the data builder, the allocator benchmark). The sanitizer build keeps the
# standard ones so that its allocator sees every block; the other benchmarks
# keep them so that their peers run on the system allocator.
if(KELTO_REPLACE_NEW)
  add_library(kelto_replace_new OBJECT Memory/GlobalNewDelete.cpp)
  target_link_libraries(kelto_replace_new PUBLIC kelto_core)
endif()
# The sanitizer runtime's start-up options, linked into every program of the
# sanitizer build (cmake/KeltoBuild.cmake).
if(KELTO_SANITIZE)
  add_library(kelto_sanitizer_options OBJECT Memory/SanitizerOptions.cpp)
  if(KELTO_BUILD_TESTS)
    # The leak check at exit survives a library's thread-local block placed
    # where the runtime's TLS record misreads it.
    add_library(kelto_sanitizer_tls_probe_library MODULE Tests/SanitizerTlsProbeLibrary.cpp)
    add_executable(kelto-sanitizer-tls-probe Tests/SanitizerTlsProbe.cpp)
    target_link_libraries(kelto-sanitizer-tls-probe PRIVATE ${CMAKE_DL_LIBS})
    add_test(NAME Core.SanitizerLeakCheckSurvivesALibrarysThreadLocalBlock
             COMMAND kelto-sanitizer-tls-probe $<TARGET_FILE:kelto_sanitizer_tls_probe_library>)
  endif()
endif()
list(APPEND KELTO_CORE_TEST_SOURCES
  Tests/MemoryManagerTests.cpp
  Tests/MemoryAllocatorTests.cpp
  Tests/MemorySmallBlockTests.cpp
  Tests/MemoryDynamicHeapTests.cpp
  Tests/MemoryStackAllocatorTests.cpp
  Tests/MemoryPoolTests.cpp
  Tests/DynamicArrayTests.cpp)
