#pragma once
// Game.FrameHeader: the 8-byte header that opens every frame of the game
// server's protocol, as four unsigned 16-bit words stored little-endian:
//   word 0 (kind)     bits 0-2 the frame type (0-7), bit 3 zero when sent and
//                     ignored when read, bits 4-15 the frame id (0-4095);
//   word 1 (length)   the whole frame in bytes, header included (8 + payload);
//   word 2 (reserved) 0 when sent, ignored when read;
//   word 3 (checksum) PacketCrc16 of the plain payload, 0 for none.
// The client hands a header around as one 64-bit value: word 0 in the low
// 16 bits, then words 1, 2 and 3. Frames follow one another with no
// separator; the largest payload is 65527 bytes.
//
// Thread: any (a value).

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

struct FrameHeader
{
    KELTO_VALUE_STRUCT(FrameHeader)

    KELTO_FIELD(public, uint16_t, kind);
    KELTO_FIELD(public, uint16_t, length);
    KELTO_FIELD(public, uint16_t, reserved);
    KELTO_FIELD(public, uint16_t, checksum);

    KELTO_CONSTANT(public, int32_t, HeaderLength, 8);
    KELTO_CONSTANT(public, int32_t, MaxPayloadLength, 0xFFFF - 8);

    // Word 0 from a frame type and id, each kept to its bits (3 and 12).
    static uint16_t MakeKind(int32_t type, int32_t id)
    {
        return static_cast<uint16_t>((type & 7) | (id << 4));
    }
    static uint8_t TypeOf(uint16_t kind) { return static_cast<uint8_t>(kind & 7); }
    static uint16_t IdOf(uint16_t kind) { return static_cast<uint16_t>((kind >> 4) & 0xFFF); }

    static FrameHeader FromUInt64(uint64_t packed)
    {
        FrameHeader header{};
        header.kind = static_cast<uint16_t>(packed);
        header.length = static_cast<uint16_t>(packed >> 16);
        header.reserved = static_cast<uint16_t>(packed >> 32);
        header.checksum = static_cast<uint16_t>(packed >> 48);
        return header;
    }
    uint64_t ToUInt64() const
    {
        return kind | static_cast<uint64_t>(length) << 16 | static_cast<uint64_t>(reserved) << 32 |
               static_cast<uint64_t>(checksum) << 48;
    }
};
} // namespace Game
