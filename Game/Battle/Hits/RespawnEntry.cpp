/*
 * Adds up frame time for one hidden object and switches it back on when the delay is over, telling
 * the caller so through Tick's answer.
 */
#include "Game/Battle/Hits/RespawnEntry.h"

#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void RespawnEntry::ctor(Ref<KeltoEngine::GameObject> newTarget, int32_t newDelay)
{
    target = newTarget;
    delay = newDelay;
    elapsed = 0.0f;
}

bool RespawnEntry::Tick()
{
    elapsed += KeltoEngine::Time::get_deltaTime();
    // A delay of 0 is met by the first call.
    if (elapsed < static_cast<float>(delay))
        return false;
    target->SetActive(true);
    return true;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RespawnEntry, "Assembly-CSharp", "Game", "RespawnEntry") {}
