/*
 * Decodes byte arrays into typed reply records. FromBytes of each record type calls Decode, which
 * passes a FieldReader to the record's Fields method; the reader fills a field and moves on by
 * that field's size. Decoding starts at byte 0, so a record lying further into a larger array has
 * to be cut out first, which SliceBytes can do.
 */
#include "Game/Session/ReplyRecords.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/BitConverter.h"
#include "Platform/Aotrun/System/Buffer.h"
#include "Platform/Aotrun/System/Text/Encoding.h"

namespace Game
{
namespace
{
using System::BitConverter;

// 32 bytes are 16 UTF-16 units, the longest text a field can hold; a text that long has no zero
// unit after it.
constexpr int32_t kTextBytes = 32;

// Reads the fields of one record in order; each read checks its own bytes,
// so the first field that runs past the end raises.
struct FieldReader
{
    // A plain pointer is enough because the reader lives only inside Decode, whose caller's
    // reference holds the array.
    Array<uint8_t>* bytes;
    int32_t pos;

    // The field's declared type selects the overload and with it the width read, so changing a
    // type in a record shifts every field after it. BitConverter uses the machine's byte order: on
    // a little-endian one, 2A 00 00 00 reads as 42.
    void operator()(int32_t& field)
    {
        field = BitConverter::ToInt32(bytes, pos);
        pos += 4;
    }
    void operator()(uint32_t& field)
    {
        field = BitConverter::ToUInt32(bytes, pos);
        pos += 4;
    }
    void operator()(int16_t& field)
    {
        field = BitConverter::ToInt16(bytes, pos);
        pos += 2;
    }
    void operator()(Ref<System::String>& field)
    {
        // Lone surrogates decode to U+FFFD one unit each, so the zero unit
        // keeps its place.
        Ref<System::String> units = System::Text::Encoding::get_Unicode()->GetString(bytes, pos, kTextBytes);
        const int32_t end = units->IndexOf(u'\0');
        // Whatever follows the first zero unit is dropped: "Bob" gives end = 3 and a text of 3
        // units, and a zero in front gives an empty text. The position still advances by the full
        // 32 bytes, keeping the next field aligned.
        field = end < 0 ? units : units->Substring(0, end);
        pos += kTextBytes;
    }
};

template<class R>
R Decode(const Ref<Array<uint8_t>>& bytes)
{
    if (!bytes)
        RaiseArgumentNull("bytes");
    // Starts zeroed. If a read raises, the exception leaves Decode and no half-filled record is
    // returned. Bytes beyond the last field are ignored, as the position is not compared with the
    // array's length.
    R record{};
    FieldReader reader{bytes.Get(), 0};
    record.Fields(reader);
    return record;
}
} // namespace

Ref<Array<uint8_t>> ReplyRecords::SliceBytes(Ref<Array<uint8_t>> bytes, int32_t offset, int32_t count)
{
    if (!bytes)
        RaiseArgumentNull("bytes");
    Ref<Array<uint8_t>> slice = Array<uint8_t>::New(count);
    // BlockCopy checks the range, so an offset and count reaching past the source raise instead of
    // giving a short slice. The result is a separate copy: offset 8 with count 4 holds bytes 8 to
    // 11.
    System::Buffer::BlockCopy(bytes.Get(), offset, slice.Get(), 0, count);
    return slice;
}

// Defines FromBytes for one record type. The type must declare it and have a Fields method that
// accepts the reader, with each field one of the four types FieldReader overloads.
#define KELTO_REPLY_FROM_BYTES(Name)                                                                               \
    Name Name::FromBytes(Ref<Array<uint8_t>> bytes) { return Decode<Name>(bytes); }

KELTO_REPLY_FROM_BYTES(Reply201Head)
KELTO_REPLY_FROM_BYTES(Reply201Entry)
KELTO_REPLY_FROM_BYTES(Reply202)
KELTO_REPLY_FROM_BYTES(Reply203Head)
KELTO_REPLY_FROM_BYTES(Reply203Entry)
KELTO_REPLY_FROM_BYTES(Reply204Head)
KELTO_REPLY_FROM_BYTES(Reply204Entry)
KELTO_REPLY_FROM_BYTES(Reply205Head)
KELTO_REPLY_FROM_BYTES(Reply205Entry)
KELTO_REPLY_FROM_BYTES(Reply207)
KELTO_REPLY_FROM_BYTES(Reply209)
KELTO_REPLY_FROM_BYTES(Reply20A)
KELTO_REPLY_FROM_BYTES(Reply181)
KELTO_REPLY_FROM_BYTES(Reply182)
KELTO_REPLY_FROM_BYTES(Reply183Head)
#undef KELTO_REPLY_FROM_BYTES
} // namespace Game

// A C# static class: abstract and sealed.
KELTO_REGISTER_CLASS(Game::ReplyRecords, "Assembly-CSharp", "Game", "ReplyRecords")
{
    c.Abstract().Sealed();
}
// The record types registered here are the same ones given a FromBytes above; a new record needs
// an entry in both lists.
KELTO_REGISTER_CLASS(Game::Reply201Head, "Assembly-CSharp", "Game", "Reply201Head") {}
KELTO_REGISTER_CLASS(Game::Reply201Entry, "Assembly-CSharp", "Game", "Reply201Entry") {}
KELTO_REGISTER_CLASS(Game::Reply202, "Assembly-CSharp", "Game", "Reply202") {}
KELTO_REGISTER_CLASS(Game::Reply203Head, "Assembly-CSharp", "Game", "Reply203Head") {}
KELTO_REGISTER_CLASS(Game::Reply203Entry, "Assembly-CSharp", "Game", "Reply203Entry") {}
KELTO_REGISTER_CLASS(Game::Reply204Head, "Assembly-CSharp", "Game", "Reply204Head") {}
KELTO_REGISTER_CLASS(Game::Reply204Entry, "Assembly-CSharp", "Game", "Reply204Entry") {}
KELTO_REGISTER_CLASS(Game::Reply205Head, "Assembly-CSharp", "Game", "Reply205Head") {}
KELTO_REGISTER_CLASS(Game::Reply205Entry, "Assembly-CSharp", "Game", "Reply205Entry") {}
KELTO_REGISTER_CLASS(Game::Reply207, "Assembly-CSharp", "Game", "Reply207") {}
KELTO_REGISTER_CLASS(Game::Reply209, "Assembly-CSharp", "Game", "Reply209") {}
KELTO_REGISTER_CLASS(Game::Reply20A, "Assembly-CSharp", "Game", "Reply20A") {}
KELTO_REGISTER_CLASS(Game::Reply181, "Assembly-CSharp", "Game", "Reply181") {}
KELTO_REGISTER_CLASS(Game::Reply182, "Assembly-CSharp", "Game", "Reply182") {}
KELTO_REGISTER_CLASS(Game::Reply183Head, "Assembly-CSharp", "Game", "Reply183Head") {}
