#pragma once
// Game.ChainOutcome: how far the link chain got (held by value in the chain;
// nothing outside it reads it). outcomeCode: 0 opening the gateway, 1 the
// gateway failed or refused, 2 login link started, 3 login link failed, 4
// login accepted, 5 game link started, 6 game link failed, 7 game accepted.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
struct ChainOutcome
{
    KELTO_VALUE_STRUCT(ChainOutcome)
    KELTO_FIELD(public, int32_t, outcomeCode);
    KELTO_FIELD(public, uint32_t, accountNumber);
    KELTO_FIELD(public, int32_t, ticket);
};
} // namespace Game
