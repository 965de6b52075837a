target_sources(kelto_core PRIVATE
  Memory/MemLabel.cpp
  Memory/Memory.cpp
  Memory/MemoryManager.cpp
  Memory/MemoryManager_Report.cpp
  Memory/BaseAllocator.cpp
  Memory/LowLevelAllocator.cpp
  Memory/PointerRegistry.cpp
  Memory/KeltoDefaultAllocator.cpp
  Memory/IphoneNewLabelAllocator.cpp
  Memory/TLSF.cpp
  Memory/DynamicHeapAllocator.cpp
  Memory/StackAllocator.cpp
  Memory/TLSAllocator.cpp
  Memory/ExternalAllocations.cpp
  Memory/MemoryPool.cpp)
# The global operator new/delete replacement; the sanitizer build keeps the
# standard ones so that its allocator sees every block.
if(KELTO_REPLACE_NEW)
  target_sources(kelto_core PRIVATE Memory/GlobalNewDelete.cpp)
endif()
list(APPEND KELTO_CORE_TEST_SOURCES
  Tests/MemoryManagerTests.cpp
  Tests/MemoryAllocatorTests.cpp
  Tests/MemoryDynamicHeapTests.cpp
  Tests/MemoryStackAllocatorTests.cpp
  Tests/MemoryPoolTests.cpp
  Tests/DynamicArrayTests.cpp)
