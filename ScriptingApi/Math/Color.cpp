/*
 * Compares and hashes a colour through its Vector4 form, so both work on the same four channels,
 * and prints the channels with three decimals.
 */
#include "ScriptingApi/Math/Color.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/MathText_Local.h"

namespace KeltoEngine
{
using namespace Aotrun;

bool Color::Equals(Ref<System::Object> other)
{
    // The left side guards the Unbox, which runs only for a boxed Color.
    return Is<Color>(other) && Vector4(*this).ExactlyEquals(Vector4(Unbox<Color>(other.Get())));
}

int32_t Color::GetHashCode() { return Vector4(*this).HashCode(); }

Ref<System::String> Color::ToString() { return FormatFloats("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", {r, g, b, a}); }
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Color, "KeltoEngine", "KeltoEngine", "Color") {}
