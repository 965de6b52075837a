// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/Random.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
float Random::Range(float min, float max)
{
    return KELTO_ICALL(float (*)(float, float), "KeltoEngine.Random::Range(System.Single,System.Single)")(min, max);
}

int32_t Random::Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }

int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    return KELTO_ICALL(int32_t (*)(int32_t, int32_t),
                       "KeltoEngine.Random::RandomRangeInt(System.Int32,System.Int32)")(min, max);
}
} // namespace KeltoEngine

// A C# static class: abstract and sealed.
KELTO_REGISTER_CLASS(KeltoEngine::Random, "KeltoEngine", "KeltoEngine", "Random")
{
    c.Abstract().Sealed();
}
