# Libraries built from sources that install-deps.sh unpacks into the
# dependency cache (never committed into the repository).

if(DEFINED ENV{KELTO_DEP_CACHE})
  set(KELTO_DEP_CACHE_DEFAULT "$ENV{KELTO_DEP_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(KELTO_DEP_CACHE_DEFAULT "$ENV{XDG_CACHE_HOME}/kelto-deps")
else()
  set(KELTO_DEP_CACHE_DEFAULT "$ENV{HOME}/.cache/kelto-deps")
endif()
set(KELTO_DEP_CACHE "${KELTO_DEP_CACHE_DEFAULT}" CACHE PATH "Folder holding the unpacked dependency sources")

# libtess2: polygon tessellation (outline triangulation, 2D polygon colliders).
set(KELTO_LIBTESS2_DIR "${KELTO_DEP_CACHE}/tess2-wasm-1.0.9")
if(NOT EXISTS "${KELTO_LIBTESS2_DIR}/src/tesselator.h")
  message(FATAL_ERROR "libtess2 sources missing in ${KELTO_LIBTESS2_DIR}: run scripts/install-deps.sh")
endif()
# Only the C library: src/tesselator.cpp is a WebAssembly binding.
add_library(kelto_libtess2 STATIC
  ${KELTO_LIBTESS2_DIR}/src/bucketalloc.c
  ${KELTO_LIBTESS2_DIR}/src/dict.c
  ${KELTO_LIBTESS2_DIR}/src/geom.c
  ${KELTO_LIBTESS2_DIR}/src/mesh.c
  ${KELTO_LIBTESS2_DIR}/src/priorityq.c
  ${KELTO_LIBTESS2_DIR}/src/sweep.c
  ${KELTO_LIBTESS2_DIR}/src/tess.c)
target_include_directories(kelto_libtess2 SYSTEM PUBLIC ${KELTO_LIBTESS2_DIR}/src)
target_compile_options(kelto_libtess2 PRIVATE -w)

# nlohmann/json (header only): the data builder's descriptions, the shell
# kit's input scripts.
find_path(KELTO_NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp)
if(NOT KELTO_NLOHMANN_JSON_INCLUDE_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found: run scripts/install-deps.sh (nlohmann-json3-dev)")
endif()
