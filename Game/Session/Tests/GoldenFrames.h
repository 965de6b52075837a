#pragma once
// Frames of the game server's protocol as they stand on the wire, worked
// out apart from the client's code: the client's frame tests check its
// encoder and reader against them, and a plain C++ codec (a test server's)
// can check itself against the same bytes. Plain C++ only.

#include <cstdint>
#include <string>
#include <vector>

namespace SessionTest
{
struct GoldenFrame
{
    const char* name;
    int32_t type; // as given to the encoder, before it keeps 3 bits
    int32_t id;   // likewise, before it keeps 12 bits
    std::vector<uint8_t> payload;
    bool keyed;
    std::u16string key;
    std::vector<uint8_t> wire;
};

// The 65527-byte payload of the largest frame: byte i is (31 i + 7) mod 256.
inline std::vector<uint8_t> LargestPayload()
{
    std::vector<uint8_t> payload(65527);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 31 + 7);
    return payload;
}

inline std::vector<GoldenFrame> GoldenFrames()
{
    const std::vector<uint8_t> ten = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0};
    std::vector<GoldenFrame> frames = {
        {"empty payload: length 8, checksum 0", 1, 0, {}, false, u"", {0x01, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"type 9 and id 4100 keep 3 and 12 bits, bit 3 zero", 9, 4100, {0x05, 0x06, 0x07}, false, u"",
         {0x41, 0x00, 0x0B, 0x00, 0x00, 0x00, 0xA2, 0x56, 0x05, 0x06, 0x07}},
        {"a plain 01 00 0C 00 header and its 4 bytes", 1, 0, {0xDE, 0xAD, 0xBE, 0xEF}, false, u"",
         {0x01, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x80, 0xEC, 0xDE, 0xAD, 0xBE, 0xEF}},
        {"keyed: header and payload each masked from index 0", 2, 0x183, ten, true, u"session key",
         {0x72, 0x61, 0x3A, 0x11, 0x0C, 0x0F, 0x6A, 0x26, 0x50, 0x59, 0x18, 0x51, 0x5C, 0x6F, 0x9D, 0x2C, 0x03, 0x69}},
        {"keyed with a 1-unit key", 1, 0, {0x01, 0x02, 0x03}, true, u"A",
         {0x25, 0x6D, 0xBB, 0x3E, 0x47, 0x94, 0xC0, 0x75, 0x25, 0x6F, 0xB3}},
        {"U+0141 keys as 0x41", 1, 0, {0x01, 0x02, 0x03}, true, u"\u0141",
         {0x25, 0x6D, 0xBB, 0x3E, 0x47, 0x94, 0xC0, 0x75, 0x25, 0x6F, 0xB3}},
        {"an empty key keys with zero bytes", 2, 0x183, ten, true, u"",
         {0xD7, 0x38, 0x36, 0x86, 0x62, 0x3B, 0xA5, 0x27, 0xF5, 0x00, 0x14, 0xC6, 0x32, 0x5B, 0x52, 0x2D, 0x09, 0x76}},
    };
    GoldenFrame largest{"65527 bytes, the largest payload", 2, 0x201, LargestPayload(), false, u"",
                        {0x12, 0x20, 0xFF, 0xFF, 0x00, 0x00, 0x47, 0x8E}};
    largest.wire.insert(largest.wire.end(), largest.payload.begin(), largest.payload.end());
    frames.push_back(largest);
    return frames;
}

// Payload checksums: the remainder modulo 0x1021, from 0.
struct GoldenChecksum
{
    std::vector<uint8_t> bytes;
    uint16_t checksum;
};

inline std::vector<GoldenChecksum> GoldenChecksums()
{
    std::vector<uint8_t> counting(256);
    for (int i = 0; i < 256; ++i)
        counting[i] = static_cast<uint8_t>(i);
    return {
        {{}, 0x0000},
        {{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0xBEEF},
        // Two zero bytes after it: the check value of CRC-16/XMODEM.
        {{'1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0}, 0x31C3},
        {{'h', 'e', 'l', 'l', 'o'}, 0x0750},
        {{0xDE, 0xAD, 0xBE, 0xEF}, 0xEC80},
        {counting, 0x33FC},
        {LargestPayload(), 0x8E47},
    };
}
} // namespace SessionTest
