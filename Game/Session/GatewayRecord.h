#pragma once
// Game.GatewayRecord: the session's record of state 1 (the gateway phase).
// The session copies the gateway link's result code into status and its
// session code into statusDetail; Update reports the code (development
// builds) and clears both. Code 0 does not normally arrive here: the session
// consumes it when it changes to state 2.
//
// Thread: main thread only, inside the session's per-frame step.

#include "Game/Session/SessionRecord.h"

namespace Game
{
class GatewayRecord : public SessionRecord
{
    KELTO_MANAGED_CLASS(GatewayRecord, SessionRecord)

    // The text of code 0, the same the session logs when it consumes it.
    static constexpr const char* kAcceptedText = "Gateway accepted the login";

    KELTO_METHOD(public, bool, Enter, ());
    KELTO_METHOD(public, int32_t, Handle, (uint16_t id, uint16_t length, Ref<Array<uint8_t>> payload));
    // status -1: nothing. Else the code's text (development builds; codes
    // outside 0-7 none), then status and statusDetail -1. Always true.
    KELTO_METHOD(public, bool, Update, ());
};
} // namespace Game
