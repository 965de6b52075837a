#pragma once
// KeltoEngine.Screen: the screen's size, density and orientation from the
// platform's screen manager. On the device the resolution list is empty and
// the current resolution reports 60 frames per second.
//
// Thread: main thread only.

#include "ScriptingApi/Rendering/RenderingRecords.h"

namespace KeltoEngine
{
class Screen : public System::Object
{
    KELTO_MANAGED_CLASS(Screen, System::Object)

    KELTO_METHOD(public_static, int32_t, get_width, ());
    KELTO_METHOD(public_static, int32_t, get_height, ());
    KELTO_METHOD(public_static, float, get_dpi, ());
    KELTO_METHOD(public_static, ScreenOrientation, get_orientation, ());
    KELTO_METHOD(public_static, Resolution, get_currentResolution, ());
    KELTO_METHOD(public_static, Aotrun::Ref<Aotrun::Array<Resolution>>, get_resolutions, ());
    // No effect on the device.
    KELTO_METHOD(public_static, void, set_showCursor, (bool value));
};
} // namespace KeltoEngine
