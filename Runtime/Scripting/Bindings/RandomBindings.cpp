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

float Random_CUSTOM_Range(float min, float max) { return s_Random.Range(min, max); }

int32_t Random_CUSTOM_RandomRangeInt(int32_t min, int32_t max) { return s_Random.RangeInt(min, max); }

void Random_CUSTOM_GetRandomUnitCircle(Vector2f* output) { *output = s_Random.UnitCircle(); }
} // namespace

Rand& GetScriptingRandom() { return s_Random; }

void SeedScriptingRandom(uint32_t seed) { s_Random.SetSeed(seed); }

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
