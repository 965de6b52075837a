target_sources(kelto_core PRIVATE Files/PathNameUtility.cpp Files/File.cpp Files/FileUtilities.cpp
               Files/PlatformFolders.cpp Files/DataPaths.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/PathNameUtilityTests.cpp Tests/FileTests.cpp Tests/FileUtilityTests.cpp
     Tests/FileDataPathTests.cpp)
