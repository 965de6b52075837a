/*
 * Keys a 256-byte state from a string and XORs buffers with it. Init has to come before Scramble:
 * it repeats the key's characters into keyBytes, then shuffles state with them. Masking reads
 * state without changing it, so each call starts at the same pad position and a second pass
 * restores the data.
 */
#include "Game/Toolkit/ByteScrambler.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;

void ByteScrambler::ctor()
{
    state = Array<uint8_t>::New(256);
    keyBytes = Array<uint8_t>::New(256);
}

void ByteScrambler::FillKeyBytes(Ref<Array<uint8_t>> keyBytes, Ref<System::String> key)
{
    const int32_t length = key->Length();
    int32_t k = 0;
    for (int32_t i = 0; i < 256; ++i)
    {
        if (k == length)
            k = 0;
        // An empty key reads character 0 of an empty text: the index error.
        keyBytes[i] = static_cast<uint8_t>(key->get_Chars(k) & 0xFF);
        ++k;
    }
}

void ByteScrambler::ScheduleKey(Ref<Array<uint8_t>> state, Ref<Array<uint8_t>> keyBytes)
{
    for (int32_t i = 0; i < 256; ++i)
        state[i] = static_cast<uint8_t>(i);
    int32_t j = 0;
    for (int32_t i = 0; i < 256; ++i)
    {
        // The mask keeps j a valid index. Entries are only swapped, so state stays a permutation
        // of 0 to 255; a first key byte of 65 swaps state[0] with state[65].
        j = (j + state[i] + keyBytes[i]) & 0xFF;
        const uint8_t swap = state[i];
        state[i] = state[j];
        state[j] = swap;
    }
}

Ref<Array<uint8_t>> ByteScrambler::MaskWith(Ref<Array<uint8_t>> state, Ref<Array<uint8_t>> data, int32_t count)
{
    // The caller's array is changed in place and returned. At i = 249 the pad index wraps: 249 + 7
    // = 256 becomes 0.
    for (int32_t i = 0; i < count; ++i)
        data[i] = static_cast<uint8_t>(data[i] ^ state[(i + PadOffset) & 0xFF]);
    return data;
}

void ByteScrambler::Init(Ref<System::String> key)
{
    for (int32_t i = 0; i < 256; ++i)
        state[i] = static_cast<uint8_t>(i);
    FillKeyBytes(keyBytes, key);
    ScheduleKey(state, keyBytes);
    if (Debug::get_isDebugBuild())
        Debug::Log("ByteScrambler: keyed"_s);
}

Ref<Array<uint8_t>> ByteScrambler::Scramble(Ref<Array<uint8_t>> data, int32_t count) { return MaskWith(state, data, count); }

Ref<Array<uint8_t>> ByteScrambler::Unscramble(Ref<Array<uint8_t>> data, int32_t count) { return Scramble(data, count); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ByteScrambler, "Assembly-CSharp", "Game", "ByteScrambler") {}
