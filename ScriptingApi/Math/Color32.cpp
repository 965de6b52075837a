/*
 * Prints the four channels as boxed bytes through FormatObjects, so opaque red reads RGBA(255, 0,
 * 0, 255) with whole numbers, not fractions.
 */
#include "ScriptingApi/Math/Color32.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/MathText_Local.h"

namespace KeltoEngine
{
Aotrun::Ref<System::String> Color32::ToString()
{
    return FormatObjects("RGBA({0}, {1}, {2}, {3})",
                         {Aotrun::BoxValue(r), Aotrun::BoxValue(g), Aotrun::BoxValue(b), Aotrun::BoxValue(a)});
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Color32, "KeltoEngine", "KeltoEngine", "Color32") {}
