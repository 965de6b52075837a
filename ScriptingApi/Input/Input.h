#pragma once
// KeltoEngine.Input: the current frame's touches, keys, virtual axes and
// buttons, the touch-driven mouse and typed text, as scripts poll them. No
// state of its own: each member converts its arguments and makes one
// internal call into the input manager or the touch snapshot; within a frame
// every query answers the same.
//
// Misuse raises KeltoException: a key code outside 0..569 ("Invalid KeyCode
// enum."), a key name the key table does not know ("Input Key named: <name>
// is unknown"), a touch index outside the frame's touches ("Index out of
// bounds."). Mouse buttons without a key (outside 0..6 and the joystick
// range) read as not pressed.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Input/Touch.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Math/Vector3.h"

#include <cstdint>

namespace KeltoEngine
{
KELTO_ENUM(IMECompositionMode, int32_t, Auto = 0, On = 1, Off = 2)

class Input : public System::Object
{
    KELTO_MANAGED_CLASS(Input, System::Object)

    // Keys by KeyCode value (0: no key) or by name ("space", "mouse 0").
    KELTO_METHOD(public_static, bool, GetKey, (int32_t key));
    KELTO_METHOD(public_static, bool, GetKey, (Aotrun::Ref<System::String> name));
    KELTO_METHOD(public_static, bool, GetKeyDown, (int32_t key));
    KELTO_METHOD(public_static, bool, GetKeyDown, (Aotrun::Ref<System::String> name));
    KELTO_METHOD(public_static, bool, GetKeyUp, (int32_t key));

    // Virtual axes and buttons of the input settings; unknown names read 0.
    KELTO_METHOD(public_static, float, GetAxis, (Aotrun::Ref<System::String> axisName));
    KELTO_METHOD(public_static, float, GetAxisRaw, (Aotrun::Ref<System::String> axisName));
    KELTO_METHOD(public_static, bool, GetButton, (Aotrun::Ref<System::String> buttonName));
    KELTO_METHOD(public_static, bool, GetButtonDown, (Aotrun::Ref<System::String> buttonName));
    KELTO_METHOD(public_static, bool, GetButtonUp, (Aotrun::Ref<System::String> buttonName));

    // Mouse button b is key 323 + b; touches press buttons 0..2 (one per
    // finger down).
    KELTO_METHOD(public_static, bool, GetMouseButton, (int32_t button));
    KELTO_METHOD(public_static, bool, GetMouseButtonDown, (int32_t button));
    KELTO_METHOD(public_static, bool, GetMouseButtonUp, (int32_t button));
    // Nothing to reset on this platform.
    KELTO_METHOD(public_static, void, ResetInputAxes, ());

    // Screen pixels, origin lower left, z = 0.
    KELTO_METHOD(public_static, Vector3, get_mousePosition, ());
    KELTO_METHOD(public_static, Vector3, get_mouseScrollDelta, ());
    KELTO_METHOD(public_static, bool, get_touchSupported, ());
    KELTO_METHOD(public_static, bool, get_mousePresent, ());
    KELTO_METHOD(public_static, bool, get_anyKey, ());
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, get_inputString, ());

    // Touches of this frame in finger-slot order.
    KELTO_METHOD(public_static, int32_t, get_touchCount, ());
    KELTO_METHOD(public_static, Touch, GetTouch, (int32_t index));
    KELTO_METHOD(public_static, Aotrun::Ref<Aotrun::Array<Touch>>, get_touches, ());

    KELTO_METHOD(public_static, void, set_imeCompositionMode, (IMECompositionMode value));
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, get_compositionString, ());
    KELTO_METHOD(public_static, void, set_compositionCursorPos, (Vector2 value));
};
} // namespace KeltoEngine
KELTO_VALUE_TYPE(KeltoEngine::IMECompositionMode)
