#pragma once
// Game.PacketScrambler: hides a keyed connection's frames. Init runs RC4's
// key schedule over the key text (the low byte of each UTF-16 unit, the key
// repeated to 256 bytes, units past the 256th unused) and nothing more: the
// permutation itself is the mask. Apply XORs byte i with
// permutation[(i + 7) mod 256] (the steps are ByteScrambler's, which the
// save file uses with another key); every call starts at i = 0 and applying it
// twice restores the bytes. A frame's header and payload are masked
// separately, so header byte i and payload byte i share a mask.
//
// Before Init both tables are zero and Apply changes nothing. An empty key
// keys with 256 zero key bytes (still a permutation) and warns once per run.
// The key is a secret of the protocol: it is never logged.
//
// Thread: Init once, before the connection turns scrambling on; Apply from
// any thread afterwards (it only reads the permutation).

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class PacketScrambler : public System::Object
{
    KELTO_MANAGED_CLASS(PacketScrambler, System::Object)

    KELTO_FIELD(public, Ref<Array<uint8_t>>, permutation);
    KELTO_FIELD(public, Ref<Array<uint8_t>>, keyBytes);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, bool, warnedEmptyKey);
    };
    KELTO_STATICS(StaticFields)

    // A null key raises NullReferenceException.
    KELTO_METHOD(public, void, Init, (Ref<System::String> key));
    // Masks bytes 0 to count - 1 in place and returns the same array. A count
    // beyond the array raises IndexOutOfRangeException (the bytes before it
    // are already masked).
    KELTO_METHOD(public, Ref<Array<uint8_t>>, Apply, (Ref<Array<uint8_t>> bytes, int32_t count));
    void ctor();
};
} // namespace Game
