/*
 * Connects the four-component vector to the managed runtime. Equality and hashing unwrap the
 * object side and leave the component work to inline helpers in the header; indexing counts on
 * from x over four adjacent floats.
 */
#include "ScriptingApi/Math/Vector4.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/MathText_Local.h"

namespace KeltoEngine
{
using namespace Aotrun;

float Vector4::get_Item(int32_t index) const { return CheckedComponent(&x, index, 4, "Invalid Vector4 index!"); }

void Vector4::set_Item(int32_t index, float value) { CheckedComponent(&x, index, 4, "Invalid Vector4 index!") = value; }

bool Vector4::Equals(Ref<System::Object> other)
{
    // The type test must stay on the left, so that && skips the unboxing for another type.
    return Is<Vector4>(other) && ExactlyEquals(Unbox<Vector4>(other.Get()));
}

int32_t Vector4::GetHashCode() { return HashCode(); }

Ref<System::String> Vector4::ToString() { return FormatFloats("({0:F1}, {1:F1}, {2:F1}, {3:F1})", {x, y, z, w}); }
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Vector4, "KeltoEngine", "KeltoEngine", "Vector4") {}
