/*
 * Converts link records to payload bytes and back from one field list per record. Encode and
 * Decode pass a writer or a reader to the record's Fields, which calls it once per field in wire
 * order. Both visitors offer the same operations, so the two directions share order and widths.
 * Their pos is the running offset, and each operation must advance it by the full width of its
 * field, or every later field shifts.
 */
#include "Game/Session/LinkRecords.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Char.h"

namespace Game
{
namespace
{
// Writes the fields in order into a zeroed array of the record's size.
struct LinkFieldWriter
{
    // Borrowed: the Ref held by Encode keeps the array alive while the writer is in use.
    Array<uint8_t>* bytes;
    int32_t pos;

    void Put(uint32_t value, int32_t width)
    {
        // Lowest byte first: the port 35163 (0x895B) at width 2 becomes 5B 89.
        for (int32_t i = 0; i < width; ++i)
            (*bytes)[pos + i] = static_cast<uint8_t>(value >> (8 * i));
        pos += width;
    }
    void operator()(int32_t& field) { Put(static_cast<uint32_t>(field), 4); }
    void operator()(uint32_t& field) { Put(field, 4); }
    void operator()(uint16_t& field) { Put(field, 2); }
    void operator()(uint8_t& field) { Put(field, 1); }
    void Text(Ref<System::String>& field, int32_t width)
    {
        // Room in code units: 36 bytes hold 18. A text of 20 units is cut to 18, or to 17 if the
        // 18th is a high surrogate. A null text is written as an empty one.
        const int32_t room = width / 2;
        int32_t count = field ? field->Length() : 0;
        if (count > room)
        {
            count = room;
            // A pair cut in two would leave a lone high half at the end.
            if (System::Char::IsHighSurrogate(field->Chars()[count - 1]))
                --count;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            const char16_t unit = field->Chars()[i];
            (*bytes)[pos + 2 * i] = static_cast<uint8_t>(unit);
            (*bytes)[pos + 2 * i + 1] = static_cast<uint8_t>(unit >> 8);
        }
        // Moves by the field's width, not the text's length: "AB" in a 32-byte field writes 4
        // bytes and leaves 28 at the zero they were created with.
        pos += width;
    }
    void Words(Ref<Array<int32_t>>& field, int32_t count)
    {
        // Writes exactly count words whatever the array holds; a null array gives zeros, and
        // elements past count are left out.
        for (int32_t i = 0; i < count; ++i)
            Put(static_cast<uint32_t>(field && i < field->Length() ? (*field)[i] : 0), 4);
    }
};

// Reads the fields in order; each read checks its own bytes, so the first
// field that runs past the end raises.
struct LinkFieldReader
{
    Array<uint8_t>* bytes;
    int32_t pos;

    void Need(int32_t width)
    {
        // A field that ends exactly at the last byte fits. For a ServerEntry cut to 40 bytes, the
        // name starts at 37 and needs 69, so the first four fields are read and the name raises.
        if (pos + width > bytes->Length())
            RaiseArgument("The payload is too short for the record.", "bytes");
    }
    uint32_t Get(int32_t width)
    {
        Need(width);
        uint32_t value = 0;
        // Widened before the shift, since a byte of 0x80 or more moved up by 24 would not fit a
        // signed int.
        for (int32_t i = 0; i < width; ++i)
            value |= static_cast<uint32_t>((*bytes)[pos + i]) << (8 * i);
        pos += width;
        return value;
    }
    void operator()(int32_t& field) { field = static_cast<int32_t>(Get(4)); }
    void operator()(uint32_t& field) { field = Get(4); }
    void operator()(uint16_t& field) { field = static_cast<uint16_t>(Get(2)); }
    void operator()(uint8_t& field) { field = static_cast<uint8_t>(Get(1)); }
    void Text(Ref<System::String>& field, int32_t width)
    {
        // The whole field must be present, even if its text ends early.
        Need(width);
        // Sized for the widest text field, 34 units. A record with a wider one needs a larger
        // buffer here.
        char16_t units[kLinkText68 / 2];
        int32_t count = 0;
        for (; count < width / 2; ++count)
        {
            const char16_t unit = static_cast<char16_t>((*bytes)[pos + 2 * count] | ((*bytes)[pos + 2 * count + 1] << 8));
            if (unit == 0)
                break;
            units[count] = unit;
        }
        // The units have no closing zero, so the length goes along; a field starting with a zero
        // unit gives count 0.
        field = System::String::FromUtf16(units, count);
        pos += width;
    }
    void Words(Ref<Array<int32_t>>& field, int32_t count)
    {
        field = Array<int32_t>::New(count);
        for (int32_t i = 0; i < count; ++i)
            (*this)((*field)[i]);
    }
};
} // namespace

namespace LinkCodec
{
// R::Size must equal the sum of the widths in Fields, as in HandOver: 4 + 4 + 32 + 2 = 42. A
// smaller Size would send the writer past the array's end.
template<class R>
Ref<Array<uint8_t>> Encode(R record)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(R::Size);
    LinkFieldWriter writer{bytes.Get(), 0};
    record.Fields(writer);
    return bytes;
}

template<class R>
R Decode(Ref<Array<uint8_t>> bytes)
{
    if (!bytes)
        RaiseArgumentNull("bytes");
    R record{};
    LinkFieldReader reader{bytes.Get(), 0};
    record.Fields(reader);
    return record;
}

// The template bodies are visible only here, so a new record type needs its own line below before
// other files can link against its codec.
#define KELTO_LINK_CODEC(Name)                                                                                     \
    template Ref<Array<uint8_t>> Encode<Name>(Name);                                                               \
    template Name Decode<Name>(Ref<Array<uint8_t>>);
KELTO_LINK_CODEC(GatewayLoginRequest)
KELTO_LINK_CODEC(GatewayReplyHead)
KELTO_LINK_CODEC(ServerEntry)
KELTO_LINK_CODEC(LoginRequest)
KELTO_LINK_CODEC(GameRequest)
KELTO_LINK_CODEC(LoginReply)
KELTO_LINK_CODEC(HandOver)
KELTO_LINK_CODEC(GameReply)
KELTO_LINK_CODEC(WordBlock)
KELTO_LINK_CODEC(WordTriple)
KELTO_LINK_CODEC(NamedWords)
KELTO_LINK_CODEC(NamedWords2)
KELTO_LINK_CODEC(NamedWordsLong)
#undef KELTO_LINK_CODEC
} // namespace LinkCodec
} // namespace Game

KELTO_REGISTER_CLASS(Game::GatewayLoginRequest, "Assembly-CSharp", "Game", "GatewayLoginRequest") {}
KELTO_REGISTER_CLASS(Game::GatewayReplyHead, "Assembly-CSharp", "Game", "GatewayReplyHead") {}
KELTO_REGISTER_CLASS(Game::ServerEntry, "Assembly-CSharp", "Game", "ServerEntry") {}
KELTO_REGISTER_CLASS(Game::LoginRequest, "Assembly-CSharp", "Game", "LoginRequest") {}
KELTO_REGISTER_CLASS(Game::GameRequest, "Assembly-CSharp", "Game", "GameRequest") {}
KELTO_REGISTER_CLASS(Game::LoginReply, "Assembly-CSharp", "Game", "LoginReply") {}
KELTO_REGISTER_CLASS(Game::HandOver, "Assembly-CSharp", "Game", "HandOver") {}
KELTO_REGISTER_CLASS(Game::GameReply, "Assembly-CSharp", "Game", "GameReply") {}
KELTO_REGISTER_CLASS(Game::WordBlock, "Assembly-CSharp", "Game", "WordBlock") {}
KELTO_REGISTER_CLASS(Game::WordTriple, "Assembly-CSharp", "Game", "WordTriple") {}
KELTO_REGISTER_CLASS(Game::NamedWords, "Assembly-CSharp", "Game", "NamedWords") {}
KELTO_REGISTER_CLASS(Game::NamedWords2, "Assembly-CSharp", "Game", "NamedWords2") {}
KELTO_REGISTER_CLASS(Game::NamedWordsLong, "Assembly-CSharp", "Game", "NamedWordsLong") {}
