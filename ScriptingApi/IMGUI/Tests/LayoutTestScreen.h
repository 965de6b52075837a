#pragma once
// The screen size the layout driver reads, for test programs without the
// platform layer (which registers the real screen calls): the two screen
// internal calls answer LayoutTestScreen().

#include "Platform/Aotrun/InternalCall.h"

#include <cstdint>

struct LayoutTestScreenSize
{
    int32_t width = 640;
    int32_t height = 480;
};

inline LayoutTestScreenSize& LayoutTestScreen()
{
    static LayoutTestScreenSize s_Size;
    return s_Size;
}

inline void RegisterLayoutTestScreen()
{
    Aotrun::AddInternalCall("KeltoEngine.Screen::get_width()", +[]() -> int32_t { return LayoutTestScreen().width; });
    Aotrun::AddInternalCall("KeltoEngine.Screen::get_height()", +[]() -> int32_t { return LayoutTestScreen().height; });
}
