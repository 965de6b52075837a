# System libraries that every run of the player loads, linked from their
# static archives into the programs that ask for it: each shared object the
# dynamic loader maps costs the start its mapping and relocations, and every
# later symbol look-up (the GL driver's, loaded at start) walks past it.
#
# A program asks with the target property KELTO_STATIC_SYSTEM_LIBRARIES ON
# (kelto_link_system_libraries_statically); all others link the shared
# objects as before. The imported targets are made here, before any folder
# looks the libraries up, so every folder's find_package / pkg_check_modules
# takes these instead of making its own; their link item is chosen for the
# program being linked. A library without its archive stays shared.

find_package(PkgConfig REQUIRED)

set(_kelto_static_wanted "$<BOOL:$<TARGET_PROPERTY:KELTO_STATIC_SYSTEM_LIBRARIES>>")

# archive: the static archive's path; shared: the link items otherwise;
# extra: what the archive itself needs (other archives, system flags).
function(_kelto_static_or_shared target archive shared extra)
  if(EXISTS "${archive}")
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES
                 "$<IF:${_kelto_static_wanted},${archive};${extra},${shared}>")
  else()
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES "${shared}")
  endif()
endfunction()

# The archive beside a shared object found by a find module (libX.so -> libX.a).
function(_kelto_archive_of shared outVar)
  string(REGEX REPLACE "\\.so(\\.[0-9.]+)?$" ".a" archive "${shared}")
  set(${outVar} "${archive}" PARENT_SCOPE)
endfunction()

# A find module's UNKNOWN target made as an interface one first: the module
# sees it and only sets its variables, which fill it below.
foreach(target IN ITEMS OpenSSL::Crypto OpenSSL::SSL PNG::PNG JPEG::JPEG Freetype::Freetype)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
endforeach()
find_package(OpenSSL REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)

set_property(TARGET OpenSSL::Crypto PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${OPENSSL_INCLUDE_DIR}")
_kelto_archive_of("${OPENSSL_CRYPTO_LIBRARY}" _kelto_crypto_archive)
_kelto_static_or_shared(OpenSSL::Crypto "${_kelto_crypto_archive}" "${OPENSSL_CRYPTO_LIBRARY}" "${CMAKE_DL_LIBS};-pthread")
# TLS stays shared (only the test services and fakes use it).
set_property(TARGET OpenSSL::SSL PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${OPENSSL_INCLUDE_DIR}")
set_property(TARGET OpenSSL::SSL PROPERTY INTERFACE_LINK_LIBRARIES "${OPENSSL_SSL_LIBRARY};OpenSSL::Crypto")

set_property(TARGET PNG::PNG PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${PNG_PNG_INCLUDE_DIR}")
set_property(TARGET PNG::PNG PROPERTY INTERFACE_COMPILE_DEFINITIONS "${PNG_DEFINITIONS}")
# PNG_LIBRARY is the library of the found configuration; libpng16.a is its archive.
_kelto_archive_of("${PNG_LIBRARY}" _kelto_png_archive)
_kelto_static_or_shared(PNG::PNG "${_kelto_png_archive}" "${PNG_LIBRARY};ZLIB::ZLIB" "ZLIB::ZLIB;m")

set_property(TARGET JPEG::JPEG PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${JPEG_INCLUDE_DIRS}")
_kelto_archive_of("${JPEG_LIBRARY}" _kelto_jpeg_archive)
_kelto_static_or_shared(JPEG::JPEG "${_kelto_jpeg_archive}" "${JPEG_LIBRARY}" "")

# FreeType's archive needs its own decoders: PNG glyphs and Brotli-packed WOFF2.
set_property(TARGET Freetype::Freetype PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${FREETYPE_INCLUDE_DIRS}")
_kelto_archive_of("${FREETYPE_LIBRARY}" _kelto_freetype_archive)
get_filename_component(_kelto_system_lib_dir "${FREETYPE_LIBRARY}" DIRECTORY)
set(_kelto_brotli "${_kelto_system_lib_dir}/libbrotlidec.a;${_kelto_system_lib_dir}/libbrotlicommon.a")
if(EXISTS "${_kelto_system_lib_dir}/libbrotlidec.a" AND EXISTS "${_kelto_system_lib_dir}/libbrotlicommon.a")
  _kelto_static_or_shared(Freetype::Freetype "${_kelto_freetype_archive}" "${FREETYPE_LIBRARY}"
                          "PNG::PNG;${_kelto_brotli};ZLIB::ZLIB;m")
else()
  set_property(TARGET Freetype::Freetype PROPERTY INTERFACE_LINK_LIBRARIES "${FREETYPE_LIBRARY}")
endif()

# pkg-config's targets: the module leaves a target it finds alone.
pkg_check_modules(BDWGC REQUIRED IMPORTED_TARGET GLOBAL bdw-gc)
_kelto_archive_of("${pkgcfg_lib_BDWGC_gc}" _kelto_gc_archive)
_kelto_static_or_shared(PkgConfig::BDWGC "${_kelto_gc_archive}" "${BDWGC_LINK_LIBRARIES}" "-pthread;${CMAKE_DL_LIBS}")

pkg_check_modules(KELTO_VORBIS REQUIRED IMPORTED_TARGET GLOBAL vorbis ogg)
_kelto_archive_of("${pkgcfg_lib_KELTO_VORBIS_vorbis}" _kelto_vorbis_archive)
_kelto_archive_of("${pkgcfg_lib_KELTO_VORBIS_ogg}" _kelto_ogg_archive)
if(EXISTS "${_kelto_ogg_archive}")
  _kelto_static_or_shared(PkgConfig::KELTO_VORBIS "${_kelto_vorbis_archive}" "${KELTO_VORBIS_LINK_LIBRARIES}"
                          "${_kelto_ogg_archive};m")
endif()

# The core links "uuid" by name: a target of that name takes its place.
find_library(KELTO_UUID_LIBRARY uuid REQUIRED)
add_library(uuid INTERFACE IMPORTED GLOBAL)
_kelto_archive_of("${KELTO_UUID_LIBRARY}" _kelto_uuid_archive)
_kelto_static_or_shared(uuid "${_kelto_uuid_archive}" "${KELTO_UUID_LIBRARY}" "")

function(kelto_link_system_libraries_statically)
  foreach(target IN LISTS ARGN)
    set_property(TARGET ${target} PROPERTY KELTO_STATIC_SYSTEM_LIBRARIES ON)
  endforeach()
endfunction()
