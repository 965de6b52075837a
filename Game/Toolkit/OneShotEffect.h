#pragma once
// Game.OneShotEffect: the component of a one-shot particle effect. Each time
// it becomes enabled (entering the scene, or handed out again by the object
// pool) it fires one burst from each of its emitters, and lifetime seconds
// of game time later removes its object: back to the registered object pool
// when pooled, else destroyed.
//
// A null emitters array raises NullReferenceException before the wait
// starts; pooled with no registered pool raises it at the removal.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/ParticleEmitter.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class OneShotEffect : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(OneShotEffect, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<Array<KeltoEngine::ParticleEmitter>>, emitters);
    // Seconds of game time until the object is removed.
    KELTO_FIELD(public, float, lifetime);
    KELTO_FIELD(public, bool, pooled);

    void ctor();
    KELTO_METHOD(public, void, Play, ());
    KELTO_METHOD(public, Enumerator, WaitAndDespawn, ());
    KELTO_METHOD(public_virtual, void, Despawn, ());

private:
    void OnEnable();
};
} // namespace Game
