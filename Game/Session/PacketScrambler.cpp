#include "Game/Session/PacketScrambler.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;

void PacketScrambler::ctor()
{
    permutation = Array<uint8_t>::New(256);
    keyBytes = Array<uint8_t>::New(256);
}

void PacketScrambler::Init(Ref<System::String> key)
{
    const int32_t length = key->Length();
    for (int32_t i = 0; i < 256; ++i)
    {
        permutation[i] = static_cast<uint8_t>(i);
        // An empty key leaves no unit to repeat: zero key bytes still give a
        // permutation, so the connection works and the server can match it.
        keyBytes[i] = length == 0 ? 0 : static_cast<uint8_t>(key->get_Chars(i % length) & 0xFF);
    }
    if (length == 0 && !Statics().warnedEmptyKey)
    {
        Statics().warnedEmptyKey = true;
        Debug::LogWarning("PacketScrambler: the key text is empty; frames are masked with a zero key"_s);
    }
    int32_t j = 0;
    for (int32_t i = 0; i < 256; ++i)
    {
        j = (j + permutation[i] + keyBytes[i]) & 0xFF;
        const uint8_t swap = permutation[i];
        permutation[i] = permutation[j];
        permutation[j] = swap;
    }
}

Ref<Array<uint8_t>> PacketScrambler::Apply(Ref<Array<uint8_t>> bytes, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(bytes[i] ^ permutation[(i + MaskOffset) & 0xFF]);
    return bytes;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::PacketScrambler, "Assembly-CSharp", "Game", "PacketScrambler") {}
