target_sources(kelto_core PRIVATE CommandLine/CommandLine.cpp CommandLine/CopyBuffer.cpp CommandLine/PlayerOptions.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/CommandLineTests.cpp)
