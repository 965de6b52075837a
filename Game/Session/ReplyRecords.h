#pragma once
// The fixed-layout records of the game server's replies, and
// Game.ReplyRecords::SliceBytes that cuts a payload into record-sized
// pieces. One family, one decoding procedure: each record lists its fields
// in wire order (Fields), and FromBytes reads them back to back from byte 0
// of the array it is given, with no gaps:
//   int32, uint32  4 bytes, little-endian;
//   int16          2 bytes, little-endian;
//   text           32 bytes: 16 UTF-16LE code units, the text being the
//                  units before the first zero unit (all 16 when there is
//                  none); what follows the zero has no meaning.
// No field is validated: every bit pattern decodes. Bytes after the record
// are never read. A null array raises ArgumentNullException; an array too
// short for the record raises ArgumentException at the first field that runs
// past its end, and no record comes back. A decoded record shares nothing
// with its bytes; its texts are never null.
//
// The field names are the preference keys the reply handlers store them in
// (value1 goes to the group's value1 key, item1 to its list1, ...).
//
// Thread: any (no state).

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class ReplyRecords : public System::Object
{
    KELTO_MANAGED_CLASS(ReplyRecords, System::Object)

    // A new array of exactly count bytes: bytes[offset .. offset + count - 1].
    // Raises ArgumentNullException for null bytes, OverflowException for a
    // negative count, ArgumentOutOfRangeException for a negative offset and
    // ArgumentException when the range passes the end of bytes.
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, SliceBytes,
                 (Ref<Array<uint8_t>> bytes, int32_t offset, int32_t count));
};

// 0x201's head: the unsigned value, the list position of the first entry and
// the number of entries that follow.
struct Reply201Head
{
    KELTO_VALUE_STRUCT(Reply201Head)
    KELTO_FIELD(public, uint32_t, value);
    KELTO_FIELD(public, int32_t, start);
    KELTO_FIELD(public, int32_t, count);
    KELTO_CONSTANT(public, int32_t, Size, 12);
    static Reply201Head FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(value), v(start), v(count);
    }
};

// One entry of 0x201: eleven numbers for list1 to list11.
struct Reply201Entry
{
    KELTO_VALUE_STRUCT(Reply201Entry)
    KELTO_FIELD(public, int32_t, item1);
    KELTO_FIELD(public, uint32_t, item2);
    KELTO_FIELD(public, int32_t, item3);
    KELTO_FIELD(public, int32_t, item4);
    KELTO_FIELD(public, int32_t, item5);
    KELTO_FIELD(public, int32_t, item6);
    KELTO_FIELD(public, int32_t, item7);
    KELTO_FIELD(public, int32_t, item8);
    KELTO_FIELD(public, int32_t, item9);
    KELTO_FIELD(public, int32_t, item10);
    KELTO_FIELD(public, int32_t, item11);
    KELTO_CONSTANT(public, int32_t, Size, 44);
    static Reply201Entry FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(item1), v(item2), v(item3), v(item4), v(item5), v(item6), v(item7), v(item8), v(item9), v(item10),
            v(item11);
    }
};

struct Reply202
{
    KELTO_VALUE_STRUCT(Reply202)
    KELTO_FIELD(public, int32_t, status);
    KELTO_FIELD(public, uint32_t, value1);
    KELTO_FIELD(public, uint32_t, value2);
    KELTO_FIELD(public, int32_t, value3);
    KELTO_FIELD(public, int32_t, value4);
    KELTO_FIELD(public, int32_t, value5);
    KELTO_FIELD(public, int32_t, value6);
    KELTO_FIELD(public, int32_t, value7);
    KELTO_FIELD(public, int32_t, value8);
    KELTO_FIELD(public, int32_t, value9);
    KELTO_CONSTANT(public, int32_t, Size, 40);
    static Reply202 FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(status), v(value1), v(value2), v(value3), v(value4), v(value5), v(value6), v(value7), v(value8),
            v(value9);
    }
};

// The heads of 0x203 and 0x204 (one layout, two types): count entries follow.
struct Reply203Head
{
    KELTO_VALUE_STRUCT(Reply203Head)
    KELTO_FIELD(public, int32_t, status);
    KELTO_FIELD(public, int32_t, flag3);
    KELTO_FIELD(public, int32_t, flag4);
    KELTO_FIELD(public, int32_t, value1);
    KELTO_FIELD(public, int32_t, value2);
    KELTO_FIELD(public, int32_t, value3);
    KELTO_FIELD(public, int32_t, count);
    KELTO_CONSTANT(public, int32_t, Size, 28);
    static Reply203Head FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(status), v(flag3), v(flag4), v(value1), v(value2), v(value3), v(count);
    }
};

// The entries of 0x203 and 0x204: a name, then numbers for list1 to list4.
struct Reply203Entry
{
    KELTO_VALUE_STRUCT(Reply203Entry)
    KELTO_FIELD(public, Ref<System::String>, name);
    KELTO_FIELD(public, uint32_t, item1);
    KELTO_FIELD(public, int32_t, item2);
    KELTO_FIELD(public, int32_t, item3);
    KELTO_FIELD(public, int32_t, item4);
    KELTO_CONSTANT(public, int32_t, Size, 48);
    static Reply203Entry FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(name), v(item1), v(item2), v(item3), v(item4);
    }
};

struct Reply204Head
{
    KELTO_VALUE_STRUCT(Reply204Head)
    KELTO_FIELD(public, int32_t, status);
    KELTO_FIELD(public, int32_t, flag3);
    KELTO_FIELD(public, int32_t, flag4);
    KELTO_FIELD(public, int32_t, value1);
    KELTO_FIELD(public, int32_t, value2);
    KELTO_FIELD(public, int32_t, value3);
    KELTO_FIELD(public, int32_t, count);
    KELTO_CONSTANT(public, int32_t, Size, 28);
    static Reply204Head FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(status), v(flag3), v(flag4), v(value1), v(value2), v(value3), v(count);
    }
};

struct Reply204Entry
{
    KELTO_VALUE_STRUCT(Reply204Entry)
    KELTO_FIELD(public, Ref<System::String>, name);
    KELTO_FIELD(public, uint32_t, item1);
    KELTO_FIELD(public, int32_t, item2);
    KELTO_FIELD(public, int32_t, item3);
    KELTO_FIELD(public, int32_t, item4);
    KELTO_CONSTANT(public, int32_t, Size, 48);
    static Reply204Entry FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(name), v(item1), v(item2), v(item3), v(item4);
    }
};

struct Reply205Head
{
    KELTO_VALUE_STRUCT(Reply205Head)
    KELTO_FIELD(public, int32_t, status);
    KELTO_FIELD(public, int32_t, flag3);
    KELTO_FIELD(public, int32_t, flag4);
    KELTO_FIELD(public, int32_t, value1);
    KELTO_FIELD(public, int32_t, value2);
    KELTO_FIELD(public, int32_t, value3);
    KELTO_FIELD(public, int32_t, value4);
    KELTO_FIELD(public, int32_t, count);
    KELTO_CONSTANT(public, int32_t, Size, 32);
    static Reply205Head FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(status), v(flag3), v(flag4), v(value1), v(value2), v(value3), v(value4), v(count);
    }
};

// A name, then numbers for list1 to list5.
struct Reply205Entry
{
    KELTO_VALUE_STRUCT(Reply205Entry)
    KELTO_FIELD(public, Ref<System::String>, name);
    KELTO_FIELD(public, uint32_t, item1);
    KELTO_FIELD(public, int32_t, item2);
    KELTO_FIELD(public, int32_t, item3);
    KELTO_FIELD(public, int32_t, item4);
    KELTO_FIELD(public, int32_t, item5);
    KELTO_CONSTANT(public, int32_t, Size, 52);
    static Reply205Entry FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(name), v(item1), v(item2), v(item3), v(item4), v(item5);
    }
};

struct Reply207
{
    KELTO_VALUE_STRUCT(Reply207)
    KELTO_FIELD(public, int32_t, status);
    KELTO_FIELD(public, int32_t, flag3);
    KELTO_FIELD(public, int32_t, flag4);
    KELTO_FIELD(public, int32_t, value1);
    KELTO_FIELD(public, int32_t, value2);
    KELTO_FIELD(public, int32_t, value3);
    KELTO_FIELD(public, int32_t, value4);
    KELTO_FIELD(public, int32_t, value5);
    KELTO_FIELD(public, Ref<System::String>, text);
    KELTO_FIELD(public, uint32_t, value6);
    KELTO_CONSTANT(public, int32_t, Size, 68);
    static Reply207 FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(status), v(flag3), v(flag4), v(value1), v(value2), v(value3), v(value4), v(value5), v(text), v(value6);
    }
};

// 0x209 and 0x20A (one layout, two types).
struct Reply209
{
    KELTO_VALUE_STRUCT(Reply209)
    KELTO_FIELD(public, int32_t, status);
    KELTO_FIELD(public, int32_t, value1);
    KELTO_FIELD(public, int32_t, value2);
    KELTO_CONSTANT(public, int32_t, Size, 12);
    static Reply209 FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(status), v(value1), v(value2);
    }
};

struct Reply20A
{
    KELTO_VALUE_STRUCT(Reply20A)
    KELTO_FIELD(public, int32_t, status);
    KELTO_FIELD(public, int32_t, value1);
    KELTO_FIELD(public, int32_t, value2);
    KELTO_CONSTANT(public, int32_t, Size, 12);
    static Reply20A FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(status), v(value1), v(value2);
    }
};

// 0x181 and 0x182 (one layout, two types): a result and five reply values.
struct Reply181
{
    KELTO_VALUE_STRUCT(Reply181)
    KELTO_FIELD(public, int32_t, result);
    KELTO_FIELD(public, int32_t, value1);
    KELTO_FIELD(public, int32_t, value2);
    KELTO_FIELD(public, int32_t, value3);
    KELTO_FIELD(public, int32_t, value4);
    KELTO_FIELD(public, int32_t, value5);
    KELTO_CONSTANT(public, int32_t, Size, 24);
    static Reply181 FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(result), v(value1), v(value2), v(value3), v(value4), v(value5);
    }
};

struct Reply182
{
    KELTO_VALUE_STRUCT(Reply182)
    KELTO_FIELD(public, int32_t, result);
    KELTO_FIELD(public, int32_t, value1);
    KELTO_FIELD(public, int32_t, value2);
    KELTO_FIELD(public, int32_t, value3);
    KELTO_FIELD(public, int32_t, value4);
    KELTO_FIELD(public, int32_t, value5);
    KELTO_CONSTANT(public, int32_t, Size, 24);
    static Reply182 FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(result), v(value1), v(value2), v(value3), v(value4), v(value5);
    }
};

// 0x183's head: the identity number and the byte length of the UTF-16 text
// that follows the head.
struct Reply183Head
{
    KELTO_VALUE_STRUCT(Reply183Head)
    KELTO_FIELD(public, int16_t, identity);
    KELTO_FIELD(public, int16_t, textLength);
    KELTO_CONSTANT(public, int32_t, Size, 4);
    static Reply183Head FromBytes(Ref<Array<uint8_t>> bytes);
    template<class V>
    void Fields(V& v)
    {
        v(identity), v(textLength);
    }
};

} // namespace Game
