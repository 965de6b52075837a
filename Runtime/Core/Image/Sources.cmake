target_sources(kelto_core PRIVATE Image/BlitImageAt.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/BlitImageAtTests.cpp)
