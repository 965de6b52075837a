/*
 * Answers every call with 0; only Step changes anything, a counter.
 */
#include "Game/Session/IdleRecord.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
int32_t IdleRecord::Enter() { return 0; }

int32_t IdleRecord::HandleMessage(int32_t, int32_t, Ref<Array<uint8_t>>) { return 0; }

int32_t IdleRecord::Step()
{
    // Unsigned addition takes 2147483647 to -2147483648 without signed overflow.
    ticks = static_cast<int32_t>(static_cast<uint32_t>(ticks) + 1u); // wraps, as managed code does
    return 0;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::IdleRecord, "Assembly-CSharp", "Game", "IdleRecord") {}
