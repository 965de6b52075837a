target_sources(kelto_core PRIVATE Strings/StringUtility.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/StringUtilityTests.cpp)
