# Web streams, the download object base and the asset cache (part of
# kelto_serialization): LZMA payloads through liblzma, CRC-32 from zlib,
# SHA-1 entry names from OpenSSL.
find_package(LibLZMA REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)

target_sources(kelto_serialization PRIVATE
  WebStream/AssetCacheFiles.cpp
  WebStream/Cache.cpp
  WebStream/CachedWriter.cpp
  WebStream/CachingManager.cpp
  WebStream/CompressedFileStream.cpp
  WebStream/CompressedFileStreamDiskCache.cpp
  WebStream/CompressedFileStreamMemory.cpp
  WebStream/FileStream.cpp
  WebStream/FileStreamBlocks.cpp
  WebStream/UncompressedFileStream.cpp
  WebStream/UncompressedFileStreamDiskCache.cpp
  WebStream/WebStream.cpp
  WebStream/WebStreamHeader.cpp
  WebStream/WWW.cpp
)
target_link_libraries(kelto_serialization PRIVATE LibLZMA::LibLZMA ZLIB::ZLIB OpenSSL::Crypto)

if(TARGET kelto_serialization_tests)
  target_sources(kelto_serialization_tests PRIVATE
    Tests/WebStreamTestSupport.cpp
    Tests/WebStreamHeaderTests.cpp
    Tests/FileStreamTests.cpp
    Tests/AssetCacheTests.cpp
    Tests/WebStreamTests.cpp
    Tests/WWWTests.cpp
  )
endif()
