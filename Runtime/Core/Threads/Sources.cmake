target_sources(kelto_core PRIVATE Threads/Thread.cpp Threads/Mutex.cpp Threads/Semaphore.cpp Threads/Ticks.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/ThreadTests.cpp)
