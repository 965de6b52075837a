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
list(APPEND KELTO_CORE_TEST_SOURCES
  Tests/MemoryManagerTests.cpp
  Tests/MemoryAllocatorTests.cpp
  Tests/MemorySmallBlockTests.cpp
  Tests/MemoryDynamicHeapTests.cpp
  Tests/MemoryStackAllocatorTests.cpp
  Tests/MemoryPoolTests.cpp
  Tests/DynamicArrayTests.cpp)
