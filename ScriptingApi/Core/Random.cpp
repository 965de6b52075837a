// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/Random.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <bit>

namespace KeltoEngine
{
// Both arguments must be floats to land here. A mix such as Range(0, 1.5f) fits neither overload
// better and does not compile without a cast.
float Random::Range(float min, float max)
{
    return KELTO_ICALL(float (*)(float, float), "KeltoEngine.Random::Range(System.Single,System.Single)")(min, max);
}

// Two int arguments select this overload: Range(0, 3) gives 0, 1 or 2, while Range(0.0f, 3.0f) can
// also reach 3.0.
int32_t Random::Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }

Vector2 Random::get_insideUnitCircle()
{
    Vector2f point;
    // The "&" in the signature marks a by-reference parameter: the engine writes the result
    // through the pointer, and the call itself returns nothing.
    KELTO_ICALL(void (*)(Vector2f*), "KeltoEngine.Random::GetRandomUnitCircle(KeltoEngine.Vector2&)")(&point);
    // The cast compiles only while both types have the same size. It does not notice a changed
    // member order, so the two layouts have to be kept alike by hand.
    return std::bit_cast<Vector2>(point);
}

Vector3 Random::get_insideUnitSphere()
{
    Vector3f point;
    KELTO_ICALL(void (*)(Vector3f*), "KeltoEngine.Random::INTERNAL_get_insideUnitSphere(KeltoEngine.Vector3&)")(&point);
    return std::bit_cast<Vector3>(point);
}

Vector3 Random::get_onUnitSphere()
{
    Vector3f point;
    KELTO_ICALL(void (*)(Vector3f*), "KeltoEngine.Random::INTERNAL_get_onUnitSphere(KeltoEngine.Vector3&)")(&point);
    return std::bit_cast<Vector3>(point);
}

Quaternion Random::get_rotation()
{
    Quaternionf rotation;
    KELTO_ICALL(void (*)(Quaternionf*), "KeltoEngine.Random::INTERNAL_get_rotation(KeltoEngine.Quaternion&)")(&rotation);
    return std::bit_cast<Quaternion>(rotation);
}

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
