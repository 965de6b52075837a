#pragma once
// The byte layout of a serialized asset file, written from a plain
// description: the data builder's last step, and the tool tests use to make
// files with one field changed (a wrong version, a cut table, wide IDs).
// Everything is written little-endian except the 20-byte big-endian header.
//
// Layout written: version 9 - header, metadata, object data from a 16-byte
// aligned data offset; versions 2 to 8 - header, object data, then the
// endianness byte and the metadata at the end of the file. Object data starts
// on 8-byte boundaries.

#include "Runtime/Core/Utilities/GUID.h"

#include <cstdint>
#include <string>
#include <vector>

struct SerializedFileWriterObject
{
    int64_t localID = 0; // written as 4 bytes, or 8 with longObjectIDs
    int32_t classID = 0;
    uint32_t typeID = 0; // 0: the class ID
    bool destroyed = false;
    std::vector<uint8_t> data;
};

struct SerializedFileWriterExternal
{
    std::string assetPath; // versions 6 and later
    GUID guid;             // versions 5 and later
    int32_t type = 0;      // versions 5 and later
    std::string pathName;
};

struct SerializedFileWriterContents
{
    uint32_t version = 9;
    std::string engineVersion = "3.8.2p3"; // versions 7 and later
    uint32_t targetPlatform = 9;           // versions 8 and later
    uint32_t typeTreeCount = 0;            // the count only: no trees are written
    bool longObjectIDs = false;            // versions 7 and later
    uint8_t endianess = 0;                 // 0 little-endian, 1 big-endian (the byte only)
    std::vector<SerializedFileWriterObject> objects; // in this order
    std::vector<SerializedFileWriterExternal> externals;
    std::string trailing; // versions 5 and later
};

// Where the parts went, for tests that change single fields.
struct SerializedFileWriterLayout
{
    size_t metadataStart = 0; // first metadata byte (after the endianness byte below version 9)
    size_t metadataSize = 0;  // as stored in the header
    size_t dataOffset = 0;
    std::vector<size_t> objectStarts; // absolute
};

std::vector<uint8_t> WriteSerializedFileBytes(const SerializedFileWriterContents& contents,
                                              SerializedFileWriterLayout* layout = nullptr);
