#pragma once
// Game.LinkStatus: the 8-byte status a link-up message carries: code in
// bytes 0-3, detail in bytes 4-7, little-endian.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
struct LinkStatus
{
    KELTO_VALUE_STRUCT(LinkStatus)
    KELTO_FIELD(public, uint32_t, code);
    KELTO_FIELD(public, uint32_t, detail);
};
} // namespace Game
