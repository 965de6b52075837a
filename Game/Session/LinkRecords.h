#pragma once
// The payload records of the three server links (gateway, login, game) and
// their byte codecs. Every record lists its fields in wire order (Fields):
// back to back, no padding, little-endian integers (8, 16 or 32 bits), and
// texts as fixed-width fields of UTF-16LE code units padded with zero bytes
// (a text that fills its field has no closing zero).
//
// Encoding makes a zeroed array of the record's size and writes each field;
// a text longer than its field is cut at the field's end, never between the
// two halves of a surrogate pair. Decoding reads each field at its offset: a
// text is its units up to the first zero unit (all of them without one),
// kept as they are even when they are not valid UTF-16. Input shorter than
// the record raises ArgumentException at the first field that does not fit
// (ArgumentNullException for null); bytes past the record are ignored, and
// the input is never changed. No value is checked.
//
// Thread: any (no state).

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

// Text field widths in bytes.
inline constexpr int32_t kLinkText32 = 32;
inline constexpr int32_t kLinkText36 = 36;
inline constexpr int32_t kLinkText68 = 68;

struct GatewayLoginRequest
{
    KELTO_VALUE_STRUCT(GatewayLoginRequest)
    KELTO_FIELD(public, Ref<System::String>, loginName);
    KELTO_FIELD(public, Ref<System::String>, loginKey);
    KELTO_FIELD(public, int32_t, platformCode);
    KELTO_CONSTANT(public, int32_t, Size, 76);
    template<class V>
    void Fields(V& v)
    {
        v.Text(loginName, kLinkText36), v.Text(loginKey, kLinkText36), v(platformCode);
    }
};

struct GatewayReplyHead
{
    KELTO_VALUE_STRUCT(GatewayReplyHead)
    KELTO_FIELD(public, int32_t, result);
    KELTO_FIELD(public, int32_t, ticket);
    KELTO_FIELD(public, uint32_t, accountId);
    KELTO_FIELD(public, Ref<System::String>, message);
    KELTO_FIELD(public, uint8_t, serverCount);
    KELTO_CONSTANT(public, int32_t, Size, 81);
    template<class V>
    void Fields(V& v)
    {
        v(result), v(ticket), v(accountId), v.Text(message, kLinkText68), v(serverCount);
    }
};

struct ServerEntry
{
    KELTO_VALUE_STRUCT(ServerEntry)
    KELTO_FIELD(public, uint8_t, entryStatus);
    KELTO_FIELD(public, uint16_t, serverId);
    KELTO_FIELD(public, Ref<System::String>, host);
    KELTO_FIELD(public, uint16_t, port);
    KELTO_FIELD(public, Ref<System::String>, name);
    KELTO_CONSTANT(public, int32_t, Size, 69);
    template<class V>
    void Fields(V& v)
    {
        v(entryStatus), v(serverId), v.Text(host, kLinkText32), v(port), v.Text(name, kLinkText32);
    }
};

// LoginRequest and GameRequest: one layout, two record types.
struct LoginRequest
{
    KELTO_VALUE_STRUCT(LoginRequest)
    KELTO_FIELD(public, int32_t, ticket);
    KELTO_FIELD(public, uint32_t, accountId);
    KELTO_FIELD(public, Ref<System::String>, loginName);
    KELTO_CONSTANT(public, int32_t, Size, 44);
    template<class V>
    void Fields(V& v)
    {
        v(ticket), v(accountId), v.Text(loginName, kLinkText36);
    }
};

struct GameRequest
{
    KELTO_VALUE_STRUCT(GameRequest)
    KELTO_FIELD(public, int32_t, ticket);
    KELTO_FIELD(public, uint32_t, accountId);
    KELTO_FIELD(public, Ref<System::String>, loginName);
    KELTO_CONSTANT(public, int32_t, Size, 44);
    template<class V>
    void Fields(V& v)
    {
        v(ticket), v(accountId), v.Text(loginName, kLinkText36);
    }
};

// Only result is used; the rest is carried.
struct LoginReply
{
    KELTO_VALUE_STRUCT(LoginReply)
    KELTO_FIELD(public, int32_t, result);
    KELTO_FIELD(public, uint32_t, extra1);
    KELTO_FIELD(public, int32_t, extra2);
    KELTO_FIELD(public, Ref<System::String>, extraText1);
    KELTO_FIELD(public, Ref<System::String>, extraText2);
    KELTO_FIELD(public, Ref<System::String>, extraText3);
    KELTO_CONSTANT(public, int32_t, Size, 152);
    template<class V>
    void Fields(V& v)
    {
        v(result), v(extra1), v(extra2), v.Text(extraText1, kLinkText36), v.Text(extraText2, kLinkText36),
            v.Text(extraText3, kLinkText68);
    }
};

struct HandOver
{
    KELTO_VALUE_STRUCT(HandOver)
    KELTO_FIELD(public, int32_t, result);
    KELTO_FIELD(public, int32_t, ticket);
    KELTO_FIELD(public, Ref<System::String>, host);
    KELTO_FIELD(public, uint16_t, port);
    KELTO_CONSTANT(public, int32_t, Size, 42);
    template<class V>
    void Fields(V& v)
    {
        v(result), v(ticket), v.Text(host, kLinkText32), v(port);
    }
};

struct GameReply
{
    KELTO_VALUE_STRUCT(GameReply)
    KELTO_FIELD(public, int32_t, result);
    KELTO_CONSTANT(public, int32_t, Size, 4);
    template<class V>
    void Fields(V& v)
    {
        v(result);
    }
};

// The game link's further layouts, which the link flows do not send.
struct WordBlock
{
    KELTO_VALUE_STRUCT(WordBlock)
    KELTO_FIELD(public, int32_t, word0);
    KELTO_FIELD(public, uint32_t, word1);
    KELTO_FIELD(public, Ref<Array<int32_t>>, words); // nine, at 8 to 40; missing ones write 0
    KELTO_CONSTANT(public, int32_t, Size, 44);
    KELTO_CONSTANT(public, int32_t, WordCount, 9);
    template<class V>
    void Fields(V& v)
    {
        v(word0), v(word1), v.Words(words, WordCount);
    }
};

struct WordTriple
{
    KELTO_VALUE_STRUCT(WordTriple)
    KELTO_FIELD(public, uint32_t, word0);
    KELTO_FIELD(public, int32_t, word1);
    KELTO_FIELD(public, int32_t, word2);
    KELTO_CONSTANT(public, int32_t, Size, 12);
    template<class V>
    void Fields(V& v)
    {
        v(word0), v(word1), v(word2);
    }
};

struct NamedWords
{
    KELTO_VALUE_STRUCT(NamedWords)
    KELTO_FIELD(public, Ref<System::String>, name);
    KELTO_FIELD(public, uint32_t, word0);
    KELTO_FIELD(public, int32_t, word1);
    KELTO_FIELD(public, int32_t, word2);
    KELTO_FIELD(public, int32_t, word3);
    KELTO_CONSTANT(public, int32_t, Size, 48);
    template<class V>
    void Fields(V& v)
    {
        v.Text(name, kLinkText32), v(word0), v(word1), v(word2), v(word3);
    }
};

struct NamedWords2
{
    KELTO_VALUE_STRUCT(NamedWords2)
    KELTO_FIELD(public, Ref<System::String>, name);
    KELTO_FIELD(public, uint32_t, word0);
    KELTO_FIELD(public, int32_t, word1);
    KELTO_FIELD(public, int32_t, word2);
    KELTO_FIELD(public, int32_t, word3);
    KELTO_CONSTANT(public, int32_t, Size, 48);
    template<class V>
    void Fields(V& v)
    {
        v.Text(name, kLinkText32), v(word0), v(word1), v(word2), v(word3);
    }
};

struct NamedWordsLong
{
    KELTO_VALUE_STRUCT(NamedWordsLong)
    KELTO_FIELD(public, Ref<System::String>, name);
    KELTO_FIELD(public, uint32_t, word0);
    KELTO_FIELD(public, int32_t, word1);
    KELTO_FIELD(public, int32_t, word2);
    KELTO_FIELD(public, int32_t, word3);
    KELTO_FIELD(public, int32_t, word4);
    KELTO_CONSTANT(public, int32_t, Size, 52);
    template<class V>
    void Fields(V& v)
    {
        v.Text(name, kLinkText32), v(word0), v(word1), v(word2), v(word3), v(word4);
    }
};

// The shared codec behind every link's Encode... and Decode... operations.
namespace LinkCodec
{
template<class R>
Ref<Array<uint8_t>> Encode(R record);
template<class R>
R Decode(Ref<Array<uint8_t>> bytes);
} // namespace LinkCodec
} // namespace Game
