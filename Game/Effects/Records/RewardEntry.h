#pragma once
// Game.RewardEntry: one reward handed out by the record service: the label
// the rewards screen shows, its kind (-1: no reward) and its amount (a
// currency amount or an item index, by kind). A plain value.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class RewardEntry : public System::Object
{
    KELTO_MANAGED_CLASS(RewardEntry, System::Object)

public:
    KELTO_FIELD(public, Ref<System::String>, label);
    KELTO_FIELD(public, int32_t, rewardKind);
    KELTO_FIELD(public, int32_t, amount);
};
} // namespace Game
