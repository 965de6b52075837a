#pragma once
// The game servers' side of the frame format, in plain C++ apart from the
// client's code: an 8-byte header of four little-endian words (kind = type
// in bits 0-2 and id in bits 4-15, total length, zero, checksum of the plain
// payload), then the payload. Keyed frames mask the header and the payload
// each from index 0 with the key-scheduled permutation (pad offset 7). The
// checksum is the payload's remainder modulo x^16 + x^12 + x^5 + 1, from 0.

#include <cstdint>
#include <string>
#include <vector>

namespace FakeGameServer
{
using Bytes = std::vector<uint8_t>;

uint16_t Checksum(const uint8_t* bytes, size_t count);

class Scrambler
{
public:
    Scrambler() = default;
    // Key units repeat over 256 bytes, each unit's low byte; an empty key
    // gives zero bytes.
    explicit Scrambler(const std::u16string& key);
    void Mask(uint8_t* bytes, size_t count) const;
    bool Keyed() const { return m_Keyed; }

private:
    uint8_t m_Permutation[256] = {};
    bool m_Keyed = false;
};

struct Frame
{
    uint8_t type = 0;
    uint16_t id = 0;
    Bytes payload;
};

// One frame on the wire. A checksum other than -1 replaces the true one.
Bytes EncodeFrame(const Scrambler& scrambler, uint8_t type, uint16_t id, const Bytes& payload,
                  int32_t checksum = -1);

// Cuts frames out of the bytes received so far.
class FrameParser
{
public:
    explicit FrameParser(const Scrambler& scrambler) : m_Scrambler(scrambler) {}
    void Feed(const uint8_t* bytes, size_t count) { m_Bytes.insert(m_Bytes.end(), bytes, bytes + count); }
    // Next whole frame; false when none is complete yet. A frame whose
    // length word is below 8 or whose checksum is wrong sets error.
    bool Next(Frame& frame, std::string& error);

private:
    Scrambler m_Scrambler;
    Bytes m_Bytes;
};

// Little-endian fields and UTF-16LE text fields, as the link records lay them.
void PutWord(Bytes& bytes, size_t at, uint32_t value, int width);
void PutText(Bytes& bytes, size_t at, const std::u16string& text, size_t width);
uint32_t GetWord(const Bytes& bytes, size_t at, int width);
std::u16string FromUtf8(const std::string& text);
} // namespace FakeGameServer
