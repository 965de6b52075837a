#pragma once
// The managed Internal_DrawArguments as the style draw call reads it (same
// layout, checked on the managed side): the native style, the rectangle and
// four flags, each 0 or 1.

#include "Runtime/Core/Math/Rectf.h"

#include <cstdint>

struct ScriptingGUIStyleDrawArguments
{
    void* style;      // the native GUIStyle
    Rectf position;   // GUI coordinates
    int32_t hover;
    int32_t active;
    int32_t on;
    int32_t keyboardFocus;
};
