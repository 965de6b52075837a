target_sources(kelto_core PRIVATE Jobs/JobScheduler.cpp Jobs/ProcessorCount.cpp Jobs/StreamRingBuffer.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/JobSchedulerTests.cpp Tests/RingBufferTests.cpp)

# The scheduler and ring buffer against oneTBB; TBB is linked into this
# program only.
if(KELTO_BUILD_BENCHMARKS)
  find_package(TBB REQUIRED)
  kelto_add_benchmark(kelto_bench_jobs SOURCES Benchmarks/JobBenchmarks.cpp Benchmarks/RingBufferBenchmarks.cpp
                      LIBS kelto_core TBB::tbb)
endif()
