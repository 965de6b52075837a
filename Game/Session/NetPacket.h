#pragma once
// Game.NetPacket: one good frame received from the game server, its payload
// unscrambled. The payload is absent (null) for a frame of 8 bytes or less.
//
// Thread: made by the frame reader on the main thread.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class NetPacket : public System::Object
{
    KELTO_MANAGED_CLASS(NetPacket, System::Object)

    KELTO_FIELD(public, uint8_t, type);     // header word 0 AND 7
    KELTO_FIELD(public, uint16_t, id);      // header word 0 shifted right by 4 (12 bits)
    KELTO_FIELD(public, Ref<Array<uint8_t>>, payload);
    KELTO_FIELD(public, uint16_t, length);  // header word 1, header included
    KELTO_FIELD(public, uint16_t, headerLength);

    // Empty: every number 0, no payload.
    void ctor();
    // Copies the first length - 8 bytes of payload. Too short an array raises
    // ArgumentException.
    KELTO_CTOR(public, (uint16_t kind, uint16_t length, Ref<Array<uint8_t>> payload));
    // Copies the length - 8 bytes that follow the header at start in a ring
    // of ringSize bytes, wrapping at its end. A start outside the ring or a
    // ring shorter than ringSize raises ArgumentOutOfRangeException.
    KELTO_CTOR(public, (uint16_t kind, uint16_t length, Ref<Array<uint8_t>> ring, int32_t start, int32_t ringSize));

private:
    void SetHeader(uint16_t kind, uint16_t frameLength);
};
} // namespace Game
