#pragma once
// Game.ByteScrambler: hides the save file's bytes from casual reading. Init
// runs the RC4 key schedule over the key's characters (the low byte of each
// UTF-16 unit, the key repeated to 256 bytes); Scramble then XORs byte i
// with state[(i + 7) mod 256], a pad that repeats every 256 bytes. It is
// its own inverse, so Unscramble is the same operation. Obfuscation only:
// anyone with the program can undo it.
//
// Without Init the state is all zero and scrambling changes nothing. An
// empty key, a count beyond the array and a null array with a positive
// count raise the runtime's index, index and null-reference exceptions
// (bytes before the failing index are already changed).
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class ByteScrambler : public System::Object
{
    KELTO_MANAGED_CLASS(ByteScrambler, System::Object)

    KELTO_CONSTANT(public, int32_t, PadOffset, 7);

    KELTO_FIELD(public, Ref<Array<uint8_t>>, state);
    KELTO_FIELD(public, Ref<Array<uint8_t>>, keyBytes);

    KELTO_METHOD(public, void, Init, (Ref<System::String> key));
    KELTO_METHOD(public, Ref<Array<uint8_t>>, Scramble, (Ref<Array<uint8_t>> data, int32_t count));
    KELTO_METHOD(public, Ref<Array<uint8_t>>, Unscramble, (Ref<Array<uint8_t>> data, int32_t count));
    void ctor();

    // The steps, shared with the game-server client's scrambler (same
    // schedule, same pad): keyBytes from the key's units, repeated (an empty
    // key raises IndexOutOfRangeException); RC4's key schedule of keyBytes
    // into state; data[i] ^= state[(i + PadOffset) mod 256] for i < count.
    static void FillKeyBytes(Ref<Array<uint8_t>> keyBytes, Ref<System::String> key);
    static void ScheduleKey(Ref<Array<uint8_t>> state, Ref<Array<uint8_t>> keyBytes);
    static Ref<Array<uint8_t>> MaskWith(Ref<Array<uint8_t>> state, Ref<Array<uint8_t>> data, int32_t count);
};
} // namespace Game
