/*
 * Places immediate-mode controls automatically: a control call reserves a rectangle through
 * GUILayoutUtility, then passes it to the matching GUI call. Rows, columns, areas and scroll views
 * open a layout group that becomes the parent of what follows, so Begin and End calls must pair up
 * and nest. In the layout event, areas, scroll views and windows store their settings in the
 * group; in other events they work from what the group already holds. Strings and textures travel
 * in GUIContent's shared temporaries, and default styles come from the current skin.
 */
#include "ScriptingApi/IMGUI/GUILayout.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUILayoutItemGroup.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUIScrollLayoutGroup.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Texture.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
int32_t CurrentEventType() { return Event::get_current()->get_type(); }
bool IsLayoutEvent() { return CurrentEventType() == static_cast<int32_t>(EventType::Layout); }

Ref<GUISkin> Skin() { return GUI::get_skin(); }

Ref<GUILayoutHints> OneHint(Ref<GUILayoutHint> hint)
{
    Ref<GUILayoutHints> hints = GUILayoutHints::New(1);
    (*hints)[0] = hint.Get();
    return hints;
}

bool InColumn() { return GUILayoutUtility::Statics().current->currentGroup->isVertical; }

Ref<GUILayoutItemGroup> BeginGroup(Ref<GUIStyle> style, GUILayout::Hints options, bool vertical)
{
    Ref<GUILayoutItemGroup> group = GUILayoutUtility::BeginLayoutGroup(style, options, GUILayoutGroupKind::Plain);
    // Set in all events, not only the layout one, because Space and FlexibleSpace read it to
    // choose their axis.
    group->isVertical = vertical;
    return group;
}

// The toolbar's segment styles, as the plain toolbar finds them.
void FindToolbarStyles(Ref<GUIStyle>& style, Ref<GUIStyle>& first, Ref<GUIStyle>& mid, Ref<GUIStyle>& last)
{
    GUI::FindEdgeStyles(style, first, mid, last, "left"_s, "mid"_s, "right"_s);
}
} // namespace

// --- Hints.

Ref<GUILayoutHint> GUILayout::Width(float width) { return GUILayoutHint::Float(GUILayoutHintKind::FixedWidth, width); }
Ref<GUILayoutHint> GUILayout::Height(float height)
{
    return GUILayoutHint::Float(GUILayoutHintKind::FixedHeight, height);
}
Ref<GUILayoutHint> GUILayout::MinWidth(float minWidth)
{
    return GUILayoutHint::Float(GUILayoutHintKind::MinWidth, minWidth);
}
Ref<GUILayoutHint> GUILayout::MinHeight(float minHeight)
{
    return GUILayoutHint::Float(GUILayoutHintKind::MinHeight, minHeight);
}
// False becomes an explicit weight of 0, which differs from giving no hint: on a scroll view,
// whose weights start at 1, it turns the stretching off.
Ref<GUILayoutHint> GUILayout::ExpandWidth(bool expand)
{
    return GUILayoutHint::Int(GUILayoutHintKind::StretchWidth, expand ? 1 : 0);
}
Ref<GUILayoutHint> GUILayout::ExpandHeight(bool expand)
{
    return GUILayoutHint::Int(GUILayoutHintKind::StretchHeight, expand ? 1 : 0);
}

// --- Controls.

void GUILayout::Label(Ref<Texture> image, Hints options) { DoLabel(GUIContent::Temp(image), Skin()->get_label(), options); }
void GUILayout::Label(Ref<System::String> text, Hints options)
{
    DoLabel(GUIContent::Temp(text), Skin()->get_label(), options);
}
void GUILayout::Label(Ref<System::String> text, Ref<GUIStyle> style, Hints options)
{
    DoLabel(GUIContent::Temp(text), style, options);
}
// GetRect and the draw call get the same content and style, so the reserved space fits what is
// drawn. DoBox, DoButton, DoRepeatButton and DoToggle work the same way.
void GUILayout::DoLabel(Ref<GUIContent> content, Ref<GUIStyle> style, Hints options)
{
    GUI::Label(GUILayoutUtility::GetRect(content, style, options), content, style);
}

void GUILayout::Box(Ref<System::String> text, Hints options) { DoBox(GUIContent::Temp(text), Skin()->get_box(), options); }
void GUILayout::DoBox(Ref<GUIContent> content, Ref<GUIStyle> style, Hints options)
{
    GUI::Box(GUILayoutUtility::GetRect(content, style, options), content, style);
}

bool GUILayout::Button(Ref<Texture> image, Hints options)
{
    return DoButton(GUIContent::Temp(image), Skin()->get_button(), options);
}
bool GUILayout::Button(Ref<System::String> text, Hints options)
{
    return DoButton(GUIContent::Temp(text), Skin()->get_button(), options);
}
bool GUILayout::Button(Ref<GUIContent> content, Hints options) { return DoButton(content, Skin()->get_button(), options); }
bool GUILayout::DoButton(Ref<GUIContent> content, Ref<GUIStyle> style, Hints options)
{
    // GetRect runs whatever the event is. Skipping it in some events would shift the rectangles of
    // the controls that follow.
    return GUI::Button(GUILayoutUtility::GetRect(content, style, options), content, style);
}

bool GUILayout::RepeatButton(Ref<System::String> text, Hints options)
{
    return DoRepeatButton(GUIContent::Temp(text), Skin()->get_button(), options);
}
bool GUILayout::DoRepeatButton(Ref<GUIContent> content, Ref<GUIStyle> style, Hints options)
{
    return GUI::DoRepeatButton(GUILayoutUtility::GetRect(content, style, options), content, style, FocusType::Passive);
}

bool GUILayout::Toggle(bool value, Ref<System::String> text, Hints options)
{
    return DoToggle(value, GUIContent::Temp(text), Skin()->get_toggle(), options);
}
bool GUILayout::DoToggle(bool value, Ref<GUIContent> content, Ref<GUIStyle> style, Hints options)
{
    return GUI::Toggle(GUILayoutUtility::GetRect(content, style, options), value, content, style);
}

Ref<System::String> GUILayout::TextField(Ref<System::String> text, int32_t maxLength, Hints options)
{
    return DoTextField(text, maxLength, false, Skin()->get_textField(), options);
}

Ref<System::String> GUILayout::DoTextField(Ref<System::String> text, int32_t maxLength, bool multiline,
                                           Ref<GUIStyle> style, Hints options)
{
    // Taken without conditions: ids depend on the order of calls, so a skipped call could move the
    // keyboard focus to another control.
    const int32_t id = GUIUtility::GetControlID(FocusType::Keyboard);
    const bool focused = id == GUIUtility::get_keyboardControl();
    // A focused field is measured with the input method's pending characters, so that they have
    // room. With text "ab" and pending "c", the space is reserved for "abc".
    Ref<GUIContent> content = GUIContent::Temp(focused ? text + Input::get_compositionString() : text);
    const Rect rect = GUILayoutUtility::GetRect(content, style, options);
    // Temp refills the same object, so content still includes the pending characters here. Putting
    // text back keeps them out of the string that is edited and returned: "ab", not "abc".
    if (focused)
        content = GUIContent::Temp(text);
    GUI::DoTextField(rect, id, content, multiline, maxLength, style, nullptr, u'\0');
    return content->get_text();
}

Ref<System::String> GUILayout::PasswordField(Ref<System::String> password, char16_t maskChar, int32_t maxLength,
                                             Hints options)
{
    Ref<GUIStyle> style = Skin()->get_textField();
    // The masked string serves only to measure the field. GUI::PasswordField gets the real
    // password and the mask character.
    Ref<GUIContent> shown = GUIContent::Temp(GUI::MaskPassword(password, maskChar));
    const Rect rect = GUILayoutUtility::GetRect(shown, style, options);
    return GUI::PasswordField(rect, password, maskChar, maxLength, style);
}

int32_t GUILayout::Toolbar(int32_t selected, Texts texts, Hints options)
{
    return Toolbar(selected, GUIContent::Temp(texts), Skin()->get_button(), options);
}

// Gives all segments the width of the widest one and adds the margins around and between them.
// Three segments 40, 60 and 50 wide, with all margins 4, give margins of 4 + 4 + 4 + 4 = 16 and a
// width of 60 * 3 + 16 = 196.
int32_t GUILayout::Toolbar(int32_t selected, Contents contents, Ref<GUIStyle> style, Hints options)
{
    Ref<GUIStyle> first, mid, last;
    FindToolbarStyles(style, first, mid, last);
    const int32_t count = contents->get_Length();
    // Read after the lookup, which takes style by reference and could replace it. A single segment
    // keeps style itself, as it has no neighbour to join.
    Ref<GUIStyle> current = style, next = style, end = style;
    if (count > 1)
    {
        current = first;
        next = mid;
        end = last;
    }
    int32_t margins = current->get_margin()->get_left();
    Vector2 largest(0.0f, 0.0f);
    for (int32_t i = 0; i < count; ++i)
    {
        if (i == count - 2)
        {
            current = next;
            next = end;
        }
        if (i == count - 1)
            current = end;
        const Vector2 size = current->CalcSize((*contents)[i]);
        if (size.x > largest.x)
            largest.x = size.x;
        if (size.y > largest.y)
            largest.y = size.y;
        // The last segment adds its own right margin. Between two segments the margins overlap
        // instead of adding up: a right margin of 4 next to a left margin of 6 counts as 6, not
        // 10.
        if (i == count - 1)
            margins += current->get_margin()->get_right();
        else
            margins += Mathf::Max(current->get_margin()->get_right(), next->get_margin()->get_left());
    }
    const float width = largest.x * static_cast<float>(count) + static_cast<float>(margins);
    const Rect rect = GUILayoutUtility::GetRect(width, largest.y, style, options);
    return GUI::Toolbar(rect, selected, contents, style);
}

int32_t GUILayout::SelectionGrid(int32_t selected, Texts texts, int32_t xCount, Hints options)
{
    return SelectionGrid(selected, GUIContent::Temp(texts), xCount, Skin()->get_button(), options);
}

int32_t GUILayout::SelectionGrid(int32_t selected, Contents contents, int32_t xCount, Ref<GUIStyle> style,
                                 Hints options)
{
    // Both calls must get the same xCount, or the reserved space would not match the grid drawn in
    // it.
    const Rect rect = GUIGridItem::GetRect(contents, xCount, style, options);
    return GUI::SelectionGrid(rect, selected, contents, xCount, style);
}

// --- Gaps.

void GUILayout::Space(float pixels)
{
    // Comes first because InColumn reads the current layout group, which belongs to a running GUI
    // pass.
    GUIUtility::CheckOnGUI();
    Ref<GUIStyle> spaceStyle = GUILayoutUtility::get_spaceStyle();
    // The gap has a size only along the group's direction: Space(10) asks for 0 by 10 in a column
    // and 10 by 0 in a row. The fixed hint on that axis holds it at that size.
    if (InColumn())
        GUILayoutUtility::GetRect(0.0f, pixels, spaceStyle, OneHint(Height(pixels)));
    else
        GUILayoutUtility::GetRect(pixels, 0.0f, spaceStyle, OneHint(Width(pixels)));
}

void GUILayout::FlexibleSpace()
{
    GUIUtility::CheckOnGUI();
    Ref<GUILayoutHint> hint = InColumn() ? ExpandHeight(true) : ExpandWidth(true);
    // Far above the weight 1 of ordinary stretching items: the gap takes
    // almost all of the surplus.
    hint->value = BoxValue(int32_t{10000});
    // The base size is 0 by 0, so the gap takes no room when there is no surplus to share.
    GUILayoutUtility::GetRect(0.0f, 0.0f, GUILayoutUtility::get_spaceStyle(), OneHint(hint));
}

// --- Rows and columns.

void GUILayout::BeginHorizontal(Hints options) { BeginHorizontal(GUIContent::Statics().none, GUIStyle::get_none(), options); }
void GUILayout::BeginHorizontal(Ref<GUIStyle> style, Hints options)
{
    BeginHorizontal(GUIContent::Statics().none, style, options);
}
void GUILayout::BeginHorizontal(Ref<GUIContent> content, Ref<GUIStyle> style, Hints options)
{
    Ref<GUILayoutItemGroup> group = BeginGroup(style, options, false);
    // Compares object identity, not contents: a caller's own empty content still counts as
    // something to show. With both shared none objects the row is layout only and draws no box.
    if (style.Get() != GUIStyle::get_none().Get() || content.Get() != GUIContent::Statics().none.Get())
        GUI::Box(group->rect, content, style);
}
void GUILayout::EndHorizontal() { GUILayoutUtility::EndLayoutGroup(); }

void GUILayout::BeginVertical(Hints options) { BeginVertical(GUIContent::Statics().none, GUIStyle::get_none(), options); }
void GUILayout::BeginVertical(Ref<GUIStyle> style, Hints options)
{
    BeginVertical(GUIContent::Statics().none, style, options);
}
void GUILayout::BeginVertical(Ref<GUIContent> content, Ref<GUIStyle> style, Hints options)
{
    // The group must be opened first, since the box is drawn into its rectangle, and before the
    // children, so that it lies behind them.
    Ref<GUILayoutItemGroup> group = BeginGroup(style, options, true);
    if (style.Get() != GUIStyle::get_none().Get())
        GUI::Box(group->rect, content, style);
}
void GUILayout::EndVertical() { GUILayoutUtility::EndLayoutGroup(); }

// --- Areas.

void GUILayout::BeginArea(Rect screenRect) { BeginArea(screenRect, GUIContent::Statics().none, GUIStyle::get_none()); }
void GUILayout::BeginArea(Rect screenRect, Ref<Texture> image)
{
    BeginArea(screenRect, GUIContent::Temp(image), GUIStyle::get_none());
}

// Pins an area to screenRect in the layout event. Other events do not read screenRect but use the
// group's rectangle, so a changed value takes effect only at the next layout event.
void GUILayout::BeginArea(Rect screenRect, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    Ref<GUILayoutItemGroup> group = GUILayoutUtility::BeginLayoutArea(style, GUILayoutGroupKind::Plain);
    if (IsLayoutEvent())
    {
        // GUI::BeginGroup makes the area's corner the origin, so the children are laid out
        // relative to it.
        group->localCoords = true;
        // Equal minimum and maximum fix the size: an area 200 wide has no room to grow or shrink.
        group->minWidth = group->maxWidth = screenRect.get_width();
        group->minHeight = group->maxHeight = screenRect.get_height();
        group->rect = Rect::MinMaxRect(screenRect.get_x(), screenRect.get_y(), group->rect.get_xMax(),
                                       group->rect.get_yMax());
    }
    GUI::BeginGroup(group->rect, content, style);
}

void GUILayout::EndArea()
{
    GUIUtility::CheckOnGUI();
    if (CurrentEventType() == static_cast<int32_t>(EventType::Used))
        return;
    Ref<GUILayoutState> current = GUILayoutUtility::Statics().current;
    // Pop comes before Peek so that the entry read is the parent, which receives the controls that
    // follow. The stack must therefore hold an entry below the area's.
    current->groupStack->Pop();
    current->currentGroup = current->groupStack->Peek();
    GUI::EndGroup();
}

// --- Scroll views.

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, Hints options)
{
    Ref<GUISkin> skin = Skin();
    return BeginScrollView(scrollPosition, false, false, skin->get_horizontalScrollbar(), skin->get_verticalScrollbar(),
                           skin->get_scrollView(), options);
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   Hints options)
{
    Ref<GUISkin> skin = Skin();
    return BeginScrollView(scrollPosition, alwaysShowHorizontal, alwaysShowVertical, skin->get_horizontalScrollbar(),
                           skin->get_verticalScrollbar(), skin->get_scrollView(), options);
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, Ref<GUIStyle> style, Hints options)
{
    Ref<GUISkin> skin = Skin();
    Ref<System::String> name = style->get_name();
    // A skin can pair scrollbars with a background by name: a style named "list" looks for
    // "listVerticalScrollbar" and "listHorizontalScrollbar". If one is not found, the skin's
    // standard bar replaces it, separately for each axis.
    Ref<GUIStyle> vertical = skin->FindStyle(name + "VerticalScrollbar"_s);
    if (!vertical)
        vertical = skin->get_verticalScrollbar();
    Ref<GUIStyle> horizontal = skin->FindStyle(name + "HorizontalScrollbar"_s);
    if (!horizontal)
        horizontal = skin->get_horizontalScrollbar();
    return BeginScrollView(scrollPosition, false, false, horizontal, vertical, style, options);
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   Ref<GUIStyle> horizontalScrollbar, Ref<GUIStyle> verticalScrollbar,
                                   Ref<GUIStyle> background, Hints options)
{
    GUIUtility::CheckOnGUI();
    // The hints are held back here (nullptr) and applied further down; if applied now, the weights
    // set below would overwrite them. The Scroll kind must yield a GUIScrollLayoutGroup for the
    // cast to hold.
    Ref<GUIScrollLayoutGroup> group =
        Cast<GUIScrollLayoutGroup>(GUILayoutUtility::BeginLayoutGroup(background, nullptr, GUILayoutGroupKind::Scroll));
    if (IsLayoutEvent())
    {
        group->localCoords = true;
        group->isVertical = true;
        group->stretchWidth = 1;
        group->stretchHeight = 1;
        group->verticalBarStyle = verticalScrollbar;
        group->horizontalBarStyle = horizontalScrollbar;
        group->showsVerticalBar = alwaysShowVertical;
        group->showsHorizontalBar = alwaysShowHorizontal;
        // After the weights: hints may switch the stretching off again.
        if (options)
            group->ApplyHints(options);
    }
    // The group's rectangle is the visible part; the content rectangle starts at (0, 0) with the
    // group's view size, and may be larger. The result is the scroll position for the caller to
    // keep and pass in next time.
    return GUI::BeginScrollView(group->rect, scrollPosition, Rect(0.0f, 0.0f, group->viewWidth, group->viewHeight),
                                alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar,
                                background);
}

void GUILayout::EndScrollView() { EndScrollView(true); }

// Closes both things BeginScrollView opened, the layout group and GUI's scroll view. Leaving one
// open would give the controls that follow the wrong parent or the wrong clip.
void GUILayout::EndScrollView(bool handleScrollWheel)
{
    GUILayoutUtility::EndLayoutGroup();
    GUI::EndScrollView(handleScrollWheel);
}

// --- Laid-out windows.

Rect GUILayout::Window(int32_t id, Rect screenRect, Ref<WindowFunction> func, Ref<System::String> text, Hints options)
{
    return DoWindow(id, screenRect, func, GUIContent::Temp(text), Skin()->get_window(), options);
}

Rect GUILayout::Window(int32_t id, Rect screenRect, Ref<WindowFunction> func, Ref<Texture> image, Hints options)
{
    return DoWindow(id, screenRect, func, GUIContent::Temp(image), Skin()->get_window(), options);
}

// The window callback receives only an id, so func, the hints and the style travel in a
// GUILayoutWindow, whose DoWindow prepares the layout before it runs func.
Rect GUILayout::DoWindow(int32_t id, Rect screenRect, Ref<WindowFunction> func, Ref<GUIContent> content,
                         Ref<GUIStyle> style, Hints options)
{
    GUIUtility::CheckOnGUI();
    Ref<GUILayoutWindow> window = New<GUILayoutWindow>(func, screenRect, content, options, style);
    return GUI::Window(id, screenRect, WindowFunction::From<&GUILayoutWindow::DoWindow>(window.Get()), content, style);
}

// The content is deliberately left unnamed and not stored: DoWindow has no use for it, and both
// Window overloads pass a shared temporary that a later Temp call refills.
void GUILayoutWindow::ctor(Ref<WindowFunction> f, Rect screenRect, Ref<GUIContent>, Ref<GUILayoutHints> options,
                           Ref<GUIStyle> style)
{
    function = f;
    this->screenRect = screenRect;
    hints = options;
    this->style = style;
}

void GUILayoutWindow::DoWindow(int32_t windowID)
{
    // The root is whatever group is current when the callback runs, so the window's own layout
    // state must be selected by then.
    Ref<GUILayoutItemGroup> root = GUILayoutUtility::Statics().current->currentGroup;
    if (IsLayoutEvent())
    {
        root->localCoords = true;
        root->rect = screenRect;
        // On top of the window's own width and height hints.
        if (hints)
            root->ApplyHints(hints);
        root->isWindow = true;
        root->windowId = windowID;
        root->set_style(style);
    }
    else
    {
        // Rewinds the root so that the controls take their rectangles from the first one again;
        // function has to issue the same controls as in the layout event.
        root->ResetCursor();
    }
    // Comes last, because the controls it issues go into the root prepared above.
    function->Invoke(windowID);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::GUILayout, "KeltoEngine", "KeltoEngine", "GUILayout") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUILayoutWindow, "KeltoEngine", "KeltoEngine", "GUILayoutWindow") {}
