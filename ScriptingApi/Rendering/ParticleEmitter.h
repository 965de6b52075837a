#pragma once
// KeltoEngine.ParticleEmitter: a legacy particle emitter; a null or
// destroyed one raises NullReferenceException.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Component.h"

namespace KeltoEngine
{
class ParticleEmitter : public Component
{
    KELTO_MANAGED_CLASS(ParticleEmitter, Component)

    KELTO_METHOD(public, void, set_emit, (bool value));
    // Particles per second.
    KELTO_METHOD(public, float, get_minEmission, ());
    KELTO_METHOD(public, float, get_maxEmission, ());
    // Particles alive now.
    KELTO_METHOD(public, int32_t, get_particleCount, ());
    // Random.Range(min, max) truncated particles at once.
    KELTO_METHOD(public, void, Emit, ());
    KELTO_METHOD(public, void, Emit, (int32_t count));

private:
    KELTO_METHOD(private, void, Emit2, (int32_t count));

public:
};
} // namespace KeltoEngine
