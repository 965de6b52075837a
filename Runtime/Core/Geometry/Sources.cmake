target_sources(kelto_core PRIVATE
  Geometry/IndexPool.cpp
  Geometry/RadixSorter.cpp
  Geometry/RectInt.cpp
  Geometry/TriangleStripper.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/TriangleStripperTests.cpp Tests/GeometryHelperTests.cpp)
target_sources(kelto_core PRIVATE Geometry/CollisionCache.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/CollisionCacheTests.cpp)
