target_sources(kelto_core PRIVATE Time/MonotonicClock.cpp Time/VirtualClock.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/MonotonicClockTests.cpp)
