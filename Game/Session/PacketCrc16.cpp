/*
 * Computes a table-driven 16-bit checksum: cctor fills both tables, and Compute folds in one byte
 * per step.
 */
#include "Game/Session/PacketCrc16.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;

void PacketCrc16::cctor()
{
    Statics().byteTable = Array<uint8_t>::New(256);
    Statics().wordTable = Array<uint16_t>::New(256);
    for (int32_t i = 0; i < 256; ++i)
    {
        Statics().byteTable[i] = static_cast<uint8_t>(i);
        // The index starts in the high byte and is shifted out bit by bit. For i = 1, seven shifts
        // give 0x8000 and the eighth leaves 0x1021.
        uint16_t c = static_cast<uint16_t>(i << 8);
        for (int32_t bit = 0; bit < 8; ++bit)
            c = static_cast<uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
        Statics().wordTable[i] = c;
    }
}

uint16_t PacketCrc16::Compute(Ref<Array<uint8_t>> bytes, int32_t count)
{
    Ref<Array<uint8_t>> byteTable = Statics().byteTable;
    Ref<Array<uint16_t>> wordTable = Statics().wordTable;
    // A count of 0 or less returns this 0. The bytes 0x31, 0x32 give 0x31, then 0x3132.
    uint16_t c = 0;
    for (int32_t i = 0; i < count; ++i)
        c = static_cast<uint16_t>((c << 8) ^ wordTable[c >> 8] ^ byteTable[bytes[i]]);
    if (Debug::get_isDebugBuild())
        Debug::Log("PacketCrc16: "_s + static_cast<int32_t>(c));
    return c;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::PacketCrc16, "Assembly-CSharp", "Game", "PacketCrc16") {}
