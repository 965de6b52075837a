#pragma once
// KeltoEngine.GUILayout: the laid-out controls. Each asks the layout utility
// for a rectangle (its content, style and hints) and runs the plain control
// of GUI at the rectangle it got: a placeholder on the layout event, the
// placed rectangle on later events. Rows, columns, areas and scroll views
// open groups of the layout tree; spaces reserve fixed or stretching gaps;
// the hint functions make the options controls take last.
//
// Styles come from the current skin unless a form takes one; text and image
// arguments go through the shared temporary contents. Begins and ends pair
// within one GUI function, and every event must make the same requests as
// the layout event did (the layout utility raises ArgumentException when it
// meets a different sequence).
//
// GUILayoutWindow: what one laid-out window declaration keeps for the
// window's function: a new one per declaration.
//
// Thread: main thread only, inside GUI passes.

#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUILayoutItem.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GUIContent;
class GUIStyle;
class Texture;

class GUILayout : public System::Object
{
    KELTO_MANAGED_CLASS(GUILayout, System::Object)

public:
    using Hints = Aotrun::Ref<GUILayoutHints>;
    using Contents = Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<GUIContent>>>;
    using Texts = Aotrun::Ref<Aotrun::Array<System::String>>;

    // --- Hints: a new one per call.
    KELTO_METHOD(public_static, Aotrun::Ref<GUILayoutHint>, Width, (float width));
    KELTO_METHOD(public_static, Aotrun::Ref<GUILayoutHint>, Height, (float height));
    KELTO_METHOD(public_static, Aotrun::Ref<GUILayoutHint>, MinWidth, (float minWidth));
    KELTO_METHOD(public_static, Aotrun::Ref<GUILayoutHint>, MinHeight, (float minHeight));
    KELTO_METHOD(public_static, Aotrun::Ref<GUILayoutHint>, ExpandWidth, (bool expand));
    KELTO_METHOD(public_static, Aotrun::Ref<GUILayoutHint>, ExpandHeight, (bool expand));

    // --- Controls.
    KELTO_METHOD(public_static, void, Label, (Aotrun::Ref<Texture> image, Hints options));
    KELTO_METHOD(public_static, void, Label, (Aotrun::Ref<System::String> text, Hints options));
    KELTO_METHOD(public_static, void, Label, (Aotrun::Ref<System::String> text, Aotrun::Ref<GUIStyle> style, Hints options));
    KELTO_METHOD(internal_static, void, DoLabel, (Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style, Hints options));
    KELTO_METHOD(public_static, void, Box, (Aotrun::Ref<System::String> text, Hints options));
    KELTO_METHOD(internal_static, void, DoBox, (Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style, Hints options));
    KELTO_METHOD(public_static, bool, Button, (Aotrun::Ref<Texture> image, Hints options));
    KELTO_METHOD(public_static, bool, Button, (Aotrun::Ref<System::String> text, Hints options));
    KELTO_METHOD(public_static, bool, Button, (Aotrun::Ref<GUIContent> content, Hints options));
    KELTO_METHOD(internal_static, bool, DoButton, (Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style, Hints options));
    // True while held with the pointer on it (each repaint) and on release.
    KELTO_METHOD(public_static, bool, RepeatButton, (Aotrun::Ref<System::String> text, Hints options));
    KELTO_METHOD(internal_static, bool, DoRepeatButton,
                 (Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style, Hints options));
    KELTO_METHOD(public_static, bool, Toggle, (bool value, Aotrun::Ref<System::String> text, Hints options));
    KELTO_METHOD(internal_static, bool, DoToggle,
                 (bool value, Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style, Hints options));
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, TextField,
                 (Aotrun::Ref<System::String> text, int32_t maxLength, Hints options));
    // A field with keyboard focus is sized for its text plus the input
    // method's composition in progress, but shows and returns the text.
    KELTO_METHOD(internal_static, Aotrun::Ref<System::String>, DoTextField,
                 (Aotrun::Ref<System::String> text, int32_t maxLength, bool multiline, Aotrun::Ref<GUIStyle> style,
                  Hints options));
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, PasswordField,
                 (Aotrun::Ref<System::String> password, char16_t maskChar, int32_t maxLength, Hints options));
    KELTO_METHOD(public_static, int32_t, Toolbar, (int32_t selected, Texts texts, Hints options));
    // Sized for count cells of the widest content, each measured with the
    // segment style it is drawn with, plus the collapsed segment margins.
    KELTO_METHOD(public_static, int32_t, Toolbar,
                 (int32_t selected, Contents contents, Aotrun::Ref<GUIStyle> style, Hints options));
    KELTO_METHOD(public_static, int32_t, SelectionGrid, (int32_t selected, Texts texts, int32_t xCount, Hints options));
    KELTO_METHOD(public_static, int32_t, SelectionGrid,
                 (int32_t selected, Contents contents, int32_t xCount, Aotrun::Ref<GUIStyle> style, Hints options));

    // --- Gaps: a fixed gap along the open group's axis; a gap that takes
    // the surplus with weight 10000 against the weight 1 of other items.
    KELTO_METHOD(public_static, void, Space, (float pixels));
    KELTO_METHOD(public_static, void, FlexibleSpace, ());

    // --- Rows and columns. A row draws its box unless it has the empty
    // style and no content; a column whenever its style is not empty.
    KELTO_METHOD(public_static, void, BeginHorizontal, (Hints options));
    KELTO_METHOD(public_static, void, BeginHorizontal, (Aotrun::Ref<GUIStyle> style, Hints options));
    KELTO_METHOD(public_static, void, BeginHorizontal,
                 (Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style, Hints options));
    KELTO_METHOD(public_static, void, EndHorizontal, ());
    KELTO_METHOD(public_static, void, BeginVertical, (Hints options));
    KELTO_METHOD(public_static, void, BeginVertical, (Aotrun::Ref<GUIStyle> style, Hints options));
    KELTO_METHOD(public_static, void, BeginVertical,
                 (Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style, Hints options));
    KELTO_METHOD(public_static, void, EndVertical, ());

    // --- Areas: laid out on their own at exactly screenRect, whatever their
    // contents measure; a GUI group is open between begin and end.
    KELTO_METHOD(public_static, void, BeginArea, (Rect screenRect));
    KELTO_METHOD(public_static, void, BeginArea, (Rect screenRect, Aotrun::Ref<Texture> image));
    KELTO_METHOD(public_static, void, BeginArea,
                 (Rect screenRect, Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style));
    // Does nothing on a used event.
    KELTO_METHOD(public_static, void, EndArea, ());

    // --- Scroll views: a column that asks little of its parent and scrolls
    // its content; returns the scroll position to pass back next time.
    KELTO_METHOD(public_static, Vector2, BeginScrollView, (Vector2 scrollPosition, Hints options));
    KELTO_METHOD(public_static, Vector2, BeginScrollView,
                 (Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical, Hints options));
    // The scrollbars are the skin's styles named after style with
    // "VerticalScrollbar" / "HorizontalScrollbar", else the skin's own.
    KELTO_METHOD(public_static, Vector2, BeginScrollView,
                 (Vector2 scrollPosition, Aotrun::Ref<GUIStyle> style, Hints options));
    KELTO_METHOD(public_static, Vector2, BeginScrollView,
                 (Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                  Aotrun::Ref<GUIStyle> horizontalScrollbar, Aotrun::Ref<GUIStyle> verticalScrollbar,
                  Aotrun::Ref<GUIStyle> background, Hints options));
    KELTO_METHOD(public_static, void, EndScrollView, ());
    KELTO_METHOD(public_static, void, EndScrollView, (bool handleScrollWheel));

    // --- Laid-out windows: the contents are laid out and the engine window
    // is moved and sized to the laid-out rectangle.
    KELTO_METHOD(public_static, Rect, Window,
                 (int32_t id, Rect screenRect, Aotrun::Ref<WindowFunction> func, Aotrun::Ref<System::String> text,
                  Hints options));
    KELTO_METHOD(public_static, Rect, Window,
                 (int32_t id, Rect screenRect, Aotrun::Ref<WindowFunction> func, Aotrun::Ref<Texture> image,
                  Hints options));
    KELTO_METHOD(internal_static, Rect, DoWindow,
                 (int32_t id, Rect screenRect, Aotrun::Ref<WindowFunction> func, Aotrun::Ref<GUIContent> content,
                  Aotrun::Ref<GUIStyle> style, Hints options));
};

class GUILayoutWindow : public System::Object
{
    KELTO_MANAGED_CLASS(GUILayoutWindow, System::Object)

public:
    KELTO_FIELD(internal, Aotrun::Ref<WindowFunction>, function);
    KELTO_FIELD(internal, Rect, screenRect);
    KELTO_FIELD(internal, Aotrun::Ref<GUILayoutHints>, hints);
    KELTO_FIELD(internal, Aotrun::Ref<GUIStyle>, style);

    // The content is not kept.
    KELTO_CTOR(public, (Aotrun::Ref<WindowFunction> f, Rect screenRect, Aotrun::Ref<GUIContent> content,
                        Aotrun::Ref<GUILayoutHints> options, Aotrun::Ref<GUIStyle> style));
    // The window function the engine runs: the window's root group becomes
    // a laid-out window's root on the layout event, then the script's
    // function runs.
    KELTO_METHOD(public, void, DoWindow, (int32_t windowID));
};
} // namespace KeltoEngine
