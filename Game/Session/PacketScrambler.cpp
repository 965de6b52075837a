#include "Game/Session/PacketScrambler.h"

#include "Game/Toolkit/ByteScrambler.h"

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
    if (key->Length() > 0)
        ByteScrambler::FillKeyBytes(keyBytes, key);
    else
    {
        // No unit to repeat: zero key bytes still give a permutation, so the
        // connection works and the server can match it.
        System::Array::Clear(keyBytes.Get(), 0, 256);
        if (!Statics().warnedEmptyKey)
        {
            Statics().warnedEmptyKey = true;
            Debug::LogWarning("PacketScrambler: the key text is empty; frames are masked with a zero key"_s);
        }
    }
    ByteScrambler::ScheduleKey(permutation, keyBytes);
}

Ref<Array<uint8_t>> PacketScrambler::Apply(Ref<Array<uint8_t>> bytes, int32_t count)
{
    return ByteScrambler::MaskWith(permutation, bytes, count);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::PacketScrambler, "Assembly-CSharp", "Game", "PacketScrambler") {}
