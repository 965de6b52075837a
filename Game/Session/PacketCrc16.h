#pragma once
// Game.PacketCrc16: the 16-bit checksum of a frame's payload (header word
// 3). Step per byte b: c = (c << 8) ^ wordTable[c >> 8] ^ byteTable[b], from
// c = 0. The tables are constants of the protocol the server shares:
// wordTable is the CRC table of the polynomial 0x1021 and byteTable the
// identity, so the sum is the payload's remainder modulo that polynomial
// ("123456789" gives 0xBEEF; with two zero bytes after it, the familiar
// 0x31C3). Development builds also write each result to the console.
//
// Thread: any; the tables are built once, before the first sum, and only
// read afterwards.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class PacketCrc16 : public System::Object
{
    KELTO_MANAGED_CLASS(PacketCrc16, System::Object)

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<Array<uint8_t>>, byteTable);
        KELTO_FIELD(public, Ref<Array<uint16_t>>, wordTable);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    // The sum of bytes 0 to count - 1. A count beyond the array raises
    // IndexOutOfRangeException, a null array with a positive count
    // NullReferenceException.
    KELTO_METHOD(public_static, uint16_t, Compute, (Ref<Array<uint8_t>> bytes, int32_t count));
};
} // namespace Game
