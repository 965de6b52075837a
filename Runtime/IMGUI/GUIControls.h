#pragma once
// The three controls implemented natively because they are the most
// frequent: label, button and toggle. Called from OnGUI (the state's current
// event decides what they do); main thread only.

#include "Runtime/Core/Math/Rectf.h"

#include <cstdint>

class GUIStyle;
struct GUIContent;
struct IMGUIState;

// The control-ID hint of buttons.
constexpr int32_t kGUIButtonHint = 2001146706;

// Draws on repaint; a tooltip under the mouse becomes the mouse tooltip.
void DoLabel(IMGUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
// True once per click: on the mouse-up inside after a press inside, or on
// space while it has keyboard focus. Sets GUI changed when clicked.
bool DoButton(IMGUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
// As a button with the given ID, drawn "on" while value is true; a click
// returns the inverted value.
bool DoToggle(IMGUIState& state, const Rectf& rect, int32_t controlID, bool value, const GUIContent& content,
              const GUIStyle& style);
