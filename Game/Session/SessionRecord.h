#pragma once
// Game.SessionRecord: base of the session's per-state records. The session
// step copies its channel's pending codes in; the record's own step reports
// and clears them.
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
};
} // namespace Game
