/*
 * Reads and writes a light's colour and intensity straight through internal calls, keeping no copy
 * on the script side.
 */
#include "ScriptingApi/Rendering/Light.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"

namespace KeltoEngine
{
Color Light::get_color()
{
    // Filled by the call through a pointer to the engine's colour type, so Color and ColorRGBA
    // must share one layout.
    Color value;
    KELTO_ICALL(void (*)(System::Object*, ColorRGBA*), "KeltoEngine.Light::INTERNAL_get_color(KeltoEngine.Color&)")(
        this, AsEngine<ColorRGBA>(&value));
    return value;
}

void Light::set_color(Color value)
{
    KELTO_ICALL(void (*)(System::Object*, const ColorRGBA*),
                "KeltoEngine.Light::INTERNAL_set_color(KeltoEngine.Color&)")(this, AsEngine<ColorRGBA>(&value));
}

float Light::get_intensity() { return KELTO_ICALL(FloatGetter, "KeltoEngine.Light::get_intensity()")(this); }

void Light::set_intensity(float value)
{
    // Passed on unchanged; no range is applied here.
    KELTO_ICALL(FloatSetter, "KeltoEngine.Light::set_intensity(System.Single)")(this, value);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Light, "KeltoEngine", "KeltoEngine", "Light") {}
