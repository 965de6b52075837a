#pragma once
// KeltoEngine.Light: the colour and intensity of a light component (internal
// calls; the intensity is clamped to [0, 8] by the engine).
//
// Thread: main thread only.

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Math/Color.h"

namespace KeltoEngine
{
class Light : public Behaviour
{
    KELTO_MANAGED_CLASS(Light, Behaviour)

    KELTO_METHOD(public, Color, get_color, ());
    KELTO_METHOD(public, void, set_color, (Color value));
    KELTO_METHOD(public, float, get_intensity, ());
    KELTO_METHOD(public, void, set_intensity, (float value));
};
} // namespace KeltoEngine
