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
// before the first pass has set one. Text fields, toggles, grids, sliders,
// scrollbars, groups and scroll views are in GUI_*.cpp by kind.
//
// Thread: main thread only, inside GUI passes; the statics have no lock.

#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Rendering/RenderingRecords.h"

#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/Generic/Stack.h"
#include "Platform/Aotrun/System/Delegate.h"

namespace KeltoEngine
{
class GUIContent;
class GUIScrollViewState;
class GUISkin;
class GUIStyle;
class GUITextEditState;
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
        // The scroll views between their begin and end, innermost on top.
        KELTO_FIELD(internal, (Aotrun::Ref<System::Collections::Generic::Stack<GUIScrollViewState>>),
                    scrollViewStates);
        // Seconds of the engine's real-time clock (Time.realtimeSinceStartup)
        // before which a held scrollbar button or track does not step again:
        // a wall-clock time would stall held arrows when the clock is set back.
        KELTO_FIELD(internal, float, nextScrollRepeatTime);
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
    KELTO_METHOD(internal_static, float, get_nextScrollRepeatTime, ());
    KELTO_METHOD(internal_static, void, set_nextScrollRepeatTime, (float value));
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

    // --- Windows. A script declares each window from its OnGUI on every
    // event; the engine runs the window's function afterwards through
    // CallWindowDelegate. The result is the window's rectangle as the engine
    // holds it: the one passed in unless the user dragged the window or the
    // layout moved it since the last declaration; a script keeps its window
    // in place by passing that back.
    KELTO_METHOD(public_static, Rect, Window,
                 (int32_t id, Rect clientRect, Aotrun::Ref<WindowFunction> func, Aotrun::Ref<System::String> text));
    KELTO_METHOD(public_static, Rect, Window,
                 (int32_t id, Rect clientRect, Aotrun::Ref<WindowFunction> func, Aotrun::Ref<GUIContent> content,
                  Aotrun::Ref<GUIStyle> style));
    KELTO_METHOD(internal_static, Rect, DoWindow,
                 (int32_t id, Rect clientRect, Aotrun::Ref<WindowFunction> func, Aotrun::Ref<GUIContent> title,
                  Aotrun::Ref<GUIStyle> style, Aotrun::Ref<GUISkin> skin, bool forceRectOnLayout));
    // Run by the engine for each window: the window's layout state and skin
    // around its function; on the layout event the window's tree is begun
    // (sized width x height when forceRect) and laid out afterwards unless
    // the function used the event. Exceptions reach the engine.
    KELTO_METHOD(internal_static, void, CallWindowDelegate,
                 (Aotrun::Ref<WindowFunction> func, int32_t id, Aotrun::Ref<GUISkin> skin, bool forceRect, float width,
                  float height, Aotrun::Ref<GUIStyle> style));
    // Inside a window function: a press in position (window coordinates)
    // drags the window. Outside one the engine logs an error.
    KELTO_METHOD(public_static, void, DragWindow, (Rect position));
    // Dragging from anywhere on a window of ordinary size.
    KELTO_METHOD(public_static, void, DragWindow, ());
    KELTO_METHOD(public_static, void, BringWindowToFront, (int32_t windowID));
    KELTO_METHOD(public_static, void, FocusWindow, (int32_t windowID));

    // --- Text fields and toggles (GUI_TextFields.cpp). A field is edited
    // through the on-screen keyboard a tap on it opens: while the keyboard is
    // open each repaint copies its text in, cut to maxLength (negative: no
    // limit); changed is set in the repaint in which it reports done.
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, TextField,
                 (Rect position, Aotrun::Ref<System::String> text, int32_t maxLength));
    // The old password until the keyboard reports done; shown masked.
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, PasswordField,
                 (Rect position, Aotrun::Ref<System::String> password, char16_t maskChar, int32_t maxLength,
                  Aotrun::Ref<GUIStyle> style));
    // maskChar once per UTF-16 unit in repaint and mouse-down events, else
    // the password itself.
    KELTO_METHOD(internal_static, Aotrun::Ref<System::String>, MaskPassword,
                 (Aotrun::Ref<System::String> password, char16_t maskChar));
    // The result is the content's text; secureText non-null: a password.
    KELTO_METHOD(internal_static, void, DoTextField,
                 (Rect position, int32_t id, Aotrun::Ref<GUIContent> content, bool multiline, int32_t maxLength,
                  Aotrun::Ref<GUIStyle> style, Aotrun::Ref<System::String> secureText, char16_t maskChar));
    KELTO_METHOD(private_static, void, HandleTouchTextField,
                 (Rect position, int32_t id, Aotrun::Ref<GUIContent> content, bool multiline, int32_t maxLength,
                  Aotrun::Ref<GUIStyle> style, Aotrun::Ref<System::String> secureText, char16_t maskChar,
                  Aotrun::Ref<GUITextEditState> editor));
    // The inverted value in the event that completes a click on it (or on
    // space while it has keyboard focus), else value.
    KELTO_METHOD(public_static, bool, Toggle,
                 (Rect position, bool value, Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style));

    // --- Toolbars and selection grids (GUI_Grids.cpp): equal cells row by
    // row; the selection changes on the release of a press begun on the grid.
    KELTO_METHOD(public_static, int32_t, Toolbar,
                 (Rect position, int32_t selected, Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<GUIContent>>> contents,
                  Aotrun::Ref<GUIStyle> style));
    KELTO_METHOD(public_static, int32_t, SelectionGrid,
                 (Rect position, int32_t selected, Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<GUIContent>>> contents, int32_t columns,
                  Aotrun::Ref<GUIStyle> style));
    // C#'s ref and out parameters: a null style becomes the skin's button
    // style; the segment styles are the skin's styles named after it with a
    // suffix, else the middle one, else the style itself.
    static void FindEdgeStyles(Aotrun::Ref<GUIStyle>& style, Aotrun::Ref<GUIStyle>& firstStyle,
                               Aotrun::Ref<GUIStyle>& midStyle, Aotrun::Ref<GUIStyle>& lastStyle,
                               Aotrun::Ref<System::String> firstSuffix, Aotrun::Ref<System::String> midSuffix,
                               Aotrun::Ref<System::String> lastSuffix);
    KELTO_METHOD(internal_static, int32_t, DoCellGrid,
                 (Rect position, int32_t selected, Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<GUIContent>>> contents, int32_t columns,
                  Aotrun::Ref<GUIStyle> style, Aotrun::Ref<GUIStyle> firstStyle, Aotrun::Ref<GUIStyle> midStyle,
                  Aotrun::Ref<GUIStyle> lastStyle));
    KELTO_METHOD(internal_static, int32_t, SumCellGaps,
                 (int32_t columns, Aotrun::Ref<GUIStyle> firstStyle, Aotrun::Ref<GUIStyle> midStyle,
                  Aotrun::Ref<GUIStyle> lastStyle));
    KELTO_METHOD(internal_static, Aotrun::Ref<Aotrun::Array<Rect>>, LayoutGridCells,
                 (Rect position, int32_t count, int32_t columns, float cellWidth, float cellHeight,
                  Aotrun::Ref<GUIStyle> style, Aotrun::Ref<GUIStyle> firstStyle, Aotrun::Ref<GUIStyle> midStyle,
                  Aotrun::Ref<GUIStyle> lastStyle));
    // The first cell holding point; else, when nearest, the closest cell
    // within sqrt(10000000) units; else -1.
    KELTO_METHOD(internal_static, int32_t, PickGridCell,
                 (Aotrun::Ref<Aotrun::Array<Rect>> cells, Vector2 point, bool nearest));

    // --- Sliders and scrollbars (GUI_Sliders.cpp).
    KELTO_METHOD(internal_static, float, DoSlider,
                 (Rect position, float value, float size, float start, float end, Aotrun::Ref<GUIStyle> trackStyle,
                  Aotrun::Ref<GUIStyle> thumbStyle, bool horizontal, int32_t controlId));
    // Thumb and button styles: the skin's styles named after style with
    // "thumb", "leftbutton" / "rightbutton" ("upbutton" / "downbutton").
    KELTO_METHOD(public_static, float, HorizontalScrollbar,
                 (Rect position, float value, float size, float leftValue, float rightValue,
                  Aotrun::Ref<GUIStyle> style));
    KELTO_METHOD(public_static, float, VerticalScrollbar,
                 (Rect position, float value, float size, float topValue, float bottomValue,
                  Aotrun::Ref<GUIStyle> style));
    KELTO_METHOD(internal_static, float, DoScrollbar,
                 (Rect position, float value, float size, float leftValue, float rightValue,
                  Aotrun::Ref<GUIStyle> style, Aotrun::Ref<GUIStyle> thumbStyle,
                  Aotrun::Ref<GUIStyle> firstButtonStyle, Aotrun::Ref<GUIStyle> secondButtonStyle, bool horizontal));
    // True when the scrollbar is to take one step: at once on a new press,
    // then after 250 ms, then every 30 ms while held.
    KELTO_METHOD(internal_static, bool, ScrollStepButton,
                 (int32_t scrollerID, Rect rect, Aotrun::Ref<GUIStyle> style));

    // --- Groups and scroll views (GUI_ScrollViews.cpp). Every begin is
    // matched by its end in the same event; they nest.
    KELTO_METHOD(public_static, void, BeginGroup,
                 (Rect position, Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style));
    KELTO_METHOD(public_static, void, EndGroup, ());
    // The scroll position to use (and to pass again next event). The shared
    // empty style (GUIStyle.none) for a scrollbar or the background means none.
    KELTO_METHOD(public_static, Vector2, BeginScrollView,
                 (Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                  bool alwaysShowVertical, Aotrun::Ref<GUIStyle> horizontalScrollbar,
                  Aotrun::Ref<GUIStyle> verticalScrollbar, Aotrun::Ref<GUIStyle> background));
    // Raises InvalidOperationException when no scroll view is open.
    KELTO_METHOD(public_static, void, EndScrollView, (bool handleScrollWheel));

    // What DrawTexture hands to Graphics.DrawTexture for a repaint; false
    // when nothing is drawn (an unknown scale mode). image must be live.
    static bool MakeDrawTextureArguments(Rect position, Aotrun::Ref<Texture> image, ScaleMode scaleMode,
                                         bool alphaBlend, float imageAspect, InternalDrawTextureArguments& arguments);
};
} // namespace KeltoEngine
KELTO_VALUE_TYPE(KeltoEngine::ScaleMode)
