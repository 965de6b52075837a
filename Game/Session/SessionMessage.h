#pragma once
// Game.SessionMessage: one message in a server link's inbox: link control
// (kind 1) or session data (kind 2), its id and its own copy of the payload
// (null when the length is 0). Only read once built.
//
// Thread: main thread only (the links' and the session's per-frame step).

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class SessionMessage : public System::Object
{
    KELTO_MANAGED_CLASS(SessionMessage, System::Object)

    KELTO_FIELD(public, uint8_t, kind);
    KELTO_FIELD(public, uint16_t, id);
    KELTO_FIELD(public, Ref<Array<uint8_t>>, payload);
    KELTO_FIELD(public, uint16_t, length);

    KELTO_CONSTANT(public, uint8_t, KindControl, 1);
    KELTO_CONSTANT(public, uint8_t, KindData, 2);

    // Copies source[0 .. length - 1]; with length 0 source is not read. A
    // source shorter than length raises IndexOutOfRangeException.
    KELTO_CTOR(public, (uint8_t messageKind, uint16_t messageId, uint16_t messageLength, Ref<Array<uint8_t>> source));
    void ctor();
};
} // namespace Game
