#include "Game/Session/SessionRecord.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void SessionRecord::ctor()
{
    status = -1;
    statusDetail = 0;
    phase = 0;
    spare = 0;
    ticks = 0;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::SessionRecord, "Assembly-CSharp", "Game", "SessionRecord") {}
