#pragma once
// Game.RecordEntry: one player's public record at the record service: the
// id (shown as the player's name), the icon and badge picture indices and
// five counters. A plain value; the game state keeps the ranking's ten and
// converts the player's own record to and from its saved values.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class RecordEntry : public System::Object
{
    KELTO_MANAGED_CLASS(RecordEntry, System::Object)

public:
    KELTO_FIELD(public, Ref<System::String>, playerId);
    KELTO_FIELD(public, int32_t, iconIndex);
    // 0 to 9.
    KELTO_FIELD(public, int32_t, badgeIndex);
    KELTO_FIELD(public, int32_t, stat1);
    KELTO_FIELD(public, int32_t, stat2);
    KELTO_FIELD(public, int32_t, stat3);
    KELTO_FIELD(public, int32_t, stat4);
    KELTO_FIELD(public, int32_t, stat5);
};
} // namespace Game
