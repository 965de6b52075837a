target_sources(kelto_core PRIVATE
  Geometry/IndexPool.cpp
  Geometry/RadixSorter.cpp
  Geometry/RectInt.cpp
  Geometry/TriangleStripper.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/TriangleStripperTests.cpp Tests/GeometryHelperTests.cpp)
target_sources(kelto_core PRIVATE
  Geometry/CollisionCache.cpp
  Geometry/OutlineBitGrid.cpp
  Geometry/OutlinePath.cpp
  Geometry/OutlinePath_Simplify.cpp
  Geometry/SpriteOutlineGenerator.cpp
  Geometry/SpriteOutlineGenerator_Triangulate.cpp)
list(APPEND KELTO_CORE_TEST_SOURCES Tests/CollisionCacheTests.cpp Tests/SpriteOutlineTests.cpp)
# Outline triangulation; kept private so that its C header stays inside Geometry.
target_link_libraries(kelto_core PRIVATE kelto_libtess2)
