#pragma once
// Game.ReceivedChunk: one run of received bytes in a client's receive ring,
// where it starts (a ring index) and how many bytes it holds. A client's
// chunks tile its unread bytes in arrival order.
//
// Thread: a value; the list holding them is guarded by its client's lock.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

struct ReceivedChunk
{
    KELTO_VALUE_STRUCT(ReceivedChunk)

    KELTO_FIELD(public, int32_t, start);
    KELTO_FIELD(public, int32_t, count);
};
} // namespace Game
