/*
 * Turns received bytes in a circular buffer into checked packets. Append writes at a wrapping
 * position. Parse copies the header out, learns the frame's length from it, and only when the
 * whole frame has arrived copies out the payload, checks it and adds a packet. Unscrambling works
 * on those copies and leaves the ring as received, so an incomplete frame can be parsed again from
 * the same start once more bytes are in.
 */
#include "Game/Session/FrameReader.h"

#include "Game/Session/NetLog.h"
#include "Game/Session/NetPacket.h"
#include "Game/Session/PacketCrc16.h"
#include "Game/Session/PacketScrambler.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/BitConverter.h"
#include "Platform/Aotrun/System/Text/StringBuilder.h"

namespace Game
{
void FrameReader::ctor()
{
    // Set first, because the ring is allocated with it and the wrap tests compare against it.
    ringSize = DefaultRingSize;
    writePosition = 0;
    consumedLength = 0;
    incompleteCount = 0;
    packets = New<System::Collections::Generic::List<NetPacket>>();
    scrambler = New<PacketScrambler>();
    ring = Array<uint8_t>::New(ringSize);
}

void FrameReader::Append(int32_t count, Ref<Array<uint8_t>> bytes)
{
    // One wrap covers a receive (10240 bytes at most); a longer run would
    // overwrite its own start.
    if (count < 0 || count > ringSize || count > bytes->Length())
        RaiseArgumentOutOfRange("count");
    for (int32_t i = 0; i < count; ++i)
    {
        // With a ring of 102400, writePosition 102398 and count 5, the bytes land at 102398,
        // 102399, 0, 1 and 2, and writePosition ends at 3.
        int32_t p = writePosition + i;
        if (p >= ringSize)
            p -= ringSize;
        ring[p] = bytes[i];
    }
    writePosition += count;
    // A run that ends exactly at the ring's end gives 0, so writePosition stays a valid index.
    if (writePosition >= ringSize)
        writePosition -= ringSize;
}

// Gives one unbroken array even where the run crosses the ring's end, so the scrambler and the
// checksum need not know about wrapping. start must be a valid ring index.
Ref<Array<uint8_t>> FrameReader::CopyOut(int32_t start, int32_t count)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(count);
    int32_t p = start;
    for (int32_t i = 0; i < count; ++i)
    {
        bytes[i] = ring[p];
        if (++p == ringSize)
            p = 0;
    }
    return bytes;
}

int32_t FrameReader::CountIncomplete()
{
    // Counted before the test: the 10000th incomplete parse in a row still answers 3, the 10001st
    // answers 11.
    incompleteCount += 1;
    return incompleteCount > IncompleteLimit ? ResultStalled : ResultIncomplete;
}

Ref<System::String> FrameReader::Dump(Ref<Array<uint8_t>> bytes)
{
    Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
    for (int32_t i = 0; i < bytes->Length(); ++i)
        text->Append(static_cast<int32_t>(bytes[i]))->Append(System::String::New(kDumpSeparator).Get());
    return text->ToString();
}

int32_t FrameReader::Parse(bool scrambled, int32_t start, int32_t available)
{
    if (start < 0 || start >= ringSize)
        RaiseArgumentOutOfRange("start");
    if (available < FrameHeader::HeaderLength)
        return CountIncomplete();

    // Dumps cost a text per byte: built only when the log is on.
    const bool logging = NetLog::IsEnabled();
    Ref<Array<uint8_t>> head = CopyOut(start, FrameHeader::HeaderLength);
    if (scrambled)
    {
        // Dumped before Apply, which changes the array in place, so the log shows the bytes as
        // received.
        if (logging)
            Log("Header received: "_s + Dump(head));
        scrambler->Apply(head, FrameHeader::HeaderLength);
        if (logging)
            Log("Unscrambled"_s);
    }
    const FrameHeader header = ParseHeader(head);
    const int32_t frameLength = header.length;
    // A smaller length would make payloadLength negative further down.
    if (frameLength < FrameHeader::HeaderLength)
    {
        if (logging)
            Log("Frame length below the header: "_s + frameLength);
        return ResultBadLength;
    }

    // With 50 bytes available, a frame of 20 gives result 2 and consumedLength 20. With exactly 20
    // available the result is 1 and consumedLength keeps its earlier value, so it must not be read
    // then.
    int32_t result = ResultWhole;
    if (frameLength < available)
    {
        result = ResultWholeAndMore;
        consumedLength = frameLength;
    }
    else if (frameLength > available)
    {
        if (logging)
            Log("Frame incomplete: length "_s + frameLength + ", available "_s + available);
        return CountIncomplete();
    }

    // The frame is complete, so the row of incomplete parses ends here even if the checksum then
    // fails.
    incompleteCount = 0;
    const int32_t payloadLength = frameLength - FrameHeader::HeaderLength;
    int32_t payloadStart = start + FrameHeader::HeaderLength;
    // One subtraction is enough, since start lies inside the ring: 102396 + 8 is 102404, which
    // wraps to 4.
    if (payloadStart >= ringSize)
        payloadStart -= ringSize;
    Ref<Array<uint8_t>> payload = CopyOut(payloadStart, payloadLength);
    if (scrambled)
    {
        if (logging)
            Log("Payload received: "_s + Dump(payload));
        scrambler->Apply(payload, payloadLength);
        if (logging)
            Log("Unscrambled"_s);
    }
    // Computed after unscrambling because the sender's checksum is over the plain payload; the
    // header words are not covered by it.
    const uint16_t checksum = PacketCrc16::Compute(payload, payloadLength);
    if (checksum == header.checksum)
    {
        // The length handed on counts the header too: a value of 20 goes with a payload of 12
        // bytes.
        packets->Add(New<NetPacket>(header.kind, header.length, payload));
        if (logging)
            Log("Frame kind "_s + static_cast<int32_t>(header.kind) + " length "_s + frameLength + " checksum "_s +
                static_cast<int32_t>(header.checksum) + " reserved "_s + static_cast<int32_t>(header.reserved));
        return result;
    }
    if (logging)
        Log("Bad checksum "_s + static_cast<int32_t>(header.checksum) + " kind "_s + static_cast<int32_t>(header.kind) +
            " length "_s + frameLength + " reserved "_s + static_cast<int32_t>(header.reserved));
    return ResultBadChecksum;
}

FrameHeader FrameReader::ParseHeader(Ref<Array<uint8_t>> bytes)
{
    FrameHeader header{};
    header.kind = System::BitConverter::ToUInt16(bytes.Get(), 0);
    header.length = System::BitConverter::ToUInt16(bytes.Get(), 2);
    header.reserved = System::BitConverter::ToUInt16(bytes.Get(), 4);
    header.checksum = System::BitConverter::ToUInt16(bytes.Get(), 6);
    return header;
}

void FrameReader::Log(Ref<System::String> text) { NetLog::Write(text); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::FrameReader, "Assembly-CSharp", "Game", "FrameReader") {}
KELTO_REGISTER_CLASS(Game::FrameHeader, "Assembly-CSharp", "Game", "FrameHeader") {}
