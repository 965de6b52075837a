target_sources(kelto_core PRIVATE Log/Log.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/LogTests.cpp)
