#pragma once
// Game.IdleRecord: the session's first record slot, which no state uses:
// only default behaviour. Step counts its calls in ticks.
//
// Thread: main thread only.

#include "Game/Session/SessionRecord.h"

namespace Game
{
class IdleRecord : public SessionRecord
{
    KELTO_MANAGED_CLASS(IdleRecord, SessionRecord)

    KELTO_METHOD(public, int32_t, Enter, ());
    KELTO_METHOD(public, int32_t, HandleMessage, (int32_t id, int32_t length, Ref<Array<uint8_t>> payload));
    KELTO_METHOD(public, int32_t, Step, ());
};
} // namespace Game
