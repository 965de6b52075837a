/*
 * Builds a packet from a frame's two header words and its payload, which is copied into an array
 * of the packet's own. One constructor takes a payload already laid out in one piece, the other
 * lifts it out of a circular buffer; both fill the header fields through SetHeader first.
 */
#include "Game/Session/NetPacket.h"

#include "Game/Session/FrameHeader.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Buffer.h"

namespace Game
{
void NetPacket::ctor()
{
    type = 0;
    id = 0;
    length = 0;
    headerLength = 0;
}

void NetPacket::SetHeader(uint16_t kind, uint16_t frameLength)
{
    type = FrameHeader::TypeOf(kind);
    id = FrameHeader::IdOf(kind);
    length = frameLength;
    headerLength = FrameHeader::HeaderLength;
}

void NetPacket::ctor(uint16_t kind, uint16_t frameLength, Ref<Array<uint8_t>> bytes)
{
    SetHeader(kind, frameLength);
    // Signed arithmetic, so a frameLength of 5 gives -3 and returns below instead of wrapping to a
    // huge size.
    const int32_t count = frameLength - FrameHeader::HeaderLength;
    if (count <= 0)
        return;
    payload = Array<uint8_t>::New(count);
    System::Buffer::BlockCopy(bytes.Get(), 0, payload.Get(), 0, count);
}

void NetPacket::ctor(uint16_t kind, uint16_t frameLength, Ref<Array<uint8_t>> ring, int32_t start, int32_t ringSize)
{
    if (ringSize <= 0 || ringSize > ring->Length())
        RaiseArgumentOutOfRange("ringSize");
    if (start < 0 || start >= ringSize)
        RaiseArgumentOutOfRange("start");
    SetHeader(kind, frameLength);
    const int32_t count = frameLength - FrameHeader::HeaderLength;
    if (count <= 0)
        return;
    payload = Array<uint8_t>::New(count);
    // The header itself may wrap, hence the modulo. With ringSize 16, start 4 and frameLength 14,
    // p begins at 12 and the 6 bytes come from 12 to 15, then 0 and 1.
    int32_t p = (start + FrameHeader::HeaderLength) % ringSize;
    for (int32_t i = 0; i < count; ++i)
    {
        payload[i] = ring[p];
        if (++p == ringSize)
            p = 0;
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::NetPacket, "Assembly-CSharp", "Game", "NetPacket") {}
