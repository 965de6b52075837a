#pragma once
// Game.SessionRecord: base of the session's per-state records. The session
// step copies its link's pending codes in; the record's own step reports
// and clears them. The flag helpers serve the session's flag word.
//
// Thread: main thread only, inside the session's per-frame step.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class SessionRecord : public System::Object
{
    KELTO_MANAGED_CLASS(SessionRecord, System::Object)

    KELTO_FIELD(public, int32_t, status);       // pending code of the record's channel; -1 none
    KELTO_FIELD(public, int32_t, statusDetail); // its second value
    KELTO_FIELD(public, int32_t, phase);        // step of the record's own exchange
    KELTO_FIELD(public, int32_t, spare);        // cleared here, read by no record operation
    KELTO_FIELD(public, int32_t, ticks);        // frames counted by the default step

    // status -1, every other field 0.
    void ctor();

    // (a AND b) != 0; a OR b; a AND NOT b.
    KELTO_METHOD(public_static, bool, HasFlags, (uint32_t a, uint32_t b));
    KELTO_METHOD(public_static, uint32_t, SetFlags, (uint32_t a, uint32_t b));
    KELTO_METHOD(public_static, uint32_t, ClearFlags, (uint32_t a, uint32_t b));
    // Asked before the phase record's handler, which is skipped only on 0:
    // -1 for every message.
    KELTO_METHOD(public, int32_t, CheckMessage, (uint16_t id, uint16_t length, Ref<Array<uint8_t>> payload));
};
} // namespace Game
