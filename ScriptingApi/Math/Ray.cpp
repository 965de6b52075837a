/*
 * Registers the ray struct and builds its text.
 */
#include "ScriptingApi/Math/Ray.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/MathText_Local.h"

namespace KeltoEngine
{
Aotrun::Ref<System::String> Ray::ToString()
{
    // The stored direction is printed, so one given as (0, 0, 2) shows as (0.0, 0.0, 1.0).
    return FormatObjects("Origin: {0}, Dir: {1}", {Aotrun::BoxValue(m_Origin), Aotrun::BoxValue(m_Direction)});
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Ray, "KeltoEngine", "KeltoEngine", "Ray") {}
