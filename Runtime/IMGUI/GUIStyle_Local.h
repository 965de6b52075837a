#pragma once
// Inside the GUI styles: the helpers measuring and drawing share.

#include "Runtime/IMGUI/GUITextServices.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <cstdint>

class GUIStyle;
struct GUIContent;
struct IMGUIState;

// Clamped to [0, 1], x 255, + 0.5, truncated; r in the lowest byte.
uint32_t GUIColorToRGBA32(const ColorRGBA& color);
// GUI colour x content colour x the normal text colour; alpha halved while
// the GUI is disabled.
ColorRGBA GetGUIMeasuringColor(const IMGUIState& state, const GUIStyle& style);
// The text request of the style for content laid out in contentRect.
GUITextRequest MakeGUITextRequest(const GUIStyle& style, const GUIContent& content, const Rectf& contentRect,
                                  uint32_t color);
// A word-wrapped image-only style shows no text at all.
bool GUIStyleHasNoText(const GUIStyle& style);
Vector2f MeasureGUIStyleText(const GUIStyle& style, const GUIContent& content, const Rectf& contentRect,
                             uint32_t color);
// Width and height of the live texture with that instance ID, else (0, 0).
Vector2f GetGUIImageSize(int32_t instanceID);
