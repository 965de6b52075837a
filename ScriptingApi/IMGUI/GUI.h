#pragma once
// KeltoEngine.GUI: the static class through which scripts draw and query
// immediate-mode controls at explicit rectangles during OnGUI. This part
// holds the class's static state, the properties of the per-pass GUI state
// (skin, colours, changed, enabled, matrix, tooltip), the window-function
// delegate and the simplest controls: labels, boxes, textures, buttons and
// the repeat button; the native window calls the window code builds on.
//
// The skin, Box and the repeat button need a running GUI pass (the GUI-pass
// check raises ArgumentException outside one); the text forms of Label and
// Button read the current skin directly, so they raise NullReferenceException
// before the first pass has set one.
//
// The state of scroll views (a stack of their states) comes with the scroll
// views.
//
// Thread: main thread only, inside GUI passes; the statics have no lock.

#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Rendering/RenderingRecords.h"

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/DateTime.h"
#include "Platform/Aotrun/System/Delegate.h"

namespace KeltoEngine
{
class GUIContent;
class GUISkin;
class GUIStyle;
class Material;
class Texture;

KELTO_ENUM(ScaleMode, int32_t, StretchToFill = 0, CropToFill = 1, FitInside = 2)

// GUI.WindowFunction(id): draws a window's contents.
class WindowFunction final : public Aotrun::DelegateImpl<WindowFunction, void(int32_t)>
{
    KELTO_MANAGED_CLASS(WindowFunction, System::MulticastDelegate)
};

class GUI : public System::Object
{
    KELTO_MANAGED_CLASS(GUI, System::Object)

public:
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, float, scrollArrowStep);
        KELTO_FIELD(internal, int32_t, activeScrollerId);
        KELTO_FIELD(internal, int32_t, touchKeyboardFieldId);
        KELTO_FIELD(internal, Aotrun::Ref<GUISkin>, currentSkin);
        // Control-ID hints: string hashes of one fixed name per control kind.
        KELTO_FIELD(internal, int32_t, boxHint);
        KELTO_FIELD(internal, int32_t, repeatButtonHint);
        KELTO_FIELD(internal, int32_t, toggleHint);
        KELTO_FIELD(internal, int32_t, buttonGridHint);
        KELTO_FIELD(internal, int32_t, sliderHint);
        KELTO_FIELD(internal, int32_t, groupHint);
        KELTO_FIELD(internal, int32_t, scrollViewHint);
        KELTO_FIELD(internal, System::DateTime, nextScrollRepeatTime);
        KELTO_FIELD(internal, int32_t, scrollTrackSide);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    // The GUI-pass check, then the current skin.
    KELTO_METHOD(public_static, Aotrun::Ref<GUISkin>, get_skin, ());
    // The GUI-pass check; null or a destroyed skin selects the default skin,
    // which is made current.
    KELTO_METHOD(public_static, void, set_skin, (Aotrun::Ref<GUISkin> value));
    KELTO_METHOD(public_static, Color, get_color, ());
    KELTO_METHOD(public_static, void, set_color, (Color value));
    KELTO_METHOD(public_static, void, set_backgroundColor, (Color value));
    KELTO_METHOD(public_static, Color, get_contentColor, ());
    KELTO_METHOD(public_static, void, set_contentColor, (Color value));
    KELTO_METHOD(public_static, bool, get_changed, ());
    KELTO_METHOD(public_static, void, set_changed, (bool value));
    KELTO_METHOD(public_static, bool, get_enabled, ());
    KELTO_METHOD(public_static, void, set_enabled, (bool value));
    KELTO_METHOD(public_static, Matrix4x4, get_matrix, ());
    KELTO_METHOD(public_static, void, set_matrix, (Matrix4x4 value));
    // Has no effect on this platform.
    KELTO_METHOD(public_static, void, set_tooltip, (Aotrun::Ref<System::String> value));
    KELTO_METHOD(private_static, void, Internal_SetTooltip, (Aotrun::Ref<System::String> value));
    KELTO_METHOD(internal_static, System::DateTime, get_nextScrollRepeatTime, ());
    KELTO_METHOD(internal_static, void, set_nextScrollRepeatTime, (System::DateTime value));
    KELTO_METHOD(internal_static, int32_t, get_scrollTrackSide, ());
    KELTO_METHOD(internal_static, void, set_scrollTrackSide, (int32_t value));
    // Always true: scrollbars page on a track press.
    KELTO_METHOD(internal_static, bool, get_usePageScrollbars, ());
    KELTO_METHOD(internal_static, void, InternalRepaintEditorWindow, ());
    // The texture materials with and without alpha blending; the same object
    // on every call.
    KELTO_METHOD(internal_static, Aotrun::Ref<Material>, get_blendMaterial, ());
    KELTO_METHOD(internal_static, Aotrun::Ref<Material>, get_blitMaterial, ());

    // Labels: drawn on repaint in the plain state; no control ID.
    KELTO_METHOD(public_static, void, Label, (Rect position, Aotrun::Ref<System::String> text));
    KELTO_METHOD(public_static, void, Label, (Rect position, Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style));
    KELTO_METHOD(internal_static, void, DoLabel, (Rect position, Aotrun::Ref<GUIContent> content, void* style));
    // Boxes: a passive control ID in every event, drawn on repaint.
    KELTO_METHOD(public_static, void, Box, (Rect position, Aotrun::Ref<System::String> text));
    KELTO_METHOD(public_static, void, Box, (Rect position, Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style));
    // Textures, tinted by the GUI colour, on repaint only; a missing image
    // logs a warning per repaint.
    KELTO_METHOD(public_static, void, DrawTexture, (Rect position, Aotrun::Ref<Texture> image));
    KELTO_METHOD(public_static, void, DrawTexture,
                 (Rect position, Aotrun::Ref<Texture> image, ScaleMode scaleMode, bool alphaBlend));
    KELTO_METHOD(public_static, void, DrawTexture,
                 (Rect position, Aotrun::Ref<Texture> image, ScaleMode scaleMode, bool alphaBlend, float imageAspect));
    // Buttons: true in the event that completes a click (the release inside
    // after a press inside, or space with keyboard focus).
    KELTO_METHOD(public_static, bool, Button, (Rect position, Aotrun::Ref<System::String> text));
    KELTO_METHOD(public_static, bool, Button, (Rect position, Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style));
    KELTO_METHOD(internal_static, bool, DoButton, (Rect position, Aotrun::Ref<GUIContent> content, void* style));
    // True while held with the pointer inside (each repaint) and on the
    // release inside.
    KELTO_METHOD(internal_static, bool, DoRepeatButton,
                 (Rect position, Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style, FocusType focusType));
    KELTO_METHOD(internal_static, bool, DoToggle,
                 (Rect position, int32_t id, bool value, Aotrun::Ref<GUIContent> content, void* style));

    // Windows (the window code calls these).
    KELTO_METHOD(internal_static, Rect, DoWindow,
                 (int32_t id, Rect clientRect, Aotrun::Ref<WindowFunction> func, Aotrun::Ref<GUIContent> title,
                  Aotrun::Ref<GUIStyle> style, Aotrun::Ref<GUISkin> skin, bool forceRectOnLayout));
    KELTO_METHOD(public_static, void, DragWindow, (Rect position));
    KELTO_METHOD(public_static, void, BringWindowToFront, (int32_t windowID));
    KELTO_METHOD(public_static, void, FocusWindow, (int32_t windowID));

    // What DrawTexture hands to Graphics.DrawTexture for a repaint; false
    // when nothing is drawn (an unknown scale mode). image must be live.
    static bool MakeDrawTextureArguments(Rect position, Aotrun::Ref<Texture> image, ScaleMode scaleMode,
                                         bool alphaBlend, float imageAspect, InternalDrawTextureArguments& arguments);
};
} // namespace KeltoEngine
KELTO_VALUE_TYPE(KeltoEngine::ScaleMode)
