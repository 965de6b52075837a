#pragma once
// What the null device's sources share: its surface and combiner records and
// the spellings of values in the call log.

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <string>

struct RecordingNullGfxDevice::NullSurface : RenderSurfaceBase
{
    int number = 0; // 0 for the two back-buffer records
};

struct RecordingNullGfxDevice::NullCombiners : TextureCombiners
{
    int number = 0;
    int count = 0;
};

// "[a b c ...]" with %g, or "null".
std::string FloatsCallText(const float* values, int count);
