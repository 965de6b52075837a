#pragma once
// The header of a web-stream file: the one download that packs the files of
// one downloadable item. All integers are unsigned 32-bit big-endian; strings
// end at their first NUL byte.
//
//   signature        "KeltoWeb" (LZMA payload) or "KeltoRaw" (stored payload)
//   stream version   2 and above add the complete size, above 2 one more value
//   player version, engine version   (kept, not interpreted)
//   spare size, header size (the payload starts at this offset)
//   levels before streaming, level count, level table (count x (u32, u32))
//   complete size    (version >= 2) the whole file, header included
//   extra value      (version > 2) skipped
//
// Header bytes come from the network: every field is bounded by the bytes
// given and by the header size, and the sizes are checked against each other.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct WebStreamHeader
{
    uint32_t streamVersion = 0;
    std::string playerVersion;
    std::string engineVersion;
    uint32_t spareSize = 0;
    uint32_t headerSize = 0;   // bytes from the file's first byte to the payload
    uint32_t completeSize = 0; // the whole file; 0 below stream version 2
    uint32_t levelsBeforeStreaming = 0;
    // Per level: (stored, payload offset at which the level is complete).
    std::vector<std::pair<uint32_t, uint32_t>> levels;
    bool headerComplete = false;
    bool compressed = false; // "KeltoWeb"

    // Payload bytes a stored stream carries: complete size - header size.
    // 0 when the complete size is unknown (stream version below 2).
    uint64_t GetStoredPayloadSize() const;
};

enum WebStreamHeaderResult : int
{
    kWebStreamHeaderComplete = 0,
    kWebStreamHeaderNeedMoreData = 1,
    kWebStreamHeaderInvalid = 2,
};

extern const char kWebStreamCompressedSignature[]; // "KeltoWeb"
extern const char kWebStreamStoredSignature[];     // "KeltoRaw"

// Parses the header from [begin, end) into header. Answers
// kWebStreamHeaderNeedMoreData while the bytes end before the header does
// (call again from the first byte when more have arrived), and
// kWebStreamHeaderInvalid as soon as the bytes cannot be a web-stream header:
// a signature that no accepted signature starts with, fewer levels than must
// be loaded before streaming, fields that do not fit in the header size, or a
// complete size below the header size. Any thread; header is only written.
WebStreamHeaderResult ParseWebStreamHeader(const uint8_t* begin, const uint8_t* end, WebStreamHeader& header);
