// Internal calls of KeltoEngine.Random over the shared generator.
#include "Runtime/Scripting/Bindings/RandomBindings.h"

#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Core/Math/Rand.h"

#include <ctime>

namespace
{
// Seeded as the program loads: the generator exists before any start-up code.
Rand s_Random(static_cast<uint32_t>(std::time(nullptr)));

// A draw advances the shared generator, so the value a script gets depends on all the draws made
// before it, including those of other scripts.
float Random_CUSTOM_Range(float min, float max) { return s_Random.Range(min, max); }

int32_t Random_CUSTOM_RandomRangeInt(int32_t min, int32_t max) { return s_Random.RangeInt(min, max); }

// Vector and rotation results are written through the caller's pointer instead of being returned.
// The pointer is not checked, so it must address a valid record of the matching type.
void Random_CUSTOM_GetRandomUnitCircle(Vector2f* output) { *output = s_Random.UnitCircle(); }

void Random_CUSTOM_INTERNAL_get_insideUnitSphere(Vector3f* output) { *output = s_Random.InsideUnitSphere(); }

void Random_CUSTOM_INTERNAL_get_onUnitSphere(Vector3f* output) { *output = s_Random.OnUnitSphere(); }

void Random_CUSTOM_INTERNAL_get_rotation(Quaternionf* output) { *output = s_Random.Rotation(); }
} // namespace

// Returns the generator itself, not a copy. Native code that draws through this reference moves
// the scripts' sequence forward too; a copied Rand would go its own way from that point.
Rand& GetScriptingRandom() { return s_Random; }

// Replaces the seed taken from the clock at load. To repeat a run, seed before the first draw and
// keep the order of draws the same.
void SeedScriptingRandom(uint32_t seed) { s_Random.SetSeed(seed); }

// This name must agree with the declaration and with the call in RegisterAllInternalCalls; the
// string inside must agree with the managed method.
void Register_KeltoEngine_Random_Range()
{
    RegisterInternalCall("KeltoEngine.Random::Range", &Random_CUSTOM_Range);
}

void Register_KeltoEngine_Random_RandomRangeInt()
{
    RegisterInternalCall("KeltoEngine.Random::RandomRangeInt", &Random_CUSTOM_RandomRangeInt);
}

void Register_KeltoEngine_Random_GetRandomUnitCircle()
{
    RegisterInternalCall("KeltoEngine.Random::GetRandomUnitCircle", &Random_CUSTOM_GetRandomUnitCircle);
}

void Register_KeltoEngine_Random_INTERNAL_get_insideUnitSphere()
{
    RegisterInternalCall("KeltoEngine.Random::INTERNAL_get_insideUnitSphere",
                         &Random_CUSTOM_INTERNAL_get_insideUnitSphere);
}

void Register_KeltoEngine_Random_INTERNAL_get_onUnitSphere()
{
    RegisterInternalCall("KeltoEngine.Random::INTERNAL_get_onUnitSphere", &Random_CUSTOM_INTERNAL_get_onUnitSphere);
}

void Register_KeltoEngine_Random_INTERNAL_get_rotation()
{
    RegisterInternalCall("KeltoEngine.Random::INTERNAL_get_rotation", &Random_CUSTOM_INTERNAL_get_rotation);
}
