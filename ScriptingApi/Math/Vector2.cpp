/*
 * Holds the parts of the two-component vector that need the managed runtime: checked indexing,
 * boxed equality, hashing and text. Both indexers start at x and count on through memory, so y
 * must directly follow x.
 */
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/MathText_Local.h"

namespace KeltoEngine
{
using namespace Aotrun;

float Vector2::get_Item(int32_t index) const { return CheckedComponent(&x, index, 2, "Invalid Vector2 index!"); }

void Vector2::set_Item(int32_t index, float value) { CheckedComponent(&x, index, 2, "Invalid Vector2 index!") = value; }

bool Vector2::Equals(Ref<System::Object> other)
{
    // The type test comes before the unboxing; null is refused here as well.
    if (!Is<Vector2>(other))
        return false;
    const Vector2 o = Unbox<Vector2>(other.Get());
    return FloatEquals(x, o.x) && FloatEquals(y, o.y);
}

int32_t Vector2::GetHashCode() { return FloatBits(x) ^ (FloatBits(y) << 2); }

Ref<System::String> Vector2::ToString() { return FormatFloats("({0:F1}, {1:F1})", {x, y}); }
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Vector2, "KeltoEngine", "KeltoEngine", "Vector2") {}
