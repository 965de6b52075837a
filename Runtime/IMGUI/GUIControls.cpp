/*
 * Runs labels, buttons and toggles against the state's current event. Buttons and toggles share
 * one handler: a press inside stores the control's ID in hotControl, the release that finds it
 * there clears it, and repaint draws. A label has no ID and acts on repaint only. Mouse and key
 * events that a button or toggle reacts to are marked used.
 */
#include "Runtime/IMGUI/GUIControls.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIState.h"

namespace
{
constexpr uint16_t kSpaceCharacter = 32;

// The press, release and space handling shared by buttons and toggles; true
// when this event clicked the control.
bool HandleButtonEvent(IMGUIState& state, const Rectf& rect, int32_t id, const GUIContent& content,
                       const GUIStyle& style, bool on)
{
    InputEvent& event = state.GetEvent();
    const bool inside = rect.Contains(event.mousePosition[0], event.mousePosition[1]);
    switch (state.GetEventTypeForControl(event, id))
    {
    case kGUIMouseDown:
        if (inside)
        {
            state.shared->hotControl = id;
            event.type = kGUIUsed;
        }
        return false;
    case kGUIMouseUp:
        if (state.shared->hotControl != id)
            return false;
        // Let go even when the release is outside, or the control would keep the mouse; only a
        // release inside counts as a click.
        state.shared->hotControl = 0;
        event.type = kGUIUsed;
        return inside;
    case kGUIMouseDrag:
        if (state.shared->hotControl == id)
            event.type = kGUIUsed;
        return false;
    case kGUIKeyDown:
        if (event.character == kSpaceCharacter && state.keyboardControl == id)
        {
            event.type = kGUIUsed;
            return true;
        }
        return false;
    case kGUIRepaint: style.DrawWithControlID(state, rect, content, id, on); return false;
    default: return false;
    }
}
} // namespace

void DoLabel(IMGUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    const InputEvent& event = state.GetEvent();
    if (event.type != kGUIRepaint)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    // Both tests use clip coordinates. The second stops a label scrolled partly out of its group
    // from showing a tooltip over the hidden part.
    if (content.HasTooltip() && rect.Contains(event.mousePosition[0], event.mousePosition[1]) &&
        state.clip.GetVisibleRect().Contains(event.mousePosition[0], event.mousePosition[1]))
        state.SetMouseTooltip(content.tooltip);
}

bool DoButton(IMGUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    // Requested on every event, before any return: the release is recognised only if it gets the
    // same ID that the press stored.
    const int32_t id = state.GetControlID(kGUIButtonHint, kGUIFocusNative, &rect);
    if (!HandleButtonEvent(state, rect, id, content, style, false))
        return false;
    state.changed = true;
    return true;
}

bool DoToggle(IMGUIState& state, const Rectf& rect, int32_t controlID, bool value, const GUIContent& content,
              const GUIStyle& style)
{
    if (!HandleButtonEvent(state, rect, controlID, content, style, value))
        return value;
    state.changed = true;
    return !value;
}
