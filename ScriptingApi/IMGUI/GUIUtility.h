#pragma once
// KeltoEngine.GUIUtility: the frame of every pass of the immediate-mode GUI
// on the managed side, and what all controls share during a pass: control
// IDs, the hot and keyboard controls, per-control state objects, the default
// skin, the GUI-pass check, the mouse-used flag, a text copy buffer, and the
// rotation and scaling of the GUI matrix around a point.
//
// The engine's GUI manager calls BeginGUI, the behaviour's OnGUI, then
// EndGUI, or EndGUIFromException when OnGUI raised. ExitGUIException (exact
// class, directly or as the direct inner exception) ends a pass silently.
//
// With automatic layout (layoutType 1, or 2 to lay out at the screen size)
// BeginGUI selects and begins the owner's layout state, and EndGUI runs the
// layout driver on the layout event; EndGUI selects the owner's state again
// whatever the layout type.
//
// Thread: main thread only, inside GUI passes; the statics have no lock.

#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GUISkin;

KELTO_ENUM(FocusType, int32_t, Default = 0, Keyboard = 1, Passive = 2)

// Raised by GUI code to end its pass at once; recognised by exact class.
class ExitGUIException : public System::Exception
{
    KELTO_MANAGED_CLASS(ExitGUIException, System::Exception)
};

class GUIUtility : public System::Object
{
    KELTO_MANAGED_CLASS(GUIUtility, System::Object)

public:
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, int32_t, s_SkinMode);
        KELTO_FIELD(internal, int32_t, s_OriginalID);
        // The skin made in memory when the built-in one cannot be loaded;
        // kept for the run.
        KELTO_FIELD(internal, Aotrun::Ref<GUISkin>, s_FallbackSkin);
    };
    KELTO_STATICS(StaticFields)

    // Called by the engine only.
    KELTO_METHOD(internal_static, void, BeginGUI, (int32_t skinMode, int32_t instanceID, int32_t layoutType));
    KELTO_METHOD(internal_static, void, EndGUI, (int32_t layoutType));
    // True when exception is (or directly wraps) exactly an ExitGUIException.
    KELTO_METHOD(internal_static, bool, EndGUIFromException, (Aotrun::Ref<System::Exception> exception));
    KELTO_METHOD(internal_static, void, Internal_ExitGUI, ());

    // -1 while the current event is used.
    KELTO_METHOD(public_static, int32_t, GetControlID, (FocusType focus));
    KELTO_METHOD(public_static, int32_t, GetControlID, (int32_t hint, FocusType focus));
    KELTO_METHOD(public_static, int32_t, GetControlID, (FocusType focus, Rect position));
    KELTO_METHOD(public_static, int32_t, GetControlID, (int32_t hint, FocusType focus, Rect position));
    KELTO_METHOD(internal_static, int32_t, Internal_GetNextControlID2, (int32_t hint, FocusType focus, Rect rect));

    // The object kept for controlID when its class is exactly type, else a
    // new one stored in its place.
    KELTO_METHOD(public_static, Aotrun::Ref<System::Object>, GetStateObject,
                 (Aotrun::Ref<System::Type> type, int32_t controlID));

    KELTO_METHOD(public_static, int32_t, get_hotControl, ());
    KELTO_METHOD(public_static, void, set_hotControl, (int32_t value));
    KELTO_METHOD(private_static, int32_t, Internal_GetHotControl, ());
    KELTO_METHOD(private_static, void, Internal_SetHotControl, (int32_t value));
    KELTO_METHOD(public_static, int32_t, get_keyboardControl, ());
    KELTO_METHOD(public_static, void, set_keyboardControl, (int32_t value));
    // The engine's process-wide text buffer, not the device pasteboard.
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, get_systemCopyBuffer, ());
    KELTO_METHOD(public_static, void, set_systemCopyBuffer, (Aotrun::Ref<System::String> value));

    // The built-in skin; when it cannot be loaded, one error and a skin with
    // every style at its defaults, the same for the rest of the run.
    KELTO_METHOD(internal_static, Aotrun::Ref<GUISkin>, GetDefaultSkin, ());
    KELTO_METHOD(private_static, Aotrun::Ref<GUISkin>, Internal_GetDefaultSkin, (int32_t skinMode));

    // The GUI depth; raises ArgumentException outside a GUI pass.
    KELTO_METHOD(internal_static, int32_t, CheckOnGUI, ());
    KELTO_METHOD(internal_static, int32_t, Internal_GetGUIDepth, ());
    KELTO_METHOD(public_static, bool, get_mouseUsed, ());
    KELTO_METHOD(public_static, void, set_mouseUsed, (bool value));

    // angle in degrees around pivotPoint on the screen without the current
    // matrix, put in front of it.
    KELTO_METHOD(public_static, void, RotateAroundPivot, (float angle, Vector2 pivotPoint));
    // Around pivotPoint taken through the current matrix, put in front of it;
    // a zero component is refused by the matrix setter.
    KELTO_METHOD(public_static, void, ScaleAroundPivot, (Vector2 scale, Vector2 pivotPoint));
};
} // namespace KeltoEngine
KELTO_VALUE_TYPE(KeltoEngine::FocusType)
