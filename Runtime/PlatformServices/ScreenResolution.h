#pragma once
// A screen resolution as the screen manager (Runtime/IPhone/ScreenManager.h)
// answers it and the managed Screen class reads it: the same layout on both
// sides of the internal call.

#include <cstdint>

struct Resolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};
