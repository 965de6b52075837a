#pragma once
// The byte layout of a web-stream file, written from a plain description: a
// header ("KeltoWeb" with an LZMA payload or "KeltoRaw" stored), then the
// payload - a directory of the contained files followed by their bytes. The
// data builder packs its built files with it, and tests make fixtures with
// one field changed (a wrong size, a cut table, an odd directory).

#include <cstdint>
#include <string>
#include <vector>

class DataBuilder;

struct WebStreamWriterFile
{
    std::string name;
    std::vector<uint8_t> bytes;
};

struct WebStreamWriterContents
{
    bool compressed = true;        // "KeltoWeb" (LZMA) or "KeltoRaw"
    uint32_t streamVersion = 3;    // 2 and above write the complete size, above 2 one more value
    std::string playerVersion = "3.x.x";
    std::string engineVersion = "3.8.2p3";
    uint32_t spareSize = 0;
    uint32_t extraHeaderBytes = 0; // zero bytes between the last field and the payload
    std::vector<WebStreamWriterFile> files; // in directory and payload order
    // Per level, how many further files it completes; empty: one level with
    // all files. The level ends are the payload offsets after those files.
    std::vector<uint32_t> levelFileCounts;
    uint32_t levelsBeforeStreaming = 1;
    uint32_t lzmaPreset = 6;      // 0..9
    uint32_t dictionarySize = 0;  // 0: the preset's, cut to the payload size
};

// Where the parts went, for tests that change single fields.
struct WebStreamWriterLayout
{
    size_t headerSize = 0;
    size_t completeSizeOffset = 0;  // of the complete-size field (0: none)
    size_t levelTableOffset = 0;    // of the first level pair
    std::vector<uint8_t> payload;   // the uncompressed payload
    std::vector<size_t> fileOffsets; // payload offsets of the files
};

// The whole file; empty with error set when the LZMA encoder fails.
std::vector<uint8_t> WriteWebStreamBytes(const WebStreamWriterContents& contents, std::string* error = nullptr,
                                         WebStreamWriterLayout* layout = nullptr);

// CRC-32 (IEEE 802.3) over the files' bytes in order: the value a download
// names as its expected CRC.
uint32_t ComputeWebStreamFilesCrc(const std::vector<WebStreamWriterFile>& files);

// The 13-byte-headed LZMA stream of bytes (properties, 64-bit size, data)
// as the web-stream payload carries it. dictionarySize 0: see above.
bool EncodeLzmaPayload(const std::vector<uint8_t>& bytes, uint32_t preset, uint32_t dictionarySize,
                       std::vector<uint8_t>& out, std::string& error);

// Packs every serialized file of the builder, each followed by its resource
// images, into one web stream, one level holding them all.
bool BuildWebStream(DataBuilder& builder, bool compressed, std::vector<uint8_t>& bytes, std::string& error);
