#pragma once
// Game.GunshotEffect: a charge-and-fire cycle. Start plays the start clip,
// shakes the object every 0.05 s and fires when the clip ends: the emitter
// is switched on and the fire clip plays; 0.5 s later the cycle starts
// again. Each start cancels the pending shake first, so one shake
// repetition runs at a time. The shaking and the emission are never
// stopped by the component. Timed calls reach its operations by name.
// Main thread only.

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/ParticleEmitter.h"

namespace Game
{
using namespace Aotrun;

class GunshotEffect : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GunshotEffect, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::ParticleEmitter>, emitter);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioClip>, startClip);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioClip>, fireClip);
    // Cached at start.
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, ownTransform);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, ownSource);

    // Local rotation (x, y, 0) degrees, x and y random whole numbers 0 to 4.
    KELTO_METHOD(public, void, Shake, ());
    KELTO_METHOD(public, void, Fire, ());

    // The engine's start message, and the cycle's restart by name.
    KELTO_METHOD(public, void, Start, ());
};
} // namespace Game
