/*
 * Connects the managed ParticleEmitter calls to the native legacy emitter. Registration enters
 * each function with the runtime and its name in a file-wide list, which the last function hands
 * out. Each call first resolves the managed self to its emitter.
 */
#include "Runtime/Scripting/ParticlesBindings/ParticlesBindings.h"

#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Particles/Legacy/ParticleEmitter.h"

namespace
{
// Handed out by reference, so a later registration changes what earlier callers of the getter see.
std::vector<const char*> s_Names;

template<class R, class... A>
void Register(const char* name, R (*function)(A...))
{
    RegisterInternalCall(name, function);
    // Only the pointer is kept, so the name must outlive the list, as a string literal does.
    s_Names.push_back(name);
}

ParticleEmitter& Self(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<ParticleEmitter>(self); }

void ParticleEmitter_Set_Emit(ScriptingObjectPtr self, bool value) { Self(self).SetEmit(value); }
float ParticleEmitter_Get_MinEmission(ScriptingObjectPtr self) { return Self(self).m_MinEmission; }
float ParticleEmitter_Get_MaxEmission(ScriptingObjectPtr self) { return Self(self).m_MaxEmission; }
int32_t ParticleEmitter_Get_ParticleCount(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(Self(self).GetParticles().size());
}
// A count of 0 or less emits nothing (taken as unsigned it would wrap).
void ParticleEmitter_Emit2(ScriptingObjectPtr self, int32_t count) { Self(self).ScriptEmit(count); }
} // namespace

void RegisterParticlesInternalCalls()
{
    // Keeps a second registration from listing each name twice.
    s_Names.clear();
    Register("KeltoEngine.ParticleEmitter::set_emit", &ParticleEmitter_Set_Emit);
    Register("KeltoEngine.ParticleEmitter::get_minEmission", &ParticleEmitter_Get_MinEmission);
    Register("KeltoEngine.ParticleEmitter::get_maxEmission", &ParticleEmitter_Get_MaxEmission);
    Register("KeltoEngine.ParticleEmitter::Emit2", &ParticleEmitter_Emit2);
    Register("KeltoEngine.ParticleEmitter::get_particleCount", &ParticleEmitter_Get_ParticleCount);
}

const std::vector<const char*>& GetParticlesInternalCallNames() { return s_Names; }
