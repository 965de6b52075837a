/*
 * Supplies the object-level members of the rectangle (equality, hash and text) and registers it.
 */
#include "ScriptingApi/Math/Rect.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/MathText_Local.h"

namespace KeltoEngine
{
using namespace Aotrun;

bool Rect::Equals(Ref<System::Object> other)
{
    if (!Is<Rect>(other))
        return false;
    const Rect o = Unbox<Rect>(other.Get());
    // FloatEquals accepts a NaN against a NaN, so a rectangle holding one still equals its own
    // boxed copy.
    return FloatEquals(m_XMin, o.m_XMin) && FloatEquals(m_YMin, o.m_YMin) && FloatEquals(m_Width, o.m_Width) &&
           FloatEquals(m_Height, o.m_Height);
}

int32_t Rect::GetHashCode()
{
    // Width is mixed in before y; reordering the terms' shifts changes the hash values that the
    // tests recompute.
    return FloatBits(m_XMin) ^ (FloatBits(m_Width) << 2) ^ (FloatBits(m_YMin) >> 2) ^ (FloatBits(m_Height) >> 1);
}

Ref<System::String> Rect::ToString()
{
    return FormatFloats("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", {m_XMin, m_YMin, m_Width, m_Height});
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Rect, "KeltoEngine", "KeltoEngine", "Rect") {}
