target_sources(kelto_core PRIVATE Jobs/JobScheduler.cpp Jobs/ProcessorCount.cpp Jobs/StreamRingBuffer.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/JobSchedulerTests.cpp Tests/RingBufferTests.cpp)

# The scheduler against oneTBB and the ring buffer against boost's lock-free
# queue; the peers are linked into this program only.
if(KELTO_BUILD_BENCHMARKS)
  find_package(TBB REQUIRED)
  find_package(Boost REQUIRED)
  kelto_add_benchmark(kelto_bench_jobs SOURCES Benchmarks/JobBenchmarks.cpp Benchmarks/RingBufferBenchmarks.cpp
                      LIBS kelto_core TBB::tbb Boost::headers)
endif()
