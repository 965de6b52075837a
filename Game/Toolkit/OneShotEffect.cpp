/*
 * Enabling the component fires the emitters and starts a timer coroutine, which ends in Despawn.
 * Since this hangs on OnEnable, a clone reused by the pool plays again at each activation.
 */
#include "Game/Toolkit/OneShotEffect.h"

#include "Game/Toolkit/ObjectPool.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/YieldInstructions.h"
#include "ScriptingApi/Rendering/ParticleEmitter.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void OneShotEffect::ctor()
{
    lifetime = 1;
    pooled = true;
}

void OneShotEffect::OnEnable() { Play(); }

void OneShotEffect::Play()
{
    for (Ref<KeltoEngine::ParticleEmitter> emitter : *emitters)
        emitter->Emit();
    StartCoroutine(WaitAndDespawn());
}

Enumerator OneShotEffect::WaitAndDespawn()
{
    // The wait follows game time, so it stands still while the time scale is 0.
    co_yield New<KeltoEngine::WaitForSeconds>(lifetime);
    Despawn();
}

void OneShotEffect::Despawn()
{
    if (pooled)
        ObjectPool::Statics().instance->Despawn(get_gameObject());
    else
        Destroy(get_gameObject());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::OneShotEffect, "Assembly-CSharp", "Game", "OneShotEffect") {}
