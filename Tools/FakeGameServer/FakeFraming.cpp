/*
 * Builds and reads the frames of a small binary protocol: an 8-byte header and a payload, both
 * masked with a key-dependent table. EncodeFrame fills the header, takes the checksum of the plain
 * payload and then masks both parts; FrameParser::Next reverses this on buffered bytes, one frame
 * per call. Header fields are little-endian and go through PutWord and GetWord.
 */
#include "Tools/FakeGameServer/FakeFraming.h"

#include <algorithm>

namespace FakeGameServer
{
namespace
{
// The mask for byte i is table entry i + 7, wrapping at 256, so byte 249 uses entry 0.
constexpr int kPadOffset = 7;
constexpr size_t kHeader = 8;

// Remainders for each possible high byte under the polynomial 0x1021, highest bit first; entry 1
// is 0x1021 itself.
struct ChecksumTable
{
    uint16_t words[256];
    ChecksumTable()
    {
        for (int i = 0; i < 256; ++i)
        {
            uint16_t c = static_cast<uint16_t>(i << 8);
            for (int bit = 0; bit < 8; ++bit)
                c = static_cast<uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
            words[i] = c;
        }
    }
};
} // namespace

// Each byte enters at the low end and not through the table index, so the common table[(c >> 8) ^
// byte] form would give other values. One byte 0x41 yields 0x0041, and no bytes yield 0.
uint16_t Checksum(const uint8_t* bytes, size_t count)
{
    static const ChecksumTable table;
    uint16_t c = 0;
    for (size_t i = 0; i < count; ++i)
        c = static_cast<uint16_t>((c << 8) ^ table.words[c >> 8] ^ bytes[i]);
    return c;
}

Scrambler::Scrambler(const std::u16string& key)
{
    uint8_t keyBytes[256] = {};
    // Only the low byte of each key unit counts, repeated to fill 256 bytes. The test avoids a
    // remainder by zero.
    if (!key.empty())
        for (size_t i = 0; i < 256; ++i)
            keyBytes[i] = static_cast<uint8_t>(key[i % key.size()] & 0xFF);
    for (int i = 0; i < 256; ++i)
        m_Permutation[i] = static_cast<uint8_t>(i);
    // Shuffles the table by swaps only, so it still holds each value from 0 to 255 exactly once.
    int j = 0;
    for (int i = 0; i < 256; ++i)
    {
        j = (j + m_Permutation[i] + keyBytes[i]) & 0xFF;
        std::swap(m_Permutation[i], m_Permutation[j]);
    }
    m_Keyed = true;
}

// XOR undoes itself, so the same call masks and unmasks. The table position restarts with each
// call and the table does not change.
void Scrambler::Mask(uint8_t* bytes, size_t count) const
{
    if (!m_Keyed)
        return;
    for (size_t i = 0; i < count; ++i)
        bytes[i] ^= m_Permutation[(i + kPadOffset) & 0xFF];
}

Bytes EncodeFrame(const Scrambler& scrambler, uint8_t type, uint16_t id, const Bytes& payload, int32_t checksum)
{
    Bytes frame(kHeader);
    // Type takes bits 0 to 2 and id bits 4 to 15: type 2 with id 0x123 gives 0x1232.
    PutWord(frame, 0, static_cast<uint32_t>((type & 7) | ((id & 0xFFF) << 4)), 2);
    PutWord(frame, 2, static_cast<uint32_t>(kHeader + payload.size()), 2);
    PutWord(frame, 4, 0, 2);
    // A negative checksum argument means compute it; any other value is sent as given, which
    // allows frames with a wrong sum.
    PutWord(frame, 6, checksum < 0 ? Checksum(payload.data(), payload.size()) : static_cast<uint32_t>(checksum), 2);
    Bytes body = payload;
    // Header and payload are masked separately, each from position 0, as Next unmasks them.
    // Masking the joined frame would shift the payload's mask by 8.
    scrambler.Mask(frame.data(), kHeader);
    scrambler.Mask(body.data(), body.size());
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

// Call repeatedly until it returns false. False with error untouched means more bytes are needed.
bool FrameParser::Next(Frame& frame, std::string& error)
{
    if (m_Bytes.size() < kHeader)
        return false;
    // Unmasks a copy: the buffered header must stay masked, because an incomplete frame is read
    // again on the next call.
    Bytes header(m_Bytes.begin(), m_Bytes.begin() + kHeader);
    m_Scrambler.Mask(header.data(), kHeader);
    const uint32_t kind = GetWord(header, 0, 2);
    const uint32_t length = GetWord(header, 2, 2);
    if (length < kHeader)
    {
        error = "length word " + std::to_string(length);
        m_Bytes.clear();
        return false;
    }
    if (m_Bytes.size() < length)
        return false;
    frame.type = static_cast<uint8_t>(kind & 7);
    frame.id = static_cast<uint16_t>((kind >> 4) & 0xFFF);
    frame.payload.assign(m_Bytes.begin() + kHeader, m_Bytes.begin() + length);
    m_Scrambler.Mask(frame.payload.data(), frame.payload.size());
    m_Bytes.erase(m_Bytes.begin(), m_Bytes.begin() + length);
    // A frame with a bad checksum is still delivered and returns true, with error set as well.
    if (Checksum(frame.payload.data(), frame.payload.size()) != GetWord(header, 6, 2))
        error = "bad checksum on id " + std::to_string(frame.id);
    return true;
}

// Writes in place, lowest byte first, so the range must already exist.
void PutWord(Bytes& bytes, size_t at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Stops before a unit that would not fit whole: a width of 5 takes two units. No terminator is
// written, and the rest of the field keeps its bytes.
void PutText(Bytes& bytes, size_t at, const std::u16string& text, size_t width)
{
    for (size_t i = 0; i < text.size() && 2 * i + 1 < width; ++i)
        PutWord(bytes, at + 2 * i, text[i], 2);
}

uint32_t GetWord(const Bytes& bytes, size_t at, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

std::u16string FromUtf8(const std::string& text)
{
    // Scenario texts: ASCII and two- and three-byte sequences are enough.
    std::u16string units;
    // C3 A9 becomes (3 << 6) | 0x29 = 0xE9. A sequence cut off by the end of the text stops the
    // loop, and the units so far are returned.
    for (size_t i = 0; i < text.size();)
    {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c < 0x80)
            units.push_back(c), i += 1;
        else if ((c & 0xE0) == 0xC0 && i + 1 < text.size())
            units.push_back(static_cast<char16_t>(((c & 0x1F) << 6) | (text[i + 1] & 0x3F))), i += 2;
        else if (i + 2 < text.size())
            units.push_back(static_cast<char16_t>(((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) |
                                                  (text[i + 2] & 0x3F))),
                i += 3;
        else
            break;
    }
    return units;
}
} // namespace FakeGameServer
