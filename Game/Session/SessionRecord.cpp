/*
 * Puts a record in its idle state and supplies bit helpers that return a new word instead of
 * changing their arguments, so the caller must store the result.
 */
#include "Game/Session/SessionRecord.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void SessionRecord::ctor()
{
    // Idle is -1 because 0 can be a real code.
    status = -1;
    statusDetail = 0;
    phase = 0;
    spare = 0;
    ticks = 0;
}

bool SessionRecord::HasFlags(uint32_t a, uint32_t b) { return (a & b) != 0; }
uint32_t SessionRecord::SetFlags(uint32_t a, uint32_t b) { return a | b; }
uint32_t SessionRecord::ClearFlags(uint32_t a, uint32_t b) { return a & ~b; }

int32_t SessionRecord::CheckMessage(uint16_t, uint16_t, Ref<Array<uint8_t>>) { return -1; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::SessionRecord, "Assembly-CSharp", "Game", "SessionRecord") {}
