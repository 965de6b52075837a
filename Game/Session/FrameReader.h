#pragma once
// Game.FrameReader: a connection's receive ring and frame parser. Received
// bytes go into the ring where they arrive (Append); Parse reads the frame
// at the start of one run of ring bytes, unscrambles it when the connection
// is keyed, checks its length against the run and its checksum, and adds a
// NetPacket for a good frame. Parse never moves or consumes ring bytes:
// which bytes are used is the caller's bookkeeping, guided by the result
// and by consumedLength. The reader also holds the connection's scrambler,
// shared with the send side.
//
// Parse results:
//   1  the run holds exactly one whole frame, checksum right: packet added;
//   2  one good frame and more bytes after it: packet added,
//      consumedLength = its length;
//   3  the run holds less than the frame needs (also a run under 8 bytes);
//   10 the whole frame is there but its checksum is wrong: no packet;
//      consumedLength = its length when the run held more;
//   11 as 3, once more than 10000 parses in a row found the frame incomplete;
//   12 the header's length word is below 8: no frame can start here; no
//      packet and nothing else changes (the caller drops the unread bytes).
// Results 1, 2 and 10 reset incompleteCount; 3 and 11 add one to it.
//
// Every read stays inside the ring: a start outside it raises
// ArgumentOutOfRangeException, and a frame never reaches past the run.
//
// Thread: Append on the socket's worker thread, everything else on the main
// thread; the caller serialises the two (the ring and writePosition are
// shared).

#include "Platform/Aotrun/Managed.h"

#include "Game/Session/FrameHeader.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class NetPacket;
class PacketScrambler;

class FrameReader : public System::Object
{
    KELTO_MANAGED_CLASS(FrameReader, System::Object)

    KELTO_CONSTANT(public, int32_t, DefaultRingSize, 102400);
    KELTO_CONSTANT(public, int32_t, IncompleteLimit, 10000);
    KELTO_CONSTANT(public, int32_t, ResultWhole, 1);
    KELTO_CONSTANT(public, int32_t, ResultWholeAndMore, 2);
    KELTO_CONSTANT(public, int32_t, ResultIncomplete, 3);
    KELTO_CONSTANT(public, int32_t, ResultBadChecksum, 10);
    KELTO_CONSTANT(public, int32_t, ResultStalled, 11);
    KELTO_CONSTANT(public, int32_t, ResultBadLength, 12);
    static constexpr const char* kDumpSeparator = " ";

    KELTO_FIELD(public, int32_t, ringSize);
    KELTO_FIELD(public, int32_t, writePosition);
    KELTO_FIELD(public, int32_t, consumedLength);
    KELTO_FIELD(public, int32_t, incompleteCount);
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<NetPacket>>, packets);
    KELTO_FIELD(public, Ref<PacketScrambler>, scrambler);
    KELTO_FIELD(public, Ref<Array<uint8_t>>, ring);

    void ctor();

    // Copies bytes 0 to count - 1 into the ring from writePosition on,
    // wrapping once, and advances writePosition. A count above the ring size
    // or the array's length, or a negative one, raises
    // ArgumentOutOfRangeException and changes nothing.
    KELTO_METHOD(public, void, Append, (int32_t count, Ref<Array<uint8_t>> bytes));
    // Parses the frame at ring index start of a run of available bytes.
    KELTO_METHOD(public, int32_t, Parse, (bool scrambled, int32_t start, int32_t available));
    // Words 0-3 read little-endian from offsets 0, 2, 4 and 6; fewer than 8
    // bytes raise ArgumentException.
    KELTO_METHOD(public, FrameHeader, ParseHeader, (Ref<Array<uint8_t>> bytes));
    // One line in the network log.
    KELTO_METHOD(public, void, Log, (Ref<System::String> text));

    // The text of a dump: each byte in decimal, then the separator.
    static Ref<System::String> Dump(Ref<Array<uint8_t>> bytes);

private:
    Ref<Array<uint8_t>> CopyOut(int32_t start, int32_t count);
    int32_t CountIncomplete();
};
} // namespace Game
